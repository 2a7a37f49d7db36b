// SetGridHeightByRows: rows, header, scroll bar and frame of a table view.
#include "params/GridHeight.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

namespace imp {
namespace {

TEST(GridHeight, SizesTheGridForItsRows) {
  QTableView grid;
  // A null grid yields 0.
  EXPECT_EQ(SetGridHeightByRows(nullptr, 3), 0);
  EXPECT_EQ(SetGridHeightByRows(&grid, 3), 0);  // no model: nothing changes

  QStandardItemModel model(5, 1);
  grid.setModel(&model);
  // With the header and the horizontal scroll bar hidden, the expected height is the rows plus the
  // frame and nothing more.
  grid.horizontalHeader()->hide();
  grid.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  const int row = grid.rowHeight(0);
  // The frame counts twice, once at the top and once at the bottom.
  const int frame = grid.frameWidth() * 2;
  struct Case {
    const char* name;
    int rows;
    int expected;
  };
  // Zero rows are sized as one, and nine are cut down to the model's five.
  const Case cases[] = {
      {"two rows", 2, 2 * row + frame},
      {"no rows count as one", 0, row + frame},
      {"at most the model's rows", 9, 5 * row + frame},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SetGridHeightByRows(&grid, c.rows), c.expected);
    EXPECT_EQ(grid.height(), c.expected);
  }
  // With the header shown, its size hint is added to one row and the frame.
  grid.horizontalHeader()->show();
  EXPECT_EQ(SetGridHeightByRows(&grid, 1),
            row + frame + grid.horizontalHeader()->sizeHint().height());
  QStandardItemModel empty(0, 1);
  grid.setModel(&empty);
  grid.horizontalHeader()->hide();
  // With no rows to measure, the test expects a fixed 40 plus the frame, whatever row count is
  // asked for.
  EXPECT_EQ(SetGridHeightByRows(&grid, 3), 40 + frame);
}

}  // namespace
}  // namespace imp
