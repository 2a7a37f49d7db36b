#include "params/ListSources.h"

#include <memory>

#include "common/Dictionary.h"
#include "dac/ColumnKeyText.h"
#include "dac/DACComponentsQuery.h"
#include "dac/DACTransaction.h"
#include "dac/ZULMemTable.h"
#include "params/BaseParam.h"
#include "rtl/AsciiCase.h"
#include "rtl/StrUtils.h"
#include "rtl/StringList.h"
#include "rtl/data/DataSet.h"
#include "rtl/data/KeyText.h"

namespace imp {
namespace {

std::string Translated(const TBaseParam& editor, const std::string& text) {
  return editor.Dictionary() != nullptr ? editor.Dictionary()->Translate(text, "") : text;
}

// The pieces of a list text: trimmed, empty gives none, a final ';' added, cut at each ';'.
std::vector<std::string> Pieces(std::string_view source) {
  std::string text = Trim(source);
  std::vector<std::string> pieces;
  if (text.empty()) return pieces;
  if (text.back() != ';') text += ';';
  std::size_t start = 0;
  for (std::size_t end = text.find(';'); end != std::string::npos;
       start = end + 1, end = text.find(';', start))
    pieces.push_back(text.substr(start, end - start));
  return pieces;
}

void SetText(TDataSet& table, std::string_view field, const std::string& text) {
  table.FieldByName(field)->SetAsString(text);
}

// A value of the master editor for a query parameter, by its variant kind. A date with a
// fraction of a second goes as itself: its text, and the parameter's reading of a text,
// keep whole seconds only.
Variant MasterValue(const Variant& value) {
  switch (value.VarType()) {
    case varSmallint:
    case varInteger: return Variant(value.AsInteger());
    case varDouble: return Variant(value.AsDouble());
    // An exact decimal goes as itself: its text has the process separator.
    case varFMTBcd: return value;
    case varDate:
      if (HasFractionOfSecond(value)) return value;
      [[fallthrough]];
    default: return Variant(VarToStr(value));
  }
}

}  // namespace

void OpenListTable(TZULMemTable& table, const TListLoad& load) {
  if (load.multi) table.FieldDefs().Add("CHECKED", ftBoolean);
  if (load.tree) {
    table.FieldDefs().Add("ID", ftWideString, 100);
    table.FieldDefs().Add("PARENT_ID", ftWideString, 100);
  } else if (!load.multi) {
    table.FieldDefs().Add("CODE", ftWideString, 100);
  }
  table.FieldDefs().Add("TEXT", ftWideString, 100);
  if (load.multi) table.FieldDefs().Add("CODE", ftWideString, 100);
  table.Open();
}

bool IsQuerySource(std::string_view text) {
  const std::string upper = AsciiUpper(text);
  return upper.find("SELECT") != std::string::npos && upper.find("FROM") != std::string::npos &&
         upper.find(';') == std::string::npos;
}

std::string AddDefaultOrder(std::string_view sql) {
  std::string text(sql);
  if (AsciiUpper(text).find("ORDER") == std::string::npos && !Trim(text).empty())
    text += " ORDER BY 2";
  return text;
}

TListKeyType LoadListSource(TBaseParam& editor, std::string_view source, TDataSet& table,
                            const TListLoad& load) {
  if (!IsQuerySource(source)) {
    if (load.tree)
      LoadFromTreeList(editor, source, table);
    else
      LoadFromList(editor, source, table, load);
    return {};
  }
  const auto transaction = std::make_unique<TDACTransaction>();
  const auto query = std::make_unique<TDACQuery>();
  transaction->SetDefaultDatabase(editor.Database());
  query->SetDatabase(editor.Database());
  query->SetTransaction(transaction.get());
  transaction->StartTransaction();
  query->SetSQL(AddDefaultOrder(source));
  query->Prepare();
  TODBCParams& params = query->Params();
  for (int i = 0; i < params.Count(); ++i) {
    TODBCParam& param = params[i];
    const std::string name = AsciiUpper(param.Name());
    if (load.typedDates && param.DataType() == ftUnknown &&
        (name == "DATAINI" || name == "DATAFIM"))
      param.SetDataType(ftDate);
    if (const TODBCParam* user = editor.UserParams().FindParam(param.Name())) {
      if (load.typedDates) param.SetDataType(user->DataType());
      param.AssignValue(*user);
    }
  }
  if (editor.DataSource() != nullptr) {
    const Variant master = MasterValue(editor.DataSource()->GetValue());
    for (int i = 0; i < params.Count(); ++i) params[i].SetValue(master);
  }
  query->Open();
  TListKeyType type;
  if (query->FieldCount() > 0) {
    type.type = query->Fields()[0]->DataType();
    type.real = IsRealColumn(*query, *query->Fields()[0]);
  }
  const int columns = load.tree ? 3 : 2;
  // The controls over the table read it once, when the rows are in.
  const TControlsDisabled controls(table);
  while (!query->Eof()) {
    table.Append();
    for (int c = 0; c < columns && c < query->FieldCount(); ++c) {
      TField* column = query->Fields()[c];
      TField* target = load.tree ? table.FieldByName(c == 0   ? "ID"
                                                     : c == 1 ? "PARENT_ID"
                                                              : "TEXT")
                                 : table.FieldByName(c == 0 ? "CODE" : "TEXT");
      // Keys keep every digit of their value; the text shown is the column's own text.
      const bool key = c < columns - 1;
      if (column->IsNull() && load.tree) {
        target->Clear();
      } else {
        const std::string text = key ? ColumnKeyText(*query, *column) : column->AsString();
        target->SetAsString(load.multi ? Trim(text) : text);
      }
    }
    if (load.multi) table.FieldByName("CHECKED")->SetAsBoolean(false);
    table.Post();
    query->Next();
  }
  query->Close();
  return type;
}

void LoadFromList(TBaseParam& editor, std::string_view text, TDataSet& table,
                  const TListLoad& load) {
  const TControlsDisabled controls(table);
  for (const std::string& piece : Pieces(text)) {
    const std::size_t eq = piece.find('=');
    if (eq == std::string::npos) continue;
    const std::string display = Trim(piece.substr(0, eq));
    if (display.empty()) continue;
    table.Append();
    SetText(table, "CODE", Trim(piece.substr(eq + 1)));
    SetText(table, "TEXT", Translated(editor, display));
    if (load.multi) table.FieldByName("CHECKED")->SetAsBoolean(false);
    table.Post();
  }
}

void LoadFromTreeList(TBaseParam& editor, std::string_view text, TDataSet& table) {
  const TControlsDisabled controls(table);
  for (const std::string& piece : Pieces(text)) {
    TStringList items;
    items.SetCommaText(piece);
    if (items.Count() < 3) continue;
    table.Append();
    SetText(table, "ID", Trim(items[0]));
    const std::string parent = Trim(items[1]);
    if (parent.empty())
      table.FieldByName("PARENT_ID")->Clear();
    else
      SetText(table, "PARENT_ID", parent);
    SetText(table, "TEXT", Translated(editor, Trim(items[2])));
    table.Post();
  }
}

}  // namespace imp
