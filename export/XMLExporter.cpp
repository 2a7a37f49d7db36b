#include "export/XMLExporter.h"

#include <fstream>
#include <iterator>

#include "export/XMLDatabase.h"
#include "rtl/CodePage.h"
#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "rtl/Paths.h"
#include "rtl/StrUtils.h"
#include "rtl/data/DataSet.h"
#include "script/ReportDataModuleEx.h"

namespace imp {
namespace {

// The written file as lines of text (read in the code page), as the upload sends them.
TStringList ReadLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw EFOpenError("Cannot open file \"" + path + "\". File not found");
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  TStringList lines;
  lines.SetText(AnsiToUtf8(bytes));
  return lines;
}

}  // namespace

TSectionPos TXMLExporter::ReadConfiguration() {
  conf = TBaseExporter::ReadConfiguration();
  RootNode.clear();
  XMLVERSION = 2;
  hasRootNode_ = TagExists(conf.Section, "ROOTNODE");
  hasXMLVersion_ = TagExists(conf.Section, "XMLVERSION");
  if (hasRootNode_) RootNode = ReadTag(conf.Section, "ROOTNODE");
  if (hasXMLVersion_) XMLVERSION = StrToIntDef(Trim(ReadTag(conf.Section, "XMLVERSION")), 2);
  return conf;
}

void TXMLExporter::Execute() {
  TBaseExporter::Execute();
  ExportData();
}

void TXMLExporter::ExportToXML() {
  Assert(RepDataSets() != nullptr, "The writer has no report module");
  const TReportDataModuleEx& module = *RepDataSets();
  TXMLDatabase database;
  database.SaveCompressed = false;
  database.TableActions = false;
  database.Signature = false;
  if (hasRootNode_ && !Trim(RootNode).empty()) database.RootNode = Trim(RootNode);
  if (hasXMLVersion_) database.XMLVersion = XMLVERSION;
  THttpLineRange range;
  int count = 0;
  for (int i = 0; i < module.ComponentCount(); ++i) {
    TComponent* component = module.Components(i);
    if (!IsExportedDataSet(component)) continue;
    auto* data_set = static_cast<TDataSet*>(component);
    const std::string key = component->Name().substr(1);
    count += data_set->RecordCount();
    database.AddTable(key, data_set, key, acNone, false);
    if (!FileByDataSet()) continue;
    const std::string path = GetOutputFileName(component->Name());
    if (SaveXMLFile(database, path, count) && Http()) UploadLines(ReadLines(path), key, range);
    database.Close();
    count = 0;
  }
  if (FileByDataSet()) return;
  const std::string path = GetOutputFileName(FileNames()[0]);
  if (SaveXMLFile(database, path, count) && Http())
    UploadLines(ReadLines(path), ExtractFileName(path), range);
}

bool TXMLExporter::SaveXMLFile(TXMLDatabase& database, const std::string& file_name,
                               int record_count) {
  if (record_count == 0 || Trim(file_name).empty()) return false;
  database.SaveToXML(file_name);
  return true;
}

}  // namespace imp
