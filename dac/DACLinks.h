#pragma once
// The database and transaction links that TDACSQL, TDACQuery and TDACStoredProc share, and
// the connection that follows from them. Where the three differ, the caller says so.
#include <functional>

#include "rtl/Component.h"

namespace imp {

class TDACDatabase;
class TDACTransaction;
class TODBCConnection;

struct TDACLinks {
  TDACDatabase* database = nullptr;
  TDACTransaction* transaction = nullptr;

  // Forgets a linked component that is being removed.
  void Forget(TComponent* component, TOperation operation);
  // Moves self's free notification to the new link; false (nothing done) when it is the same.
  bool LinkDatabase(TComponent& self, TDACDatabase* value);
  bool LinkTransaction(TComponent& self, TDACTransaction* value);
  // Unless loading, drops a transaction whose default database is not the linked one.
  void DropForeignTransaction(TComponent& self, bool loading);
  // Binds the transaction's connection (with transactionNeedsDatabase, only once the
  // transaction has a database), else the database while nothing is bound.
  void Bind(bool transactionNeedsDatabase, const std::function<TODBCConnection*()>& current,
            const std::function<void(TODBCConnection*)>& set) const;
};

}  // namespace imp
