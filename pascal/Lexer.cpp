#include "pascal/Lexer.h"

#include <array>
#include <charconv>
#include <utility>

#include "pascal/Utf8Text.h"
#include "rtl/Utf8.h"

namespace imp::pascal {

namespace {

struct TKeyword {
  const char* Text;
  Tok Kind;
};

constexpr std::array kKeywords{
    TKeyword{"and", Tok::And},
    TKeyword{"array", Tok::Array},
    TKeyword{"begin", Tok::Begin},
    TKeyword{"case", Tok::Case},
    TKeyword{"const", Tok::Const},
    TKeyword{"div", Tok::Div},
    TKeyword{"do", Tok::Do},
    TKeyword{"downto", Tok::Downto},
    TKeyword{"else", Tok::Else},
    TKeyword{"end", Tok::End},
    TKeyword{"except", Tok::Except},
    TKeyword{"finally", Tok::Finally},
    TKeyword{"for", Tok::For},
    TKeyword{"function", Tok::Function},
    TKeyword{"if", Tok::If},
    TKeyword{"in", Tok::In},
    TKeyword{"mod", Tok::Mod},
    TKeyword{"not", Tok::Not},
    TKeyword{"of", Tok::Of},
    TKeyword{"or", Tok::Or},
    TKeyword{"procedure", Tok::Procedure},
    TKeyword{"program", Tok::Program},
    TKeyword{"record", Tok::Record},
    TKeyword{"repeat", Tok::Repeat},
    TKeyword{"shl", Tok::Shl},
    TKeyword{"shr", Tok::Shr},
    TKeyword{"then", Tok::Then},
    TKeyword{"to", Tok::To},
    TKeyword{"try", Tok::Try},
    TKeyword{"type", Tok::Type},
    TKeyword{"until", Tok::Until},
    TKeyword{"var", Tok::Var},
    TKeyword{"while", Tok::While},
    TKeyword{"xor", Tok::Xor},
    TKeyword{"raise", Tok::Raise},
    TKeyword{"uses", Tok::Uses},
    TKeyword{"unit", Tok::Unit},
    TKeyword{"class", Tok::Class},
    TKeyword{"object", Tok::Object},
    TKeyword{"interface", Tok::Interface},
    TKeyword{"implementation", Tok::Implementation},
    TKeyword{"with", Tok::With},
    TKeyword{"goto", Tok::Goto},
    TKeyword{"label", Tok::Label},
    TKeyword{"nil", Tok::Nil},
    TKeyword{"set", Tok::Set},
    TKeyword{"constructor", Tok::Constructor},
    TKeyword{"destructor", Tok::Destructor},
    TKeyword{"inherited", Tok::Inherited},
};

constexpr std::array<std::pair<Tok, const char*>, 24> kSymbols{{
    {Tok::Plus, "+"},
    {Tok::Minus, "-"},
    {Tok::Star, "*"},
    {Tok::Slash, "/"},
    {Tok::Eq, "="},
    {Tok::NotEq, "<>"},
    {Tok::Less, "<"},
    {Tok::Greater, ">"},
    {Tok::LessEq, "<="},
    {Tok::GreaterEq, ">="},
    {Tok::LParen, "("},
    {Tok::RParen, ")"},
    {Tok::LBracket, "["},
    {Tok::RBracket, "]"},
    {Tok::Dot, "."},
    {Tok::DotDot, ".."},
    {Tok::Comma, ","},
    {Tok::Colon, ":"},
    {Tok::Semicolon, ";"},
    {Tok::Assign, ":="},
    {Tok::Caret, "^"},
    {Tok::At, "@"},
    {Tok::Eof, "end of file"},
    {Tok::Ident, "identifier"},
}};

bool IsIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

class TLexer {
 public:
  explicit TLexer(std::string_view src) : src_(src) {}

  std::vector<Token> Run() {
    std::vector<Token> out;
    for (;;) {
      SkipBlanksAndComments();
      Token t;
      t.Pos = pos_;
      if (at_ >= src_.size()) {
        out.push_back(t);
        return out;
      }
      Scan(t);
      out.push_back(std::move(t));
    }
  }

 private:
  char Peek(std::size_t ahead = 0) const {
    return at_ + ahead < src_.size() ? src_[at_ + ahead] : '\0';
  }

  void Advance() {
    const char c = src_[at_++];
    if (c == '\n') {
      ++pos_.Row;
      pos_.Col = 1;
    } else if (!utf8::IsContinuation(c)) {
      ++pos_.Col;
    }
  }

  void SkipBlanksAndComments() {
    while (at_ < src_.size()) {
      const char c = Peek();
      if (static_cast<unsigned char>(c) <= ' ') {
        Advance();
      } else if (c == '/' && Peek(1) == '/') {
        while (at_ < src_.size() && Peek() != '\n') Advance();
      } else if (c == '{') {
        SkipUntil("}");
      } else if (c == '(' && Peek(1) == '*') {
        SkipUntil("*)");
      } else {
        return;
      }
    }
  }

