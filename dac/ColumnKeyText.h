#pragma once
// The key texts that value lists take from the columns of a query: each field's KeyText,
// told apart by the type the driver describes for its column. Free functions without state.
#include <string>

namespace imp {

class TField;
class TODBCCustomDataSet;

// Whether the driver describes the column of a data field of data as a real (SQL_REAL),
// which its field, a float like any other, does not tell.
bool IsRealColumn(const TODBCCustomDataSet& data, const TField& field);
// KeyText of a data field of data; a real column gives its real's own text (ShortestFloatText of
// the real), whatever double the driver read for it.
std::string ColumnKeyText(const TODBCCustomDataSet& data, const TField& field);

}  // namespace imp
