#include "common/ui/ZulTranslator.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTabWidget>
#include <QTreeWidget>
#include <QWidget>
#include <memory>

#include "common/Dictionary.h"
#include "common/ui/ElidedCaption.h"
#include "rtl/Exception.h"

namespace imp {
namespace {

// Every dictionary of this program is in PT, so the window thread's language is PT.
std::unique_ptr<TZulDictionary> MakeDictionary(const char* name, bool active) {
  auto d = std::make_unique<TZulDictionary>(name);
  d->SetLanguage("PT");
  d->SetFileContent(
      "<DICTIONARY>"
      "<I><NATIVE>Name</NATIVE><TRANS><PT>Nome</PT></TRANS></I>"
      "<I><NATIVE>Type the name</NATIVE><TRANS><PT>Escreva o nome</PT></TRANS></I>"
      "<I><NATIVE>Code</NATIVE><TRANS><PT>C\xC3\xB3"
      "digo</PT></TRANS></I>"
      "<I><NATIVE>Stores</NATIVE><TRANS><PT>Lojas</PT></TRANS></I>"
      "<I><NATIVE>Apples</NATIVE><TRANS><PT>Ma\xC3\xA7\xC3\xA3s</PT></TRANS></I>"
      "<I><NATIVE>Pears</NATIVE><TRANS><PT>Peras</PT></TRANS></I>"
      "<I><NATIVE>Export</NATIVE><TRANS><PT>Exportar</PT></TRANS></I>"
      "</DICTIONARY>");
  d->SetActive(active);
  return d;
}

// A small form: a label, an edit with a hint, a second edit, a list, a tree with columns,
// a tab page and an action.
struct TForm {
  QWidget window;
  QLabel* label;
  QLineEdit* edit1;
  QLineEdit* edit2;
  QListWidget* list;
  QTreeWidget* tree;
  QTabWidget* tabs;
  QAction* action;

