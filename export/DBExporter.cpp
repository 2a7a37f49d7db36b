#include "export/DBExporter.h"

#include <memory>
#include <vector>

#include "common/Settings.h"
#include "dac/DACComponents.h"
#include "dac/DACDatabase.h"
#include "dac/DACTransaction.h"
#include "rtl/AsciiCase.h"
#include "rtl/Exception.h"
#include "rtl/StringList.h"
#include "rtl/data/DataSet.h"
#include "rtl/data/Field.h"
#include "script/ReportDataModuleEx.h"
#include "script/UpdateRowCount.h"

namespace imp {
namespace {

constexpr std::string_view kDestSection = "DEST_DATABASE";

std::string DestString(std::string_view key) {
  return ReadIniValue(TIniValueKind::String, kDestSection, key, "", "").AsString();
}

int DestType(std::string_view default_text) {
  return ReadIniValue(TIniValueKind::Integer, kDestSection, "TYPE", "", default_text).AsInteger();
}

std::vector<std::string> SectionLines(std::string_view section) {
  TStringList lines;
  lines.SetText(ReadIniSection(section, ""));
  std::vector<std::string> params;
  for (int i = 0; i < lines.Count(); ++i) params.push_back(lines[i]);
  return params;
}

// One dataset statement, prepared, with the field that feeds each of its parameters (none:
// the parameter is sent as null).
struct TBoundStatement {
  std::unique_ptr<TDACSQL> SQL;
  std::vector<const TField*> Fields;

  bool Has() const { return SQL != nullptr; }

  void Prepare(TDBExporter& writer, const TDataSet& data_set, std::string_view text,
               std::string_view kind, std::string_view key, bool unmatched_is_null) {
    if (text.empty()) return;
    SQL = std::make_unique<TDACSQL>();
    SQL->Setup(&writer.DestinationDB(), &writer.DestTransaction(), text);
    SQL->BindConnection();
    // A statement commented out is no statement: the element is an empty one.
    if (HoldsNoStatement(*SQL)) {
      SQL.reset();
      return;
    }
    SQL->Prepare();
    TODBCParams& params = SQL->Params();
    for (int i = 0; i < params.Count(); ++i) {
      const TField* field = data_set.FindField(params[i].Name());
      // In an UPDATE an unmatched parameter would write null over stored data for every
      // record; in an INSERT it only leaves a new row's column null.
      if (field == nullptr && !unmatched_is_null) {
        throw EDatabaseError("Parameter '" + params[i].Name() + "' of the " + std::string(kind) +
                             " statement of " + std::string(key) +
                             " matches no field of the dataset");
      }
      Fields.push_back(field);
    }
  }

  void Run() {
    SQL->Close();
    TODBCParams& params = SQL->Params();
    for (int i = 0; i < params.Count(); ++i)
      params[i].SetValue(Fields[i] ? Fields[i]->Value() : Variant::Null());
    SQL->ExecQuery();
  }

  ~TBoundStatement() {
    if (!SQL) return;
    try {
      SQL->Close();
    } catch (const std::exception&) {
      // the statement is freed anyway; the write's own failure is the one reported
    }
  }
};

void RunScript(TDACSQL& statement, const std::string& text) {
  statement.Close();
  statement.SetSQL(text);
  if (!statement.SQL().empty()) statement.ExecQuery();
}

}  // namespace

TDBExporter::TDBExporter()
    : destinationDB_(std::make_unique<TDACDatabase>()),
      destTransaction_(std::make_unique<TDACTransaction>()) {
  destinationDB_->LoginPrompt = false;
  destTransaction_->SetDefaultDatabase(destinationDB_.get());
}

TDBExporter::~TDBExporter() {
  try {
    destTransaction_->SetActive(false);
  } catch (const std::exception&) {
    // a transaction that cannot end is dropped with its connection below
  }
  try {
    destinationDB_->Close();
  } catch (const std::exception&) {
    // nothing more to release
  }
  destTransaction_.reset();
  destinationDB_.reset();
}

TSectionPos TDBExporter::ReadConfiguration() {
  conf = TBaseExporter::ReadConfiguration();
  const std::string database = DestString("DATABASE");
  if (database.empty() && DestType("-1") == -1)
    throw EDatabaseError("Destination database not set.");
  const int type = DestType("0");
  if (type == 0) destinationDB_->SetParams(SectionLines("ODBCFirebird"));
  if (type == 1) destinationDB_->SetParams(SectionLines("ODBCMSSQL"));
  destinationDB_->ServerName = DestString("SERVER");
  destinationDB_->DatabaseName = database;
  destinationDB_->Open();
  return conf;
}

void TDBExporter::Execute() {
  TBaseExporter::Execute();
  ExportData();
}

void TDBExporter::ExportData() {
  Assert(RepDataSets() != nullptr, "The writer has no report module");
  TDACSQL statement;
  destTransaction_->StartTransaction();
  try {
    statement.Setup(destinationDB_.get(), destTransaction_.get(), "");
    RunScript(statement, ReadTagDef(conf.Section, "START_SCRIPT", ""));
    const TReportDataModuleEx& module = *RepDataSets();
    for (int i = 0; i < module.ComponentCount(); ++i) {
      TComponent* component = module.Components(i);
      if (IsExportedDataSet(component)) ExportDataSet(*static_cast<TDataSet*>(component));
    }
    RunScript(statement, ReadTagDef(conf.Section, "END_SCRIPT", ""));
    destTransaction_->Commit();
  } catch (...) {
    try {
      statement.Close();
      destTransaction_->Rollback();
    } catch (const std::exception&) {
      // the failure of the write is the one reported
    }
    throw;
  }
}

void TDBExporter::ExportDataSet(TDataSet& data_set) {
  if (!data_set.Active()) data_set.Open();
  const std::string key = AsciiUpper(data_set.Name().substr(1));
  const std::string element = GetSectionPos(conf.Section, key).Section;
  TBoundStatement insert;
  TBoundStatement update;
  insert.Prepare(*this, data_set, ReadTagDef(element, "INSERT", ""), "INSERT", key, true);
  update.Prepare(*this, data_set, ReadTagDef(element, "UPDATE", ""), "UPDATE", key, false);
  // Statements before or after the UPDATE in the element pass counts of their own.
  const std::unique_ptr<const TUpdateRowCount> updated_rows =
      update.Has()
          ? std::make_unique<const TUpdateRowCount>(*update.SQL, "UPDATE statement of " + key)
          : nullptr;

  const TControlsDisabled controls(data_set);
  data_set.First();
  while (!data_set.Eof()) {
    bool updated = false;
    if (update.Has()) {
      update.Run();
      updated = updated_rows->Read() != 0;
    }
    if (!updated && insert.Has()) insert.Run();
    data_set.Next();
  }
}

}  // namespace imp
