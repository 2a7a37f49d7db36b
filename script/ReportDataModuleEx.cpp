// TReportDataModuleEx: creation, the definition text and the build of the queries.
#include "script/ReportDataModuleEx.h"

#include "common/TagSections.h"
#include "dac/DACDatabase.h"
#include "dac/DACTransaction.h"
#include "dac/ZULMemTable.h"
#include "rtl/AsciiCase.h"
#include "rtl/Clock.h"
#include "rtl/Exception.h"
#include "rtl/Utf8.h"
#include "rtl/data/DataSource.h"
#include "script/CrossTabEx.h"
#include "script/HostText.h"
#include "script/Script.h"
#include "script/SectionCut.h"
#include "script/ZULDACQuery.h"

namespace imp {

namespace {

TDataSource* NewDataSource(TComponent* owner, std::string_view name, TDataSet* dataSet) {
  auto* source = new TDataSource(owner);
  source->SetName(name);
  source->SetDataSet(dataSet);
  return source;
}

// The settings of the stored form's parameter queries.
TZULDACQuery* NewParamsQuery(TComponent* owner, std::string_view name) {
  auto* query = new TZULDACQuery(owner);
  query->SetName(name);
  query->SetBufferChunks(32);
  query->AbortOnException = false;
  query->VisibleParams = prNew;
  return query;
}

}  // namespace

TReportDataModuleEx::TReportDataModuleEx(TComponent* owner)
    : TComponent(owner), FCrossTab(std::make_unique<TCrossTabEx>()) {}

void TReportDataModuleEx::CreateReportComponents() {
  StoreParams = NewParamsQuery(nullptr, "StoreParams");
  _StoreParams = NewDataSource(this, "_StoreParams", StoreParams);
  InsertComponent(StoreParams);
  CompanyParams = NewParamsQuery(nullptr, "CompanyParams");
  _CompanyParams = NewDataSource(this, "_CompanyParams", CompanyParams);
  InsertComponent(CompanyParams);
  ApplicationParams = new TZULMemTable(this);
  ApplicationParams->SetName("ApplicationParams");
  _ApplicationParams = NewDataSource(this, "_ApplicationParams", ApplicationParams);
}

TReportDataModuleEx::~TReportDataModuleEx() {
  try {
    ClearDataSets();
  } catch (const std::exception&) {
    // Clear-time statements and drops are ignored already; nothing else may escape here.
  }
  FCrossTab.reset();
  DestroyComponents();
  SetDataBase(nullptr);
  SetTransaction(nullptr);
}

void TReportDataModuleEx::Notification(TComponent* component, TOperation operation) {
  TComponent::Notification(component, operation);
  if (operation != opRemove) return;
  if (component == static_cast<TComponent*>(FDatabase)) FDatabase = nullptr;
  if (component == FTransaction) FTransaction = nullptr;
  if (component == FLastDataSet) FLastDataSet = nullptr;
  std::erase_if(DataSetList, [component](TZULDACQuery* query) {
    return static_cast<TComponent*>(query) == component;
  });
  if (component == StoreParams) StoreParams = nullptr;
  if (component == CompanyParams) CompanyParams = nullptr;
  if (component == ApplicationParams) ApplicationParams = nullptr;
}

void TReportDataModuleEx::SetDataSets(const TStringList& lines) {
  ClearDataSets();
  FDataSets.Assign(lines);
}

void TReportDataModuleEx::SetAppParams(const TODBCParams& params) {
  FAppParams.Clear();
  for (int i = 0; i < params.Count(); ++i)
    FAppParams.Add(params[i].Name()).AssignODBCParam(params[i]);
}

void TReportDataModuleEx::SetDataBase(TDACDatabase* database) {
  if (database == FDatabase) return;
  if (FDatabase != nullptr) RemoveFreeNotification(FDatabase);
  FDatabase = database;
  if (FDatabase != nullptr) FreeNotification(FDatabase);
}

void TReportDataModuleEx::SetTransaction(TDACTransaction* transaction) {
  if (transaction != FTransaction) {
    if (FTransaction != nullptr) RemoveFreeNotification(FTransaction);
    FTransaction = transaction;
    if (FTransaction != nullptr) FreeNotification(FTransaction);
  }
  if (FTransaction != nullptr && !Destroying() && !FTransaction->Active())
    FTransaction->StartTransaction();
}

void TReportDataModuleEx::SetName(std::string_view name) {
  std::string kept;
  for (const char c : name) {
    const char lower = AsciiLowerChar(c);
    if ((lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9')) kept += c;
  }
  TComponent::SetName(kept);
}

TDataSet* TReportDataModuleEx::CrosstabDataSet(TDataSet* dataSet, std::string_view pivotFields,
                                               std::string_view columnFields) {
  FCrossTab->SetSrcDataSet(dataSet);
  FCrossTab->SetPivotFields(pivotFields);
  FCrossTab->SetColumnsFields(columnFields);
  FCrossTab->Execute();
  return &FCrossTab->ResultDataSet();
}

bool TReportDataModuleEx::Execute(bool isETL) {
  ClearDataSets();
  ExecutionResult.Clear();
  // The report components are made by the first report-mode build, before its queries, and
  // never after an ETL-mode build: a module used only for ETL holds no data set but its own.
  if (!isETL && !FEtlMode && StoreParams == nullptr) CreateReportComponents();
  CreateDataSets();
  if (isETL) {
    FEtlMode = true;
    FreeReportComponents();
  } else {
    Assert(FAppParams.FindParam("USER_ID") != nullptr,
           "TReportDataModuleEx: application parameter USER_ID missing");
    if (StoreParams != nullptr) {
      OpenParamsQuery(*StoreParams,
                      " SELECT CODE, DESCRIPTION, ADDRESS, POSTALCODE, CITY,  COMPANY_ID, PHONE, "
                      "FAX, EMAIL, BASE_URL  FROM STORE     JOIN REPORTING_STORE ON "
                      "REPORTING_STORE.STORE_ID = STORE.ID  WHERE REPORTING_STORE.DELETED = 0 AND "
                      "REPORTING_STORE.EMPLOYEE_ID = :USER_ID ",
                      *_StoreParams);
    }
    if (CompanyParams != nullptr) {
      OpenParamsQuery(*CompanyParams,
                      " SELECT COMPANY.*  FROM STORE      JOIN REPORTING_STORE ON "
                      "REPORTING_STORE.STORE_ID = STORE.ID      JOIN COMPANY ON COMPANY.ID = "
                      "STORE.COMPANY_ID  WHERE REPORTING_STORE.DELETED = 0 AND "
                      "REPORTING_STORE.EMPLOYEE_ID = :USER_ID ",
                      *_CompanyParams);
    }
  }
  OpenDataSets();
  if (!isETL) FillApplicationParams();
  return true;
}

void TReportDataModuleEx::FreeReportComponents() {
  delete StoreParams;
  delete CompanyParams;
  delete ApplicationParams;
}

void TReportDataModuleEx::CreateDataSets() {
  if (hosttext::Trim(FDataSets.Text()).empty()) return;
  ProcessedSQL = ReplaceTextIgnoreCase(FDataSets.Text(), "<\\", "</");
  ReportDescription = GetSectionText(ProcessedSQL, "DESCRIPTION");
  TRanslateFields = AsciiLower(GetSectionText(ProcessedSQL, "TRANSLATE"));
  if (!TagExists(ProcessedSQL, "DATASET")) return;

  ExpandDefines();
  ProcessedSQL = ProcessScripts(ProcessedSQL);
  while (TagExists(ProcessedSQL, "TEMPTABLE")) {
    std::string section = CutTagSection(ProcessedSQL, "TEMPTABLE");
    if (!TagExists(section, "NAME")) throw Exception("Temp table name error");
    std::string columns = GetSectionText(section, "TEMPTABLE");
    const std::string name = GetSectionText(columns, "NAME");
    DeleteTagSection(columns, "NAME");
    MakeTempTable(columns, name);
  }

  FDataSetCount = 0;
  DataSetList.clear();
  while (TagExists(ProcessedSQL, "DATASET")) {
    std::string section = CutTagSection(ProcessedSQL, "DATASET");
    std::string sql;
    while (TagExists(section, "SQL")) sql += "\r" + CutTagSection(section, "SQL");
    const std::string name = GetSectionText(section, "NAME");
    std::string master;
    if (TagExists(sql, "DATASOURCE")) {
      master = GetSectionText(sql, "DATASOURCE");
      CutTagSection(sql, "DATASOURCE");
    }
    if (!sql.empty()) {
      ++FDataSetCount;
      AddDataSet(sql, name, master, 0);
    }
  }
  if (TagExists(ProcessedSQL, "ONDESTROYREPORT")) {
    std::string section = GetSectionPos(ProcessedSQL, "ONDESTROYREPORT").Section;
    std::string sql;
    while (TagExists(section, "SQL")) sql += "\r" + CutTagSection(section, "SQL");
    AddDataSet(sql, {}, {}, 1);
  }
  if (TagExists(ProcessedSQL, "ORDERBY")) CustomOrderBy = GetSectionText(ProcessedSQL, "ORDERBY");
}

void TReportDataModuleEx::ExpandDefines() {
  while (TagExists(ProcessedSQL, "DEFINE")) {
    const std::string section = CutTagSection(ProcessedSQL, "DEFINE");
    if (!TagExists(section, "NAME")) throw Exception("Erro on Define name");
    std::string body = GetSectionText(section, "DEFINE");
    const std::string name = GetSectionText(body, "NAME");
    DeleteTagSection(body, "NAME");
    ProcessedSQL = ReplaceTextIgnoreCase(ProcessedSQL, "#" + name, body);
  }
}

std::string TReportDataModuleEx::ProcessScripts(std::string_view str) {
  script::TScript host;
  host.Database = FDatabase;
  host.Transaction = FTransaction;
  host.ScriptDic = Dictionary;
  host.OnCreateTmpTable = [this](const std::string& oldName, const std::string& newName) {
    RecordRename(oldName, newName);
  };
  std::string text(str);
  for (;;) {
    const char* tag = TagExists(text, "SCRIPT") ? "SCRIPT" : "CODE";
    if (!TagExists(text, tag)) break;
    const TSectionPos pos = GetSectionPos(text, tag);
    const std::string section = CutTagSection(text, tag);
    const std::string code = GetSectionText(section, tag);
    const script::TScriptResult result = host.ExecuteScript(code, &FAppParams, &FConstants);
    if (result.ResultCode != 0) {
      // Compiler errors come back as 65536 - n: negative as a signed 16-bit number.
      if (static_cast<std::int16_t>(result.ResultCode) < 0)
        throw Exception(result.ResultString + "\n\r\n\r\n\r\n\r" + code);
      throw Exception(result.ResultString);
    }
    const std::size_t at = utf8::Offset(text, static_cast<std::size_t>(pos.LeftPos - 1));
    text.insert(at, result.ResultString);
  }
  return text;
}

void TReportDataModuleEx::RecordRename(const std::string& oldName, const std::string& newName) {
  FOldTableName.Add(oldName);
  FNewTableName.Add(newName);
}

void TReportDataModuleEx::MakeTempTable(const std::string& columns, const std::string& name) {
  Assert(FDatabase != nullptr, "TReportDataModuleEx: DataBase not assigned");
  const std::string newName = "TMP_" + std::to_string(GetTempTableID(*FDatabase));
  const std::string list = ReplaceIdentifier(columns, name, newName, Dialect());
  const std::string sql = FDatabase->DBType() == DBFirebird
                              ? "CREATE GLOBAL TEMPORARY TABLE " + newName + " ( " + list +
                                    " ) ON COMMIT PRESERVE ROWS "
                              : "CREATE TABLE " + newName + " ( " + list + " ) ";
  const std::unique_ptr<TDACTransaction> transaction(
      TDACTransaction::CreateNewTransaction(FDatabase, ""));
  {
    TDACSQL statement;
    statement.Setup(FDatabase, transaction.get(), sql);
    statement.ExecQuery();
  }
  RecordRename(name, newName);
  transaction->Commit();
  FDatabase->ClearCache();
}

void TReportDataModuleEx::FreeComponent(std::string_view name) {
  // Deleting detaches it, and Notification takes it out of the lists.
  delete FindComponent(name);
}

TZULDACQuery* TReportDataModuleEx::NewQuery(int tag) {
  auto* query = new TZULDACQuery(this);
  query->ExecuteScripts = false;
  query->OnCreateTable = [this](TComponent*, const std::string& oldName,
                                const std::string& newName) { RecordRename(oldName, newName); };
  query->Tag = tag;
  return query;
}

void TReportDataModuleEx::AddDataSet(const std::string& sql, const std::string& name,
                                     const std::string& master, int tag) {
  if (hosttext::Trim(sql).empty()) return;
  TZULDACQuery* query = nullptr;
  if (!name.empty()) {
    FreeComponent("Q" + name);
    query = NewQuery(tag);
    try {
      query->SetName("Q" + name);
    } catch (...) {
      delete query;
      throw;
    }
    query->AbortOnException = true;
  } else {
    query = NewQuery(tag);
    query->SetName("NONE_" + std::to_string(GetTickCount()) + std::to_string(Counter));
    query->AbortOnException = false;
    ++Counter;
  }
  query->SetDatabase(FDatabase);
  query->SetUniDirectional(Unidirectional);
  query->SetTransaction(FTransaction);
  query->VisibleParams = prNone;
  query->SetSQL(sql);
  if (!name.empty()) {
    if (!master.empty()) {
      if (auto* source = dynamic_cast<TDataSource*>(FindComponent("D" + master)))
        query->SetDataSource(source);
    }
    FreeComponent("D" + name);
    TDataSource* source = NewDataSource(this, "D" + name, query);
    if (AfterCreateDataSource) AfterCreateDataSource(*this, *source);
  }
  DataSetList.push_back(query);
  if (tag != 1) FLastDataSet = query;
}

}  // namespace imp
