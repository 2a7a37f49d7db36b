#include "rtl/data/RecordCursor.h"

#include <algorithm>

namespace imp {

TGetResult StepCursor(int& pos, const int count, const TGetMode mode) {
  switch (mode) {
    case gmNext:
      if (pos + 1 >= count) {
        pos = count;
        return grEOF;
      }
      ++pos;
      break;
    case gmPrior:
      if (pos <= 0) {
        pos = -1;
        return grBOF;
      }
      pos = std::min(pos, count) - 1;
      break;
    case gmCurrent:
      if (pos < 0) return grBOF;
      if (pos >= count) return grEOF;
      break;
  }
  return grOK;
}

void FillRecord(TRecordBuffer& buffer, const std::vector<Variant>& values, const int field_count,
                const std::int64_t id) {
  buffer.Values = values;
  buffer.Values.resize(static_cast<std::size_t>(field_count), Variant::Null());
  buffer.Bookmark = TBookmark(id);
}

}  // namespace imp
