#include "common/ZulTransXML.h"

#include <fstream>
#include <iterator>

#include "common/XMLScanner.h"
#include "rtl/Exception.h"

namespace imp::zultransxml {

namespace {

[[noreturn]] void RaiseInvalid() { throw Exception("Invalid dictionary!"); }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= 32) s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= 32) s.remove_suffix(1);
  return s;
}

}  // namespace

TXMLNode* TXMLNode::Child(int index) const {
  return index < 0 || index >= ChildCount() ? nullptr
                                            : childs_[static_cast<std::size_t>(index)].get();
}

TXMLNode* TXMLNode::ChildByName(std::string_view name) const {
  const int i = ChildIndex(name);
  return i < 0 ? nullptr : Child(i);
}

int TXMLNode::ChildIndex(std::string_view name) const {
  for (int i = 0; i < ChildCount(); ++i) {
    if (childs_[static_cast<std::size_t>(i)]->text == name) return i;
  }
  return -1;
}

TXMLNode* TXMLNode::AddChild(std::string value, TNodeType type) {
  auto child = std::make_unique<TXMLNode>();
  child->text = std::move(value);
  child->NodeType = type;
  childs_.push_back(std::move(child));
  return childs_.back().get();
}

void TXMLNode::XMLParseString(std::string_view xml) {
  // A value ends at any '<'; tag names are upper-cased; "<>" is an element.
  xml::TTagScanner scanner(xml, {.value_ends_at_any_tag = true, .upper_case_tags = true});
  if (!scanner.Start()) return;
  const auto add = [](TXMLNode* parent, const std::string& token, bool is_tag) {
    return parent->AddChild(token, is_tag ? ndIdent : ndValue);
  };
  scanner.Build(this, 1, add, RaiseInvalid,
                [](const std::string&, const std::string&) { RaiseInvalid(); });
}

void TXMLNode::XMLParseFile(const std::filesystem::path& file_name) {
  std::ifstream in(file_name, std::ios::binary);
  if (!in) RaiseInvalid();
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::string_view body = text;
  if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);
  XMLParseString(Trim(body));
}

std::string TXMLNode::GetAsXML(const TXMLNode* node) {
  if (node == nullptr) return {};
  if (node->NodeType == ndValue) return node->text;
  if (node->ChildCount() == 0) return "<" + node->text + "><\\" + node->text + ">\n\r";
  std::string out = "<" + node->text + ">";
  for (int i = 0; i < node->ChildCount(); ++i) out += GetAsXML(node->Child(i));
  return out + "</" + node->text + ">\n\r";
}

}  // namespace imp::zultransxml
