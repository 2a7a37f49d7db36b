#include "common/ui/TextTranslator.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "common/Dictionary.h"
#include "rtl/AsciiCase.h"

namespace imp {
namespace {

TEST(TextTranslator, PlatformTextsComeFromTheDictionaries) {
  // The window thread's language may have been fixed by an earlier lookup.
  const std::string language =
      ThreadTranslationLanguage().empty() ? "PT" : ThreadTranslationLanguage();
  if (AsciiSameText(language, "native")) GTEST_SKIP() << "this thread translates nothing";
  TZulDictionary d("platform-texts");
  d.SetLanguage(language);
  d.LoadTranslations("<DICTIONARY><I><NATIVE>OK</NATIVE><TRANS><" + language + ">Aceitar</" +
                     language + "></TRANS></I><I><NATIVE>Look in:</NATIVE><TRANS><" + language +
                     ">Procurar em:</" + language + "></TRANS></I></DICTIONARY>");
  InstallTextTranslator(*QCoreApplication::instance());

  QMessageBox box(QMessageBox::Information, "t", "x", QMessageBox::Ok | QMessageBox::Cancel);
  EXPECT_EQ(box.button(QMessageBox::Ok)->text(), "Aceitar");
  EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), "Cancel");  // no entry: Qt's own

  QFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  const QLabel* look_in = dialog.findChild<QLabel*>("lookInLabel");
  ASSERT_NE(look_in, nullptr);
  EXPECT_EQ(look_in->text(), "Procurar em:");

  const QList<TTextTranslator*> translators =
      QCoreApplication::instance()->findChildren<TTextTranslator*>();
  for (TTextTranslator* t : translators) {
    QCoreApplication::removeTranslator(t);
    delete t;
  }
}

}  // namespace
}  // namespace imp
