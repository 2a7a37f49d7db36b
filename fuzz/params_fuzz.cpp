// The <PARAMS> parser of SQL texts, with the description and JSON it writes. Declarations
// that would run a query or script block fail for want of a database, as they should.
#include <exception>

#include "fuzz/FuzzInput.h"
#include "rtl/StringList.h"
#include "script/SQLParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    imp::sqlparser::TSQLParser parser;
    (void)parser.Parse(imp::fuzz::AsText(data, size));
    imp::TStringList list;
    parser.GetParamsAsXML(list);
    list.Clear();
    parser.GetParamsAsJSON(list);
  } catch (const std::exception&) {
  }
  return 0;
}
