#pragma once
// Cutting tagged sections out of script and query texts: the section operations of
// common/TagSections.h turned into byte edits of UTF-8 text. Pure functions.
#include <string>
#include <string_view>

#include "script/SQLText.h"

namespace imp {

// Removes the first TAG section of text and returns it, tags included; "" (text unchanged)
// when there is none. Raises the section errors of GetSectionPos for unbalanced tags.
std::string CutTagSection(std::string& text, std::string_view tag);
// Every occurrence of from replaced by to, a..z case ignored.
std::string ReplaceTextIgnoreCase(std::string_view text, std::string_view from,
                                  std::string_view to);

// Every occurrence of name as a whole word (no letter, digit, '_' or '$' on either side)
// replaced by to, a..z case ignored: a table name T must not change the T of "select". In
// SQL only code changes, never string literals, quoted names or comments (as the dialect
// reads them); <SQL> tags start SQL afresh. CODE and SCRIPT blocks are Pascal whose strings
// hold SQL, so every whole word in them changes. The tags SQL, NAME, CODE and SCRIPT
// themselves stay.
std::string ReplaceIdentifier(std::string_view text, std::string_view name, std::string_view to,
                              sqltext::TSQLDialect dialect);

}  // namespace imp
