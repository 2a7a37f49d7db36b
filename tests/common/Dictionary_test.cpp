#include "common/Dictionary.h"

#include <gtest/gtest.h>

#include <thread>

#include "TempDir.h"
#include "common/Helpers.h"
#include "common/XML.h"
#include "common/ZulTransXML.h"
#include "rtl/AsciiCase.h"
#include "rtl/Exception.h"
#include "rtl/Format.h"
#include "rtl/ResFmt.h"

namespace imp {
namespace {

const char* const kDictionary = R"(<?xml version="1.0" encoding="UTF-8"?>
<DICTIONARY>
  <ITEM><NATIVE>Detail</NATIVE><CONTEXT></CONTEXT><TRANS><EN>Detail</EN><PT>Detalhe</PT></TRANS></ITEM>
  <item><native>Error</native><trans><pt>Erro</pt><en></en></trans></item>
  <ITEM><NATIVE>Save</NATIVE><CONTEXT>menu</CONTEXT><TRANS><PT>Gravar</PT></TRANS></ITEM>
  <ITEM><NATIVE>Fish &amp; chips</NATIVE><TRANS><PT>Peixe &amp; batatas</PT></TRANS></ITEM>
  <ITEM><NATIVE>Empty</NATIVE><TRANS><PT></PT></TRANS></ITEM>
  <ITEM></ITEM>
</DICTIONARY>)";

// Runs f on a new thread, whose translation language is still unset.
template <typename F>
void OnFreshThread(F f) {
  std::thread t(f);
  t.join();
}

TEST(Dictionary, LoadsEntriesOfItsLanguage) {
  TZulDictionary d("pt-test");
  d.SetLanguage("pt");
  d.LoadTranslations(kDictionary);
  EXPECT_TRUE(d.Active());
  EXPECT_EQ(d.GetLanguages(), (std::vector<std::string>{"EN", "PT"}));
  EXPECT_EQ(d.GetLanguagesByIndex(0), "Native");
  EXPECT_EQ(d.GetLanguagesByIndex(2), "PT");
  EXPECT_EQ(d.GetLanguagesByIndex(3), "");
  struct Case {
    const char* native;
    const char* context;
    const char* expected;
  };
  const Case cases[] = {
      {"Detail", "", "Detalhe"},
      {"Error", "", "Erro"},
      {"Save", "menu", "Gravar"},
      {"Save", "", "Save"},
      {"Fish & chips", "", "Peixe & batatas"},
      {"Empty", "", "Empty"},
      {"", "", ""},
      {"detail", "", "detail"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.native);
    EXPECT_EQ(d.Translate(c.native, c.context), c.expected);
  }
  std::string text = "Empty";
  EXPECT_FALSE(d.GetTranslated(text, ""));
  text = "Error";
  EXPECT_TRUE(d.GetTranslated(text, ""));
  EXPECT_EQ(text, "Erro");
  EXPECT_EQ(d.Entries().size(), 6u);
}

TEST(Dictionary, NativeLanguageLoadsNoEntries) {
  TZulDictionary d;
  d.SetLanguage("NATIVE");
  d.LoadTranslations(kDictionary);
  EXPECT_TRUE(d.Active());
  EXPECT_TRUE(d.Entries().empty());
  EXPECT_EQ(d.Translate("Detail", ""), "Detail");
}

TEST(Dictionary, LanguageIndexTakesEffectOnLoad) {
  TZulDictionary d;
  d.SetLanguageIndex(1);
  d.LoadTranslations(kDictionary);
  EXPECT_EQ(d.Language(), "EN");
  d.SetLanguageIndex(9);
  EXPECT_THROW(d.LoadTranslations(kDictionary), EListError);
  EXPECT_FALSE(d.Active());
}

TEST(Dictionary, RaisesForBadTexts) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"<DICTIONARY><ITEM></DICTIONARY>", "Invalid dictionary!"},
      {"<OTHER></OTHER>", "Invalid dictionary file!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TZulDictionary d;
    d.SetLanguage("PT");
    try {
      d.LoadTranslations(c.text);
      ADD_FAILURE() << "nothing raised";
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    EXPECT_FALSE(d.Active());
    // Activation from the same content fails too, and leaves the dictionary active.
    d.SetFileContent(c.text);
    EXPECT_THROW(d.SetActive(true), Exception);
    EXPECT_TRUE(d.Active());
    EXPECT_TRUE(d.Entries().empty());
  }
}

TEST(Dictionary, ActivationReadsFileThenContent) {
  testing::TTempDir dir;
  TZulDictionary d(dir.File("dict.xml"));
  d.SetLanguage("PT");
  d.SetFileContent(
      "<DICTIONARY><I><NATIVE>Save</NATIVE><TRANS><PT>Salvar</PT></TRANS></I></DICTIONARY>");
  d.SetActive(true);
  EXPECT_EQ(d.Translate("Save", ""), "Salvar");
  testing::WriteText(dir.File("dict.xml"), std::string("\xEF\xBB\xBF") + kDictionary + "\r\n");
  d.SetActive(false);
  EXPECT_EQ(d.Translate("Save", ""), "Save");
  d.SetActive(true);
  EXPECT_EQ(d.Translate("Save", "menu"), "Gravar");

  TZulDictionary empty;
  empty.SetActive(true);
  EXPECT_FALSE(empty.Active());  // neither a file nor a content
}

