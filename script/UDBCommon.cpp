#include "script/UDBCommon.h"

#include <memory>
#include <vector>

#include "common/Helpers.h"
#include "common/XML.h"
#include "dac/DACDatabase.h"
#include "dac/DACTransaction.h"
#include "rtl/AsciiCase.h"
#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "rtl/StringList.h"
#include "script/USQLParser.h"

namespace imp {

namespace {

constexpr const char* kNoAppDatabase = " AppDatabase = nil ";

thread_local TDACDatabase* threadAppDatabase = nullptr;

TDACDatabase& RequireAppDatabase() {
  Assert(threadAppDatabase != nullptr, kNoAppDatabase);
  return *threadAppDatabase;
}

// Text of the node's first child, "" when it has none.
// The tolerant reader keeps texts as written; the dialog escapes what it writes.
std::string FirstChildText(const xml::TXMLNode* node) {
  const xml::TXMLNode* child = node->ChildCount() > 0 ? node->Child(0) : nullptr;
  return child == nullptr ? std::string() : xml::XMLUnescape(child->text);
}

bool IsXMLTrue(const xml::TXMLNode* member, std::string_view name, bool current) {
  const xml::TXMLNode* node = member->Child(name);
  return node == nullptr ? current : IsTrueText(FirstChildText(node));
}

void ApplyDisplayAttributes(const xml::TXMLNode* member, TInternalParam& param) {
  param.ReadOnly = IsXMLTrue(member, "readonly", param.ReadOnly);
  param.Visible = IsXMLTrue(member, "visible", param.Visible);
  if (const xml::TXMLNode* label = member->Child("displaylabel"))
    param.SetDisplayLabel(FirstChildText(label));
}

// The XML-RPC type decides data type and value; false for a type not listed.
bool SetTypedValue(TDACParam& param, std::string_view type, const std::string& text) {
  const std::string upper = AsciiUpper(type);
  TFieldType dataType = ftUnknown;
  if (upper == "STRING") {
    dataType = ftString;
  } else if (upper == "INT") {
    dataType = ftInteger;
  } else if (upper == "INT64" || upper == "I8") {
    dataType = ftLargeint;
  } else if (upper == "DOUBLE") {
    dataType = ftFloat;
  } else if (upper == "DATETIME.ISO8601") {
    dataType = ftDate;
  } else {
    return false;
  }
  param.SetDataType(dataType);
  if (text.empty()) {
    param.Clear();
    return true;
  }
  switch (dataType) {
    case ftString: param.SetAsString(text); break;
    case ftInteger: param.SetAsInteger(StrToIntDef(text, 0)); break;
    case ftLargeint: {
      std::int64_t value = 0;
      param.SetAsLargeInt(TryStrToInt64(text, value) ? value : 0);
      break;
    }
    case ftFloat: param.SetAsFloat(StrToFloatDef(text, 0)); break;
    default: {
      // A time of day (the dialog's time parameters) would be cut off by a date.
      const TDateTime value = ISOToDateTime(text);
      if (TimeOf(value) != 0) {
        param.SetDataType(ftDateTime);
        param.SetAsDateTime(value);
      } else {
        param.SetAsDate(value);
      }
      break;
    }
  }
  return true;
}

void ReadMember(const xml::TXMLNode* member, TDACParams& params) {
  const xml::TXMLNode* nameNode = member->Child("name");
  const xml::TXMLNode* valueNode = member->Child("value");
  if (nameNode == nullptr || valueNode == nullptr || nameNode->ChildCount() == 0) return;
  const std::string name = FirstChildText(nameNode);
  TDACParam* param = params.FindParam(name);
  if (param == nullptr) param = &params.Add(name);
  const xml::TXMLNode* typeNode = valueNode->ChildCount() > 0 ? valueNode->Child(0) : nullptr;
  if (typeNode == nullptr || typeNode->ChildCount() == 0) {
    // An empty typed element (<string></string>) still gives its data type.
    if (typeNode == nullptr || !SetTypedValue(*param, typeNode->text, std::string()))
      param->Clear();
    return;
  }
  if (auto* internal = dynamic_cast<TInternalParam*>(param))
    ApplyDisplayAttributes(member, *internal);
  SetTypedValue(*param, typeNode->text, FirstChildText(typeNode));
}

bool IsBlobKind(TFieldType type) {
  switch (type) {
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftMemo:
    case ftGuid:
    case ftWideMemo: return true;
    default: return false;
  }
}

// Appends entry to list, preceded by separator unless the list is still empty.
void AddEntry(std::string& list, std::string_view separator, std::string_view entry) {
  if (!list.empty()) list += separator;
  list += entry;
}

}  // namespace

TDACDatabase* AppDatabase() { return threadAppDatabase; }

void SetAppDatabase(TDACDatabase* database) { threadAppDatabase = database; }

TDACTransaction* NewAppTransaction(std::string_view params) {
  return TDACTransaction::CreateNewTransaction(&RequireAppDatabase(), params);
}

void ParamsFromXMLRPCStruct(std::string_view text, TDACParams& params) {
  const std::unique_ptr<xml::TXMLNode> root = xml::ParseXMLText(text, false);
  if (root == nullptr) return;
  const xml::TXMLNode* structNode = xml::FindXMLPath("value\\struct", root.get());
  if (structNode == nullptr) return;
  for (int i = 0; i < structNode->ChildCount(); ++i) ReadMember(structNode->Child(i), params);
}

void BuildSQLParts(std::string_view tableName, bool usePrefix, std::string_view alias,
                   TSQLParts& parts, const TStringList* fieldsFilter) {
  TDACDatabase& database = RequireAppDatabase();
  parts = TSQLParts();
  const std::vector<std::string> keys = database.GetPrimaryKeys(tableName);
  std::vector<TFieldInfo> fields = database.GetFieldNames(tableName);
  if (fieldsFilter != nullptr) {
    std::erase_if(fields,
                  [&](const TFieldInfo& f) { return fieldsFilter->IndexOf(f.FieldName) < 0; });
  }
  const std::string table(tableName);
  const std::string prefix = !usePrefix       ? std::string()
                             : !alias.empty() ? std::string(alias) + "."
                                              : table + ".";
  for (const std::string& key : keys) {
    AddEntry(parts.OldPKWhere, " AND ", prefix + key + " = :OLD_" + key);
    AddEntry(parts.PKWhere, " AND ", prefix + key + " = :" + key);
  }
  for (const TFieldInfo& f : fields) {
    const std::string& name = f.FieldName;
    AddEntry(parts.OldWhere, " AND ", prefix + name + " = :OLD_" + name);
    AddEntry(parts.Where, " AND ", prefix + name + " = :" + name);
    if (!f.AutoInc && !f.ReadOnly) {
      const std::string column = usePrefix ? table + "." + name : name;
      AddEntry(parts.Update, ", ", column + " = :" + name);
      AddEntry(parts.InsertParams, ", ", ":" + name);
      AddEntry(parts.InsertFields, ", ", name);
    }
  }
  // One separator for both lists: it becomes "," after the first field of either.
  std::string separator;
  for (const TFieldInfo& f : fields) {
    std::string& list = IsBlobKind(f.DataType) ? parts.BlobsFields : parts.SelectFields;
    list += separator + " " + prefix + f.FieldName;
    separator = ",";
  }
}

std::string GetTableSelectFields(std::string_view tableName) {
  TSQLParts parts;
  BuildSQLParts(tableName, true, "", parts);
  // The shared separator puts a "," before the first entry of the list that started later.
  std::string select = parts.SelectFields;
  std::string blobs = parts.BlobsFields;
  if (select.starts_with(',')) select.erase(0, 1);
  if (blobs.starts_with(',')) blobs.erase(0, 1);
  if (select.empty() || blobs.empty()) return select + blobs;
  return select + "," + blobs;
}

void SetSQLOrderBy(TStringList& sql, std::string_view orderBy, sqltext::TSQLDialect dialect) {
  usqlparser::TSQLParser parser;
  parser.SetDialect(dialect);
  parser.SetSQL(sql.Text());
  std::string text = parser.ChangeSection("order", orderBy)
                         ? parser.SQL()
                         : parser.SQL() + " order by " + std::string(orderBy);
  sql.SetText(text);
}

}  // namespace imp
