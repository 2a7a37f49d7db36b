#pragma once
// Turns the parameter markers of an SQL text (":name", ":"quoted name"", "?") into ODBC "?"
// markers, after rewriting the text by the dialect rules of a driver kind. Pure apart from
// reading the process-wide rule list; the caller builds its parameter collection from names.
#include <string>
#include <string_view>
#include <vector>

#include "dac/ODBCDrvType.h"

namespace imp {

struct TParsedSQL {
  std::string sql;  // the text sent to the driver
  // One per "?" of sql, in order; "?" markers are "PARAMn". A name ends before a "::" (a
  // PostgreSQL cast), which becomes ":" as every "::" does: ":a::int" is the marker "a".
  std::vector<std::string> names;
};

// Rewrites sql by the dialect rules of drv when applyRules and DialectRulesEnabled are both
// on, then converts the markers. A "?" gets the name "PARAM" + its index among all markers;
// a repeated name gives a second entry. "::" becomes ":"; markers inside quotes ('..', "..",
// `..`), /* */ comments (nested on drvtPostgreSQL) and -- comments up to the line end (on
// MySQL only where a blank or control character follows the dashes) are left alone, and on
// drvtPostgreSQL also inside dollar quotes ($$..$$, $tag$..$tag$) and E'..' literals with
// backslash escapes. Throws ERegExpr when a rule's pattern is invalid.
[[nodiscard]] TParsedSQL ConvertParamMarkers(std::string_view sql, TODBCDrvType drv,
                                             bool applyRules);

// sql as it goes to the driver: with a line break after it when it ends inside a -- comment
// (read as ConvertParamMarkers reads comments, quotes and dollar quotes for drv), since a
// driver may add text of its own after it (psqlODBC's ";fetch" with UseDeclareFetch).
[[nodiscard]] std::string TextForDriver(std::string_view sql, TODBCDrvType drv);

}  // namespace imp
