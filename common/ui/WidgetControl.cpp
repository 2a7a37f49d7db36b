#include "common/ui/WidgetControl.h"

#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QMainWindow>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>

namespace imp {

bool TWidgetControl::AcceptsControls() const {
  const QWidget* w = widget_.data();
  if (w == nullptr) return false;
  // A label or a list view is a QFrame too: only the plain classes hold other controls.
  const QMetaObject* meta = w->metaObject();
  if (meta == &QWidget::staticMetaObject || meta == &QFrame::staticMetaObject) return true;
  return qobject_cast<const QGroupBox*>(w) || qobject_cast<const QDialog*>(w) ||
         qobject_cast<const QMainWindow*>(w) || qobject_cast<const QScrollArea*>(w) ||
         qobject_cast<const QStackedWidget*>(w) || qobject_cast<const QTabWidget*>(w);
}

}  // namespace imp
