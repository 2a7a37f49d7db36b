#pragma once
// A widget as a window control of core code (IWindowControl). Containers are the widgets
// built to hold others: plain widgets and frames, group boxes, dialogs, main windows,
// scroll areas and stacked pages; input and display widgets are not.
#include <QPointer>
#include <QWidget>

#include "common/WindowControl.h"

namespace imp {

class TWidgetControl : public IWindowControl {
 public:
  explicit TWidgetControl(QWidget* widget) : widget_(widget) {}
  [[nodiscard]] bool AcceptsControls() const override;
  QWidget* Widget() const { return widget_; }

 private:
  QPointer<QWidget> widget_;
};

}  // namespace imp
