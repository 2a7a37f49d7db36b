#pragma once
// The token loop shared by the strict XML reader and the dictionary reader: tags and text
// values without attributes, read into a tree level by level. One scanner reads one text;
// it borrows the text, which must outlive it.
#include <string>
#include <string_view>

#include "common/XML.h"

namespace imp::xml {

struct TScanRules {
  bool value_ends_at_any_tag = false;  // else a value runs on up to the next "</"
  bool upper_case_tags = false;
  bool empty_tag_ends_level = false;  // "<>" ends a level as a closing tag does
};

class TTagScanner {
 public:
  TTagScanner(std::string_view text, TScanRules rules);

  // Reads the first token and skips a leading "<?...>". False for a text without tokens.
  bool Start();
  // Reads the next token: a tag's name without its brackets, or a value with the blanks
  // before it; empty at the end.
  void Next();
  const std::string& Token() const { return token_; }

  // Adds the nodes of one level under parent, from the current token to its closing tag.
  // add(parent, token, is_tag) appends a node and answers it; too_deep() raises past
  // kMaxXMLDepth levels; unclosed(name, found) raises when an element's end tag is missing.
  template <typename Node, typename Add, typename TooDeep, typename Unclosed>
  void Build(Node* parent, int depth, const Add& add, const TooDeep& too_deep,
             const Unclosed& unclosed) {
    if (depth > kMaxXMLDepth) too_deep();
    while (ContinuesLevel()) {
      Node* node = add(parent, token_, is_tag_);
      if (is_tag_) {
        const std::string name = token_;
        Next();
        Build(node, depth + 1, add, too_deep, unclosed);
        if (token_ != "/" + name) unclosed(name, token_);
      }
      Next();
    }
  }

 private:
  bool ContinuesLevel() const;
  // Positions are 1-based as in the token rules: p_ runs up to len_, and the last
  // character is never read on its own.
  char At(std::size_t pos) const { return text_[pos - 1]; }

  std::string_view text_;
  TScanRules rules_;
  std::size_t len_;
  std::size_t p_ = 1;
  std::string token_;
  bool is_tag_ = false;
};

}  // namespace imp::xml
