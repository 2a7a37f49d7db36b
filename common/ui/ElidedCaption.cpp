#include "common/ui/ElidedCaption.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>

namespace imp {
namespace {

const char* const kFullText = "impFullText";

void ApplyElided(QWidget* control) {
  const QString full = control->property(kFullText).toString();
  int room = control->width();
  auto* box = qobject_cast<QCheckBox*>(control);
  if (box != nullptr) {
    QStyleOptionButton option;
    option.initFrom(box);
    room -= box->style()->pixelMetric(QStyle::PM_IndicatorWidth, &option, box) +
            box->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, &option, box) + 4;
  }
  const QString shown = control->fontMetrics().elidedText(full, Qt::ElideRight, std::max(0, room));
  // A check box takes "&" for a shortcut mark; a caption shows it as written.
  if (box != nullptr)
    box->setText(QString(shown).replace('&', "&&"));
  else if (auto* label = qobject_cast<QLabel*>(control))
    label->setText(shown);
  control->setToolTip(shown == full ? QString() : full);
}

// Elides the caption of the control it watches again on each resize or font change.
class TElider : public QObject {
 public:
  explicit TElider(QWidget* control) : QObject(control) {
    setObjectName("impElider");
    control->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize || event->type() == QEvent::FontChange)
      ApplyElided(static_cast<QWidget*>(watched));
    return false;
  }
};

}  // namespace

void SetElidedCaption(QWidget* control, const QString& text) {
  control->setProperty(kFullText, text);
  if (control->findChild<TElider*>("impElider", Qt::FindDirectChildrenOnly) == nullptr)
    new TElider(control);
  ApplyElided(control);
}

bool HasElidedCaption(const QObject* control) { return control->property(kFullText).isValid(); }

QString ElidedCaptionText(const QObject* control) {
  return control->property(kFullText).toString();
}

}  // namespace imp
