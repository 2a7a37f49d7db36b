/*
 * Keeps a component's links to a database and a transaction under free notification, so a removed
 * component clears the matching link. Bind then chooses a connection, preferring the transaction's
 * over the database.
 */
#include "dac/DACLinks.h"

#include "dac/DACDatabase.h"
#include "dac/DACTransaction.h"

namespace imp {

void TDACLinks::Forget(TComponent* component, TOperation operation) {
  if (operation != opRemove) return;
  // Only removal clears a link. Each link is compared on its own.
  if (database != nullptr && component == static_cast<TComponent*>(database)) database = nullptr;
  if (component == transaction) transaction = nullptr;
}

namespace {

// Moves self's free notification from link to value; false when they are the same.
template <typename T>
bool Relink(TComponent& self, T*& link, T* value) {
  // Returns false when nothing changes. Otherwise the notification moves from the old link to the
  // new one.
  if (value == link) return false;
  if (link != nullptr) self.RemoveFreeNotification(link);
  link = value;
  if (link != nullptr) self.FreeNotification(link);
  return true;
}

}  // namespace

bool TDACLinks::LinkDatabase(TComponent& self, TDACDatabase* value) {
  return Relink(self, database, value);
}

bool TDACLinks::LinkTransaction(TComponent& self, TDACTransaction* value) {
  return Relink(self, transaction, value);
}

void TDACLinks::DropForeignTransaction(TComponent& self, bool loading) {
  // Drops a transaction whose DefaultDatabase is not the linked database, except while loading.
  if (transaction != nullptr && !loading && database != transaction->DefaultDatabase()) {
    self.RemoveFreeNotification(transaction);
    transaction = nullptr;
  }
}

void TDACLinks::Bind(bool transactionNeedsDatabase,
                     const std::function<TODBCConnection*()>& current,
                     const std::function<void(TODBCConnection*)>& set) const {
  // The transaction's connection comes first. The database is used only when no connection is set
  // yet.
  if (transaction != nullptr &&
      (!transactionNeedsDatabase || transaction->DefaultDatabase() != nullptr)) {
    TODBCConnection* connection = transaction->GetConnection();
    if (current() != connection) set(connection);
  }
  if (current() == nullptr && database != nullptr) set(database);
}

}  // namespace imp
