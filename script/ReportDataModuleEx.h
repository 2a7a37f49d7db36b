#pragma once
// TReportDataModuleEx: the set of named data sets that one script's dataset definitions
// produce, rebuilt for each row of the script's group query. It owns its queries and data
// sources as components, in creation order; the writers read them by component name.
// Database, transaction and dictionary are links, not owned. One thread at a time.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dac/DACComponents.h"
#include "rtl/Component.h"
#include "rtl/StringList.h"
#include "script/SQLText.h"

namespace imp {

class TCrossTabEx;
class TDACDatabase;
class TDACTransaction;
class TDataSet;
class TDataSource;
class TZULDACQuery;
class TZULMemTable;
class TZulDictionary;

class TReportDataModuleEx : public TComponent {
 public:
  using TExecuteQuery = std::function<void(TReportDataModuleEx& sender, TZULDACQuery& query)>;
  using TAfterCreateDataSource =
      std::function<void(TReportDataModuleEx& sender, TDataSource& dataSource)>;

  explicit TReportDataModuleEx(TComponent* owner = nullptr);
  ~TReportDataModuleEx() override;

  // The dataset definition text (the script text), written directly by the script list.
  TStringList& DataSets() { return FDataSets; }
  const TStringList& DataSets() const { return FDataSets; }
  // Clears the current build, then copies the lines.
  void SetDataSets(const TStringList& lines);
  TDACParams& AppParams() { return FAppParams; }
  // Copies the given parameters.
  void SetAppParams(const TODBCParams& params);
  TStringList& Constants() { return FConstants; }
  void SetConstants(const TStringList& lines) { FConstants.Assign(lines); }
  TDACDatabase* DataBase() const { return FDatabase; }
  void SetDataBase(TDACDatabase* database);
  TDACTransaction* Transaction() const { return FTransaction; }
  // Stores the transaction and starts it when it is not active.
  void SetTransaction(TDACTransaction* transaction);
  TZulDictionary* Dictionary = nullptr;
  bool Unidirectional = false;
  std::string CustomOrderBy;
  TExecuteQuery OnBeforeExecuteQuery, OnAfterExecuteQuery;
  TAfterCreateDataSource AfterCreateDataSource;

  // Clears, builds and opens everything; isETL false also opens the report parameters.
  bool Execute(bool isETL);
  // Reads the definition text and creates the queries without opening them.
  void CreateDataSets();
  // Runs the clear-time statements, closes and frees the build's queries (named ones stay
  // as components until replaced), drops the temporary tables and empties the rename lists.
  void ClearDataSets();
  // Every SCRIPT and CODE block of str replaced by its output.
  std::string ProcessScripts(std::string_view str);
  TZULDACQuery* GetLastDataSet() const { return FLastDataSet; }
  // Pivots dataSet (see TCrossTabEx) and returns the result table.
  TDataSet* CrosstabDataSet(TDataSet* dataSet, std::string_view pivotFields,
                            std::string_view columnFields);
  // Keeps only the letters a..z (either case) and digits of name.
  void SetName(std::string_view name) override;

  int DataSetCount() const { return FDataSetCount; }
  const TStringList& OldTableNames() const { return FOldTableName; }
  const TStringList& NewTableNames() const { return FNewTableName; }

  // Public for readers: the current build's queries in the order made, one timing line
  // per opened dataset, and the definition text as processed.
  std::vector<TZULDACQuery*> DataSetList;
  TStringList ExecutionResult;
  std::string ProcessedSQL;
  std::string ReportDescription;
  std::string TRanslateFields;
  int Counter = 1;

 protected:
  void Notification(TComponent* component, TOperation operation) override;

 private:
  void AddDataSet(const std::string& sql, const std::string& name, const std::string& master,
                  int tag);
  TZULDACQuery* NewQuery(int tag);
  void FreeComponent(std::string_view name);
  void ExpandDefines();
  void MakeTempTable(const std::string& columns, const std::string& name);
  void RecordRename(const std::string& oldName, const std::string& newName);
  void OpenDataSets();
  void OpenQuery(TZULDACQuery& query);
  bool NamedDataSetOpen() const;
  void ApplyOrderBy(TZULDACQuery& query) const;
  // The quoting of the database the queries run on.
  sqltext::TSQLDialect Dialect() const;
  void TranslateLabels(TDataSet& dataSet) const;
  void RunClearTimeStatements();
  void DropTempTables();
  void CreateReportComponents();
  void FreeReportComponents();
  void OpenParamsQuery(TZULDACQuery& query, const std::string& sql, TDataSource& source);
  void FillApplicationParams();

  TDACDatabase* FDatabase = nullptr;
  TDACTransaction* FTransaction = nullptr;
  TZULDACQuery* FLastDataSet = nullptr;
  TStringList FOldTableName;
  TStringList FNewTableName;
  std::unique_ptr<TCrossTabEx> FCrossTab;
  TStringList FConstants;
  int FDataSetCount = 0;
  TStringList FDataSets;
  TDACParams FAppParams;
  bool FEtlMode = false;
  // The report-mode components; nullptr until a report-mode build and after an ETL one.
  TDataSource* _StoreParams = nullptr;
  TZULDACQuery* StoreParams = nullptr;
  TDataSource* _CompanyParams = nullptr;
  TZULDACQuery* CompanyParams = nullptr;
  TZULMemTable* ApplicationParams = nullptr;
  TDataSource* _ApplicationParams = nullptr;
};

}  // namespace imp