  void SkipUntil(std::string_view close) {
    const TSourcePos start = pos_;
    Advance();
    while (at_ < src_.size() && src_.substr(at_, close.size()) != close) Advance();
    if (at_ >= src_.size()) throw ECompileError(start, "Unterminated comment");
    for (std::size_t i = 0; i < close.size(); ++i) Advance();
  }

  void Scan(Token& t) {
    const char c = Peek();
    if (IsIdentStart(c)) return ScanIdent(t);
    if (IsDigit(c)) return ScanNumber(t);
    if (c == '$') return ScanHex(t);
    if (c == '\'' || c == '#') return ScanString(t);
    for (const auto& [kind, text] : kSymbols) {
      const std::string_view sym(text);
      if (kind != Tok::Eof && kind != Tok::Ident && sym.size() == 2 && src_.substr(at_, 2) == sym) {
        Advance();
        Advance();
        t.Kind = kind;
        return;
      }
    }
    for (const auto& [kind, text] : kSymbols) {
      if (kind != Tok::Eof && kind != Tok::Ident && text[1] == '\0' && text[0] == c) {
        Advance();
        t.Kind = kind;
        return;
      }
    }
    std::size_t probe = at_;
    throw ECompileError(
        pos_, "Illegal character '" + CodePointToString(DecodeAt(src_, probe)) + "' in input");
  }

  void ScanIdent(Token& t) {
    const std::size_t start = at_;
    while (IsIdentStart(Peek()) || IsDigit(Peek())) Advance();
    t.Text = std::string(src_.substr(start, at_ - start));
    t.Key = FoldCase(t.Text);
    t.Kind = Tok::Ident;
    for (const auto& kw : kKeywords) {
      if (t.Key == kw.Text) t.Kind = kw.Kind;
    }
  }

  void ScanNumber(Token& t) {
    const TSourcePos start = pos_;
    const std::size_t from = at_;
    while (IsDigit(Peek())) Advance();
    bool isFloat = false;
    if (Peek() == '.' && IsDigit(Peek(1))) {
      isFloat = true;
      Advance();
      while (IsDigit(Peek())) Advance();
    }
    if ((Peek() == 'e' || Peek() == 'E') &&
        (IsDigit(Peek(1)) || ((Peek(1) == '+' || Peek(1) == '-') && IsDigit(Peek(2))))) {
      isFloat = true;
      Advance();
      Advance();
      while (IsDigit(Peek())) Advance();
    }
    const std::string_view text = src_.substr(from, at_ - from);
    if (isFloat) {
      t.Kind = Tok::Float;
      std::from_chars(text.data(), text.data() + text.size(), t.Float);
      return;
    }
    t.Kind = Tok::Int;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), t.Int);
    if (r.ec != std::errc()) throw ECompileError(start, "Integer constant too large");
  }

  void ScanHex(Token& t) {
    const TSourcePos start = pos_;
    Advance();
    const std::size_t from = at_;
    while (IsHexDigit(Peek())) Advance();
    const std::string_view text = src_.substr(from, at_ - from);
    if (text.empty()) throw ECompileError(start, "Hexadecimal digits expected");
    std::uint64_t v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v, 16);
    if (r.ec != std::errc()) throw ECompileError(start, "Integer constant too large");
    t.Kind = Tok::Int;
    t.Int = static_cast<std::int64_t>(v);
  }

  void ScanString(Token& t) {
    t.Kind = Tok::Str;
    while (Peek() == '\'' || Peek() == '#') {
      if (Peek() == '#') {
        const TSourcePos start = pos_;
        Advance();
        Token code;
        if (Peek() == '$') {
          ScanHex(code);
        } else if (IsDigit(Peek())) {
          ScanNumber(code);
        }
        if (code.Kind != Tok::Int || code.Int > 0x10FFFF)
          throw ECompileError(start, "Invalid character code");
        AppendCodePoint(t.Text, code.Int);
        continue;
      }
      const TSourcePos start = pos_;
      Advance();
      for (;;) {
        if (at_ >= src_.size() || Peek() == '\n' || Peek() == '\r')
          throw ECompileError(start, "Unterminated string");
        if (Peek() == '\'') {
          Advance();
          if (Peek() != '\'') break;
        }
        t.Text += Peek();
        Advance();
      }
    }
  }

  std::string_view src_;
  std::size_t at_ = 0;
  TSourcePos pos_;
};

}  // namespace

std::string FoldCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string TokText(Tok kind) {
  for (const auto& [k, text] : kSymbols) {
    if (k == kind) return k == Tok::Eof || k == Tok::Ident ? text : "'" + std::string(text) + "'";
  }
  for (const auto& kw : kKeywords) {
    if (kw.Kind == kind) return "'" + std::string(kw.Text) + "'";
  }
  switch (kind) {
    case Tok::Int: return "integer constant";
    case Tok::Float: return "real constant";
    case Tok::Str: return "string constant";
    default: return "token";
  }
}

std::string Describe(const Token& token) {
  return token.Kind == Tok::Ident ? "'" + token.Text + "'" : TokText(token.Kind);
}

std::vector<Token> Tokenize(std::string_view source) { return TLexer(source).Run(); }

}  // namespace imp::pascal
