#pragma once
// TWaitCursor: the application's wait cursor for as long as it lives. Window thread only.
#include <QApplication>

namespace imp {

class TWaitCursor {
 public:
  TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TWaitCursor() {
    if (waiting_) QApplication::restoreOverrideCursor();
  }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;
  // The usual cursor again, and the wait cursor back, within its life.
  void Default() {
    if (waiting_) QApplication::restoreOverrideCursor();
    waiting_ = false;
  }
  void Wait() {
    if (!waiting_) QApplication::setOverrideCursor(Qt::WaitCursor);
    waiting_ = true;
  }

 private:
  bool waiting_ = true;
};

}  // namespace imp
