#pragma once
// TODBCRecordCache: the rows an ODBC data set has read. Records live in chunks of a fixed
// number of records and never move; the cache list holds them in data-set order. A
// unidirectional cache keeps only the last two records. Owned by one data set.
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "rtl/Variant.h"

namespace imp {

enum TUpdateStatus : std::uint8_t { usUnmodified, usModified, usInserted, usDeleted };
// Bit (1 << status) for each status in the set.
using TUpdateStatusSet = unsigned;
constexpr TUpdateStatusSet UpdateStatusBit(TUpdateStatus status) { return 1u << status; }

struct TODBCCacheRecord {
  TUpdateStatus Status = usUnmodified;
  int RecordNumber = -1;
  Variant* Values = nullptr;  // one value per field definition, inside the record's chunk
};

class TODBCRecordCache {
 public:
  TODBCRecordCache() = default;
  TODBCRecordCache(const TODBCRecordCache&) = delete;
  TODBCRecordCache& operator=(const TODBCRecordCache&) = delete;

  // Empties the cache and sets its layout: fieldCount values a record, chunkRecords
  // records a chunk; unidirectional caches reuse two slots.
  void Reset(int fieldCount, int chunkRecords, bool uniDirectional);
  void Clear();
  // Stores a new record under the next record number (its values Null) and lists it last.
  TODBCCacheRecord& Append();
  // The same holding values (fields past them Null), which receive the slot's former values
  // in exchange: a reused slot hands its storage back.
  TODBCCacheRecord& Append(std::vector<Variant>& values);
  // The same, listed at index (an inserted record of an edit).
  TODBCCacheRecord& Insert(int index);
  // Takes the record at a list index that Holds out of the list and releases its values;
  // its slot keeps its record number unused.
  void Remove(int index);

  // Logical size of the list; in unidirectional mode records before First() are gone.
  int Count() const { return first_ + static_cast<int>(list_.size()); }
  int First() const { return first_; }
  bool Holds(int index) const { return index >= first_ && index < Count(); }
  // The record at a list index that Holds.
  TODBCCacheRecord& operator[](int index) const;
  // List index of the record carrying that number, or -1.
  int IndexOfRecord(int recordNumber) const;
  // Record numbers given out so far.
  int PhyRecCount() const { return phyRecCount_; }
  int ChunkCount() const { return static_cast<int>(chunks_.size()); }
  int FieldCount() const { return fieldCount_; }

 private:
  struct TChunk {
    std::unique_ptr<TODBCCacheRecord[]> Records;
    std::unique_ptr<Variant[]> Values;
  };
  TODBCCacheRecord& Slot(int recordNumber);
  // The slot of the next record number, listed last; its values as they were.
  TODBCCacheRecord& NextSlot();

  int fieldCount_ = 0;
  int chunkRecords_ = 32;
  bool uniDirectional_ = false;
  int phyRecCount_ = 0;
  int first_ = 0;
  std::vector<TChunk> chunks_;
  std::deque<TODBCCacheRecord*> list_;
};

}  // namespace imp
