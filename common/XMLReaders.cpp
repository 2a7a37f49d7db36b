// The strict and the tolerant reader behind ParseXMLText.
#include <map>
#include <string>

#include "common/XML.h"
#include "common/XMLScanner.h"
#include "rtl/AsciiCase.h"
#include "rtl/Exception.h"
#include "rtl/ResFmt.h"

namespace imp::xml {

namespace {

[[noreturn]] void RaiseTooDeep() {
  throw CreateResFmt<Exception>("XML nesting deeper than %d levels", {kMaxXMLDepth});
}

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlankOrControl(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlankOrControl(s.back())) s.remove_suffix(1);
  return s;
}

// Tolerant reader for hand-written texts. Works on offsets into one copy of the text in
// which every "<\" is "</", and one upper-cased copy for the tag search.
class TTolerantReader {
 public:
  explicit TTolerantReader(std::string_view text) : text_(text) {
    for (std::size_t at = text_.find("<\\"); at != std::string::npos;
         at = text_.find("<\\", at + 2)) {
      text_[at + 1] = '/';
    }
    upper_ = AsciiUpper(text_);
  }

  struct TToken {
    std::string token;
    std::size_t content_begin = 0;
    std::size_t content_end = 0;
  };

  // Reads one token from pos in [pos, end) and moves pos on.
  TToken Next(std::size_t& pos, std::size_t end) const {
    const std::string_view range = std::string_view(text_).substr(0, end);
    const std::size_t lt = range.find('<', pos);
    if (lt == std::string::npos || lt > pos) {
      const std::size_t stop = lt == std::string::npos ? end : lt;
      TToken t{"", pos, stop};
      pos = stop;
      return t;
    }
    // The tag ends at the first '>'; a blank or control before it makes the '<' text.
    const std::size_t gt = FindTagEnd(range, pos + 1);
    if (gt == std::string::npos || range[gt] != '>' || gt == pos + 1) {
      // Not a tag: the '<' is read as text.
      TToken t{"", pos, pos + 1};
      pos += 1;
      return t;
    }
    const std::string upper_name = AsciiUpper(range.substr(pos + 1, gt - pos - 1));
    if (upper_name[0] == '?') {
      // A processing instruction: everything after it is its content.
      TToken t{XMLUnescape(upper_name), gt + 1, end};
      pos = gt + 1;
      return t;
    }
    const std::string open = "<" + upper_name + ">";
    const std::string close = "</" + upper_name + ">";
    const std::string_view upper = std::string_view(upper_).substr(0, end);
    const std::size_t body = gt + 1;
    TRange& missing = missing_close_[close];
    if (body >= missing.from && end <= missing.end) return Unclosed(upper_name, body, pos);
    std::size_t next_close = upper.find(close, body);
    if (next_close == std::string::npos) {
      missing = {body, end};
      return Unclosed(upper_name, body, pos);
    }
    int depth = 1;
    std::size_t next_open = upper.find(open, body);
    while (next_close != std::string::npos) {
      if (next_open != std::string::npos && next_open < next_close) {
        ++depth;
        next_open = upper.find(open, next_open + open.size());
        continue;
      }
      if (--depth == 0) {
        TToken t{XMLUnescape(upper_name), body, next_close};
        pos = next_close + close.size();
        return t;
      }
      next_close = upper.find(close, next_close + close.size());
    }
    return Unclosed(upper_name, body, pos);
  }

