#include "importers/lumbo/LumboProfile.h"

#include <string_view>

#include "importers/lumbo/scripts/LumbexScripts.h"
#include "importers/lumbo/scripts/LumboraScripts.h"

namespace imp::lumbo {

const TProgramProfile& LumboProfile() {
  static const TProgramProfile profile = [] {
    TProgramProfile p;
    p.Title = "Import Lumbo Database";
    p.StoredCaption = "Corvina FO - LUMBO Convert";
    p.DatabaseKinds = {"Firebird", "SQL Server", "Oracle"};
    p.ForcedKind = 1;
    // "Test" writes and loads these three; the export only the first two.
    p.ConnectionSections = {"ODBCFirebird", "ODBCMSSQL", "ODBCORACLE"};
    p.RunProfile.ConnectionSections = {"ODBCFirebird", "ODBCMSSQL"};
    p.RunProfile.QuoteGroupColumns = false;
    p.RunProfile.CopyDriverKind = false;
    // The scripts that prepare and fill work tables run their text as one statement.
    const auto whole_texts = {std::string_view("lumbo_params"), std::string_view("lumbora_family"),
                              std::string_view("lumbo_product")};
    p.ScriptLists = {
        {"IMP_ScriptsList", "Lumbora", EmbeddedScriptsOf(lumbora::EmbeddedScripts(), whole_texts)},
        {"LumbexScript", "Lumbex", EmbeddedScriptsOf(lumbex::EmbeddedScripts(), whole_texts)}};
    p.TestButtonLeft = 249;
    p.TestButtonTop = 206;
    p.ExportButtonLeft = 341;
    p.ExportButtonTop = 206;
    p.DatabaseWidth = 381;
    p.OutputDirLeft = 14;
    p.OutputDirTop = 169;
    return p;
  }();
  return profile;
}

}  // namespace imp::lumbo
