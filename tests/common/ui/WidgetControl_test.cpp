// Which widgets are containers for a query's Container, and a query refusing the others.
#include "common/ui/WidgetControl.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QTreeView>
#include <memory>

namespace imp {
namespace {

TEST(WidgetControl, OnlyWidgetsBuiltToHoldOthersAcceptControls) {
  const struct {
    const char* name;
    std::unique_ptr<QWidget> widget;
    bool accepts;
  } cases[] = {
      {"plain widget", std::make_unique<QWidget>(), true},
      {"frame (a panel)", std::make_unique<QFrame>(), true},
      {"group box", std::make_unique<QGroupBox>(), true},
      {"dialog", std::make_unique<QDialog>(), true},
      {"main window", std::make_unique<QMainWindow>(), true},
      {"scroll box", std::make_unique<QScrollArea>(), true},
      {"label, though a frame", std::make_unique<QLabel>(), false},
      {"tree view, though a frame", std::make_unique<QTreeView>(), false},
      {"edit", std::make_unique<QLineEdit>(), false},
      {"button", std::make_unique<QPushButton>(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TWidgetControl(c.widget.get()).AcceptsControls(), c.accepts);
  }
  auto gone = std::make_unique<QWidget>();
  const TWidgetControl control(gone.get());
  gone.reset();
  EXPECT_FALSE(control.AcceptsControls());
}

}  // namespace
}  // namespace imp
