#pragma once
// A window control as core code sees it (a query's Container): the widget layer implements
// it, so that core code stays free of widgets.
namespace imp {

class IWindowControl {
 public:
  virtual ~IWindowControl() = default;
  // Whether other controls can be placed in it: a form, a panel, a group box.
  [[nodiscard]] virtual bool AcceptsControls() const = 0;
};

}  // namespace imp
