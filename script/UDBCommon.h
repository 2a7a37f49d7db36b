#pragma once
// What the script engine and the export need of the application database without passing it
// around: the per-thread AppDatabase, transactions on it, TInternalParam, the reader of the
// parameter dialog's answer, SQL fragments of a table and the ORDER BY editor.
#include <string>
#include <string_view>

#include "dac/DACComponents.h"
#include "script/SQLText.h"

namespace imp {

class TDACDatabase;
class TDACTransaction;
class TStringList;

// The calling thread's application database; nullptr until that thread sets it. Not owned.
TDACDatabase* AppDatabase();
void SetAppDatabase(TDACDatabase* database);

// A transaction on AppDatabase owned by the database's owner (the caller frees it when the
// database has none); params is comma text. EAssertionFailed " AppDatabase = nil ".
TDACTransaction* NewAppTransaction(std::string_view params);

// A parameter with the display attributes that the parameter dialog hands back.
class TInternalParam : public TDACParam {
 public:
  bool Visible = false;
  bool ReadOnly = false;
  // The stored caption, or the parameter's name while that is empty.
  std::string DisplayLabel() const { return displayLabel_.empty() ? Name() : displayLabel_; }
  void SetDisplayLabel(std::string value) { displayLabel_ = std::move(value); }

 private:
  std::string displayLabel_;
};

// Reads the dialog's XML-RPC struct text into params: a member updates the parameter of its
// name or appends a new one. Raises only the ISO date reader's errors.
void ParamsFromXMLRPCStruct(std::string_view text, TDACParams& params);

struct TSQLParts {
  std::string SelectFields, BlobsFields, Update, InsertFields, InsertParams, Where, OldWhere,
      PKWhere, OldPKWhere;
};

// The SQL fragments of a table of AppDatabase; fieldsFilter, when given, keeps only the fields
// it names. EAssertionFailed " AppDatabase = nil "; EDatabaseError "Table %s not found.".
void BuildSQLParts(std::string_view tableName, bool usePrefix, std::string_view alias,
                   TSQLParts& parts, const TStringList* fieldsFilter = nullptr);
// " T.A, T.B, T.BLOB": every field prefixed with the table name, blob kinds last.
std::string GetTableSelectFields(std::string_view tableName);

// Replaces the content of the ORDER BY clause, or appends " order by " + orderBy; the list
// then holds the resulting text. The dialect is that of the database the text runs on.
void SetSQLOrderBy(TStringList& sql, std::string_view orderBy, sqltext::TSQLDialect dialect);

}  // namespace imp
