// The parameter dialog driven as a user would: the buttons and their results, the form
// modes, capabilities, templates through the host's events, and failures of the description.
#include "params/XMLParams.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QInputDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <functional>
#include <map>

#include "params/BaseParam.h"
#include "rtl/Exception.h"
#include "rtl/StringList.h"
#include "tests/params/DialogSupport.h"

namespace imp {
namespace {

const char* const kDescription =
    "<params>\r\n<label>Sales &amp; stock</label>\r\n"
    "<param>\r\n<name>P</name>\r\n<label>Store</label>\r\n<type>string</type>\r\n"
    "<saveconf>true</saveconf>\r\n<defaultvalue>north</defaultvalue>\r\n<x>10</x>\r\n"
    "<y>10</y>\r\n<w>150</w>\r\n<h>0</h>\r\n</param>\r\n</params>";

using dialogtest::WhenShown;

TStringList Description(const char* text = kDescription) {
  TStringList lines;
  lines.SetText(text);
  return lines;
}

TEST(XMLParams, CancelAnswersEmptyAndKeepsTheDescription) {
  for (const bool escape : {false, true}) {
    SCOPED_TRACE(escape ? "Esc" : "Cancel");
    TStringList lines = Description();
    const std::string before = lines.Text();
    TXMLParams dialog;
    WhenShown([escape](TXMLParams& d) {
      if (escape)
        QTest::keyClick(&d, Qt::Key_Escape);
      else
        QTest::mouseClick(d.CancelButton(), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.Execute(lines, ""), "");
    EXPECT_EQ(lines.Text(), before);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
}

TEST(XMLParams, ButtonsAnswerByFormMode) {
  struct Case {
    const char* name;
    TFormMode mode;
    bool print;
    std::string result;
    QString preview_caption;
  };
  const Case cases[] = {
      {"report print", mdReport, true, "report/print", "P&review"},
      {"report preview", mdReport, false, "report/preview", "P&review"},
      {"query", mdQuery, false, "report/preview", "&OK"},
      {"plugin", mdPlugin, false, "report/plugin", "&OK"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStringList lines = Description();
    TXMLParams dialog;
    dialog.SetFormMode(c.mode);
    QString caption;
    bool print_shown = false;
    WhenShown([&](TXMLParams& d) {
      caption = d.PreviewButton()->text();
      print_shown = d.PrintButton()->isVisible();
      QTest::mouseClick(c.print ? d.PrintButton() : d.PreviewButton(), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.Execute(lines, ""), c.result);
    EXPECT_EQ(caption, c.preview_caption);
    EXPECT_EQ(print_shown, c.mode == mdReport);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Sales & stock");
    ASSERT_EQ(lines.Count(), 3);
    EXPECT_EQ(lines[1], "<member> <name>P</name> <value><string>north</string></value>  </member>");
  }
}

TEST(XMLParams, SizesTheFormForItsEditors) {
  TStringList lines = Description(
      "<params><param><name>P</name><type>multiple</type><x>10</x><y>10</y><w>300</w>"
      "<h>250</h></param></params>");
  TXMLParams dialog;
  QSize size;
  WhenShown([&](TXMLParams& d) {
    size = d.size();
    QTest::mouseClick(d.CancelButton(), Qt::LeftButton);
  });
  (void)dialog.Execute(lines, "");
  const QSize area = dialog.Loader().Size();
  EXPECT_EQ(area, QSize(310, 260));
  EXPECT_EQ(size, QSize(330, 310));
}

TEST(XMLParams, CapabilitiesReplacePrintByAChoice) {
  TStringList capabilities;
  capabilities.SetText(
      "<CAPABILITIES><C><MIME>application/pdf</MIME></C><C><NAME>x</NAME></C>"
      "<C><MIME>text/csv</MIME></C></CAPABILITIES>");
  TStringList lines = Description();
  TXMLParams dialog;
  dialog.SetCapabilities(&capabilities);
  QStringList items;
  WhenShown([&](TXMLParams& d) {
    for (int i = 0; i < d.CapabilitiesCombo()->count(); ++i)
      items << d.CapabilitiesCombo()->itemText(i);
    EXPECT_FALSE(d.PrintButton()->isVisible());
    EXPECT_EQ(d.PreviewButton()->text(), "Open");
    d.CapabilitiesCombo()->setCurrentIndex(1);
    QTest::mouseClick(d.PreviewButton(), Qt::LeftButton);
  });
  EXPECT_EQ(dialog.Execute(lines, ""), "text/csv");
  EXPECT_EQ(items, (QStringList{"application/pdf", "text/csv"}));
}

TEST(XMLParams, TemplatesGoThroughTheHostsEvents) {
  std::map<std::string, std::string> sets = {
      {"South",
       "<struct><member><name>P</name><value><string>south</string></value></member>"
       "</struct>"}};
  TStringList lines = Description();
  TXMLParams dialog;
  dialog.Configurations().Add("South");
  dialog.OnLoadConfiguration = [&](TXMLParams&, const std::string& name, std::string& content) {
    content = sets[name];
  };
  dialog.OnSaveConfiguration = [&](TXMLParams& d, const std::string& name,
                                   const std::string& content) {
    if (content.empty()) {
      sets.erase(name);
      d.Configurations().Delete(d.Configurations().IndexOf(name));
    }
  };
  bool bar_shown = false;
  WhenShown([&](TXMLParams& d) {
    bar_shown = d.ToolBar()->isVisible();
    d.ConfigurationsCombo()->setCurrentIndex(0);
    d.CB_ParamConfsChange();
    d.ActionDelTemplateExecute();
    QTest::mouseClick(d.PreviewButton(), Qt::LeftButton);
  });
  EXPECT_EQ(dialog.Execute(lines, ""), "report/preview");
  EXPECT_TRUE(bar_shown);
  EXPECT_EQ(lines[1], "<member> <name>P</name> <value><string>south</string></value>  </member>");
  EXPECT_TRUE(sets.empty());
  EXPECT_EQ(dialog.ConfigurationsCombo()->count(), 0);
}

// Answers the next input box with the name, or cancels it for an empty one.
void AnswerInputBox(const QString& name) {
  QTimer::singleShot(50, [name] {
    auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), "New configuration...");
    EXPECT_EQ(box->labelText(), "Name");
    if (name.isEmpty()) {
      box->reject();
      return;
    }
    box->setTextValue(name);
    box->accept();
  });
}

TEST(XMLParams, NewTemplateAsksForANameAndSavesTheCurrentValues) {
  std::map<std::string, std::string> sets;
  TStringList lines = Description();
  TXMLParams dialog;
  dialog.OnLoadConfiguration = [](TXMLParams&, const std::string&, std::string&) {};
  dialog.OnSaveConfiguration = [&](TXMLParams& d, const std::string& name,
                                   const std::string& content) {
    if (name == "Broken") throw Exception("disk full");
    sets[name] = content;
    d.Configurations().Add(name);
  };
  QString selected;
  WhenShown([&](TXMLParams& d) {
    AnswerInputBox("");  // cancelled: nothing saved
    d.ActionNewTemplateExecute();
    AnswerInputBox("North set");
    d.ActionNewTemplateExecute();
    selected = d.ConfigurationsCombo()->currentText();
    AnswerInputBox("Broken");  // the host's failure is dropped without a message
    d.ActionNewTemplateExecute();
    QTest::mouseClick(d.CancelButton(), Qt::LeftButton);
  });
  EXPECT_NO_THROW(EXPECT_EQ(dialog.Execute(lines, ""), ""));
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets["North set"],
            "<struct>\r\n<member>\r\n<name>P</name>\r\n<value>\r\n<string>north</string>"
            "\r\n</value>\r\n</member>\r\n</struct>");
  EXPECT_EQ(selected, "North set");
  EXPECT_EQ(dialog.ConfigurationsCombo()->currentText(), "North set");
}

TEST(XMLParams, LoadingAFailingTemplateLeavesTheValues) {
  TStringList lines = Description();
  TXMLParams dialog;
  dialog.Configurations().Add("Gone");
  dialog.OnLoadConfiguration = [](TXMLParams&, const std::string&, std::string&) {
    throw Exception("no such set");
  };
  dialog.OnSaveConfiguration = [](TXMLParams&, const std::string&, const std::string&) {
    throw Exception("read only");
  };
  WhenShown([](TXMLParams& d) {
    d.ConfigurationsCombo()->setCurrentIndex(0);
    d.CB_ParamConfsChange();
    d.ActionDelTemplateExecute();
    QTest::mouseClick(d.PreviewButton(), Qt::LeftButton);
  });
  EXPECT_EQ(dialog.Execute(lines, ""), "report/preview");
  EXPECT_EQ(lines[1], "<member> <name>P</name> <value><string>north</string></value>  </member>");
  EXPECT_EQ(dialog.ConfigurationsCombo()->count(), 1);
}

TEST(XMLParams, ASavedSetIsAppliedBeforeShowing) {
  TStringList lines = Description();
  TXMLParams dialog;
  WhenShown([](TXMLParams& d) { QTest::mouseClick(d.PrintButton(), Qt::LeftButton); });
  EXPECT_EQ(dialog.Execute(lines,
                           "<struct><member><name>p</name><value><string>west</string>"
                           "</value></member></struct>"),
            "report/print");
  EXPECT_EQ(lines[1], "<member> <name>P</name> <value><string>west</string></value>  </member>");
}

TEST(XMLParams, DescriptionErrorsLeaveExecuteWithTheCursorRestored) {
  struct Case {
    const char* name;
    const char* description;
    std::string message;
  };
  const Case cases[] = {
      {"no type", "<params><param><name>P</name></param></params>", "\"type\" node not found."},
      {"malformed", "<params><param></params>", "Expected </param> found '/params'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStringList lines = Description(c.description);
    TXMLParams dialog;
    try {
      (void)dialog.Execute(lines, "");
      ADD_FAILURE() << "shown";
    } catch (const Exception& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(lines.Text(), Description(c.description).Text());
  }
}

TEST(XMLParams, ADescriptionWithoutParamsShowsAnEmptyDialog) {
  TStringList lines = Description("<other></other>");
  TXMLParams dialog;
  QSize size;
  WhenShown([&](TXMLParams& d) {
    size = d.size();
    QTest::mouseClick(d.PreviewButton(), Qt::LeftButton);
  });
  EXPECT_EQ(dialog.Execute(lines, ""), "report/preview");
  EXPECT_EQ(size, QSize(248, 180));
  EXPECT_EQ(lines.Text(), "<value>  <struct>\r\n</struct> </value>\r\n");
}

}  // namespace
}  // namespace imp
