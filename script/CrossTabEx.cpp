#include "script/CrossTabEx.h"

#include <algorithm>
#include <vector>

#include "dac/ODBCBcdField.h"
#include "dac/ZULMemTable.h"
#include "rtl/Exception.h"
#include "rtl/Variant.h"
#include "rtl/data/Field.h"
#include "script/HostText.h"

namespace imp {

namespace {

using TKey = std::vector<Variant>;

int CompareKeys(const TKey& a, const TKey& b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    if (const int c = CompareVariants(a[i], b[i]); c != 0) return c;
  }
  return 0;
}

bool IsExactField(const TField& field) {
  return dynamic_cast<const TODBCBcdField*>(&field) != nullptr;
}

}  // namespace

TCrossTabEx::TCrossTabEx() : FResultDataSet(std::make_unique<TZULMemTable>()) {}

TCrossTabEx::~TCrossTabEx() = default;

void TCrossTabEx::SetColumnsFields(std::string_view text) {
  FColumnsFields = std::string(text);
  const std::size_t semicolon = text.find(';');
  if (semicolon == std::string_view::npos) {
    FColumnsL0.SetCommaText(text);
    FColumnsL1.Clear();
    return;
  }
  FColumnsL0.SetCommaText(text.substr(0, semicolon));
  FColumnsL1.SetCommaText(text.substr(semicolon + 1));
  if (!FColumnsL1.IsEmpty() && FColumnsL0.Count() != 1) throw Exception("Invalid Column structure");
}

std::string TCrossTabEx::ColumnKey() const {
  std::string key;
  for (int i = 0; i < FColumnsL0.Count(); ++i) {
    const std::string value =
        hosttext::Trim(FSrcDataSet->Fields()[std::stoi(FColumnsL0[i])]->AsString());
    key += value.empty() ? "NULL" : value;
  }
  return hosttext::Trim(key);
}

void TCrossTabEx::BuildStructure() {
  TZULMemTable& result = *FResultDataSet;
  result.Close();
  result.FieldDefs().Clear();
  result.CopyStructure(nullptr);
  FSrcDataSet->First();
  // Column fields are taken in the text order of their positions (10 before 2).
  for (int i = 0; i < FColumnsL0.Count(); ++i)
    FColumnsL0.Put(
        i, std::to_string(FSrcDataSet->FieldByName(hosttext::Trim(FColumnsL0[i]))->Index()));
  FColumnsL0.Sort();
  for (int i = 0; i < FPivotFields.Count(); ++i) {
    const TField* field = FSrcDataSet->FieldByName(FPivotFields[i]);
    result.FieldDefs().Add(field->FieldName(), field->DataType(), field->Size());
  }
  std::vector<std::string> keys;
  for (; !FSrcDataSet->Eof(); FSrcDataSet->Next()) {
    const std::string key = ColumnKey();
    if (key.empty() || std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
    keys.push_back(key);
    if (FColumnsL1.IsEmpty()) {
      const TField* first = FSrcDataSet->Fields()[std::stoi(FColumnsL0[0])];
      result.FieldDefs().Add(key, first->DataType(), first->Size());
      continue;
    }
    for (int v = 0; v < FColumnsL1.Count(); ++v) {
      const TField* value = FSrcDataSet->FieldByName(FColumnsL1[v]);
      result.FieldDefs().Add(key + "." + FColumnsL1[v], value->DataType(), value->Size());
    }
  }
}

void TCrossTabEx::FillRows() {
  TZULMemTable& result = *FResultDataSet;
  result.Open();
  std::vector<TKey> rows;  // the pivot keys of the result's rows, in row order
  for (FSrcDataSet->First(); !FSrcDataSet->Eof(); FSrcDataSet->Next()) {
    TKey key;
    for (int i = 0; i < FPivotFields.Count(); ++i)
      key.push_back(FSrcDataSet->FieldByName(FPivotFields[i])->Value());
    const auto at =
        std::lower_bound(rows.begin(), rows.end(), key,
                         [](const TKey& a, const TKey& b) { return CompareKeys(a, b) < 0; });
    const int index = static_cast<int>(at - rows.begin());
    if (at != rows.end() && CompareKeys(*at, key) == 0) {
      result.SetRecNo(index + 1);
      result.Edit();
    } else {
      if (at == rows.end()) {
        result.Append();
      } else {
        result.SetRecNo(index + 1);
        result.Insert();
      }
      rows.insert(at, key);
      for (int i = 0; i < FPivotFields.Count(); ++i) result.Fields()[i]->SetValue(key[i]);
    }
    const std::string column = ColumnKey();
    for (int v = 0; v < FColumnsL1.Count(); ++v) {
      TField* cell = result.FindField(column + "." + FColumnsL1[v]);
      if (cell == nullptr) continue;
      const TField* source = FSrcDataSet->FieldByName(FColumnsL1[v]);
      // NUMERIC and DECIMAL cells add their exact texts: a double would round the digits.
      const Variant held = cell->Value();
      const Variant value = source->Value();
      Variant sum;
      if (IsExactField(*cell) && (held.IsNull() || held.IsDecimal() || held.IsString()) &&
          (value.IsNull() || value.IsDecimal() || value.IsString()) &&
          VarDecimalArithmetic(TDecimalOp::Add, held.IsNull() ? Variant(0) : held,
                               value.IsNull() ? Variant(0) : value, sum)) {
        cell->SetValue(sum);
        continue;
      }
      const double add = source->IsNull() ? 0.0 : source->AsFloat();
      cell->SetAsFloat((cell->IsNull() ? 0.0 : cell->AsFloat()) + add);
    }
    result.Post();
  }
}

void TCrossTabEx::Execute() {
  Assert(FSrcDataSet != nullptr, "TCrossTabEx: SrcDataSet not assigned");
  TZULMemTable& result = *FResultDataSet;
  const TControlsDisabled controls(result);
  // The column list holds field positions while running; the names come back after, so
  // that a later Execute finds the fields again.
  struct TRestore {
    TStringList& list;
    TStringList names;
    ~TRestore() { list = std::move(names); }
  } restore{FColumnsL0, FColumnsL0};
  BuildStructure();
  FillRows();
  for (int i = FPivotFields.Count(); i < result.FieldCount(); ++i) {
    TField* field = result.Fields()[i];
    const std::string& name = field->FieldName();
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && !FColumnsL1.IsEmpty())
      field->SetDisplayLabel(name.substr(dot + 1));
  }
  result.First();
}

}  // namespace imp
