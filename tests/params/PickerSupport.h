#pragma once
// Drops a date picker's calendar down as a user does: a click on its arrow.
#include <gtest/gtest.h>

#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>

#include "params/ZULDateTimePicker.h"

namespace imp::pickertest {

// The middle of the arrow, which belongs to the picker itself, not to its text.
inline QPoint ArrowOf(const TZULDateTimePicker& picker) {
  QStyleOptionComboBox option;
  option.initFrom(&picker);
  option.editable = true;
  option.subControls = QStyle::SC_All;
  return picker.style()
      ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, &picker)
      .center();
}

inline void ClickArrow(TZULDateTimePicker* picker) {
  EXPECT_EQ(picker->childAt(ArrowOf(*picker)), nullptr);
  QTest::mouseClick(picker, Qt::LeftButton, {}, ArrowOf(*picker));
}

}  // namespace imp::pickertest
