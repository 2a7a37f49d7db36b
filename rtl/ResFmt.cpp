#include "rtl/ResFmt.h"

#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "rtl/ResString.h"

namespace imp {

namespace {
// Set while a translated template is formatted: a format error raised from there carries
// its own template untranslated, so a broken translation cannot recurse.
thread_local bool t_formatting_translation = false;

struct TFormattingTranslation {
  TFormattingTranslation() { t_formatting_translation = true; }
  ~TFormattingTranslation() { t_formatting_translation = false; }
  TFormattingTranslation(const TFormattingTranslation&) = delete;
  TFormattingTranslation& operator=(const TFormattingTranslation&) = delete;
};
}  // namespace

std::string LoadResFmt(std::string_view templ, std::initializer_list<Variant> args) {
  if (!t_formatting_translation) {
    const std::string loaded = LoadResString(templ);
    if (loaded != templ) {
      try {
        const TFormattingTranslation guard;
        return Format(loaded, args);
      } catch (const EConvertError&) {
        // The translation's items do not match the arguments: the template is used.
      }
    }
  }
  return Format(templ, args);
}

}  // namespace imp
