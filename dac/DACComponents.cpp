// TDACParams, the statement kind of an SQL text and TDACSQL's binding.
#include "dac/DACComponents.h"

#include "dac/DACDatabase.h"
#include "dac/DACTransaction.h"
#include "rtl/AsciiCase.h"

namespace imp {

TDACParam& TDACParams::CreateParam(TFieldType fldType, std::string_view paramName,
                                   TParamType paramType) {
  TDACParam& param = Add(std::string(paramName), paramType);
  param.SetDataType(fldType);
  param.SetName(std::string(paramName));
  param.ParamType = paramType;
  return param;
}

TDACSQLTypes StatementTypeOf(std::string_view sql) {
  std::size_t start = 0;
  while (start < sql.size() && static_cast<unsigned char>(sql[start]) <= ' ') ++start;
  std::size_t end = start;
  while (end < sql.size() && static_cast<unsigned char>(sql[end]) > ' ') ++end;
  const std::string word = AsciiUpper(sql.substr(start, end - start));
  if (word == "SELECT") return SQLSelect;
  if (word == "UPDATE") return SQLUpdate;
  if (word == "INSERT") return SQLInsert;
  if (word == "DELETE") return SQLDelete;
  return SQLUnknown;
}

void TDACSQL::Notification(TComponent* component, TOperation operation) {
  TODBCStatement::Notification(component, operation);
  links_.Forget(component, operation);
}

void TDACSQL::SetDatabase(TDACDatabase* database) {
  if (links_.LinkDatabase(*this, database)) links_.DropForeignTransaction(*this, Loading);
}

void TDACSQL::SetTransaction(TDACTransaction* transaction) {
  if (links_.LinkTransaction(*this, transaction)) UnPrepare();
}

void TDACSQL::Setup(TDACDatabase* database, TDACTransaction* transaction, std::string_view sql) {
  SetDatabase(database);
  SetTransaction(transaction);
  if (!sql.empty()) SetSQL(sql);
}

void TDACSQL::BindConnection() {
  links_.Bind(
      true, [this] { return Connection(); },
      [this](TODBCConnection* connection) { SetConnection(connection); });
}

void TDACSQL::ExecQuery() {
  if (!Prepared()) Prepare();
  Execute();
}

void TDACSQL::ExecuteImediate() {
  BindConnection();
  TODBCStatement::ExecuteImediate();
}

TODBCParams& TDACSQL::Params() {
  BindConnection();
  return TODBCStatement::Params();
}

TDACParam& TDACSQL::ParamByName(std::string_view name) {
  BindConnection();
  return TODBCStatement::Params().ParamByName(name);
}

TODBCColumn& TDACSQL::FieldByName(std::string_view name) const {
  return FieldList().ColumnByName(name);
}

int TDACSQL::FieldCount() const {
  const int count = FieldList().Count();
  return count > 0 ? count - 1 : 0;
}

void TDACSQL::InternalPrepare() {
  BindConnection();
  TODBCStatement::InternalPrepare();
}

}  // namespace imp
