/*
 * Stores fetched rows in fixed-size chunks addressed by record number, while a deque of pointers
 * keeps the data-set order. List index i maps to list_[i - first_]. Reset must come before any
 * append, since it sets how many values each slot holds. In unidirectional mode two slots are
 * reused in turn, and first_ counts the records dropped from the front.
 */
#include "dac/ODBCRecordCache.h"

#include "rtl/Exception.h"

namespace imp {

void TODBCRecordCache::Reset(int fieldCount, int chunkRecords, bool uniDirectional) {
  Clear();
  fieldCount_ = fieldCount;
  uniDirectional_ = uniDirectional;
  // A unidirectional cache needs only two slots, so it uses one chunk of two. Otherwise a chunk
  // size of zero or less falls back to 32.
  chunkRecords_ = uniDirectional ? 2 : (chunkRecords > 0 ? chunkRecords : 32);
}

void TODBCRecordCache::Clear() {
  list_.clear();
  chunks_.clear();
  phyRecCount_ = 0;
  first_ = 0;
}

TODBCCacheRecord& TODBCRecordCache::Slot(int recordNumber) {
  // In unidirectional mode, record numbers alternate between slots 0 and 1: record 5 reuses slot
  // 1, the slot of record 3. Otherwise, with 32 records a chunk, record 70 lands in chunk 2, slot
  // 6.
  const int stored = uniDirectional_ ? recordNumber % 2 : recordNumber;
  const auto chunk = static_cast<std::size_t>(stored / chunkRecords_);
  // Callers ask only for phyRecCount_, which grows by one, so a missing chunk is the next one to
  // append.
  if (chunk == chunks_.size()) {
    // One allocation for the records of a chunk and one for their values.
    const auto records = static_cast<std::size_t>(chunkRecords_);
    TChunk fresh{std::make_unique<TODBCCacheRecord[]>(records),
                 std::make_unique<Variant[]>(records * static_cast<std::size_t>(fieldCount_))};
    // Each record's Values points into its chunk's value block. Chunks are moved as unique_ptrs,
    // so these pointers stay valid as chunks_ grows.
    for (std::size_t i = 0; i < records; ++i)
      fresh.Records[i].Values = fresh.Values.get() + i * static_cast<std::size_t>(fieldCount_);
    chunks_.push_back(std::move(fresh));
  }
  return chunks_[chunk].Records[static_cast<std::size_t>(stored % chunkRecords_)];
}

TODBCCacheRecord& TODBCRecordCache::NextSlot() {
  // Drops the older of the two listed records and advances first_, so list indices keep counting
  // up while its slot is reused.
  if (uniDirectional_ && list_.size() == 2) {
    list_.pop_front();
    ++first_;
  }
  TODBCCacheRecord& record = Slot(phyRecCount_);
  record.Status = usUnmodified;
  record.RecordNumber = phyRecCount_++;
  list_.push_back(&record);
  return record;
}

TODBCCacheRecord& TODBCRecordCache::Append() {
  TODBCCacheRecord& record = NextSlot();
  for (int i = 0; i < fieldCount_; ++i) record.Values[i] = Variant::Null();
  return record;
}

TODBCCacheRecord& TODBCRecordCache::Append(std::vector<Variant>& values) {
  if (values.size() > static_cast<std::size_t>(fieldCount_))
    throw EDatabaseError("Record does not match the cache's fields");
  TODBCCacheRecord& record = NextSlot();
  const int given = static_cast<int>(values.size());
  // Swapping hands the slot's old values back to the caller's vector instead of copying.
  for (int i = 0; i < given; ++i) record.Values[i].Swap(values[static_cast<std::size_t>(i)]);
  for (int i = given; i < fieldCount_; ++i) record.Values[i] = Variant::Null();
  return record;
}

TODBCCacheRecord& TODBCRecordCache::Insert(int index) {
  // An index equal to Count() inserts at the end. Positions before First() are gone and cannot be
  // used.
  if (index < first_ || index > Count()) throw EDatabaseError("Record not found");
  TODBCCacheRecord& record = Slot(phyRecCount_);
  record.Status = usUnmodified;
  record.RecordNumber = phyRecCount_++;
  for (int i = 0; i < fieldCount_; ++i) record.Values[i] = Variant::Null();
  // The inserted record takes a fresh record number, so from here on, numbers and list indices of
  // later records no longer match.
  list_.insert(list_.begin() + (index - first_), &record);
  return record;
}

void TODBCRecordCache::Remove(int index) {
  TODBCCacheRecord& record = (*this)[index];
  for (int i = 0; i < fieldCount_; ++i) record.Values[i] = Variant::Null();
  list_.erase(list_.begin() + (index - first_));
}

TODBCCacheRecord& TODBCRecordCache::operator[](int index) const {
  if (!Holds(index)) throw EDatabaseError("Record not found");
  return *list_[static_cast<std::size_t>(index - first_)];
}

int TODBCRecordCache::IndexOfRecord(int recordNumber) const {
  // Rows read in order carry their list index as record number.
  if (Holds(recordNumber) &&
      list_[static_cast<std::size_t>(recordNumber - first_)]->RecordNumber == recordNumber)
    return recordNumber;
  for (std::size_t i = 0; i < list_.size(); ++i)
    if (list_[i]->RecordNumber == recordNumber) return first_ + static_cast<int>(i);
  return -1;
}

}  // namespace imp