  // Fills parent from [begin, end); at most kMaxSiblings nodes a level.
  void Build(TXMLNode* parent, std::size_t begin, std::size_t end, int depth) const {
    static constexpr int kMaxSiblings = 20001;
    if (depth > kMaxXMLDepth) RaiseTooDeep();
    std::size_t pos = begin;
    int added = 0;
    while (added < kMaxSiblings) {
      if (OnlyBlanks(pos, end)) break;
      TToken t = Next(pos, end);
      const std::string_view token = Trim(t.token);
      std::size_t cb = t.content_begin, ce = t.content_end;
      while (cb < ce && IsBlankOrControl(text_[cb])) ++cb;
      while (ce > cb && IsBlankOrControl(text_[ce - 1])) --ce;
      // Empty tokens and later processing instructions are skipped.
      if ((token.empty() && cb == ce) || (!token.empty() && token[0] == '?')) continue;
      auto node = std::make_unique<TXMLNode>(parent);
      node->xml = text_.substr(cb, ce - cb);
      node->text = token.empty() ? node->xml : std::string(token);
      node->token = node->text;
      TXMLNode* added_node = parent->Append(std::move(node));
      ++added;
      if (!token.empty()) Build(added_node, cb, ce, depth + 1);
      added_node->NodeType = added_node->ChildCount() > 0 ? ndIdent : ndValue;
    }
  }

  const std::string& Text() const { return text_; }

 private:
  struct TRange {
    std::size_t from = std::string::npos;
    std::size_t end = 0;
  };

  // No closing tag: an element without content; what follows is read as its siblings.
  static TToken Unclosed(const std::string& upper_name, std::size_t body, std::size_t& pos) {
    pos = body;
    return TToken{XMLUnescape(upper_name), body, body};
  }

  // Position of the first '>', blank, tab, line feed, carriage return or NUL at or after
  // from. A search that found none is remembered, so runs of '<' stay linear.
  std::size_t FindTagEnd(std::string_view range, std::size_t from) const {
    if (from >= no_tag_end_.from && range.size() <= no_tag_end_.end) return std::string::npos;
    const std::size_t at = range.find_first_of(std::string_view(" \t\n\r\0>", 6), from);
    if (at == std::string::npos) no_tag_end_ = {from, range.size()};
    return at;
  }

  // Only #0, tab, line feed, carriage return and space left in [pos, end).
  bool OnlyBlanks(std::size_t pos, std::size_t end) const {
    for (std::size_t i = pos; i < end; ++i) {
      const char c = text_[i];
      if (c != '\0' && c != '\t' && c != '\n' && c != '\r' && c != ' ') return false;
    }
    return true;
  }

  std::string text_;
  std::string upper_;
  // Failed searches: ranges [from, end) known to hold no tag end, or no closing tag.
  mutable TRange no_tag_end_;
  mutable std::map<std::string, TRange> missing_close_;
};

std::unique_ptr<TXMLNode> MakeRoot() {
  auto root = std::make_unique<TXMLNode>();
  root->text = "ROOT";
  root->token = "ROOT";
  return root;
}

// Strict reader for texts the system writes itself: a value runs on up to the next "</".
std::unique_ptr<TXMLNode> ParseStrict(std::string_view text) {
  TTagScanner scanner(text, {.empty_tag_ends_level = true});
  if (!scanner.Start()) return nullptr;
  auto root = MakeRoot();
  const auto add = [](TXMLNode* parent, const std::string& token, bool is_tag) {
    auto node = std::make_unique<TXMLNode>(parent);
    node->text = token;
    node->NodeType = is_tag ? ndIdent : ndValue;
    return parent->Append(std::move(node));
  };
  const auto unclosed = [](const std::string& name, const std::string& found) {
    throw Exception("Expected </" + name + "> found '" + found + "'");
  };
  scanner.Build(root.get(), 1, add, RaiseTooDeep, unclosed);
  return root;
}

std::unique_ptr<TXMLNode> ParseTolerant(std::string_view text) {
  const TTolerantReader reader(text);
  std::size_t pos = 0;
  const std::size_t end = reader.Text().size();
  const TTolerantReader::TToken first = reader.Next(pos, end);
  if (first.token.empty()) return nullptr;
  auto root = MakeRoot();
  reader.Build(root.get(), first.token[0] == '?' ? first.content_begin : 0, end, 1);
  return root;
}

}  // namespace

std::unique_ptr<TXMLNode> ParseXMLText(std::string_view text, bool strict) {
  try {
    return strict ? ParseStrict(text) : ParseTolerant(text);
  } catch (const Exception& e) {
    throw Exception(e.Message());
  }
}

}  // namespace imp::xml
