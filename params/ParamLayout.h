#pragma once
// Absolute placement with anchors for the parameter editors and the dialog's groups: a
// child keeps its distance to the anchored edges of its parent when the parent is resized.
// Also the frame shape drawn over boxes and the box colours. Window thread only.
#include <QColor>
#include <QWidget>

namespace imp {

enum TAnchor { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
inline constexpr int kAnchorsLeftTop = akLeft | akTop;
inline constexpr int kAnchorsTopSides = akLeft | akTop | akRight;
inline constexpr int kAnchorsAll = akLeft | akTop | akRight | akBottom;

// Sets the child's geometry and records its distances to the parent's edges for anchors.
void PlaceControl(QWidget* child, int left, int top, int width, int height,
                  int anchors = kAnchorsLeftTop);
// Records the anchors at the child's current geometry.
void SetAnchors(QWidget* child, int anchors);
// Records the current geometry again (after a move or resize of the child itself).
void UpdateAnchors(QWidget* child);
// Moves and sizes the anchored children for the parent's current size; runs by itself when
// the parent is resized and may be called at once after a resize of a hidden parent.
void RealignChildren(QWidget* parent);

// The width of a box whose button strip sits at its right edge: at least the strip and a
// little of the caption beside it, so that a narrow box cannot push the strip out on the left.
int WidthBesideStrip(int width, const QWidget* strip);

// clBtnFace darkened by percent (the boxes take 1, their frames 20).
QColor DarkenedButtonFace(int percent);

// A rectangle outline with a clear brush, filling its parent and ignoring the mouse.
class TFrameShape : public QWidget {
 public:
  TFrameShape(QWidget* parent, QColor pen);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor pen_;
};

// A panel with no bevel and its own background colour.
QWidget* NewPanel(QWidget* parent, const QColor& color);

}  // namespace imp