TEST(Dictionary, WritesEntriesAsJSON) {
  TZulDictionary d;
  d.SetLanguage("PT");
  d.LoadTranslations(
      "<DICTIONARY><I><NATIVE>a\"b</NATIVE><TRANS><PT>x&amp;y</PT></TRANS></I>"
      "<I><NATIVE>c\r\ne</NATIVE><TRANS><PT>d</PT></TRANS></I></DICTIONARY>");
  EXPECT_EQ(d.GetAsJSON(),
            (std::vector<std::string>{"({", "\"a&quot;b\":\"xy\",", "\"c\\ne\":\"d\"", "})"}));
}

TEST(DictionaryRegistry, NamesUnnamedDictionariesAndForgetsFreedOnes) {
  const int before = DictionaryRegistry()->Count();
  {
    TZulDictionary a;
    TZulDictionary b;
    EXPECT_EQ(a.FileName(), "Dictionary" + std::to_string(before + 1));
    EXPECT_EQ(b.FileName(), "Dictionary" + std::to_string(before + 2));
    EXPECT_EQ(DictionaryRegistry()->Count(), before + 2);
    EXPECT_EQ(DictionaryRegistry()->Default(), &b);
    EXPECT_EQ(DictionaryRegistry()->FindDictionary(AsciiUpper(a.FileName())), &a);
    EXPECT_EQ(DictionaryRegistry()->GetItem(before + 2), nullptr);
  }
  EXPECT_EQ(DictionaryRegistry()->Count(), before);
}

TEST(DictionaryRegistry, FirstLookupFixesTheThreadsLanguage) {
  OnFreshThread([] {
    TZulDictionary first("first");
    first.SetLanguage("PT");
    TZulDictionary en("en");
    en.SetLanguage("EN");
    en.LoadTranslations(kDictionary);
    EXPECT_EQ(ThreadTranslationLanguage(), "");
    EXPECT_EQ(TranslateText("Detail"), "Detail");  // "first" is inactive; en is not PT
    EXPECT_EQ(ThreadTranslationLanguage(), "PT");
    first.SetLanguage("EN");
    EXPECT_EQ(TranslateText("Detail"), "Detail");  // still PT on this thread
    TZulDictionary pt("pt");
    pt.SetLanguage("pt");
    pt.LoadTranslations(kDictionary);
    EXPECT_EQ(TranslateText("Detail"), "Detalhe");
    EXPECT_EQ(TranslateString("Error"), "Erro");
    EXPECT_EQ(LoadResString("Error"), "Erro");
    // An exception's message is a resource string; what is appended later is not.
    EConvertError error("Error");
    error.SetMessage(error.Message() + " Detail");
    EXPECT_STREQ(error.what(), "Erro Detail");
    EXPECT_EQ(TranslateTextExcept("Detail", &pt), "Detail");
  });
}

TEST(DictionaryRegistry, LaterRegisteredDictionariesWin) {
  OnFreshThread([] {
    TZulDictionary a("a");
    a.SetLanguage("PT");
    a.LoadTranslations(kDictionary);
    TZulDictionary b("b");
    b.SetLanguage("PT");
    b.LoadTranslations(
        "<DICTIONARY><I><NATIVE>Detail</NATIVE><TRANS><PT>Pormenor</PT></TRANS></I></DICTIONARY>");
    EXPECT_EQ(TranslateText("Detail"), "Pormenor");
    EXPECT_EQ(TranslateTextExcept("Detail", &b), "Detalhe");
    EXPECT_EQ(TranslateText("Error"), "Erro");  // b has no entry: a answers
    EXPECT_EQ(DictionaryRegistry()->GetLanguages(), (std::vector<std::string>{"EN", "PT"}));
    EXPECT_EQ(DictionaryRegistry()->GetDictionary("A", "pt"), &a);
    EXPECT_EQ(DictionaryRegistry()->GetDictionaryByLang("pt"), &a);
  });
}

TEST(DictionaryRegistry, OnlyDictionaryExcludedReturnsTheText) {
  // A registry of its own, whatever else the process registered.
  OnFreshThread([] {
    TZulDictionary only("only");
    only.SetLanguage("PT");
    only.LoadTranslations(kDictionary);
    TZulDictionaries registry;
    registry.RegisterDictionary(&only);
    EXPECT_EQ(registry.GetTranslated("Detail", &only), "Detail");
    EXPECT_EQ(ThreadTranslationLanguage(), "");  // returned before fixing the language
    EXPECT_EQ(registry.GetTranslated("Detail", nullptr), "Detalhe");
    registry.UnregisterDictionary(&only);
  });
}

