// The translation dictionaries' XML reader and writer.
#include <exception>

#include "common/ZulTransXML.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    imp::zultransxml::TXMLNode root;
    root.XMLParseString(imp::fuzz::AsText(data, size));
    (void)imp::zultransxml::TXMLNode::GetAsXML(&root);
  } catch (const std::exception&) {
  }
  return 0;
}
