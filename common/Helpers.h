#pragma once
// Small stateless routines shared by many parts: version text, settings location and
// translation wrappers, text and number conversions, ISO-like dates, file lists, temporary
// files, XML entity decoding, XML to JSON and a colour helper.
#include <cstdint>
#include <string>
#include <string_view>

#include "rtl/DateTime.h"
#include "rtl/Paths.h"
#include "rtl/Variant.h"

namespace imp {

class TStringList;

// "1.0.1.7" from the project version, with " Debug" or " Beta" from the build flag.
std::string GetAppVersion();
// The text translated by the registered dictionaries; the text itself when none matches.
std::string TranslateString(std::string_view text);
std::string GetSettingsFolder(bool force);
std::string GetSettingsFileName();

inline bool BoolOfInt(int value) { return value != 0; }
// Exactly "T", or "true" in any letter case.
bool IsTrueText(std::string_view text);
// IncludeTrailingPathDelimiter under the helpers unit's name.
inline std::string IncludeBackslash(std::string_view path) {
  return IncludeTrailingPathDelimiter(path);
}
// The standard conversion when the text holds no thousand separator; otherwise, or when it
// fails, the text reduced to its digits and decimal separator (0 when that fails too),
// negative when a minus sign comes before the first of them.
double TolerantStrToFloat(std::string_view text);
// Clears list and adds folder/name for every regular file matching mask ('*' and '?', a..z
// case ignored), sorted by name. Nothing happens for a blank or missing folder.
void GetFileList(std::string_view folder, std::string_view mask, TStringList& list);
// The temporary folder with a trailing '/'.
std::string GetTempFolder();
// Creates an empty file TMPxxxxxx in the temporary folder (mkstemp, mode 0600); its path.
std::string MakeTempFileName();
// The text without #0, tab, line feed, carriage return and space.
std::string RemoveBlanks(std::string_view text);

// yyyy-mm-ddThh:nn:ss with the separator (none for '\0') and the process time separator.
std::string DateTimeToISO(char separator, TDateTime value);
// Whether the text, reduced to digits, ':' and 'T', is an ISO-like date, date-time or time.
bool IsISODateTime(std::string_view text);
// Exception "Invaild ISO DateTime format: %s." for a reduced text under 8 characters;
// EConvertError for pieces that are not numbers or impossible dates and times.
TDateTime ISOToDateTime(std::string_view text);

// &lt; &gt; &quot; &apos; and last &amp; decoded.
std::string DecodeXMLEntities(std::string_view text);
// The strict XML reader's tree as JSON: one token a line, children grouped by lower-cased
// name in ascending order, repeated names as arrays, empty elements as null. Names and
// values are escaped as JSON strings.
std::string XMLToJSON(std::string_view xml);

inline Variant IfThenVar(bool condition, const Variant& if_true, const Variant& if_false) {
  return condition ? if_true : if_false;
}
// Colour as 0x00BBGGRR; each channel reduced by percent of itself, rounded.
std::uint32_t DarkenColor(std::uint32_t color, int percent);

}  // namespace imp
