#include "dac/ZULMemTable.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "dac/ODBCBcdField.h"
#include "rtl/AsciiCase.h"
#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "rtl/ResFmt.h"
#include "rtl/StringList.h"

namespace imp {
namespace {

// Kinds in the order CompareVariants sorts them; an exact decimal is a number.
int KindRank(const Variant& v) {
  if (v.IsClear()) return 0;
  if (v.IsString()) return 2;
  if (v.VarType() == varByteArray) return 3;
  return 1;
}

// Booleans sort as their stored 0 and 1, False before True.
Variant Sortable(const Variant& v) {
  return v.VarType() == varBoolean ? Variant(static_cast<int>(v.RawInt())) : v;
}

// Numbers by their exact value; NaN sorts before every number so that the order stays
// strict and weak.
int CompareNumbers(const Variant& a, const Variant& b) {
  int c = 0;
  if (VarCompareNumbers(Sortable(a), Sortable(b), c)) return c;
  const bool a_nan = std::isnan(a.AsDouble()), b_nan = std::isnan(b.AsDouble());
  return a_nan == b_nan ? 0 : (a_nan ? -1 : 1);
}

// Restores both events when an open ends, also by an exception.
class TOpenEventsOff {
 public:
  explicit TOpenEventsOff(TDataSet& data_set)
      : data_set_(data_set),
        before_(std::move(data_set.BeforeOpen)),
        after_(std::move(data_set.AfterOpen)) {
    data_set.BeforeOpen = nullptr;
    data_set.AfterOpen = nullptr;
  }
  ~TOpenEventsOff() {
    data_set_.BeforeOpen = std::move(before_);
    data_set_.AfterOpen = std::move(after_);
  }
  TOpenEventsOff(const TOpenEventsOff&) = delete;
  TOpenEventsOff& operator=(const TOpenEventsOff&) = delete;

