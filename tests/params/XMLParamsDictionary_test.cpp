// The parameter dialog translates itself with the first active dictionary of the registry.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "common/Dictionary.h"
#include "common/ui/ZulTranslator.h"
#include "params/XMLParams.h"
#include "rtl/AsciiCase.h"
#include "rtl/StringList.h"

namespace imp {
namespace {

TEST(XMLParams, TakesTheFirstActiveRegisteredDictionary) {
  // The window thread's language may have been fixed by an earlier lookup.
  const std::string language =
      ThreadTranslationLanguage().empty() ? "PT" : ThreadTranslationLanguage();
  // Each dictionary below is written for `language`, and a thread whose language is "native" shows
  // the untranslated label, so the expectations could not hold there.
  if (AsciiSameText(language, "native")) GTEST_SKIP() << "this thread translates nothing";
  // Builds a dictionary whose only entry turns the native "Store" into `store` under the
  // language's element; the unique_ptr keeps it alive until the test ends.
  const auto dictionary = [&](const char* name, const char* store, bool active) {
    auto d = std::make_unique<TZulDictionary>(name);
    d->SetLanguage(language);
    d->SetFileContent("<DICTIONARY><I><NATIVE>Store</NATIVE><TRANS><" + language + ">" + store +
                      "</" + language + "></TRANS></I></DICTIONARY>");
    d->SetActive(active);
    return d;
  };
  const auto inactive = dictionary("params-inactive", "Armazem", false);
  const auto first = dictionary("params-first", "Loja", true);
  const auto second = dictionary("params-second", "Tenda", true);

  TStringList lines;
  lines.SetText(
      "<params><param><name>P</name><label>Store</label><type>string</type><x>10</x><y>10</y>"
      "<w>150</w><h>0</h></param></params>");
  TXMLParams dialog;
  const TZulDictionary* used = nullptr;
  QStringList labels;
  // Execute runs a modal loop and returns only once the dialog closes, so the checks run from this
  // timer, which is parented to the dialog and polls every 10 ms.
  auto* timer = new QTimer(&dialog);
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [&] {
    auto* shown = dynamic_cast<TXMLParams*>(QApplication::activeModalWidget());
    // The timer can fire before the dialog is up; it then waits for the next tick.
    if (shown == nullptr || !shown->isVisible()) return;
    // Stopped before Cancel is clicked so the checks run once.
    timer->stop();
    if (const auto* translator = shown->findChild<TZulTranslator*>())
      used = translator->Dictionary();
    for (const QLabel* label : shown->findChildren<QLabel*>()) labels << label->text();
    QTest::mouseClick(shown->CancelButton(), Qt::LeftButton);
  });
  timer->start();
  // Cancelling makes Execute return an empty string.
  EXPECT_EQ(dialog.Execute(lines, ""), "");
  // The inactive dictionary and the later active one must both be passed over.
  EXPECT_EQ(used, first.get());
  EXPECT_TRUE(labels.contains("Loja")) << labels.join("|").toStdString();
  EXPECT_FALSE(labels.contains("Store"));
}

}  // namespace
}  // namespace imp
