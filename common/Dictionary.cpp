#include "common/Dictionary.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <mutex>

#include "common/ZulTransXML.h"
#include "rtl/AsciiCase.h"
#include "rtl/Exception.h"
#include "rtl/ResFmt.h"
#include "rtl/Utf8.h"

namespace imp {

namespace {

using zultransxml::TXMLNode;

constexpr std::size_t kMaxLanguageLength = 50;  // code points

thread_local std::string t_language;

std::atomic<bool> g_registry_gone{false};

struct TRegistryHolder {
  TZulDictionaries registry;
  ~TRegistryHolder() { g_registry_gone = true; }
};

bool IsBlank(std::string_view s) {
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

// The first text inside an element; "" when missing.
std::string FirstText(const TXMLNode* element) {
  const TXMLNode* first = element == nullptr ? nullptr : element->Child(0);
  return first != nullptr && first->NodeType == zultransxml::ndValue ? first->text : "";
}

std::string JSONText(std::string_view s) {
  std::string out;
  for (const char c : s) {
    switch (c) {
      case '\r': out += "\\n"; break;
      case '\n':
      case '&': break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

TZulDictionary::TZulDictionary() : TZulDictionary(std::string()) {}

TZulDictionary::TZulDictionary(std::string file_name) : file_name_(std::move(file_name)) {
  if (TZulDictionaries* registry = DictionaryRegistry()) registry->RegisterDictionary(this);
}

TZulDictionary::~TZulDictionary() {
  if (TZulDictionaries* registry = DictionaryRegistry()) registry->UnregisterDictionary(this);
  const auto notifications = std::move(free_notifications_);
  for (const auto& [key, on_free] : notifications) on_free();
}

void TZulDictionary::AddFreeNotification(const void* key, std::function<void()> on_free) {
  RemoveFreeNotification(key);
  free_notifications_.emplace_back(key, std::move(on_free));
}

void TZulDictionary::RemoveFreeNotification(const void* key) {
  std::erase_if(free_notifications_, [key](const auto& n) { return n.first == key; });
}

void TZulDictionary::Loaded(TNotifyEvent& formOnCreate) {
  if (chained_ != &formOnCreate) {
    FormOnCreate = std::move(formOnCreate);
    formOnCreate = [this](const void*) {
      if (FormOnCreate) FormOnCreate(this);
    };
    chained_ = &formOnCreate;
  }
  if (active_) {
    entries_.clear();
    LoadDictionary();
  }
}

void TZulDictionary::SetActive(bool value) {
  if (value == active_) return;
  entries_.clear();
  active_ = value;
  if (active_) LoadDictionary();
}

void TZulDictionary::LoadDictionary() {
  std::error_code ec;
  if (!file_name_.empty() && std::filesystem::is_regular_file(file_name_, ec)) {
    LoadFromText(file_name_, true);
  } else if (!file_content_.empty()) {
    LoadFromText(file_content_, false);
  } else {
    active_ = false;
  }
}

void TZulDictionary::LoadTranslations(std::string_view text) {
  if (IsBlank(text)) return;
  SetActive(false);
  LoadFromText(text, false);
  active_ = true;
}

void TZulDictionary::LoadFromText(std::string_view source, bool from_file) {
  TXMLNode root;
  if (from_file) {
    root.XMLParseFile(std::string(source));
  } else {
    root.XMLParseString(source);
  }
  const TXMLNode* dictionary = root.ChildByName("DICTIONARY");
  if (dictionary == nullptr) throw Exception("Invalid dictionary file!");

  languages_ = {"Native"};
  for (int i = 0; i < dictionary->ChildCount(); ++i) {
    const TXMLNode* trans = dictionary->Child(i)->ChildByName("TRANS");
    if (trans == nullptr || trans->ChildCount() == 0) continue;
    for (int k = 0; k < trans->ChildCount(); ++k) languages_.push_back(trans->Child(k)->text);
    break;
  }
  if (lang_index_ != -1) {
    if (lang_index_ < 0 || lang_index_ >= static_cast<int>(languages_.size())) {
      throw CreateResFmt<EListError>("List index out of bounds (%d)", {lang_index_});
    }
    language_ = languages_[static_cast<std::size_t>(lang_index_)];
  }

  entries_.clear();
  if (AsciiSameText(language_, "native")) return;
  for (int i = 0; i < dictionary->ChildCount(); ++i) {
    const TXMLNode* entry = dictionary->Child(i);
    TMemDictionary e;
    e.Native = FirstText(entry->ChildByName("NATIVE"));
    e.Context = FirstText(entry->ChildByName("CONTEXT"));
    if (const TXMLNode* trans = entry->ChildByName("TRANS")) {
      for (int k = 0; k < trans->ChildCount(); ++k) {
        if (AsciiSameText(trans->Child(k)->text, language_))
          e.Translated = FirstText(trans->Child(k));
      }
    }
    entries_.push_back(std::move(e));
  }
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const TMemDictionary& a, const TMemDictionary& b) {
                     return a.Context != b.Context ? a.Context < b.Context : a.Native < b.Native;
                   });
}

bool TZulDictionary::GetTranslated(std::string& native, std::string_view context) const {
  if (native.empty()) return false;
  // Binary search; an equal entry without translation sends the search to the entries
  // before it.
  int lo = 0, hi = static_cast<int>(entries_.size()) - 1;
  while (lo <= hi) {
    const int mid = (lo + hi) / 2;
    const TMemDictionary& e = entries_[static_cast<std::size_t>(mid)];
    int c = e.Context.compare(context);
    if (c == 0) c = e.Native.compare(native);
    if (c < 0) {
      lo = mid + 1;
      continue;
    }
    if (c == 0 && !e.Translated.empty()) {
      native = e.Translated;
      return true;
    }
    hi = mid - 1;
  }
  return false;
}

std::string TZulDictionary::Translate(std::string_view native, std::string_view context) const {
  std::string text(native);
  GetTranslated(text, context);
  return text;
}

std::vector<std::string> TZulDictionary::GetLanguages() const {
  return {languages_.begin() + 1, languages_.end()};
}

std::string TZulDictionary::GetLanguagesByIndex(int index) const {
  return index < 0 || index >= static_cast<int>(languages_.size())
             ? std::string()
             : languages_[static_cast<std::size_t>(index)];
}

std::vector<std::string> TZulDictionary::GetAsJSON() const {
  std::vector<std::string> lines{"({"};
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    lines.push_back("\"" + JSONText(entries_[i].Native) + "\":\"" +
                    JSONText(entries_[i].Translated) + "\"" + (i + 1 < entries_.size() ? "," : ""));
  }
  lines.emplace_back("})");
  return lines;
}

void TZulDictionaries::TLock::lock() {
  mutex_.lock();
  writer_ = std::this_thread::get_id();
}

void TZulDictionaries::TLock::unlock() {
  writer_ = std::thread::id();
  mutex_.unlock();
}

// The writer already excludes every other thread, so its reads need no lock of their own.
void TZulDictionaries::TLock::lock_shared() {
  if (writer_ != std::this_thread::get_id()) mutex_.lock_shared();
}

void TZulDictionaries::TLock::unlock_shared() {
  if (writer_ != std::this_thread::get_id()) mutex_.unlock_shared();
}

int TZulDictionaries::Count() const {
  const std::shared_lock guard(lock_);
  return static_cast<int>(items_.size());
}

TZulDictionary* TZulDictionaries::FindDictionary(std::string_view name) const {
  const std::shared_lock guard(lock_);
  for (TZulDictionary* d : items_) {
    if (AsciiSameText(d->FileName(), name)) return d;
  }
  return nullptr;
}

TZulDictionary* TZulDictionaries::GetDictionary(std::string_view name,
                                                std::string_view language) const {
  const std::shared_lock guard(lock_);
  for (TZulDictionary* d : items_) {
    if (AsciiSameText(d->FileName(), name) && AsciiSameText(d->Language(), language)) return d;
  }
  return nullptr;
}

TZulDictionary* TZulDictionaries::GetDictionaryByLang(std::string_view language) const {
  const std::shared_lock guard(lock_);
  for (TZulDictionary* d : items_) {
    if (AsciiSameText(d->Language(), language)) return d;
  }
  return nullptr;
}

TZulDictionary* TZulDictionaries::Default() const {
  const std::shared_lock guard(lock_);
  return items_.empty() ? nullptr : items_.back();
}

TZulDictionary* TZulDictionaries::GetItem(int index) const {
  const std::shared_lock guard(lock_);
  return index < 0 || index >= static_cast<int>(items_.size())
             ? nullptr
             : items_[static_cast<std::size_t>(index)];
}

void TZulDictionaries::Refresh() {
  const std::unique_lock guard(lock_);
  for (TZulDictionary* d : items_) {
    if (!d->Active()) continue;
    d->SetActive(false);
    d->SetActive(true);
  }
}

std::vector<std::string> TZulDictionaries::GetLanguages() const {
  const std::shared_lock guard(lock_);
  std::vector<std::string> languages;
  for (const TZulDictionary* d : items_) {
    for (std::string& language : d->GetLanguages()) {
      if (std::find(languages.begin(), languages.end(), language) == languages.end()) {
        languages.push_back(std::move(language));
      }
    }
  }
  return languages;
}

std::string TZulDictionaries::GetTranslated(std::string_view text,
                                            const TZulDictionary* exclude) const {
  const std::shared_lock guard(lock_);
  std::string result(text);
  if (items_.size() == 1 && items_.front() == exclude) return result;
  if (t_language.empty() && !items_.empty()) {
    const std::string& first = items_.front()->Language();
    t_language = first.substr(0, utf8::Offset(first, kMaxLanguageLength));
  }
  for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
    const TZulDictionary* d = *it;
    if (d == exclude || !d->Active() || !AsciiSameText(d->Language(), t_language)) continue;
    if (d->GetTranslated(result, "")) return result;
  }
  return result;
}

void TZulDictionaries::RegisterDictionary(TZulDictionary* dictionary) {
  const std::unique_lock guard(lock_);
  if (dictionary->FileName().empty()) {
    auto taken = [this](const std::string& name) {
      return std::any_of(items_.begin(), items_.end(), [&](const TZulDictionary* d) {
        return AsciiSameText(d->FileName(), name);
      });
    };
    for (std::size_t n = items_.size() + 1;; ++n) {
      const std::string name = "Dictionary" + std::to_string(n);
      if (!taken(name)) {
        dictionary->SetFileName(name);
        break;
      }
    }
  }
  items_.push_back(dictionary);
}

void TZulDictionaries::UnregisterDictionary(TZulDictionary* dictionary) {
  const std::unique_lock guard(lock_);
  std::erase(items_, dictionary);
}

TZulDictionaries* DictionaryRegistry() {
  if (g_registry_gone) return nullptr;
  static TRegistryHolder holder;
  return &holder.registry;
}

std::string ThreadTranslationLanguage() { return t_language; }

std::string TranslateText(std::string_view text) { return TranslateTextExcept(text, nullptr); }

namespace {
// Unit start: resource strings are loaded through the translation.
const bool kResStringsTranslated = (SetResStringLoader(&TranslateText), true);
}  // namespace

std::string TranslateTextExcept(std::string_view text, const TZulDictionary* exclude) {
  const TZulDictionaries* registry = DictionaryRegistry();
  return registry == nullptr ? std::string(text) : registry->GetTranslated(text, exclude);
}

}  // namespace imp