 private:
  TDataSet& data_set_;
  TDataSetNotifyEvent before_, after_;
};

std::int32_t RandomIndexNumber() {
  thread_local std::mt19937 generator{std::random_device{}()};
  return std::uniform_int_distribution<std::int32_t>(0, 2147483646)(generator);
}

}  // namespace

int CompareVariants(const Variant& a, const Variant& b, bool case_insensitive) {
  const int ra = KindRank(a), rb = KindRank(b);
  if (ra != rb) return ra < rb ? -1 : 1;
  switch (ra) {
    case 0: return 0;
    case 1: return CompareNumbers(a, b);
    case 2: {
      const int c = case_insensitive ? AsciiCompareText(a.RawString(), b.RawString())
                                     : a.RawString().compare(b.RawString());
      return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    default: {
      const TBytes& x = *a.AsBytes();
      const TBytes& y = *b.AsBytes();
      if (std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end())) return -1;
      return x == y ? 0 : 1;
    }
  }
}

void TLookupListSorted::Add(const Variant& key, const Variant& value) {
  TLookupList::Add(key, value);
  sorted_ = false;
}

void TLookupListSorted::Clear() {
  TLookupList::Clear();
  sorted_ = false;
}

Variant TLookupListSorted::ValueOfKey(const Variant& key) {
  if (!sorted_) {
    std::stable_sort(entries_.begin(), entries_.end(), [](const TEntry& a, const TEntry& b) {
      return CompareVariants(a.Key, b.Key) < 0;
    });
    sorted_ = true;
  }
  if (entries_.empty() || key.IsClear()) return Variant::Null();
  // A key of another kind than the stored keys (a number against codes held as text, or
  // the reverse) is searched in their kind; a text among numbers by its exact value.
  Variant wanted = key;
  const int stored = KindRank(entries_.back().Key);
  const bool textAmongNumbers = stored == 1 && key.IsString();
  if (stored == 2 && KindRank(key) == 1) {
    wanted = Variant(key.AsString());
  } else if (textAmongNumbers) {
    double number = 0;
    if (!TryStrToFloat(key.RawString(), number)) return Variant::Null();
  }
  const auto compare = [&](const Variant& entry) {
    int c = 0;
    if (textAmongNumbers && VarCompareNumbers(Sortable(entry), wanted, c)) return c;
    return CompareVariants(entry, wanted);
  };
  int low = 0, high = static_cast<int>(entries_.size()) - 1;
  while (low <= high) {
    const int middle = (low + high) / 2;
    const int c = compare(entries_[static_cast<std::size_t>(middle)].Key);
    if (c == 0) return entries_[static_cast<std::size_t>(middle)].Value;
    if (c > 0)
      high = middle - 1;
    else
      low = middle + 1;
  }
  return Variant::Null();
}

TZULMemTable::TZULMemTable(TComponent* owner) : TRowsDataSet(owner) {}

TZULMemTable::~TZULMemTable() { CloseForDestroy(); }

void TZULMemTable::SetXMLVersion(int value) {
  xml_version_ = value;
  ApplyXMLVersionFormats();
}

void TZULMemTable::SetDateTimeSeparator(char value) {
  date_time_separator_ = value;
  ApplyXMLVersionFormats();
}

void TZULMemTable::ApplyXMLVersionFormats() {
  if (xml_version_ == 1 || xml_version_ == 2) {
    DateFormat = "yyyy-mm-dd";
    TimeFormat = "hh:nn:ss";
    DateTimeFormat = std::string("yyyy-mm-dd\"") + date_time_separator_ + "\"hh:nn:ss";
  } else {
    DateFormat = "yyyymmdd";
    TimeFormat = "hhnnss";
    DateTimeFormat = "yyyymmddhhnnss";
  }
}

bool TZULMemTable::NeedsStorage() {
  return !created_ && (FieldCount() > 0 || FieldDefs().Count() > 0);
}

void TZULMemTable::SetActive(bool value) {
  if (value && !Active() && NeedsStorage()) {
    const TOpenEventsOff events_off(*this);
    TDataSet::SetActive(true);
    return;
  }
  TDataSet::SetActive(value);
}

void TZULMemTable::InternalOpen() {
  if (FieldCount() == 0 && FieldDefs().Count() == 0)
    throw EDatabaseError("Missing data provider or data packet");
  rows_.clear();
  view_.clear();
  pos_ = -1;
  open_ = true;
  created_ = true;
}

void TZULMemTable::InternalClose() {
  rows_.clear();
  view_.clear();
  index_columns_.clear();
  index_decimals_.clear();
  index_bound_ = false;
  pos_ = -1;
  open_ = false;
  created_ = false;
}

TGetResult TZULMemTable::GetRecord(TRecordBuffer& buffer, TGetMode mode) {
  // The index applies once the definitions are bound, that is at the first read.
  if (!index_bound_ && !index_defs_.empty()) Reorder();
  return TRowsDataSet::GetRecord(buffer, mode);
}

int TZULMemTable::ViewIndex(std::int64_t id) const {
  const auto holds = [this, id](int index) {
    return index >= 0 && index < ViewCount() && view_[static_cast<std::size_t>(index)]->Id == id;
  };
  // Record numbers and edits ask for the current row; other rows are found through the
  // positions noted at the last search, checked, and noted again once the view has changed.
  if (holds(pos_)) return pos_;
  if (const auto noted = view_positions_.find(id);
      noted != view_positions_.end() && holds(noted->second))
    return noted->second;
  view_positions_.clear();
  view_positions_.reserve(view_.size());
  for (std::size_t i = 0; i < view_.size(); ++i)
    view_positions_.emplace(view_[i]->Id, static_cast<int>(i));
  const auto found = view_positions_.find(id);
  return found == view_positions_.end() ? -1 : found->second;
}

void TZULMemTable::InternalGotoBookmark(const TBookmark& bookmark) {
  const int index = ViewIndex(bookmark.Value());
  if (index < 0) throw EDatabaseError("Record not found");
  pos_ = index;
}

bool TZULMemTable::RowLess(const TRow* a, const TRow* b) const {
  const TMemIndexDef& index = index_defs_.front();
  for (std::size_t k = 0; k < index_columns_.size(); ++k) {
    const auto at = static_cast<std::size_t>(index_columns_[k]);
    const Variant& x = at < a->Values.size() ? a->Values[at] : Variant();
    const Variant& y = at < b->Values.size() ? b->Values[at] : Variant();
    // Exact decimals are held as their text, which orders by value only when compared so.
    const int c = index_decimals_[k] && x.IsString() && y.IsString()
                      ? CompareDecimalTexts(x.RawString(), y.RawString())
                      : CompareVariants(x, y, index.CaseInsensitive);
    if (c != 0) return index.Descending ? c > 0 : c < 0;
  }
  return false;
}

void TZULMemTable::Reorder() {
  view_.clear();
  for (const auto& row : rows_) view_.push_back(row.get());
  index_columns_.clear();
  index_decimals_.clear();
  index_bound_ = true;
  if (index_defs_.empty()) return;
  for (const TField* const field : GetFieldList(index_defs_.front().Fields)) {
    if (field->FieldNo() <= 0)
      throw CreateResFmt<EDatabaseError>("Field '%s' cannot be used in an index",
                                         {field->FieldName()});
    index_columns_.push_back(field->FieldNo() - 1);
    index_decimals_.push_back(field->DataType() == ftBCD || field->DataType() == ftFMTBcd);
  }
  std::stable_sort(view_.begin(), view_.end(),
                   [this](const TRow* a, const TRow* b) { return RowLess(a, b); });
}

void TZULMemTable::PlaceInIndex(TRow* row) {
  std::erase(view_, row);
  const auto where =
      std::upper_bound(view_.begin(), view_.end(), row,
                       [this](const TRow* a, const TRow* b) { return RowLess(a, b); });
  pos_ = static_cast<int>(view_.insert(where, row) - view_.begin());
}

void TZULMemTable::InternalPost() {
  const TRecordBuffer& buffer = ActiveBuffer();
  const bool indexed = !index_columns_.empty();
  if (State() == dsEdit) {
    const int index = ViewIndex(buffer.Bookmark.Value());
    if (index < 0) throw EDatabaseError("Record not found");
    TRow* const row = view_[static_cast<std::size_t>(index)];
    row->Values = buffer.Values;
    pos_ = index;
    if (indexed) PlaceInIndex(row);
    return;
  }
  auto row = std::make_unique<TRow>();
  row->Id = next_id_++;
  row->Values = buffer.Values;
  TRow* const stored = row.get();
  const int count = static_cast<int>(view_.size());
  if (indexed) {
    rows_.push_back(std::move(row));
    PlaceInIndex(stored);
    return;
  }
  // Without an index the view is the insertion order, so both lists share positions.
  const bool at_end = buffer.BookmarkFlag == bfEOF || pos_ >= count;
  const int where = at_end ? count : std::max(pos_, 0);
  rows_.insert(rows_.begin() + where, std::move(row));
  view_.insert(view_.begin() + where, stored);
  pos_ = where;
}

void TZULMemTable::InternalDelete() {
  TRow* const row = view_.at(static_cast<std::size_t>(pos_));
  view_.erase(view_.begin() + pos_);
  std::erase_if(rows_, [row](const std::unique_ptr<TRow>& r) { return r.get() == row; });
}

void TZULMemTable::InternalSetRecNo(int value) {
  if (!open_ || view_.empty()) return;
  CheckBrowseMode();
  const int index = std::clamp(value, 1, static_cast<int>(view_.size())) - 1;
  GotoBookmark(TBookmark(view_[static_cast<std::size_t>(index)]->Id));
}

void TZULMemTable::EmptyTable() {
  if (!Active()) return;
  Cancel();
  rows_.clear();
  view_.clear();
  pos_ = -1;
  Resync(false);
}

void TZULMemTable::CopyStructure(TDataSet* source, std::string_view copy_fields) {
  CheckInactive();
  while (FieldCount() > 0) delete Fields()[FieldCount() - 1];
  if (source == nullptr) return;
  source->FieldDefs().Update();
  TFieldDefs& from = source->FieldDefs();
  FieldDefs().Clear();
  if (copy_fields.empty()) {
    for (int i = 0; i < from.Count(); ++i) {
      TFieldDef& def =
          FieldDefs().Add(from[i].Name, from[i].DataType, from[i].Size, from[i].Required);
      def.Precision = from[i].Precision;
    }
  } else {
    TStringList names;
    names.SetCommaText(copy_fields);
    for (int i = 0; i < names.Count(); ++i) {
      const TFieldDef& def = from.Find(names[i]);
      FieldDefs().Add(def.Name, def.DataType, def.Size, def.Required);
    }
  }
  CreateFields();
}

void TZULMemTable::CreateFields() {
  for (int i = 0; i < FieldDefs().Count(); ++i) CreateExactField(FieldDefs()[i], this);
}

int TZULMemTable::LoadFromDataSet(TDataSet* source, int record_count, TLoadMode mode) {
  if (source == this || source == nullptr) return 0;
  const TControlsDisabled own_controls(*this);
  const TControlsDisabled source_controls(*source);
  SetFiltered(false);
  const bool source_was_active = source->Active();
  source->Open();
  source->CheckBrowseMode();
  int count = 0;
  try {
    if (mode == lmCopy) {
      Close();
      CopyStructure(source, {});
    }
    if (!Active()) Open();
    CheckBrowseMode();
    if (record_count <= 0) source->First();
    std::vector<std::pair<TField*, TField*>> pairs;
    for (TField* const field : Fields())
      if (field->FieldKind == fkData)
        pairs.emplace_back(field, source->FindField(field->FieldName()));
    while (!source->Eof()) {
      Append();
      for (const auto& [target, from] : pairs)
        if (from != nullptr) target->SetValue(from->Value());
      Post();
      ++count;
      if (record_count > 0 && count >= record_count) break;
      source->Next();
    }
    First();
  } catch (const std::exception&) {
    Cancel();
    if (!source_was_active) source->Close();
    throw;
  }
  if (!source_was_active) source->Close();
  return count;
}

void TZULMemTable::SortOnFields(std::string_view field_names, bool case_insensitive,
                                bool descending) {
  if (Active()) CheckBrowseMode();
  index_defs_.clear();
  index_columns_.clear();
  index_decimals_.clear();
  index_bound_ = false;
  index_defs_.push_back({"IDX" + std::to_string(RandomIndexNumber()), std::string(field_names),
                         case_insensitive, descending});
  if (!Active()) return;
  const TBookmark current = GetBookmark();
  Reorder();
  if (!current.IsEmpty()) pos_ = ViewIndex(current.Value());
  Resync(false);
}

std::string TZULMemTable::IndexName() const {
  return index_defs_.empty() ? std::string() : index_defs_.front().Name;
}

bool TZULMemTable::Locate(std::string_view key_fields, const std::vector<Variant>& key_values,
                          TLocateOptions options) {
  if (ControlsDisabled()) return TDataSet::Locate(key_fields, key_values, options);
  bool found = false;
  {
    const TControlsDisabled controls(*this);
    found = TDataSet::Locate(key_fields, key_values, options);
  }
  if (BeforeScroll) BeforeScroll(this);
  if (AfterScroll) AfterScroll(this);
  return found;
}

std::unique_ptr<TLookupList> TZULMemTable::CreateLookupList() const {
  return std::make_unique<TLookupListSorted>();
}

}  // namespace imp
