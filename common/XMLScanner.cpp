#include "common/XMLScanner.h"

#include "rtl/AsciiCase.h"

namespace imp::xml {

TTagScanner::TTagScanner(std::string_view text, TScanRules rules)
    : text_(text), rules_(rules), len_(text.size()) {}

bool TTagScanner::Start() {
  Next();
  if (token_.empty()) return false;
  if (token_[0] == '?') Next();
  return true;
}

void TTagScanner::Next() {
  const std::size_t entry = p_;
  while (p_ < len_ && static_cast<unsigned char>(At(p_)) <= 32) ++p_;
  if (p_ >= len_) {
    token_.clear();
    return;
  }
  is_tag_ = At(p_) == '<';
  if (is_tag_) {
    const std::size_t open = p_;
    do ++p_;
    while (p_ < len_ && At(p_) != '>');
    token_ = XMLUnescape(text_.substr(open, p_ - open - 1));
    if (rules_.upper_case_tags) token_ = AsciiUpper(token_);
    ++p_;
    return;
  }
  while (p_ < len_ && !(At(p_) == '<' && (rules_.value_ends_at_any_tag || At(p_ + 1) == '/'))) ++p_;
  token_ = XMLUnescape(text_.substr(entry - 1, p_ - entry));
}

bool TTagScanner::ContinuesLevel() const {
  if (p_ >= len_) return false;
  if (!is_tag_) return true;
  if (token_.empty()) return !rules_.empty_tag_ends_level;
  return token_[0] != '/';
}

}  // namespace imp::xml
