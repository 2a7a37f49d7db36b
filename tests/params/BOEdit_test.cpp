#include "params/BOEdit.h"

#include <gtest/gtest.h>

#include <QTest>

#include "rtl/FormatSettings.h"

namespace imp {
namespace {

TEST(BOEdit, CarriesItsComponentName) {
  TFormatSettingsGuard settings;
  TBOEdit edit;
  EXPECT_EQ(edit.objectName(), "BOEdit");
}

}  // namespace
}  // namespace imp
