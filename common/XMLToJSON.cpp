// XMLToJSON of the generic helpers: the strict reader's tree written one JSON token a line.
#include <map>
#include <vector>

#include "common/Helpers.h"
#include "common/XML.h"
#include "rtl/AsciiCase.h"

namespace imp {

namespace {

// The text as a JSON string literal: quotes, backslashes and control characters escaped.
std::string Quoted(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

void DropLastComma(std::vector<std::string>& lines) {
  if (!lines.empty() && lines.back() == ",") lines.pop_back();
}

void NodeToJSONLines(const xml::TXMLNode* node, std::vector<std::string>& lines) {
  if (node == nullptr) return;
  if (node->ChildCount() == 1 && node->Child(0)->ChildCount() == 0) {
    lines.push_back(Quoted(node->Child(0)->text));
    return;
  }
  if (node->ChildCount() == 0) {
    lines.push_back("null");
    return;
  }
  // Lower-cased names in ascending order; a group keeps document order.
  std::map<std::string, std::vector<const xml::TXMLNode*>> groups;
  for (int i = 0; i < node->ChildCount(); ++i) {
    groups[AsciiLower(node->Child(i)->text)].push_back(node->Child(i));
  }
  lines.push_back("{");
  for (const auto& [key, members] : groups) {
    lines.push_back(Quoted(key) + (members.size() == 1 ? " : " : " : [ "));
    for (const xml::TXMLNode* member : members) {
      NodeToJSONLines(member, lines);
      lines.push_back(",");
    }
    if (members.size() > 1) {
      DropLastComma(lines);
      lines.push_back("]");
      lines.push_back(",");
    }
  }
  DropLastComma(lines);
  lines.push_back("}");
  lines.push_back(",");
  DropLastComma(lines);
}

}  // namespace

std::string XMLToJSON(std::string_view xml) {
  const std::unique_ptr<xml::TXMLNode> root = xml::ParseXMLText(xml, true);
  std::vector<std::string> lines;
  NodeToJSONLines(root.get(), lines);
  std::string out;
  for (const std::string& line : lines) {
    if (!out.empty()) out += "\r\n";
    out += line;
  }
  if (!out.empty() && out[0] != '{') out = "{" + out + "}";
  return out;
}

}  // namespace imp
