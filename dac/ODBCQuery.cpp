/*
 * Implements the query data set over one SQL statement. Changing the SQL closes the query first,
 * and preparing needs a closed data set. Each open or ExecSQL first prepares, then copies master
 * field values into unbound parameters, then runs the statement. Detail link fields pair each
 * parameter with the master field of the same name.
 */
#include "dac/ODBCQuery.h"

#include "rtl/Exception.h"

namespace imp {

TODBCQuery::TODBCQuery(TComponent* owner) : TODBCCustomDataSetEx(owner) {
  Statement().ParamCheck = true;
}

TODBCQuery::~TODBCQuery() {
  // The query is closed before it is unprepared and detached from its connection. Failures in
  // those steps are swallowed, since an exception leaving a destructor would terminate the
  // program.
  CloseForDestroy();
  try {
    if (Statement().Prepared()) InternalUnPrepare();
    SetConnection(nullptr);
  } catch (const std::exception&) {
    // The statement frees its handle itself; nobody is left to hear of the failure.
  }
}

void TODBCQuery::SetSQL(std::string_view sql) {
  Close();
  Statement().SetSQL(sql);
}

TODBCParams& TODBCQuery::Params() { return Statement().Params(); }

void TODBCQuery::SetParams(const TODBCParams& params) { Params().AssignValues(params); }

void TODBCQuery::SetPrepared(bool value) {
  CheckInactive();
  // Returns early when the state already matches, so the SetPrepared(true) done by every open and
  // ExecSQL does nothing on a prepared statement.
  if (value == Statement().Prepared()) return;
  if (value)
    InternalPrepare();
  else
    InternalUnPrepare();
}

void TODBCQuery::SetDataSource(TDataSource* source) {
  // IsLinkedTo detects a chain of sources that leads back here. A null source skips the check and
  // unlinks.
  if (source != nullptr && IsLinkedTo(source))
    throw EDatabaseError("Circular datalinks are not allowed");
  if (source != DataLink().DataSource()) DataLink().SetDataSource(source);
}

void TODBCQuery::SetParamsFromMaster() {
  TDataSource* const source = DataLink().DataSource();
  if (source == nullptr) return;
  TODBCParams& params = Params();
  const TDataSet* const master = source->DataSet();
  for (int i = 0; i < params.Count(); ++i) {
    TODBCParam& param = params[i];
    // Bound parameters keep the caller's value and are skipped. Only unbound ones take the
    // master's field, and one whose name the master lacks is left unchanged. A source without a
    // data set makes any unbound parameter an error.
    if (param.Bound) continue;
    if (master == nullptr) throw EDatabaseError("Required Param value not set");
    const TField* const field = master->FindField(param.Name());
    if (field == nullptr) continue;
    param.SetDataType(field->DataType());
    param.AssignField(*field);
    // Left unbound, so that the next open takes the master's value anew.
    param.Bound = false;
  }
}

void TODBCQuery::InternalOpen() {
  // The statement is prepared before master values are copied, so the open runs with the master's
  // current row.
  SetPrepared(true);
  SetParamsFromMaster();
  TODBCCustomDataSetEx::InternalOpen();
}

void TODBCQuery::ExecSQL() {
  SetPrepared(true);
  SetParamsFromMaster();
  // Runs with whatever was copied from the master just before, as InternalOpen does.
  Statement().Execute();
  // A statement that returned rows anyway must not keep its cursor: the next run needs it.
  if (Statement().IsCursorOpen()) Statement().Close();
}

void TODBCQuery::GetDetailLinkFields(std::vector<TField*>& masterFields,
                                     std::vector<TField*>& detailFields) {
  masterFields.clear();
  detailFields.clear();
  const TDataSource* const source = DataLink().DataSource();
  const TDataSet* const master = source != nullptr ? source->DataSet() : nullptr;
  if (master == nullptr) return;
  TODBCParams& params = Params();
  // A detail field is added only when the query has a field of that name, so the two lists can
  // differ in length.
  for (int i = 0; i < params.Count(); ++i) {
    TField* const masterField = master->FindField(params[i].Name());
    if (masterField == nullptr) continue;
    masterFields.push_back(masterField);
    if (TField* const detailField = FindField(params[i].Name()))
      detailFields.push_back(detailField);
  }
}

}  // namespace imp
