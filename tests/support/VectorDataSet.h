#pragma once
// A data set over rows held in a vector, for the framework's tests: the model of the
// Internal* hooks, with an optional master range (MasterFields of the master's data set
// against DetailFields here) and a count of the rows handed out.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "rtl/data/DataSource.h"
#include "rtl/data/RowsDataSet.h"

namespace imp::test {

class TVectorDataSet : public TRowsDataSet {
 public:
  explicit TVectorDataSet(TComponent* owner = nullptr);
  ~TVectorDataSet() override;

  // Adds a stored row (values by field definition).
  void AddRow(std::vector<Variant> values);
  int StoredRowCount() const { return static_cast<int>(rows_.size()); }
  const std::vector<Variant>& StoredRow(int index) const { return rows_.at(index).Values; }

  bool ReadOnlyStorage = false;
  bool NoCursor = false;  // InternalOpen leaves the cursor closed
  int Reads = 0;          // records copied out by GetRecord

  void SetMasterSource(TDataSource* source) { link_.SetDataSource(source); }
  void SetMasterFields(std::string_view names) { link_.SetFieldNames(names); }
  std::string DetailFields;
  TDataSource* GetDataSource() const override { return link_.DataSource(); }
  bool BookmarkValid(const TBookmark& bookmark) override;

 protected:
  void InternalOpen() override;
  void InternalClose() override { open_ = false; }
  // Counts the records handed out.
  TGetResult GetRecord(TRecordBuffer& buffer, TGetMode mode) override;
  void InternalGotoBookmark(const TBookmark& bookmark) override;
  void InternalPost() override;
  void InternalDelete() override;
  void InternalRefresh() override { ApplyRange(); }
  bool GetCanModify() const override { return !ReadOnlyStorage; }
  void InternalSetRecNo(int value) override;
  int ViewCount() const override { return static_cast<int>(view_.size()); }
  const TRow& ViewRow(int index) const override;
  int ViewIndex(std::int64_t id) const override;

 private:
  void ApplyRange();
  int RowIndex(std::int64_t id) const;

  TMasterDataLink link_{this};
  std::vector<TRow> rows_;
  std::vector<std::int64_t> view_;  // ids of the rows in range, in storage order
  std::int64_t next_id_ = 1;
};

// Fields ID (integer, required), NAME (string 20), PRICE (float); rows
// 1 Apple 1.5, 2 banana 2.25, 3 "Cherry  " Null.
std::unique_ptr<TVectorDataSet> MakeFruits();

// Runs f and expects an exception of type E with exactly the given text.
template <class E, class F>
void ExpectError(F&& f, std::string_view text) {
  try {
    f();
    ADD_FAILURE() << "nothing raised, expected: " << text;
  } catch (const E& e) {
    EXPECT_EQ(std::string_view(e.what()), text);
  }
}

}  // namespace imp::test
