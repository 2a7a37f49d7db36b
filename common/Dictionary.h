#pragma once
// Translation dictionaries: TZulDictionary holds the entries of one language; every
// dictionary registers itself in the process-wide registry, which translates by the calling
// thread's language and does not own the dictionaries. The registry's list is guarded by a
// readers-writer lock whose writer may also read; a dictionary's own entries are not guarded
// (load them on one thread).
#include <atomic>
#include <functional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "rtl/ResString.h"

namespace imp {

struct TMemDictionary {
  std::string Native;
  std::string Context;
  std::string Translated;
};

class TZulDictionary {
 public:
  // A form's creation handler; the sender is the object that raised it.
  using TNotifyEvent = std::function<void(const void* sender)>;

  // Registers in DictionaryRegistry; an unnamed dictionary gets "Dictionary<n>" there.
  TZulDictionary();
  explicit TZulDictionary(std::string file_name);
  ~TZulDictionary();
  TZulDictionary(const TZulDictionary&) = delete;
  TZulDictionary& operator=(const TZulDictionary&) = delete;

  // Plain writers: nothing is reloaded until the next activation or Refresh.
  const std::string& Language() const { return language_; }
  void SetLanguage(std::string value) { language_ = std::move(value); }
  const std::string& FileName() const { return file_name_; }
  void SetFileName(std::string value) { file_name_ = std::move(value); }
  const std::string& FileContent() const { return file_content_; }
  void SetFileContent(std::string value) { file_content_ = std::move(value); }

  bool Active() const { return active_; }
  // Activating loads the file FileName when it exists, else FileContent, else stays
  // inactive. Exception "Invalid dictionary!" / "Invalid dictionary file!"; after a failure
  // the dictionary stays active without entries.
  void SetActive(bool value);
  // Loads entries from an XML text and activates; nothing for a blank text. After a failure
  // the dictionary is inactive.
  void LoadTranslations(std::string_view text);

  // The translation, or native when there is none (or it is empty).
  std::string Translate(std::string_view native, std::string_view context) const;
  bool GetTranslated(std::string& native, std::string_view context) const;

  // The languages found in the dictionary, without "Native".
  std::vector<std::string> GetLanguages() const;
  // The language at that position of "Native" + the found ones; "" when out of range.
  std::string GetLanguagesByIndex(int index) const;
  // Takes effect at the next load; -1 for none.
  void SetLanguageIndex(int index) { lang_index_ = index; }
  // ({ "native":"translated", ... }) one entry a line.
  std::vector<std::string> GetAsJSON() const;
  // Sorted by context, then native text.
  const std::vector<TMemDictionary>& Entries() const { return entries_; }

  // End of loading in an owning form, whose creation handler is the given slot: the
  // dictionary keeps the form's handler (FormOnCreate) and puts in its place a handler that
  // calls it with the dictionary as sender (once: a second call does not chain again);
  // then it loads itself when Active.
  void Loaded(TNotifyEvent& formOnCreate);
  TNotifyEvent FormOnCreate;

  // Called when this dictionary is destroyed, so that links to it can be cleared.
  void AddFreeNotification(const void* key, std::function<void()> on_free);
  void RemoveFreeNotification(const void* key);

 private:
  void LoadDictionary();
  void LoadFromText(std::string_view text, bool from_file);

  std::string file_name_;
  std::string file_content_;
  std::string language_ = "Native";
  std::vector<std::string> languages_{"Native"};
  std::vector<TMemDictionary> entries_;
  bool active_ = false;
  int lang_index_ = -1;
  const TNotifyEvent* chained_ = nullptr;  // the form slot that holds the chaining handler
  std::vector<std::pair<const void*, std::function<void()>>> free_notifications_;
};

class TZulDictionaries {
 public:
  int Count() const;
  // File name equal ignoring a..z case; nullptr when none.
  TZulDictionary* FindDictionary(std::string_view name) const;
  TZulDictionary* GetDictionary(std::string_view name, std::string_view language) const;
  TZulDictionary* GetDictionaryByLang(std::string_view language) const;
  // The last registered dictionary, or nullptr.
  TZulDictionary* Default() const;
  // nullptr out of range.
  TZulDictionary* GetItem(int index) const;
  // Reloads every active dictionary.
  void Refresh();
  // The languages of all dictionaries without duplicates, in registration order.
  std::vector<std::string> GetLanguages() const;
  // Translation by the active dictionaries of the thread's language, the last registered
  // first; the first lookup on a thread fixes its language to the first dictionary's.
  std::string GetTranslated(std::string_view text, const TZulDictionary* exclude) const;

  void RegisterDictionary(TZulDictionary* dictionary);
  void UnregisterDictionary(TZulDictionary* dictionary);

 private:
  // Readers-writer lock whose writing thread may also take it for reading: a dictionary
  // reloaded by Refresh raises messages, which are translated through this registry.
  class TLock {
   public:
    void lock();
    void unlock();
    void lock_shared();
    void unlock_shared();

   private:
    std::shared_mutex mutex_;
    std::atomic<std::thread::id> writer_{};
  };

  mutable TLock lock_;
  std::vector<TZulDictionary*> items_;
};

// The registry; nullptr once it has been destroyed at process end.
TZulDictionaries* DictionaryRegistry();
// The calling thread's translation language ("" until its first lookup).
std::string ThreadTranslationLanguage();

std::string TranslateText(std::string_view text);
std::string TranslateTextExcept(std::string_view text, const TZulDictionary* exclude);
// LoadResString (rtl/ResString.h) translates through TranslateText from the start of the
// program: every resource string of the system passes through it.

}  // namespace imp
