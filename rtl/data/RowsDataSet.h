#pragma once
// TRowsDataSet: the record handling that data sets over rows held in memory share. It
// keeps the cursor over the rows in view, moves it as GetRecord asks and copies a row into
// the record buffer; subclasses keep the rows and say which are in view, in which order.
// Single-threaded, like every data set.
#include <cstdint>
#include <vector>

#include "rtl/Variant.h"
#include "rtl/data/DataSet.h"

namespace imp {

class TRowsDataSet : public TDataSet {
 public:
  using TDataSet::TDataSet;

 protected:
  struct TRow {
    std::int64_t Id = 0;  // the row's bookmark
    std::vector<Variant> Values;
  };

  // The rows in view, in cursor order, and the view position of a row; -1 when out of view.
  virtual int ViewCount() const = 0;
  virtual const TRow& ViewRow(int index) const = 0;
  virtual int ViewIndex(std::int64_t id) const = 0;

  bool IsCursorOpen() const override { return open_; }
  void InternalFirst() override { pos_ = -1; }
  void InternalLast() override { pos_ = ViewCount(); }
  TGetResult GetRecord(TRecordBuffer& buffer, TGetMode mode) override;
  int GetRecordCount() override { return open_ ? ViewCount() : 0; }
  int GetRecNo() override;

  int pos_ = -1;  // view position: -1 before the first row, ViewCount() after the last
  bool open_ = false;
};

}  // namespace imp
