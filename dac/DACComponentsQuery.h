#pragma once
// TDACQuery: the query data set that takes its connection from a Transaction (starting it)
// or else from its Database, bound right before it prepares, opens or hands out parameters.
// One thread at a time.
#include <string_view>

#include "dac/DACComponents.h"
#include "dac/DACLinks.h"
#include "dac/ODBCQuery.h"

namespace imp {

class TDACQuery : public TODBCQuery {
 public:
  explicit TDACQuery(TComponent* owner = nullptr) : TODBCQuery(owner) {}

  TDACDatabase* Database() const { return links_.database; }
  // Clears a Transaction of another database (unless Loading).
  void SetDatabase(TDACDatabase* database);
  TDACTransaction* Transaction() const { return links_.transaction; }
  void SetTransaction(TDACTransaction* transaction);
  void Setup(TDACDatabase* database, TDACTransaction* transaction, std::string_view sql);
  // While set (reading a stored form), SetDatabase keeps the Transaction.
  bool Loading = false;
  // Stored with the component; nothing reads it.
  bool ForcedRefresh = false;

  // The transaction's connection (starting it when it holds none), else the database; the
  // query must be closed for a change.
  void BindConnection();
  TDACSQLTypes StatementType() const { return StatementTypeOf(SQL()); }
  TODBCParams& Params() override;
  // Neither binds nor connects.
  int ParamCount() const { return Statement().ParamCount(); }
  TDACParam& ParamByName(std::string_view name);
  bool IsEmpty() { return Eof() && Bof(); }
  void CheckConnection() override;

 protected:
  void InternalPrepare() override;
  void OpenCursor() override;
  void Notification(TComponent* component, TOperation operation) override;

 private:
  TDACLinks links_;
};

}  // namespace imp
