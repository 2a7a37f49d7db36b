/*
 * Draws each editor picture into a 16 by 16 pixmap with antialiasing. The three check-box pictures
 * share one helper that draws the box and adds a half fill or a tick. Every other picture is drawn
 * inline under its own enum value.
 */
#include "params/ParamIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

namespace imp {
namespace {

// Draws a white box with a grey border. half paints the left part blue, as the invert picture
// uses. checked draws a two-segment green tick. The fill is painted before the tick, so if both
// were set the tick would lie on top.
void Box(QPainter& p, bool checked, bool half) {
  p.setPen(QPen(QColor(60, 60, 60), 1));
  p.setBrush(Qt::white);
  p.drawRect(3, 3, 10, 10);
  if (half) p.fillRect(4, 4, 5, 9, QColor(60, 110, 200));
  if (checked) {
    p.setPen(QPen(QColor(20, 120, 40), 2));
    p.drawLine(5, 8, 7, 11);
    p.drawLine(7, 11, 12, 4);
  }
}

}  // namespace

QPixmap ParamPixmap(TParamIcon icon) {
  QPixmap pixmap(16, 16);
  // The fill is needed because a new QPixmap's contents are undefined. Without it, the area around
  // each shape would not be transparent.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  switch (icon) {
    case TParamIcon::Select: Box(p, true, false); break;
    case TParamIcon::Deselect: Box(p, false, false); break;
    case TParamIcon::Invert: Box(p, false, true); break;
    case TParamIcon::Search:
      p.setPen(QPen(QColor(60, 60, 60), 2));
      p.drawEllipse(2, 2, 8, 8);
      p.drawLine(9, 9, 14, 14);
      break;
    case TParamIcon::ExpandCollapse:
      p.setPen(QPen(QColor(60, 60, 60), 1));
      p.drawRect(3, 3, 10, 10);
      p.drawLine(5, 8, 11, 8);
      p.drawLine(8, 5, 8, 11);
      break;
    case TParamIcon::Tree:
      p.setPen(QPen(QColor(60, 60, 60), 1));
      p.drawLine(4, 3, 4, 13);
      p.drawLine(4, 7, 9, 7);
      p.drawLine(4, 13, 9, 13);
      p.fillRect(2, 1, 5, 4, QColor(200, 160, 40));
      p.fillRect(9, 5, 5, 4, QColor(200, 160, 40));
      p.fillRect(9, 11, 5, 4, QColor(200, 160, 40));
      break;
    case TParamIcon::Nodes:
      p.setBrush(QColor(60, 110, 200));
      p.setPen(Qt::NoPen);
      p.drawEllipse(2, 6, 4, 4);
      p.drawEllipse(10, 2, 4, 4);
      p.drawEllipse(10, 10, 4, 4);
      break;
    case TParamIcon::Up:
    // Up and Down share the brush and pen. They differ only in the triangle drawn: the apex at the
    // top for Up, at the bottom for Down.
    case TParamIcon::Down: {
      p.setBrush(QColor(60, 60, 60));
      p.setPen(Qt::NoPen);
      const QPolygon up({QPoint(8, 3), QPoint(13, 11), QPoint(3, 11)});
      const QPolygon down({QPoint(3, 5), QPoint(13, 5), QPoint(8, 13)});
      p.drawPolygon(icon == TParamIcon::Up ? up : down);
      break;
    }
  }
  return pixmap;
}

}  // namespace imp
