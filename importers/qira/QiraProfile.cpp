#include "importers/qira/QiraProfile.h"

#include "importers/qira/scripts/EmbeddedScripts.h"

namespace imp::qira {

const TProgramProfile& QiraProfile() {
  static const TProgramProfile profile = [] {
    TProgramProfile p;
    p.Title = "Import QIRA Database";
    p.StoredCaption = p.Title;
    p.DatabaseKinds = {"Firebird", "SQL Server", "Oracle", "PostgresSQL"};
    p.ForcedKind = 3;
    p.ConnectionSections = {"ODBCFirebird", "ODBCMSSQL", "ODBCORACLE", "ODBCPOSTGRESQL"};
    // The scripts that prepare and fill work tables run their text as one statement.
    p.ScriptLists = {
        {"IMP_ScriptsList", "",
         EmbeddedScriptsOf(EmbeddedScripts(), {"qira_params", "qira_family", "qira_product"})}};
    return p;
  }();
  return profile;
}

}  // namespace imp::qira
