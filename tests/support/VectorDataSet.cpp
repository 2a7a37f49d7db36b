#include "tests/support/VectorDataSet.h"

#include <algorithm>

#include "rtl/Exception.h"

namespace imp::test {

TVectorDataSet::TVectorDataSet(TComponent* owner) : TRowsDataSet(owner) {
  link_.OnMasterChange = [this] {
    ApplyRange();
    First();
  };
  link_.OnMasterDisable = [this] {
    ApplyRange();
    First();
  };
}

TVectorDataSet::~TVectorDataSet() { CloseForDestroy(); }

void TVectorDataSet::AddRow(std::vector<Variant> values) {
  rows_.push_back({next_id_++, std::move(values)});
  if (open_) ApplyRange();
}

void TVectorDataSet::InternalOpen() {
  open_ = !NoCursor;
  pos_ = -1;
  ApplyRange();
}

void TVectorDataSet::ApplyRange() {
  view_.clear();
  const std::vector<TField*>& master = link_.Fields();
  std::vector<int> columns;
  if (link_.Active() && !master.empty()) {
    const std::string_view names = DetailFields;
    std::size_t start = 0;
    while (start <= names.size()) {
      std::size_t end = names.find(';', start);
      if (end == std::string_view::npos) end = names.size();
      columns.push_back(FieldDefs().Find(names.substr(start, end - start)).FieldNo() - 1);
      start = end + 1;
    }
  }
  for (const TRow& row : rows_) {
    bool match = true;
    for (std::size_t i = 0; i < columns.size() && i < master.size(); ++i)
      match = match && row.Values.at(static_cast<std::size_t>(columns[i])) == master[i]->Value();
    if (match) view_.push_back(row.Id);
  }
}

int TVectorDataSet::RowIndex(std::int64_t id) const {
  const auto it =
      std::find_if(rows_.begin(), rows_.end(), [&](const TRow& r) { return r.Id == id; });
  return it == rows_.end() ? -1 : static_cast<int>(it - rows_.begin());
}

int TVectorDataSet::ViewIndex(std::int64_t id) const {
  const auto it = std::find(view_.begin(), view_.end(), id);
  return it == view_.end() ? -1 : static_cast<int>(it - view_.begin());
}

const TVectorDataSet::TRow& TVectorDataSet::ViewRow(int index) const {
  return rows_[static_cast<std::size_t>(RowIndex(view_[static_cast<std::size_t>(index)]))];
}

TGetResult TVectorDataSet::GetRecord(TRecordBuffer& buffer, TGetMode mode) {
  const TGetResult result = TRowsDataSet::GetRecord(buffer, mode);
  if (result == grOK) ++Reads;
  return result;
}

void TVectorDataSet::InternalGotoBookmark(const TBookmark& bookmark) {
  const int index = ViewIndex(bookmark.Value());
  if (index < 0) throw EDatabaseError("Invalid Bookmark.");
  pos_ = index;
}

bool TVectorDataSet::BookmarkValid(const TBookmark& bookmark) {
  return !bookmark.IsEmpty() && ViewIndex(bookmark.Value()) >= 0;
}

void TVectorDataSet::InternalPost() {
  const TRecordBuffer& buffer = ActiveBuffer();
  if (State() == dsEdit) {
    rows_[static_cast<std::size_t>(RowIndex(view_.at(static_cast<std::size_t>(pos_))))].Values =
        buffer.Values;
    return;
  }
  const std::int64_t id = next_id_++;
  const bool at_end = buffer.BookmarkFlag == bfEOF || pos_ >= static_cast<int>(view_.size());
  const auto where =
      at_end || view_.empty()
          ? rows_.end()
          : rows_.begin() + RowIndex(view_[static_cast<std::size_t>(std::max(pos_, 0))]);
  rows_.insert(where, {id, buffer.Values});
  ApplyRange();
  pos_ = ViewIndex(id);
}

void TVectorDataSet::InternalDelete() {
  rows_.erase(rows_.begin() + RowIndex(view_.at(static_cast<std::size_t>(pos_))));
  ApplyRange();
}

void TVectorDataSet::InternalSetRecNo(int value) {
  CheckBrowseMode();
  if (view_.empty()) return;
  const int index = std::clamp(value, 1, static_cast<int>(view_.size())) - 1;
  GotoBookmark(TBookmark(view_[static_cast<std::size_t>(index)]));
}

std::unique_ptr<TVectorDataSet> MakeFruits() {
  auto data = std::make_unique<TVectorDataSet>();
  data->FieldDefs().Add("ID", ftInteger, 0, true);
  data->FieldDefs().Add("NAME", ftString, 20);
  data->FieldDefs().Add("PRICE", ftFloat);
  data->AddRow({1, "Apple", 1.5});
  data->AddRow({2, "banana", 2.25});
  data->AddRow({3, "Cherry  ", Variant::Null()});
  return data;
}

}  // namespace imp::test
