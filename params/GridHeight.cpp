#include "params/GridHeight.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <algorithm>

namespace imp {

int SetGridHeightByRows(QTableView* grid, int rows) {
  if (grid == nullptr || grid->model() == nullptr) return 0;
  rows = std::max(rows, 1);
  const int shown = std::min(rows, grid->model()->rowCount());
  int height = 0;
  for (int i = 0; i < shown; ++i) height += grid->rowHeight(i);
  if (shown == 0) height += 40;
  if (grid->horizontalHeader()->isVisibleTo(grid))
    height += grid->horizontalHeader()->sizeHint().height();
  const QScrollBar* bar = grid->horizontalScrollBar();
  // Counted while the bar is shown and has something to scroll.
  if (bar->isVisibleTo(grid) && bar->maximum() > bar->minimum())
    height += grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  if (grid->frameShape() != QFrame::NoFrame) height += grid->frameWidth() * 2;
  grid->resize(grid->width(), height);
  return height;
}

}  // namespace imp
