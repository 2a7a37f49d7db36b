#include "common/XML.h"

#include <utility>

#include "rtl/AsciiCase.h"
#include "rtl/Exception.h"
#include "rtl/ResFmt.h"
#include "rtl/StrUtils.h"

namespace imp::xml {

namespace {

void WriteNode(const TXMLNode* n, bool lower, std::string& out) {
  const std::string name = lower ? AsciiLower(n->text) : n->text;
  if (n->ChildCount() > 0) {
    out += "<" + name + ">";
    if (n->ChildCount() > 1) out += "\r\n";
    for (int i = 0; i < n->ChildCount(); ++i) WriteNode(n->Child(i), lower, out);
    out += "</" + name + ">\r\n";
  } else if (n->NodeType == ndIdent || (!n->token.empty() && n->xml.empty())) {
    // The tolerant reader leaves an empty element a value node named by its token, with no
    // content; it is written as the element it was.
    out += "<" + name + "></" + name + ">\r\n";
  } else {
    out += XMLUnescape(n->text);
  }
}

}  // namespace

TXMLNode::~TXMLNode() { DeleteChilds(); }

TXMLNode* TXMLNode::Child(int index) const {
  if (!has_list_) return nullptr;
  if (index < 0 || index >= ChildCount()) {
    throw CreateResFmt<EListError>("List index out of bounds (%d)", {index});
  }
  return childs_[static_cast<std::size_t>(index)].get();
}

TXMLNode* TXMLNode::Child(std::string_view path) const { return FindXMLPath(path, this); }

int TXMLNode::Index() const {
  if (parent_ == nullptr) return -1;
  for (int i = 0; i < parent_->ChildCount(); ++i) {
    if (parent_->childs_[static_cast<std::size_t>(i)].get() == this) return i;
  }
  return -1;
}

int TXMLNode::ChildIndex(std::string_view name) const {
  for (int i = 0; i < ChildCount(); ++i) {
    if (childs_[static_cast<std::size_t>(i)]->text == name) return i;
  }
  return -1;
}

TXMLNode* TXMLNode::Append(std::unique_ptr<TXMLNode> child) {
  child->parent_ = this;
  has_list_ = true;
  childs_.push_back(std::move(child));
  return childs_.back().get();
}

TXMLNode* TXMLNode::AddChild(std::string_view value, TNodeType type) {
  auto child = std::make_unique<TXMLNode>(this);
  child->text = XMLEscape(value);
  child->NodeType = type;
  return Append(std::move(child));
}

TXMLNode* TXMLNode::AddChildsAsString(std::string_view value) {
  const std::unique_ptr<TXMLNode> root = ParseXMLText(value, false);
  if (!root || root->childs_.empty()) return nullptr;
  std::unique_ptr<TXMLNode> first = std::move(root->childs_.front());
  root->childs_.erase(root->childs_.begin());
  return Append(std::move(first));
}

void TXMLNode::DeleteChild(int idx) {
  if (idx < 0 || idx >= ChildCount()) return;
  childs_.erase(childs_.begin() + idx);
}

void TXMLNode::DeleteChilds() {
  // The last child first, as the tree is torn down.
  while (!childs_.empty()) childs_.pop_back();
}

std::string XMLEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string XMLUnescape(std::string_view text) {
  std::string out(text);
  if (out.find('&') == std::string::npos) return out;
  out = ReplaceAll(std::move(out), "&lt;", "<");
  out = ReplaceAll(std::move(out), "&gt;", ">");
  out = ReplaceAll(std::move(out), "&quot;", "\"");
  out = ReplaceAll(std::move(out), "&apos;", "'");
  return ReplaceAll(std::move(out), "&amp;", "&");
}

std::string NodeToXML(const TXMLNode* node, bool lower_case_names) {
  std::string out;
  if (node != nullptr) WriteNode(node, lower_case_names, out);
  return out;
}

TXMLNode* FindXMLPath(std::string_view path, const TXMLNode* node) {
  if (node == nullptr) return nullptr;
  const TXMLNode* current = node;
  std::size_t at = 0;
  while (at < path.size()) {
    const std::size_t end = std::min(path.find('\\', at), path.size());
    const std::string_view part = path.substr(at, end - at);
    const TXMLNode* found = nullptr;
    for (int i = 0; i < current->ChildCount() && found == nullptr; ++i) {
      if (AsciiSameText(current->Child(i)->text, part)) found = current->Child(i);
    }
    if (found == nullptr) return nullptr;
    current = found;
    at = end + 1;
  }
  return const_cast<TXMLNode*>(current);
}

}  // namespace imp::xml