TEST(DictionaryRegistry, RefreshReloadsActiveDictionaries) {
  testing::TTempDir dir;
  const std::string file = dir.File("r.xml");
  testing::WriteText(file,
                     "<DICTIONARY><I><NATIVE>A</NATIVE><TRANS><PT>1</PT></TRANS></I></DICTIONARY>");
  TZulDictionary d(file);
  d.SetLanguage("PT");
  d.SetActive(true);
  testing::WriteText(file,
                     "<DICTIONARY><I><NATIVE>A</NATIVE><TRANS><PT>2</PT></TRANS></I></DICTIONARY>");
  EXPECT_EQ(d.Translate("A", ""), "1");
  DictionaryRegistry()->Refresh();
  EXPECT_EQ(d.Translate("A", ""), "2");
}

// Messages made from templates: the dictionary holds the template, the arguments go in
// after translation; a translation whose items do not fit its arguments is not used.
TEST(DictionaryRegistry, TranslatesTemplatesBeforeFormatting) {
  OnFreshThread([] {
    TZulDictionary pt("templates");
    pt.SetLanguage("PT");
    pt.LoadTranslations(R"(<DICTIONARY>
<I><NATIVE>List index out of bounds (%d)</NATIVE><TRANS><PT>Indice fora dos limites (%d)</PT></TRANS></I>
<I><NATIVE>'%s' is not a valid integer value</NATIVE><TRANS><PT>'%s' nao e um inteiro</PT></TRANS></I>
<I><NATIVE>Field '%s' not found</NATIVE><TRANS><PT>Campo %d em falta</PT></TRANS></I>
<I><NATIVE>Invalid data conversion</NATIVE><TRANS><PT>Conversao invalida</PT></TRANS></I>
</DICTIONARY>)");
    xml::TXMLNode node;
    node.AddChild("a", xml::ndIdent);
    try {
      node.Child(5);
      ADD_FAILURE() << "no exception";
    } catch (const EListError& e) {
      EXPECT_STREQ(e.what(), "Indice fora dos limites (5)");
    }
    try {
      StrToInt("x");
      ADD_FAILURE() << "no exception";
    } catch (const EConvertError& e) {
      EXPECT_STREQ(e.what(), "'x' nao e um inteiro");
    }
    EXPECT_STREQ(EConvertError("Invalid data conversion").what(), "Conversao invalida");
    // An argument holding a template's text is not translated.
    EXPECT_STREQ(CreateResFmt<EDatabaseError>("Field '%s' not found", {"%d"}).what(),
                 "Field '%d' not found");
  });
}

// Refresh holds the write lock while a reload raises a message, which is translated through
// the same registry.
TEST(DictionaryRegistry, RefreshRaisesTheReloadsMessage) {
  OnFreshThread([] {
    TZulDictionary d("refresh-failing");
    d.SetLanguage("PT");
    d.SetFileContent("<DICTIONARY><I><NATIVE>A</NATIVE><TRANS><PT>1</PT></TRANS></I></DICTIONARY>");
    d.SetActive(true);
    d.SetFileContent("<DICTIONARY><I></X></DICTIONARY>");
    try {
      DictionaryRegistry()->Refresh();
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), "Invalid dictionary!");
    }
    EXPECT_TRUE(d.Active());

    d.SetFileContent("<DICTIONARY><I><NATIVE>A</NATIVE><TRANS><PT>1</PT></TRANS></I></DICTIONARY>");
    d.SetLanguageIndex(7);
    try {
      DictionaryRegistry()->Refresh();
      ADD_FAILURE() << "no exception";
    } catch (const EListError& e) {
      EXPECT_STREQ(e.what(), "List index out of bounds (7)");
    }
    EXPECT_TRUE(d.Active());
    EXPECT_EQ(DictionaryRegistry()->FindDictionary("refresh-failing"), &d);
  });
}

TEST(ZulDictionary, LoadedChainsTheFormsCreationHandlerOnce) {
  const void* sender = nullptr;
  int calls = 0;
  TZulDictionary::TNotifyEvent formOnCreate = [&](const void* s) {
    sender = s;
    ++calls;
  };
  TZulDictionary d;
  d.Loaded(formOnCreate);
  d.Loaded(formOnCreate);
  formOnCreate(nullptr);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(sender, &d);

  TZulDictionary::TNotifyEvent none;
  TZulDictionary empty;
  empty.Loaded(none);
  none(nullptr);  // the form had no handler: nothing to call
  EXPECT_FALSE(empty.FormOnCreate);
}

TEST(DictionaryRegistry, FreeNotificationRunsOnDestruction) {
  bool freed = false;
  {
    TZulDictionary d;
    d.AddFreeNotification(&freed, [&] { freed = true; });
  }
  EXPECT_TRUE(freed);
}

TEST(ZulTransXML, ReadsTextsAsWritten) {
  zultransxml::TXMLNode root;
  root.XMLParseString("<?x?><A> <b>  x &lt;y</b><C></C></A>");
  const zultransxml::TXMLNode* a = root.ChildByName("A");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->ChildByName("B")->Child(0)->text, "  x <y");
  EXPECT_EQ(a->ChildIndex("C"), 1);
  EXPECT_EQ(zultransxml::TXMLNode::GetAsXML(a), "<A><B>  x <y</B>\n\r<C><\\C>\n\r</A>\n\r");
}

}  // namespace
}  // namespace imp
