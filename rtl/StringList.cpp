#include "rtl/StringList.h"

#include <algorithm>

#include "rtl/AsciiCase.h"
#include "rtl/Exception.h"
#include "rtl/ResFmt.h"

namespace imp {

namespace {

// Delphi treats #1..' ' as blanks around delimited items; #0 ends its text, so here it
// counts as a blank too.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string QuotedStr(std::string_view s, char quote) {
  std::string out(1, quote);
  for (const char c : s) {
    out += c;
    if (c == quote) out += quote;
  }
  out += quote;
  return out;
}

// Reads a quoted item starting at text[pos] == quote: a doubled quote is one quote, the
// first single quote ends the item; an unterminated item runs to the end of the text.
std::string ExtractQuoted(std::string_view text, std::size_t& pos, char quote) {
  std::string out;
  ++pos;
  while (pos < text.size()) {
    const char c = text[pos];
    if (c == quote) {
      if (pos + 1 < text.size() && text[pos + 1] == quote) {
        out += quote;
        pos += 2;
        continue;
      }
      ++pos;
      break;
    }
    out += c;
    ++pos;
  }
  return out;
}

// Items holding the delimiter, the quote character or (when not strict) a character at
// or below ' ' are quoted; a list of one empty item is two quote characters.
std::string JoinDelimited(const std::vector<TStringItem>& items, char delimiter, char quote,
                          bool strict) {
  if (items.size() == 1 && items[0].String.empty()) return std::string(2, quote);
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::string& s = items[i].String;
    const bool quoted = std::any_of(s.begin(), s.end(), [&](char c) {
      return c == delimiter || c == quote || (!strict && IsBlank(c));
    });
    if (i > 0) out += delimiter;
    out += quoted ? QuotedStr(s, quote) : s;
  }
  return out;
}

// Delphi's reading: blanks around items are skipped unless strict, and end an unquoted
// item; an item starting with the quote character is read as a quoted string; a
// delimiter at the very end adds a final empty item.
std::vector<std::string> SplitDelimited(std::string_view text, char delimiter, char quote,
                                        bool strict) {
  std::vector<std::string> parts;
  std::size_t pos = 0;
  const auto skipBlanks = [&] {
    if (strict) return;
    while (pos < text.size() && IsBlank(text[pos])) ++pos;
  };
  skipBlanks();
  while (pos < text.size()) {
    if (text[pos] == quote) {
      parts.push_back(ExtractQuoted(text, pos, quote));
    } else {
      const std::size_t start = pos;
      while (pos < text.size() && text[pos] != delimiter && (strict || !IsBlank(text[pos]))) {
        ++pos;
      }
      parts.emplace_back(text.substr(start, pos - start));
    }
    skipBlanks();
    if (pos < text.size() && text[pos] == delimiter) {
      ++pos;
      if (pos == text.size()) parts.emplace_back();
      skipBlanks();
    }
  }
  return parts;
}

}  // namespace

void TStringList::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) {
    throw CreateResFmt<EListError>("List index out of bounds (%d)", {index});
  }
}

const std::string& TStringList::Get(int index) const {
  CheckIndex(index);
  return items_[static_cast<std::size_t>(index)].String;
}

void TStringList::Put(int index, std::string value) {
  if (sorted_) throw EListError("Operation not allowed on sorted list");
  CheckIndex(index);
  items_[static_cast<std::size_t>(index)].String = std::move(value);
}

const std::any& TStringList::GetObject(int index) const {
  CheckIndex(index);
  return items_[static_cast<std::size_t>(index)].Object;
}

void TStringList::PutObject(int index, std::any object) {
  CheckIndex(index);
  items_[static_cast<std::size_t>(index)].Object = std::move(object);
}

void TStringList::InsertItem(int index, std::string value, std::any object) {
  if (index < 0 || index > Count()) {
    throw CreateResFmt<EListError>("List index out of bounds (%d)", {index});
  }
  items_.insert(items_.begin() + index, TStringItem{std::move(value), std::move(object)});
}

int TStringList::AddItem(std::string value, std::any object) {
  int index = Count();
  if (sorted_ && Find(value, index)) {
    switch (duplicates_) {
      case TDuplicates::dupIgnore: return index;
      case TDuplicates::dupError: throw EListError("String list does not allow duplicates");
      case TDuplicates::dupAccept: break;
    }
  }
  InsertItem(index, std::move(value), std::move(object));
  return index;
}

int TStringList::Add(std::string value) { return AddItem(std::move(value), {}); }

int TStringList::AddObject(std::string value, std::any object) {
  return AddItem(std::move(value), std::move(object));
}

void TStringList::Insert(int index, std::string value) {
  InsertObject(index, std::move(value), {});
}

void TStringList::InsertObject(int index, std::string value, std::any object) {
  if (sorted_) throw EListError("Operation not allowed on sorted list");
  InsertItem(index, std::move(value), std::move(object));
}

void TStringList::Delete(int index) {
  CheckIndex(index);
  items_.erase(items_.begin() + index);
}

void TStringList::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  std::swap(items_[static_cast<std::size_t>(index1)], items_[static_cast<std::size_t>(index2)]);
}

void TStringList::Move(int curIndex, int newIndex) {
  if (curIndex == newIndex) return;
  CheckIndex(curIndex);
  CheckIndex(newIndex);
  TStringItem item = std::move(items_[static_cast<std::size_t>(curIndex)]);
  items_.erase(items_.begin() + curIndex);
  items_.insert(items_.begin() + newIndex, std::move(item));
}

