/*
 * Anchor layout is emulated on plain Qt widgets. Each anchored child stores its anchor flags and
 * its right and bottom gaps as dynamic properties. One watcher object per parent catches the
 * parent's resize and re-applies those gaps to every anchored child, recursing into any child
 * whose geometry changed. PlaceControl and SetAnchors measure the gaps at the parent's size when
 * they are called, and UpdateAnchors measures again after the child moves itself. The width clamp,
 * the darkened button colour and two small widget helpers sit beside it.
 */
#include "params/ParamLayout.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPalette>
#include <algorithm>

#include "common/Helpers.h"

namespace imp {
namespace {

// RealignChildren skips any child that has no valid anchors property. Clearing it to an empty
// QVariant takes a control out of anchoring, as the check box editor does with its label.
const char* const kAnchors = "impAnchors";
const char* const kRightGap = "impRightGap";
const char* const kBottomGap = "impBottomGap";

// One per parent: realigns the anchored children whenever the parent is resized.
class TAnchorWatcher : public QObject {
 public:
  // The watcher is parented to the watched widget, so it is destroyed with it. Its object name is
  // how Watch finds it again.
  explicit TAnchorWatcher(QWidget* parent) : QObject(parent) {
    setObjectName("impAnchorWatcher");
    parent->installEventFilter(this);
  }

 protected:
  // Returning false lets the resize still reach the parent itself.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) RealignChildren(static_cast<QWidget*>(watched));
    return false;
  }
};

void Watch(QWidget* parent) {
  // Only direct children are searched, so a nested widget's watcher cannot stand in for this
  // parent's. This keeps at most one watcher per parent.
  if (parent->findChild<TAnchorWatcher*>("impAnchorWatcher", Qt::FindDirectChildrenOnly) == nullptr)
    new TAnchorWatcher(parent);
}

}  // namespace

void PlaceControl(QWidget* child, int left, int top, int width, int height, int anchors) {
  child->setGeometry(left, top, width, height);
  SetAnchors(child, anchors);
}

void SetAnchors(QWidget* child, int anchors) {
  child->setProperty(kAnchors, anchors);
  UpdateAnchors(child);
  if (child->parentWidget() != nullptr) Watch(child->parentWidget());
}

void UpdateAnchors(QWidget* child) {
  const QWidget* parent = child->parentWidget();
  // Without a parent there is nothing to measure against, and the stored gaps stay as they were.
  // Unset gaps read back as 0.
  if (parent == nullptr) return;
  const QRect r = child->geometry();
  // Example: in a parent 200 wide, a child at x 5 and 186 wide gets a right gap of 200 - 191 = 9.
  child->setProperty(kRightGap, parent->width() - (r.x() + r.width()));
  child->setProperty(kBottomGap, parent->height() - (r.y() + r.height()));
}

void RealignChildren(QWidget* parent) {
  for (QObject* object : parent->children()) {
    auto* child = qobject_cast<QWidget*>(object);
    // Top-level windows among the children are not laid out by this parent.
    if (child == nullptr || child->isWindow()) continue;
    const QVariant anchors_value = child->property(kAnchors);
    if (!anchors_value.isValid()) continue;
    const int anchors = anchors_value.toInt();
    const int right_gap = child->property(kRightGap).toInt();
    const int bottom_gap = child->property(kBottomGap).toInt();
    QRect r = child->geometry();
    if ((anchors & akRight) != 0) {
      // With both left and right anchored, the left edge stays and the width stretches. With right
      // only, the width stays and the child moves. Example: the parent grows to 300 with a gap of
      // 9, so a child at x 5 becomes 286 wide.
      if ((anchors & akLeft) != 0)
        r.setWidth(std::max(0, parent->width() - right_gap - r.x()));
      else
        r.moveLeft(parent->width() - right_gap - r.width());
    }
    if ((anchors & akBottom) != 0) {
      if ((anchors & akTop) != 0)
        r.setHeight(std::max(0, parent->height() - bottom_gap - r.y()));
      else
        r.moveTop(parent->height() - bottom_gap - r.height());
    }
    // Grandchildren are realigned at once only when this child's geometry actually changed. This
    // keeps nested boxes in step even while their own resize event is still pending.
    if (r != child->geometry()) {
      child->setGeometry(r);
      RealignChildren(child);
    }
  }
}

// Example: a strip 60 wide gives a least width of 60 + 6 + 40 = 106. A requested 80 becomes 106,
// and 150 stays 150.
int WidthBesideStrip(int width, const QWidget* strip) {
  constexpr int kMargins = 6;
  constexpr int kCaptionRoom = 40;
  return std::max(width, strip->width() + kMargins + kCaptionRoom);
}

QColor DarkenedButtonFace(int percent) {
  const QColor face = QApplication::palette().color(QPalette::Button);
  // DarkenColor takes the colour packed with red in the low byte and blue in the third byte. Its
  // result is unpacked in the same order.
  const std::uint32_t bgr = static_cast<std::uint32_t>(face.red()) |
                            (static_cast<std::uint32_t>(face.green()) << 8) |
                            (static_cast<std::uint32_t>(face.blue()) << 16);
  const std::uint32_t dark = DarkenColor(bgr, percent);
  return QColor(static_cast<int>(dark & 0xFF), static_cast<int>((dark >> 8) & 0xFF),
                static_cast<int>((dark >> 16) & 0xFF));
}

TFrameShape::TFrameShape(QWidget* parent, QColor pen) : QWidget(parent), pen_(pen) {
  // The frame lets mouse events through to the controls beneath it. It is anchored on all sides,
  // so it always covers its parent.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  PlaceControl(this, 0, 0, parent->width(), parent->height(), kAnchorsAll);
}

void TFrameShape::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setPen(pen_);
  painter.setBrush(Qt::NoBrush);
  // The rectangle is shrunk by one pixel because a one-pixel pen drawing rect() would put the
  // right and bottom lines outside the widget.
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

QWidget* NewPanel(QWidget* parent, const QColor& color) {
  auto* panel = new QWidget(parent);
  QPalette palette = panel->palette();
  palette.setColor(QPalette::Window, color);
  panel->setPalette(palette);
  // Without autoFillBackground, a plain QWidget does not paint its Window colour.
  panel->setAutoFillBackground(true);
  return panel;
}

}  // namespace imp
