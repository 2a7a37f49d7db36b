#include "script/DACParamsDatabase.h"

#include <string>
#include <vector>

#include "dac/ColumnKeyText.h"
#include "dac/DACComponentsQuery.h"
#include "dac/DACDatabase.h"
#include "dac/DACTransaction.h"
#include "rtl/data/Field.h"
#include "script/Script.h"

namespace imp {

namespace {

class TQueryResult : public sqlparser::TParamsQuery {
 public:
  TQueryResult(TDACDatabase& database, TDACTransaction& transaction, std::string_view sql,
               const TDACParams& params) {
    query_.Setup(&database, &transaction, sql);
    TODBCParams& markers = query_.Params();
    for (int i = 0; i < markers.Count(); ++i) {
      if (const TODBCParam* known = params.FindParam(markers[i].Name()))
        markers[i].AssignValue(*known);
    }
    query_.Open();
  }
  int FieldCount() const override { return query_.FieldCount(); }
  bool Fetch(std::vector<std::string>& values, int keys) override {
    if (started_ && !query_.Eof()) query_.Next();
    started_ = true;
    if (!query_.Active() || query_.Eof()) return false;
    values.clear();
    for (int i = 0; i < query_.FieldCount(); ++i) {
      const TField& field = *query_.Fields()[i];
      values.push_back(i < keys ? ColumnKeyText(query_, field) : field.AsString());
    }
    return true;
  }

 private:
  TDACQuery query_;
  bool started_ = false;
};

class TSession : public sqlparser::TParamsSession {
 public:
  explicit TSession(TDACDatabase& database)
      : database_(database),
        transaction_(TDACTransaction::CreateNewTransaction(&database, "read_committed,nowait")) {
    host_.Database = &database_;
    host_.Transaction = transaction_.get();
  }
  ~TSession() override {
    try {
      if (transaction_->Active()) transaction_->Rollback();
    } catch (const std::exception&) {
      // The session's reads end with it; a failed rollback leaves nothing to keep.
    }
  }
  TSession(const TSession&) = delete;
  TSession& operator=(const TSession&) = delete;

  std::string ExecuteScripts(std::string_view text, std::string_view tag,
                             const TDACParams& params) override {
    // The host reads the values only; a copy keeps the caller's collection untouched.
    TDACParams copy;
    for (int i = 0; i < params.Count(); ++i) copy.Add(params[i].Name()).AssignODBCParam(params[i]);
    return host_.ExecuteScripts(text, tag, &copy);
  }
  std::unique_ptr<sqlparser::TParamsQuery> OpenQuery(std::string_view sql,
                                                     const TDACParams& params) override {
    return std::make_unique<TQueryResult>(database_, *transaction_, sql, params);
  }

 private:
  TDACDatabase& database_;
  std::unique_ptr<TDACTransaction> transaction_;
  script::TScript host_;
};

}  // namespace

std::unique_ptr<sqlparser::TParamsSession> TDACParamsDatabase::StartSession() {
  return std::make_unique<TSession>(database_);
}

}  // namespace imp