  TForm() {
    window.setObjectName("MainFrm");
    window.setWindowTitle("Export");
    label = new QLabel("Name", &window);
    label->setObjectName("LBName");
    edit1 = new QLineEdit("Name", &window);
    edit1->setObjectName("EDName");
    edit1->setToolTip("Type the name");
    edit2 = new QLineEdit("Name", &window);
    edit2->setObjectName("EDOther");
    list = new QListWidget(&window);
    list->setObjectName("LBFruit");
    list->addItems({"Apples", "Pears"});
    list->setCurrentRow(1);
    tree = new QTreeWidget(&window);
    tree->setObjectName("LVStores");
    tree->setHeaderLabels({"Code", "Stores"});
    tabs = new QTabWidget(&window);
    tabs->setObjectName("PCPages");
    auto* page = new QWidget;
    page->setObjectName("TSStores");
    tabs->addTab(page, "Stores");
    action = new QAction("Export", &window);
    action->setObjectName("ACExport");
    action->setToolTip("Type the name");
  }
};

TEST(ZulTranslator, DefaultSettingsTranslateCaptionsHintsAndColumns) {
  const auto dictionary = MakeDictionary("own", true);
  TForm form;
  auto* translator = new TZulTranslator(&form.window);
  translator->SetDictionary(dictionary.get());
  translator->Loaded();
  EXPECT_TRUE(translator->Translated());
  EXPECT_EQ(form.window.windowTitle(), "Exportar");
  EXPECT_EQ(form.label->text(), "Nome");
  EXPECT_EQ(form.edit1->toolTip(), "Escreva o nome");
  EXPECT_EQ(form.edit1->text(), "Name");  // Text is not selected by default
  EXPECT_EQ(form.tree->headerItem()->text(0),
            "C\xC3\xB3"
            "digo");
  EXPECT_EQ(form.tree->headerItem()->text(1), "Lojas");
  EXPECT_EQ(form.tabs->tabText(0), "Lojas");
  EXPECT_EQ(form.action->text(), "Exportar");
  EXPECT_EQ(form.action->toolTip(), "Escreva o nome");
  EXPECT_EQ(form.list->item(0)->text(), "Apples");  // Items is not selected by default
}

TEST(ZulTranslator, ElidedCaptionsAreTranslatedWholeAndCutAgain) {
  const auto dictionary = MakeDictionary("own", true);
  TForm form;
  auto* narrow = new QLabel(&form.window);
  narrow->resize(5, 20);
  SetElidedCaption(narrow, "Type the name");
  auto* wide = new QLabel(&form.window);
  wide->resize(400, 20);
  SetElidedCaption(wide, "Name");
  ASSERT_NE(narrow->text(), "Type the name");
  auto* translator = new TZulTranslator(&form.window);
  translator->SetDictionary(dictionary.get());
  translator->Loaded();
  EXPECT_EQ(ElidedCaptionText(narrow), "Escreva o nome");
  EXPECT_EQ(narrow->toolTip(), "Escreva o nome");
  EXPECT_EQ(wide->text(), "Nome");
  // A later resize cuts the translated text, never the original.
  wide->resize(401, 20);
  EXPECT_EQ(wide->text(), "Nome");
}

// An owner that is not a window has only the objects under it translated, not itself.
TEST(ZulTranslator, LoadedUnderAPanelTranslatesWhatThePanelHolds) {
  const auto dictionary = MakeDictionary("own", true);
  QWidget window;
  auto* panel = new QWidget(&window);
  panel->setObjectName("Panel");
  panel->setToolTip("Type the name");
  auto* label = new QLabel("Name", panel);
  auto* translator = new TZulTranslator(panel);
  translator->SetDictionary(dictionary.get());
  translator->Loaded();
  EXPECT_TRUE(translator->Translated());
  EXPECT_EQ(label->text(), "Nome");
  EXPECT_EQ(panel->toolTip(), "Type the name");
}

TEST(ZulTranslator, ExclusionWinsWhereverItStands) {
  const QStringList orders[] = {{"QLineEdit;Text;0", "EDOther;Text;1;"},
                                {"EDOther;Text;1", "QLineEdit;Text;0;ignored"}};
  for (const QStringList& settings : orders) {
    SCOPED_TRACE(settings.join(" | ").toStdString());
    const auto dictionary = MakeDictionary("own", true);
    TForm form;
    TZulTranslator translator(&form.window);
    translator.SetDictionary(dictionary.get());
    translator.SetSettings(settings);
    translator.Translate();
    EXPECT_EQ(form.edit1->text(), "Nome");
    EXPECT_EQ(form.edit2->text(), "Name");
    EXPECT_EQ(form.label->text(), "Name");  // Caption no longer selected
  }
}

TEST(ZulTranslator, ListItemsAreTranslatedAndSelectionKept) {
  const auto dictionary = MakeDictionary("own", true);
  TForm form;
  TZulTranslator translator(&form.window);
  translator.SetDictionary(dictionary.get());
  translator.SetSettings({";Items;0;"});
  translator.Translate();
  EXPECT_EQ(form.list->item(0)->text(), "Ma\xC3\xA7\xC3\xA3s");
  EXPECT_EQ(form.list->item(1)->text(), "Peras");
  EXPECT_EQ(form.list->currentRow(), 1);
}

TEST(ZulTranslator, WithoutDictionaryNothingChanges) {
  const auto other = MakeDictionary("other", true);
  TForm form;
  TZulTranslator translator(&form.window);
  translator.SetSettings(translator.Settings());
  translator.TranslateForm(&form.window);
  EXPECT_EQ(form.label->text(), "Name");
  EXPECT_EQ(form.window.windowTitle(), "Export");
  EXPECT_EQ(translator.Translate("Name"), "Name");
}

TEST(ZulTranslator, InactiveOwnDictionaryFallsBackToTheOthers) {
  const auto own = MakeDictionary("own", false);
  const auto other = MakeDictionary("other", true);
  TForm form;
  TZulTranslator translator(&form.window);
  translator.SetDictionary(own.get());
  translator.Loaded();  // the own dictionary is inactive: no pass at load time
  EXPECT_FALSE(translator.Translated());
  EXPECT_EQ(form.label->text(), "Name");
  EXPECT_EQ(translator.Translate("Name"), "Name");
  translator.Translate();
  EXPECT_EQ(form.label->text(), "Nome");
}

TEST(ZulTranslator, ForgetsItsDictionaryWhenItIsDestroyed) {
  auto dictionary = MakeDictionary("own", true);
  TZulTranslator translator(nullptr);
  translator.SetDictionary(dictionary.get());
  EXPECT_EQ(translator.Translate("Name"), "Nome");
  dictionary.reset();
  EXPECT_EQ(translator.Dictionary(), nullptr);
  EXPECT_EQ(translator.Translate("Name"), "Name");
}

TEST(ZulTranslator, FailuresNameTheObjectAndEachLevel) {
  const auto dictionary = MakeDictionary("own", true);
  QWidget window;
  window.setObjectName("Frm");
  auto* panel = new QWidget(&window);
  panel->setObjectName("Panel");
  auto* label = new QLabel("Name", panel);
  label->setObjectName("LB");
  TZulTranslator translator(&window);
  translator.SetDictionary(dictionary.get());
  translator.SetSettings(translator.Settings());
  translator.OnBeforeTranslate = [](TZulTranslator&) { throw EConvertError("boom"); };
  try {
    translator.Translate();
    FAIL() << "nothing raised";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(),
                 "boom\n\ron object :LB  Instance :QLabel"
                 "\n\ron component : Panel.LB (QWidget.QLabel)"
                 "\n\ron component : Frm.Panel (QWidget.QWidget)");
  }
}

TEST(ZulTranslator, ParsesSettingsLines) {
  struct Case {
    const char* line;
    const char* cls;
    const char* property;
    int type;
  };
  const Case cases[] = {
      {";Hint;0;", "", "Hint", 0},
      {"QLineEdit;Text;1", "QLineEdit", "Text", 1},
      {"X;Caption;abc;", "X", "Caption", 0},
      {"X;Caption", "X", "Caption", 0},
      {" X ;Caption;1;", " X ", "Caption", 1},
      {"   ", "", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const TSettingsObj s = TZulTranslator::ParseSettings(c.line);
    EXPECT_EQ(s.TargetClassName, c.cls);
    EXPECT_EQ(s.TargetPropertyName, c.property);
    EXPECT_EQ(s.TargetType, c.type);
  }
}

}  // namespace
}  // namespace imp
