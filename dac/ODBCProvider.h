#pragma once
// The provider operations a data set offers to whoever resolves its changes: the table it
// reads, running a statement on its connection and that connection's transaction. The ODBC
// data sets fill them; the defaults are those of a data set without a database.
#include <memory>
#include <string>
#include <string_view>

#include "dac/ODBCCachedUpdates.h"

namespace imp {

class TDataSet;
class TODBCParams;

class IODBCProviderSupport {
 public:
  virtual ~IODBCProviderSupport() = default;
  // The one table after FROM of the data set's SQL; "" when there is none or several.
  virtual std::string PSGetTableName() { return ""; }
  virtual bool PSIsSQLBased() { return false; }
  virtual bool PSIsSQLSupported() { return false; }
  virtual void PSReset() {}
  // True when the change of delta was applied.
  virtual bool PSUpdateRecord(TUpdateKind /*kind*/, TDataSet* /*delta*/) { return false; }
  // Runs sql with params; with resultSet, the opened result goes there. Affected rows.
  virtual std::int64_t PSExecuteStatement(std::string_view sql, TODBCParams& params,
                                          std::unique_ptr<TDataSet>* resultSet);
  virtual std::string PSGetQuoteChar() { return "\""; }
  virtual void PSStartTransaction() {}
  virtual void PSEndTransaction(bool /*commit*/) {}
  virtual bool PSInTransaction() { return false; }
  virtual void PSSetCommandText(std::string_view /*text*/) {}
  virtual void PSExecute();

 protected:
  IODBCProviderSupport() = default;
  IODBCProviderSupport(const IODBCProviderSupport&) = default;
  IODBCProviderSupport& operator=(const IODBCProviderSupport&) = default;
};

// The table name of a statement "select ... from NAME ..." (a..z case ignored); "" when
// the FROM clause is missing, names several tables or joins.
std::string TableNameFromSQL(std::string_view sql);

}  // namespace imp