int TStringList::CompareStrings(std::string_view a, std::string_view b) const {
  if (!caseSensitive_) return AsciiCompareText(a, b);
  const int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool TStringList::Find(std::string_view value, int& index) const {
  // Lower bound: the first item not less than value.
  int lo = 0;
  int hi = Count();
  while (lo < hi) {
    const int mid = lo + (hi - lo) / 2;
    if (CompareStrings(items_[static_cast<std::size_t>(mid)].String, value) < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  index = lo;
  return lo < Count() && CompareStrings(items_[static_cast<std::size_t>(lo)].String, value) == 0;
}

int TStringList::IndexOf(std::string_view value) const {
  if (sorted_) {
    int index = 0;
    return Find(value, index) ? index : -1;
  }
  for (int i = 0; i < Count(); ++i) {
    if (CompareStrings(items_[static_cast<std::size_t>(i)].String, value) == 0) return i;
  }
  return -1;
}

void TStringList::Sort() {
  if (sorted_) return;
  std::stable_sort(items_.begin(), items_.end(),
                   [this](const TStringItem& a, const TStringItem& b) {
                     return CompareStrings(a.String, b.String) < 0;
                   });
}

void TStringList::CustomSort(const TCompare& less) {
  if (sorted_) return;
  std::stable_sort(items_.begin(), items_.end(), less);
}

void TStringList::SetSorted(bool value) {
  if (value == sorted_) return;
  if (value) Sort();
  sorted_ = value;
}

void TStringList::SetCaseSensitive(bool value) {
  if (value == caseSensitive_) return;
  caseSensitive_ = value;
  if (sorted_) {
    sorted_ = false;
    Sort();
    sorted_ = true;
  }
}

std::string TStringList::Text() const {
  std::string out;
  for (const TStringItem& item : items_) {
    out += item.String;
    out += lineBreak_;
  }
  return out;
}

void TStringList::SetText(std::string_view text) {
  Clear();
  std::size_t pos = 0;
  if (lineBreak_ == "\r\n" || lineBreak_.empty()) {
    while (pos < text.size()) {
      const std::size_t end = text.find_first_of("\r\n", pos);
      const std::size_t stop = end == std::string_view::npos ? text.size() : end;
      Add(std::string(text.substr(pos, stop - pos)));
      pos = stop;
      if (pos < text.size() && text[pos] == '\r') ++pos;
      if (pos < text.size() && text[pos] == '\n') ++pos;
    }
    return;
  }
  while (pos < text.size()) {
    const std::size_t end = text.find(lineBreak_, pos);
    const std::size_t stop = end == std::string_view::npos ? text.size() : end;
    Add(std::string(text.substr(pos, stop - pos)));
    pos = end == std::string_view::npos ? text.size() : end + lineBreak_.size();
  }
}

std::string TStringList::Names(int index) const {
  const std::string& s = Get(index);
  const std::size_t sep = s.find(nameValueSeparator_);
  return sep == std::string::npos ? std::string() : s.substr(0, sep);
}

int TStringList::IndexOfName(std::string_view name) const {
  for (int i = 0; i < Count(); ++i) {
    const std::string& s = items_[static_cast<std::size_t>(i)].String;
    const std::size_t sep = s.find(nameValueSeparator_);
    if (sep != std::string::npos && CompareStrings(std::string_view(s).substr(0, sep), name) == 0) {
      return i;
    }
  }
  return -1;
}

std::string TStringList::Values(std::string_view name) const {
  const int index = IndexOfName(name);
  return index < 0 ? std::string() : ValueFromIndex(index);
}

void TStringList::SetValue(std::string_view name, std::string_view value) {
  const int index = IndexOfName(name);
  if (value.empty()) {
    if (index >= 0) Delete(index);
    return;
  }
  std::string line = std::string(name) + nameValueSeparator_ + std::string(value);
  if (index < 0) {
    Add(std::move(line));
  } else if (sorted_) {
    // A sorted list allows no Put: keep the item's object and re-add it at its place.
    std::any object = std::move(items_[static_cast<std::size_t>(index)].Object);
    Delete(index);
    AddObject(std::move(line), std::move(object));
  } else {
    Put(index, std::move(line));
  }
}

std::string TStringList::ValueFromIndex(int index) const {
  if (index < 0) return std::string();
  const std::string& s = Get(index);
  const std::size_t sep = s.find(nameValueSeparator_);
  return sep == std::string::npos ? std::string() : s.substr(sep + 1);
}

void TStringList::SetValueFromIndex(int index, std::string_view value) {
  if (value.empty()) {
    if (index >= 0) Delete(index);
    return;
  }
  if (index < 0) {
    Add(nameValueSeparator_ + std::string(value));
    return;
  }
  Put(index, Names(index) + nameValueSeparator_ + std::string(value));
}

std::string TStringList::DelimitedText() const {
  return JoinDelimited(items_, delimiter_, quoteChar_, strictDelimiter_);
}

void TStringList::SetDelimitedText(std::string_view text) {
  std::vector<std::string> parts = SplitDelimited(text, delimiter_, quoteChar_, strictDelimiter_);
  Clear();
  for (std::string& part : parts) Add(std::move(part));
}

std::string TStringList::CommaText() const { return JoinDelimited(items_, ',', '"', false); }

void TStringList::SetCommaText(std::string_view text) {
  std::vector<std::string> parts = SplitDelimited(text, ',', '"', false);
  Clear();
  for (std::string& part : parts) Add(std::move(part));
}

void TStringList::AddStrings(const TStringList& other) {
  // A copy first, so that adding a list to itself is safe.
  const std::vector<TStringItem> source = other.items_;
  for (const TStringItem& item : source) AddItem(item.String, item.Object);
}

bool TStringList::Equals(const TStringList& other) const {
  if (items_.size() != other.items_.size()) return false;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].String != other.items_[i].String) return false;
  }
  return true;
}

}  // namespace imp
