#pragma once
// SetGridHeightByRows: sizes a grid so that it shows a number of its rows with its header,
// scroll bar and frame. Window thread only.
class QTableView;

namespace imp {

// Rows 0 counts as 1; 40 stands for the rows when the grid shows none. Returns the new
// height, 0 (and nothing changes) without a grid or a model.
int SetGridHeightByRows(QTableView* grid, int rows);

}  // namespace imp
