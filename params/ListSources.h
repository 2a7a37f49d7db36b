#pragma once
// The value sources of the selection editors: item list texts ("text=code;...", tree entries
// "id,parent,"text";...") and SQL queries, loaded into an editor's in-memory table.
#include <string>
#include <string_view>

#include "rtl/FieldType.h"

namespace imp {

class TBaseParam;
class TDataSet;
class TZULMemTable;

// What differs between the kinds when rows are loaded.
struct TListLoad {
  bool tree = false;        // ID, PARENT_ID, TEXT instead of CODE, TEXT
  bool multi = false;       // texts trimmed, CHECKED cleared
  bool typedDates = false;  // DATAINI/DATAFIM of unknown type become dates; types copied
};

// Opens an empty table with CODE and TEXT (or ID, PARENT_ID and TEXT), wide texts of 100,
// and CHECKED (Boolean) first for the multi-select kind.
void OpenListTable(TZULMemTable& table, const TListLoad& load);
// A text that, upper-cased, holds SELECT and FROM and no ';'.
bool IsQuerySource(std::string_view text);
// " ORDER BY 2" appended to a non-blank text without ORDER (any case).
std::string AddDefaultOrder(std::string_view sql);
// The type of a list's keys: a query's first column's, ftUnknown for a list text.
struct TListKeyType {
  TFieldType type = ftUnknown;
  bool real = false;  // the driver describes the column as a real (a float of its own)
};

// Loads the editor's Values as query or list into table; answers the type of its keys.
TListKeyType LoadListSource(TBaseParam& editor, std::string_view source, TDataSet& table,
                            const TListLoad& load);
// The item list text "text=code;..." (pieces without '=' or with a blank text skipped).
void LoadFromList(TBaseParam& editor, std::string_view text, TDataSet& table,
                  const TListLoad& load);
// Tree entries: each a comma text of id, parent id (blank: a root) and text.
void LoadFromTreeList(TBaseParam& editor, std::string_view text, TDataSet& table);

}  // namespace imp
