#pragma once
// The record handling that data sets over rows held in memory share: moving the cursor
// as GetRecord asks and copying a stored row into a record buffer. Pure functions.
#include <cstdint>
#include <vector>

#include "rtl/Variant.h"
#include "rtl/data/DataSetTypes.h"

namespace imp {

// Moves pos (-1 before the first row, count after the last) over count rows as mode asks.
// grOK when pos names a row; grBOF or grEOF at a crack, where pos stays or lands.
[[nodiscard]] TGetResult StepCursor(int& pos, int count, TGetMode mode);
// Fills buffer with a stored row: its values, Null up to field_count, and id's bookmark.
void FillRecord(TRecordBuffer& buffer, const std::vector<Variant>& values, int field_count,
                std::int64_t id);

}  // namespace imp
