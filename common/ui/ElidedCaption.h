#pragma once
// Captions of labels and check boxes cut with an ellipsis where the control is too narrow.
// The whole text is kept on the control, shown in its tool tip while cut, and read and
// replaced through these functions (the form translator works on the whole text).
#include <QString>

class QObject;
class QWidget;

namespace imp {

// Shows text on a label or check box, elided to its width; follows later resizes.
void SetElidedCaption(QWidget* control, const QString& text);
// Whether the control's caption was set through SetElidedCaption.
bool HasElidedCaption(const QObject* control);
// The whole caption set through SetElidedCaption.
QString ElidedCaptionText(const QObject* control);

}  // namespace imp
