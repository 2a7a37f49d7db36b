// TDataSet: bookmarks, Locate and Lookup, calculated and lookup fields.
#include <utility>

#include "rtl/Exception.h"
#include "rtl/SearchFold.h"
#include "rtl/data/DataSet.h"

namespace imp {
namespace {

bool IsTextType(TFieldType type) {
  return type == ftString || type == ftFixedChar || type == ftWideString || type == ftFixedWideChar;
}

std::string TrimRight(std::string text) {
  while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') text.pop_back();
  return text;
}

// The field value in the key's kind; a value that does not convert stays as it is. Against
// a number key (an exact decimal too) it stays as it is too: numbers match by value,
// exactly, never rounded to the key's type (5.4 is not 5). A date keeps its nanoseconds.
Variant ConvertLike(const Variant& value, const Variant& key) {
  try {
    if (key.IsString()) return Variant(value.AsString());
    if (key.VarType() == varBoolean) return Variant(value.AsBoolean());
    if (key.VarType() == varDate && value.VarType() != varDate)
      return Variant::FromDate(value.AsDateTime());
  } catch (const Exception&) {
    // Compared unconverted below.
  }
  return value;
}

}  // namespace

TBookmark TDataSet::GetBookmark() const {
  const bool available = state_ == dsBrowse || state_ == dsEdit || state_ == dsInsert;
  if (available && has_record_ && active_.BookmarkFlag == bfCurrent) return active_.Bookmark;
  return TBookmark();
}

void TDataSet::GotoBookmark(const TBookmark& bookmark) {
  if (bookmark.IsEmpty()) return;
  CheckBrowseMode();
  DoEvent(BeforeScroll);
  cursor_on_active_ = false;
  InternalGotoBookmark(bookmark);
  Resync(true);
  DoEvent(AfterScroll);
}

int TDataSet::CompareBookmarks(const TBookmark& a, const TBookmark& b) const {
  if (a.IsEmpty() || b.IsEmpty()) return a.IsEmpty() == b.IsEmpty() ? 0 : (a.IsEmpty() ? 1 : -1);
  if (a.Value() == b.Value()) return 0;
  return a.Value() < b.Value() ? -1 : 1;
}

bool TDataSet::RecordMatches(const TRecordBuffer& buffer, const std::vector<TField*>& fields,
                             const std::vector<Variant>& values, TLocateOptions options) const {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const Variant value = BufferValue(buffer, *fields[i]);
    const Variant& key = values[i];
    if (value.IsClear() || key.IsClear()) {
      if (value.IsClear() && key.IsClear()) continue;
      return false;
    }
    if (IsTextType(fields[i]->DataType())) {
      std::string text = TrimRight(value.AsString());
      std::string wanted = TrimRight(key.AsString());
      if (options & loCaseInsensitive) {
        text = SearchFold(text);
        wanted = SearchFold(wanted);
      }
      const bool match = (options & loPartialKey) ? text.starts_with(wanted) : text == wanted;
      if (!match) return false;
    } else if (!(ConvertLike(value, key) == key)) {
      return false;
    }
  }
  return true;
}

bool TDataSet::FindRecord(const std::vector<TField*>& fields, const std::vector<Variant>& values,
                          TLocateOptions options, TRecordBuffer& found, bool& was_current) {
  if (values.size() < fields.size())
    throw EVariantError("Variant or safe array index out of bounds");
  was_current = has_record_ && RecordMatches(active_, fields, values, options);
  if (was_current) return true;
  cursor_on_active_ = false;
  InternalFirst();
  for (;;) {
    TRecordBuffer buffer;
    if (FetchRecord(buffer, gmNext) != grOK) return false;
    if (RecordMatches(buffer, fields, values, options)) {
      found = std::move(buffer);
      return true;
    }
  }
}

bool TDataSet::Locate(std::string_view key_fields, const std::vector<Variant>& key_values,
                      TLocateOptions options) {
  CheckBrowseMode();
  const std::vector<TField*> fields = GetFieldList(key_fields);
  DoEvent(BeforeScroll);
  TRecordBuffer found;
  bool was_current = false;
  if (!FindRecord(fields, key_values, options, found, was_current)) return false;
  if (!was_current) {
    active_ = std::move(found);
    cursor_on_active_ = true;
  }
  has_record_ = true;
  bof_ = eof_ = false;
  DataEvent(deDataSetChange);
  DoEvent(AfterScroll);
  return true;
}

bool TDataSet::Locate(std::string_view key_fields, const Variant& key_value,
                      TLocateOptions options) {
  return Locate(key_fields, std::vector<Variant>{key_value}, options);
}

std::vector<Variant> TDataSet::LookupValues(std::string_view key_fields,
                                            const std::vector<Variant>& key_values,
                                            std::string_view result_fields) {
  CheckBrowseMode();
  const std::vector<TField*> fields = GetFieldList(key_fields);
  const std::vector<TField*> results = GetFieldList(result_fields);
  std::vector<Variant> values(results.size(), Variant::Null());
  TRecordBuffer found;
  bool was_current = false;
  if (FindRecord(fields, key_values, TLocateOptions{0}, found, was_current)) {
    const TRecordBuffer& buffer = was_current ? active_ : found;
    for (std::size_t i = 0; i < results.size(); ++i) values[i] = BufferValue(buffer, *results[i]);
  }
  return values;
}

Variant TDataSet::Lookup(std::string_view key_fields, const Variant& key_value,
                         std::string_view result_field) {
  const std::vector<Variant> values =
      LookupValues(key_fields, std::vector<Variant>{key_value}, result_field);
  return values.empty() ? Variant::Null() : values.front();
}

void TDataSet::CalculateFields(TRecordBuffer& buffer) {
  if (calc_count_ == 0) return;
  buffer.CalcValues.assign(static_cast<std::size_t>(calc_count_), Variant::Null());
  TTempState temp(this, dsCalcFields, &buffer);
  for (TField* const field : fields_) {
    if (field->FieldKind != fkLookup) continue;
    const std::vector<TField*> keys = GetFieldList(field->KeyFields);
    std::vector<Variant> key_values;
    for (const TField* const key : keys) key_values.push_back(BufferValue(buffer, *key));
    Variant value = Variant::Null();
    TDataSet* const source = field->LookupDataSet();
    if (field->LookupCache && key_values.size() == 1) {
      value = field->LookupList()->ValueOfKey(key_values.front());
    } else if (source != nullptr && source->Active()) {
      const std::vector<Variant> found =
          source->LookupValues(field->LookupKeyFields, key_values, field->LookupResultField);
      if (!found.empty()) value = found.front();
    }
    buffer.CalcValues[static_cast<std::size_t>(field->calc_slot_)] =
        value.IsClear() ? Variant::Null() : field->Normalize(value);
  }
  if (OnCalcFields) OnCalcFields(this);
}

}  // namespace imp
