/*
 * Streams a blob field's bytes through an in-memory copy. Any mode other than bmRead needs a field
 * that is not ReadOnly, in a dataset in edit or insert state. bmWrite starts by emptying the
 * field; other modes load its current bytes. After each Write or Truncate the field gets the new
 * contents or is cleared, and modified_ is set.
 */
#include "rtl/data/BlobStream.h"

#include <algorithm>
#include <cstring>

#include "rtl/Exception.h"
#include "rtl/ResFmt.h"
#include "rtl/data/DataSet.h"

namespace imp {

TBlobStream::TBlobStream(TField* field, TBlobStreamMode mode) : field_(field), mode_(mode) {
  if (mode_ != bmRead) {
    if (field_->ReadOnly)
      throw CreateResFmt<EDatabaseError>("Field '%s' cannot be modified", {field_->DisplayName()});
    const TDataSet* const data_set = field_->DataSet();
    if (data_set == nullptr || (data_set->State() != dsEdit && data_set->State() != dsInsert))
      throw EDatabaseError("Dataset not in edit or insert mode");
  }
  if (mode_ == bmWrite) {
    Truncate();
    return;
  }
  // A Null field leaves the buffer empty.
  if (!field_->IsNull()) {
    const TBlob bytes = field_->AsBytes();
    data_.assign(bytes->begin(), bytes->end());
  }
}

void TBlobStream::CheckWritable() const {
  if (mode_ == bmRead)
    throw CreateResFmt<EDatabaseError>("Field '%s' cannot be modified", {field_->DisplayName()});
}

void TBlobStream::Store() {
  // Copies the whole buffer into a new byte-array Variant on every call.
  field_->SetValue(Variant::FromBytes(data_));
  modified_ = true;
}

std::size_t TBlobStream::Read(void* buffer, std::size_t count) {
  if (position_ >= data_.size()) return 0;
  const std::size_t n = std::min(count, data_.size() - position_);
  std::memcpy(buffer, data_.data() + position_, n);
  position_ += n;
  return n;
}

std::size_t TBlobStream::Write(const void* buffer, std::size_t count) {
  CheckWritable();
  if (count == 0) return 0;
  // Writing past the end zero-fills any gap left by an earlier Seek beyond the size.
  if (position_ + count > data_.size()) data_.resize(position_ + count, 0);
  std::memcpy(data_.data() + position_, buffer, count);
  position_ += count;
  Store();
  return count;
}

std::int64_t TBlobStream::Seek(std::int64_t offset, TSeekOrigin origin) {
  std::int64_t base = 0;
  if (origin == soCurrent) base = Position();
  if (origin == soEnd) base = Size();
  // A negative target is clamped to 0. A position past the end is kept: Read then returns 0 there.
  position_ = static_cast<std::size_t>(std::max<std::int64_t>(0, base + offset));
  return Position();
}

void TBlobStream::Truncate() {
  CheckWritable();
  data_.clear();
  position_ = 0;
  field_->Clear();
  modified_ = true;
}

}  // namespace imp
