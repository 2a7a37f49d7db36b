#pragma once
// The platform's own texts (standard button captions, the file dialog's labels) are looked
// up through TranslateText like every other text: a QTranslator that asks the dictionaries.
#include <QTranslator>

class QCoreApplication;

namespace imp {

class TTextTranslator : public QTranslator {
  Q_OBJECT

 public:
  explicit TTextTranslator(QObject* parent) : QTranslator(parent) {}
  // The dictionaries' translation of the source text; a null text (Qt keeps its own) when
  // they have none.
  QString translate(const char* context, const char* sourceText, const char* disambiguation,
                    int n) const override;
  bool isEmpty() const override { return false; }
};

// Creates a translator owned by the application and installs it.
void InstallTextTranslator(QCoreApplication& application);

}  // namespace imp
