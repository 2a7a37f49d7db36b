#pragma once
// The statements of an SQL text as a driver that splits it at semicolons sends them, and the
// verb of each. Pure functions over code points; words are read in code only.
#include <string>
#include <string_view>
#include <vector>

#include "script/SQLText.h"

namespace imp::sqltext {

// The statements of text in order: split at each ';' in code; a part without code (blanks
// and comments alone) is none, as psqlODBC sends it nowhere and answers no result for it.
std::vector<std::u32string> SplitSQLStatements(std::u32string_view text, TSQLDialect dialect);

// Whether text holds no statement: blanks, ';' and closed comments alone (a -- comment closes
// at the text's end). A /* */ comment left open is a statement, for the server to refuse.
bool HoldsNoStatement(std::u32string_view text, TSQLDialect dialect);

// The verb of a statement, upper-cased (a..z): its first word; for WITH the first of SELECT,
// INSERT, UPDATE, DELETE, MERGE, VALUES and TABLE outside parentheses that does not stand
// where a common table expression's name does. Empty when there is none.
std::u32string StatementVerb(std::u32string_view statement, TSQLDialect dialect);

}  // namespace imp::sqltext
