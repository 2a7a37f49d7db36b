#include "rtl/data/RowsDataSet.h"

#include <algorithm>

namespace imp {

TGetResult TRowsDataSet::GetRecord(TRecordBuffer& buffer, TGetMode mode) {
  const int count = ViewCount();
  switch (mode) {
    case gmNext:
      if (pos_ + 1 >= count) {
        pos_ = count;
        return grEOF;
      }
      ++pos_;
      break;
    case gmPrior:
      if (pos_ <= 0) {
        pos_ = -1;
        return grBOF;
      }
      pos_ = std::min(pos_, count) - 1;
      break;
    case gmCurrent:
      if (pos_ < 0) return grBOF;
      if (pos_ >= count) return grEOF;
      break;
  }
  const TRow& row = ViewRow(pos_);
  buffer.Values = row.Values;
  buffer.Values.resize(static_cast<std::size_t>(FieldDefs().Count()), Variant::Null());
  buffer.Bookmark = TBookmark(row.Id);
  return grOK;
}

int TRowsDataSet::GetRecNo() {
  if (State() == dsInsert || IsEmpty()) return -1;
  return ViewIndex(ActiveBuffer().Bookmark.Value()) + 1;
}

}  // namespace imp
