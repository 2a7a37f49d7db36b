// The provider operations: defaults, the table name of an SQL text, and those of the ODBC
// data sets and queries.
#include "dac/ODBCProvider.h"

#include "dac/ODBCQuery.h"
#include "rtl/AsciiCase.h"
#include "rtl/Exception.h"

namespace imp {
namespace {

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.' || c == '$' || c == '"' || static_cast<unsigned char>(c) >= 0x80;
}

// Words and single punctuation characters of the text, in order.
std::vector<std::string> Words(std::string_view sql) {
  std::vector<std::string> words;
  for (std::size_t i = 0; i < sql.size();) {
    if (static_cast<unsigned char>(sql[i]) <= ' ') {
      ++i;
    } else if (IsNameChar(sql[i])) {
      std::size_t end = i;
      while (end < sql.size() && IsNameChar(sql[end])) ++end;
      words.emplace_back(sql.substr(i, end - i));
      i = end;
    } else {
      words.emplace_back(1, sql[i++]);
    }
  }
  return words;
}

}  // namespace

std::string TableNameFromSQL(std::string_view sql) {
  const std::vector<std::string> words = Words(sql);
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    if (AsciiLower(words[i]) != "from") continue;
    const std::string& name = words[i + 1];
    if (!IsNameChar(name[0])) return "";
    // A second table, after a comma, an alias or a join, makes the result ambiguous.
    for (std::size_t j = i + 2; j < words.size() && j <= i + 4; ++j) {
      const std::string word = AsciiLower(words[j]);
      if (word == "," || word == "join") return "";
      if (word == "where" || word == "group" || word == "order" || word == ";") break;
    }
    return name;
  }
  return "";
}

std::int64_t IODBCProviderSupport::PSExecuteStatement(std::string_view, TODBCParams&,
                                                      std::unique_ptr<TDataSet>*) {
  throw EDatabaseError("Unsupported feature");
}

void IODBCProviderSupport::PSExecute() { throw EDatabaseError("Unsupported feature"); }

// ---- TODBCCustomDataSet ----

std::string TODBCCustomDataSet::PSGetTableName() { return TableNameFromSQL(Statement().SQL()); }

void TODBCCustomDataSet::PSReset() {
  if (!Active()) return;
  Close();
  Open();
}

bool TODBCCustomDataSet::PSUpdateRecord(TUpdateKind kind, TDataSet* delta) {
  if (!OnUpdateRecord) return false;
  TUpdateAction action = uaFail;
  OnUpdateRecord(delta, kind, action);
  return action == uaApplied;
}

bool TODBCCustomDataSet::FindRecord(bool /*restart*/, bool /*goForward*/) {
  throw Exception("Unsupported feature");
}

// ---- TODBCCustomDataSetEx ----

std::int64_t TODBCCustomDataSetEx::PSExecuteStatement(std::string_view sql, TODBCParams& params,
                                                      std::unique_ptr<TDataSet>* resultSet) {
  for (int i = 0; i < params.Count(); ++i) {
    if (params[i].ParamType == ptUnknown) params[i].ParamType = ptInput;
  }
  auto query = std::make_unique<TODBCQuery>();
  query->SetConnection(Connection());
  query->SetSQL(sql);
  query->SetParams(params);
  if (resultSet == nullptr) {
    query->ExecSQL();
    return query->RowsAffected();
  }
  query->Open();
  const std::int64_t rows = query->RowsAffected();
  *resultSet = std::move(query);
  return rows;
}

std::string TODBCCustomDataSetEx::PSGetQuoteChar() {
  CheckConnection();
  return std::string(1, Connection()->QuoteChar());
}

void TODBCCustomDataSetEx::PSStartTransaction() {
  CheckConnection();
  Connection()->StartTransaction();
}

void TODBCCustomDataSetEx::PSEndTransaction(bool commit) {
  if (commit)
    Connection()->Commit();
  else
    Connection()->Rollback();
}

bool TODBCCustomDataSetEx::PSInTransaction() { return Connection()->InTransaction(); }

// ---- TODBCQuery ----

void TODBCQuery::PSSetCommandText(std::string_view text) {
  if (!text.empty()) SetSQL(text);
}

void TODBCQuery::PSExecute() { ExecSQL(); }

}  // namespace imp
