#include "params/BOEdit.h"

#include <QFocusEvent>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "common/MessageUi.h"
#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "rtl/FormatSettings.h"
#include "rtl/ResFmt.h"

namespace imp {
namespace {

// The platform's number reader: the whole text as a number, answering the 1-based position
// of the first character it cannot use, 0 when it used them all.
struct TRead {
  int Code = 0;
  double Float = 0;
  std::int64_t Int = 0;
};

bool IsDigit(std::string_view text, std::size_t i) {
  return i < text.size() && text[i] >= '0' && text[i] <= '9';
}

// Leading blanks, sign, digits with an optional "." part, optional exponent; "." always.
TRead ReadFloat(std::string_view text) {
  TRead r;
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  const std::size_t integer_start = i;
  while (IsDigit(text, i)) ++i;
  bool digits = i > integer_start;
  if (i < text.size() && text[i] == '.') {
    const std::size_t fraction_start = ++i;
    while (IsDigit(text, i)) ++i;
    digits = digits || i > fraction_start;
  }
  if (!digits) {
    r.Code = static_cast<int>(i) + 1;
    return r;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    if (!IsDigit(text, i)) {
      r.Code = static_cast<int>(i) + 1;
      return r;
    }
    while (IsDigit(text, i)) ++i;
  }
  if (i != text.size()) {
    r.Code = static_cast<int>(i) + 1;
    return r;
  }
  double value = 0;
  if (!TryStrToFloat(text, value, PointFormatSettings()) || !std::isfinite(value)) {
    r.Code = static_cast<int>(text.size());
    return r;
  }
  r.Float = value;
  return r;
}

// Val's reading of a signed integer of `bits` bits.
TRead ReadInt(std::string_view text, int bits) {
  const TValInteger read = ValInteger(text, bits);
  TRead r;
  r.Code = read.Code;
  if (read.Code == 0) {
    r.Int = read.Value;
    r.Float = static_cast<double>(read.Value);
  }
  return r;
}

constexpr std::string_view kForbiddenChars = "$e+";

// Cuts the last character when a forbidden one occurs anywhere.
bool CutForbidden(std::string& text) {
  for (const char c : kForbiddenChars) {
    if (text.find(c) != std::string::npos) {
      text.pop_back();
      return true;
    }
  }
  return false;
}

char Swapped(char c) { return c == ',' ? '.' : (c == '.' ? ',' : c); }

// -1: the text was cut (or is empty); 0: a complete number; 1: only a sign so far.
int FilterFloatTyping(std::string& text) {
  if (text.empty()) return -1;
  if (CutForbidden(text)) return -1;
  TRead r = ReadFloat(text);
  if (r.Code != 0) {
    const auto p = static_cast<std::size_t>(r.Code - 1);
    if (p < text.size()) text[p] = Swapped(text[p]);
    r = ReadFloat(text);
  }
  if (r.Code != 0) {
    const TRead more = ReadFloat(text + "1");
    if (more.Code != 0) {
      text.resize(static_cast<std::size_t>(more.Code - 1));
      return -1;
    }
    // ".", "-." or "1E": a number still being typed.
    return 1;
  }
  return text.empty() ? 1 : 0;
}

int FilterIntTyping(std::string& text) {
  if (!text.empty() && CutForbidden(text)) return -1;
  if (ReadInt(text, 64).Code != 0) {
    const TRead more = ReadInt(text + "1", 64);
    if (more.Code != 0) {
      text.resize(std::min(text.size(), static_cast<std::size_t>(more.Code - 1)));
      return -1;
    }
    return 1;
  }
  return text.empty() ? 1 : 0;
}

int CleanIntText(std::string& text, int bits) {
  const TRead r = ReadInt(text, bits);
  if (r.Code != 0) text.resize(std::min(text.size(), static_cast<std::size_t>(r.Code - 1)));
  if (text.empty()) text = "0";
  return r.Code;
}

int CleanFloatText(std::string& text) {
  if (text.empty() || text == "e") {
    text = "0";
    return -1;
  }
  TRead r = ReadFloat(text);
  if (r.Code != 0) {
    const auto p = static_cast<std::size_t>(r.Code - 1);
    if (p < text.size()) text[p] = Swapped(text[p]);
    const TRead again = ReadFloat(text);
    if (again.Code != 0 && again.Code == r.Code)
      text.resize(r.Code >= 2 ? static_cast<std::size_t>(r.Code - 2) : 0);
    r = again;
  }
  return r.Code;
}

// A cleaned text as a float: the float reader, else (integer kinds) the integer reader.
double ReadNumber(const std::string& text) {
  const TRead f = ReadFloat(text);
  if (f.Code == 0) return f.Float;
  const TRead i = ReadInt(text, 64);
  if (i.Code == 0) return i.Float;
  throw CreateResFmt<EConvertError>("'%s' is not a valid floating point value", {text});
}

// FValue as a float for a change of kind or limits; a text that is no number gives 0.
double FloatOf(const Variant& value) {
  if (value.IsNumeric()) return value.AsDouble();
  const TRead r = ReadFloat(VarToStr(value));
  return r.Code == 0 ? r.Float : 0;
}

}  // namespace

TBOEdit::TBOEdit(QWidget* parent) : QLineEdit(parent) {
  setObjectName("BOEdit");
  FormatSettings().DecimalSeparator = '.';
  connect(this, &QLineEdit::textChanged, this, [this] {
    try {
      Change();
    } catch (const std::exception& e) {
      ShowCVMessage(TMsgType::mtError, "", "", "", &e);
    }
  });
}

void TBOEdit::SetTextAtEnd(const std::string& text) {
  setText(QString::fromStdString(text));
  setCursorPosition(static_cast<int>(this->text().size()));
}

int TBOEdit::CheckLimits(double x) const {
  switch (FValid) {
    case valMinValue: return x <= FMinValue ? -1 : 0;
    case valMaxValue: return x >= FMaxValue ? 1 : 0;
    case valInterval: return x >= FMaxValue ? 1 : (x <= FMinValue ? -1 : 0);
    case valNone: break;
  }
  return 0;
}

void TBOEdit::Change() {
  // Texts written here change the text again; limits that leave no number between them
  // would otherwise bounce for ever.
  constexpr int kMaxDepth = 8;
  if (!formatted_) shows_formatted_ = false;
  if (FKind != eekNone && !formatted_ && change_depth_ < kMaxDepth) {
    ++change_depth_;
    struct TDepth {
      int& d;
      ~TDepth() { --d; }
    } depth{change_depth_};
    std::string t = text().toStdString();
    const int result = FKind == eekFloat ? FilterFloatTyping(t) : FilterIntTyping(t);
    if (result != 0) {
      SetTextAtEnd(t);
    } else {
      const double x = FKind == eekInt64 ? static_cast<double>(ReadInt(t, 64).Int) : ReadNumber(t);
      const int limit = CheckLimits(x);
      if (limit == 1) setText(QString::fromStdString(ShortestFloatText(FMaxValue - 1)));
      if (limit == -1) setText(QString::fromStdString(ShortestFloatText(FMinValue + 1)));
    }
  }
  if (OnChange) OnChange(this);
}

void TBOEdit::SetValue(const Variant& value) {
  Variant v = value;
  if (FValid != valNone) {
    const double d = v.AsDouble();
    if ((FValid == valMaxValue || FValid == valInterval) && d >= FMaxValue) v = FMaxValue - 1;
    if ((FValid == valMinValue || FValid == valInterval) && v.AsDouble() <= FMinValue)
      v = FMinValue + 1;
  }
  FValue = v;
  // A float edit writes a double with the digits that read back as it.
  const std::string t =
      FKind == eekFloat && v.VarType() == varDouble ? ShortestFloatText(v.AsDouble()) : VarToStr(v);
  switch (FKind) {
    case eekFloat: {
      const TRead r = ReadFloat(t);
      FValue = r.Code == 0 ? r.Float : 0.0;
      break;
    }
    case eekInteger: {
      const TRead r = ReadInt(t, 32);
      FValue = r.Code == 0 ? static_cast<int>(r.Int) : 0;
      break;
    }
    case eekInt64: {
      const TRead r = ReadInt(t, 64);
      FValue = r.Code == 0 ? r.Int : std::int64_t{0};
      break;
    }
    case eekNone: break;
  }
  SetTextAtEnd(FKind == eekFloat ? ShortestFloatText(FValue.AsDouble()) : VarToStr(FValue));
}

Variant TBOEdit::Value() const {
  if (shows_formatted_) return FValue;
  std::string t = text().toStdString();
  switch (FKind) {
    case eekFloat:
      if (CleanFloatText(t) == 0) return ReadFloat(t).Float;
      break;
    case eekInteger:
      if (CleanIntText(t, 32) == 0) return static_cast<int>(ReadInt(t, 32).Int);
      break;
    case eekInt64:
      if (CleanIntText(t, 64) == 0) return ReadInt(t, 64).Int;
      break;
    case eekNone: break;
  }
  return 0;
}

bool TBOEdit::HoldsNumber() const {
  if (shows_formatted_ || FKind == eekNone) return true;
  std::string t = text().toStdString();
  if (FKind == eekFloat) return CleanFloatText(t) == 0;
  return CleanIntText(t, FKind == eekInteger ? 32 : 64) == 0;
}

double TBOEdit::CleanedNumber() const {
  // A formatted text may hold thousands separators that no reader takes; it shows FValue.
  if (shows_formatted_) return FValue.AsDouble();
  std::string t = text().toStdString();
  if (FKind == eekFloat)
    CleanFloatText(t);
  else
    CleanIntText(t, FKind == eekInteger ? 32 : 64);
  return ReadNumber(t);
}

void TBOEdit::ValidText() {
  if (FKind == eekNone) return;
  SetValue(CleanedNumber());
  setText(QString::fromStdString(ShortestFloatText(Value().AsDouble())));
}

void TBOEdit::FormatText() {
  if (FKind != eekFloat) return;
  SetValue(CleanedNumber());
  const double v = FValue.AsDouble();
  // The typing filter would cut a thousands separator out of the formatted number.
  formatted_ = true;
  setText(QString::fromStdString(FFormat.empty() ? ShortestFloatText(v)
                                                 : imp::FormatFloat(FFormat, v)));
  formatted_ = false;
  shows_formatted_ = !FFormat.empty();
}

void TBOEdit::PlaneText() {
  if (FKind != eekFloat) return;
  const std::string pattern = FFormat;
  FFormat.clear();
  try {
    FormatText();
  } catch (...) {
    FFormat = pattern;
    throw;
  }
  FFormat = pattern;
}

void TBOEdit::focusOutEvent(QFocusEvent* event) {
  try {
    if (FValidOnExit) ValidText();
    if (FFormatOnExit) FormatText();
  } catch (const std::exception& e) {
    ShowCVMessage(TMsgType::mtError, "", "", "", &e);
  }
  QLineEdit::focusOutEvent(event);
}

void TBOEdit::focusInEvent(QFocusEvent* event) {
  try {
    if (FPlaneOnEnter) PlaneText();
  } catch (const std::exception& e) {
    ShowCVMessage(TMsgType::mtError, "", "", "", &e);
  }
  QLineEdit::focusInEvent(event);
  selectAll();
}

void TBOEdit::SetKind(TKind value) {
  if (value == FKind) return;
  FKind = value;
  SetValue(FloatOf(FValue));
}

void TBOEdit::SetValid(TValidType value) {
  FValid = value;
  SetValue(FloatOf(FValue));
}

void TBOEdit::SetMinValue(double value) {
  FMinValue = FKind == eekInteger ? std::trunc(value) : value;
}

void TBOEdit::SetMaxValue(double value) {
  FMaxValue = FKind == eekInteger ? std::trunc(value) : value;
}

}  // namespace imp
