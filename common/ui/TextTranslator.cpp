#include "common/ui/TextTranslator.h"

#include <QCoreApplication>
#include <string>

#include "common/Dictionary.h"

namespace imp {

QString TTextTranslator::translate(const char*, const char* sourceText, const char*, int) const {
  if (sourceText == nullptr || *sourceText == '\0') return {};
  const std::string translated = TranslateText(sourceText);
  return translated == sourceText ? QString() : QString::fromStdString(translated);
}

void InstallTextTranslator(QCoreApplication& application) {
  QCoreApplication::installTranslator(new TTextTranslator(&application));
}

}  // namespace imp
