// Both readers of the XML tag tree (strict and tolerant), the writer and the path lookup.
#include <exception>
#include <memory>

#include "common/XML.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = imp::fuzz::AsText(data, size);
  for (const bool strict : {true, false}) {
    try {
      const std::unique_ptr<imp::xml::TXMLNode> root = imp::xml::ParseXMLText(text, strict);
      if (root == nullptr) continue;
      (void)imp::xml::NodeToXML(root.get(), !strict);
      (void)imp::xml::FindXMLPath("params\\param\\name", root.get());
      imp::xml::TXMLNode holder;
      (void)holder.AddChildsAsString(text);
    } catch (const std::exception&) {
    }
  }
  (void)imp::xml::XMLUnescape(imp::xml::XMLEscape(text));
  return 0;
}
