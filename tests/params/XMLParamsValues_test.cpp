// The values the dialog hands back: typed numbers that are not complete, and texts with
// XML special characters through the values struct and the saved sets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>

#include "common/RecordingMessageUi.h"
#include "dac/DACComponents.h"
#include "params/DateParam.h"
#include "params/ScalarParams.h"
#include "params/SelectParams.h"
#include "params/XMLParams.h"
#include "params/ZULDBLookupTreeEx.h"
#include "rtl/FormatSettings.h"
#include "rtl/StringList.h"
#include "script/UDBCommon.h"
#include "tests/params/DialogSupport.h"
#include "tests/params/PickerSupport.h"

namespace imp {
namespace {

using dialogtest::WhenShown;

TStringList Lines(const std::string& text) {
  TStringList lines;
  lines.SetText(text);
  return lines;
}

TBOEdit* EditOf(TXMLParams& dialog, std::size_t index) {
  return dynamic_cast<TDACParamEdit*>(dialog.Loader().ParamsList().at(index).BaseParam)->Edit();
}

void Retype(TBOEdit* edit, const char* text) {
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, text);
}

TEST(XMLParamsValues, TextThatIsNoNumberKeepsTheDialogOpenAndNamesTheField) {
  TFormatSettingsGuard settings;
  TRecordingMessageUi ui;
  TMessageUiGuard guard(&ui);
  TStringList lines = Lines(
      "<params><param><name>F</name><label>Rate</label><type>float</type><w>100</w></param>"
      "<param><name>N</name><label>Count</label><type>integer</type><y>50</y></param>"
      "<param><name>L</name><type>largeint</type><y>100</y></param></params>");
  TXMLParams dialog;
  bool open_after_first_try = false;
  std::vector<std::string> shown;
  WhenShown([&](TXMLParams& d) {
    Retype(EditOf(d, 0), "1,5");
    Retype(EditOf(d, 1), "-");
    Retype(EditOf(d, 2), "-");
    QTest::mouseClick(d.PreviewButton(), Qt::LeftButton);
    open_after_first_try = d.isVisible();
    Retype(EditOf(d, 1), "-3");
    QTest::mouseClick(d.PrintButton(), Qt::LeftButton);
    for (const auto& m : ui.Messages) shown.push_back(m.ExceptionMessage);
    Retype(EditOf(d, 2), "12345678901");
    QTest::mouseClick(d.PrintButton(), Qt::LeftButton);
  });
  EXPECT_NO_THROW(EXPECT_EQ(dialog.Execute(lines, ""), "report/print"));
  EXPECT_TRUE(open_after_first_try);
  EXPECT_EQ(shown, (std::vector<std::string>{"\"Count\" holds no valid number: '-'",
                                             "\"L\" holds no valid number: '-'"}));
  ASSERT_EQ(lines.Count(), 5);
  EXPECT_EQ(lines[1], "<member> <name>F</name> <value><double>1.5</double></value>  </member>");
  EXPECT_EQ(lines[2], "<member> <name>N</name> <value><int>-3</int></value>  </member>");
  EXPECT_EQ(lines[3], "<member> <name>L</name> <value><i8>12345678901</i8></value>  </member>");
}

TEST(XMLParamsValues, AFloatPastTheRangeOfADoubleKeepsTheDialogOpen) {
  TFormatSettingsGuard settings;
  TRecordingMessageUi ui;
  TMessageUiGuard guard(&ui);
  TStringList lines =
      Lines("<params><param><name>F</name><label>Rate</label><type>float</type></param></params>");
  const std::string huge = "1" + std::string(399, '0');
  TXMLParams dialog;
  std::vector<std::string> shown;
  bool open_after_first_try = false;
  WhenShown([&](TXMLParams& d) {
    for (const std::string& typed : {huge, std::string("1E999")}) {
      Retype(EditOf(d, 0), typed.c_str());
      QTest::mouseClick(d.PrintButton(), Qt::LeftButton);
      open_after_first_try = d.isVisible();
      if (!open_after_first_try) return;
    }
    Retype(EditOf(d, 0), "2.5");
    QTest::mouseClick(d.PrintButton(), Qt::LeftButton);
  });
  EXPECT_NO_THROW(EXPECT_EQ(dialog.Execute(lines, ""), "report/print"));
  for (const auto& m : ui.Messages) shown.push_back(m.ExceptionMessage);
  EXPECT_TRUE(open_after_first_try);
  EXPECT_EQ(shown, (std::vector<std::string>{"\"Rate\" holds no valid number: '" + huge + "'",
                                             "\"Rate\" holds no valid number: '1E999'"}));
  ASSERT_EQ(lines.Count(), 3);
  EXPECT_EQ(lines[1], "<member> <name>F</name> <value><double>2.5</double></value>  </member>");
}

// A typed float is answered with "%g"'s 15 digits when they read back as it, and with the
// fewest digits that do otherwise.
TEST(XMLParamsValues, ATypedFloatIsAnsweredWithEveryDigitItNeeds) {
  TFormatSettingsGuard settings;
  struct Case {
    const char* typed;
    const char* answered;
  };
  const Case cases[] = {
      {"0.30000000000000004", "0.30000000000000004"},
      {"1234567890.1234567", "1234567890.1234567"},
      {"0.7999999999999999", "0.7999999999999999"},
      {"0.1", "0.1"},
      {"1E20", "1E020"},
      {"0.000001", "1E-006"},
      {"1.0000000000000002E-7", "1.0000000000000002E-007"},
  };
  std::string description = "<params>";
  for (std::size_t i = 0; i < std::size(cases); ++i)
    description += "<param><name>F" + std::to_string(i) + "</name><type>float</type><y>" +
                   std::to_string(50 * i) + "</y></param>";
  TStringList lines = Lines(description + "</params>");
  TXMLParams dialog;
  WhenShown([&](TXMLParams& d) {
    for (std::size_t i = 0; i < std::size(cases); ++i) Retype(EditOf(d, i), cases[i].typed);
    QTest::mouseClick(d.PrintButton(), Qt::LeftButton);
  });
  EXPECT_EQ(dialog.Execute(lines, ""), "report/print");
  ASSERT_EQ(lines.Count(), static_cast<int>(std::size(cases)) + 2);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].typed);
    EXPECT_EQ(lines[static_cast<int>(i) + 1], "<member> <name>F" + std::to_string(i) +
                                                  "</name> <value><double>" + cases[i].answered +
                                                  "</double></value>  </member>");
  }
}

// A float default or saved value that the user leaves alone: shown and answered with the
// digits it needs, ordinary values shown as before.
struct TUntouchedFloat {
  const char* given;
  const char* shown;
  const char* answered;
};

const TUntouchedFloat kUntouchedFloats[] = {
    {"0.30000000000000004", "0.30000000000000004", "0.30000000000000004"},
    {"1234567890.1234567", "1234567890.1234567", "1234567890.1234567"},
    {"-0.7999999999999999", "-0.7999999999999999", "-0.7999999999999999"},
    {"1.0000000000000002E-7", "1.0000000000000002E-7", "1.0000000000000002E-007"},
    {"0.1", "0.1", "0.1"},
    {"12.5", "12.5", "12.5"},
    {"1E20", "1E20", "1E020"},
    {"0.100000000000000001", "0.1", "0.1"},
};

std::string FloatParams(bool withDefaults) {
  std::string description = "<params>";
  for (std::size_t i = 0; i < std::size(kUntouchedFloats); ++i) {
    description += "<param><name>F" + std::to_string(i) + "</name><type>float</type><y>" +
                   std::to_string(50 * i) + "</y><saveconf>true</saveconf>";
    if (withDefaults)
      description += "<defaultvalue>" + std::string(kUntouchedFloats[i].given) + "</defaultvalue>";
    description += "</param>";
  }
  return description + "</params>";
}

std::string DoubleMember(std::size_t i, const std::string& text) {
  return "<member> <name>F" + std::to_string(i) + "</name> <value><double>" + text +
         "</double></value>  </member>";
}

TEST(XMLParamsValues, AnUntouchedFloatDefaultOrSavedValueIsAnsweredExactly) {
  TFormatSettingsGuard settings;
  std::string saved_set = "<struct>";
  for (std::size_t i = 0; i < std::size(kUntouchedFloats); ++i)
    saved_set += "<member><name>F" + std::to_string(i) + "</name><value><double>" +
                 kUntouchedFloats[i].given + "</double></value></member>";
  saved_set += "</struct>";
  for (const bool from_saved_set : {false, true}) {
    SCOPED_TRACE(from_saved_set ? "saved set" : "default");
    TStringList lines = Lines(FloatParams(!from_saved_set));
    TXMLParams dialog;
    std::vector<std::string> shown;
    std::string stored;
    WhenShown([&](TXMLParams& d) {
      for (std::size_t i = 0; i < std::size(kUntouchedFloats); ++i)
        shown.push_back(EditOf(d, i)->text().toStdString());
      stored = d.Loader().GetParamsConf();
      QTest::mouseClick(d.PrintButton(), Qt::LeftButton);
    });
    ASSERT_EQ(dialog.Execute(lines, from_saved_set ? saved_set : ""), "report/print");
    ASSERT_EQ(lines.Count(), static_cast<int>(std::size(kUntouchedFloats)) + 2);
    ASSERT_EQ(shown.size(), std::size(kUntouchedFloats));
    for (std::size_t i = 0; i < std::size(kUntouchedFloats); ++i) {
      const TUntouchedFloat& c = kUntouchedFloats[i];
      SCOPED_TRACE(c.given);
      EXPECT_EQ(shown[i], c.shown);
      EXPECT_EQ(lines[static_cast<int>(i) + 1], DoubleMember(i, c.answered));
      EXPECT_NE(stored.find("<double>" + std::string(c.answered) + "</double>"), std::string::npos)
          << stored;
    }
  }
}

TEST(XMLParamsValues, ATypedDateThatDoesNotExistKeepsTheDialogOpen) {
  TFormatSettingsGuard settings;
  FormatSettings().ShortDateFormat = "dd/mm/yyyy";
  TRecordingMessageUi ui;
  TMessageUiGuard guard(&ui);
  TStringList lines = Lines(
      "<params><param><name>D</name><label>Due</label><type>date</type>"
      "<defaultvalue>20260315</defaultvalue></param></params>");
  TXMLParams dialog;
  bool open_after_first_try = false;
  WhenShown([&](TXMLParams& d) {
    // Focus moves, which end the typing, only happen in the active window.
    QApplication::setActiveWindow(&d);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
    auto* picker = dynamic_cast<TDACParamData*>(d.Loader().ParamsList().at(0).BaseParam)->Picker();
    picker->setFocus();
    picker->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClicks(picker, "31042026");
    QTest::mouseClick(d.PrintButton(), Qt::LeftButton);
    open_after_first_try = d.isVisible();
    picker->setFocus();
    picker->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClicks(picker, "30");
    QTest::mouseClick(d.PrintButton(), Qt::LeftButton);
    // A failing step fails the test instead of leaving it waiting on the dialog.
    if (d.isVisible()) d.reject();
  });
  EXPECT_NO_THROW(EXPECT_EQ(dialog.Execute(lines, ""), "report/print"));
  EXPECT_TRUE(open_after_first_try);
  ASSERT_EQ(ui.Messages.size(), 1u);
  EXPECT_EQ(ui.Messages[0].ExceptionMessage, "\"Due\" holds no valid date: '31/04/2026'");
  ASSERT_EQ(lines.Count(), 3);
  EXPECT_EQ(lines[1],
            "<member> <name>D</name> <value><dateTime.iso8601>20260430T00:00:00"
            "</dateTime.iso8601></value>  </member>");
}

// The date a user types, with or without separators and however the typing ends, is the
// date Print passes on.
TEST(XMLParamsValues, TheDialogPassesOnTheDateTyped) {
  using TEnd = std::function<void(TXMLParams&, TZULDateTimePicker*)>;
  const TEnd print = [](TXMLParams& d, TZULDateTimePicker*) {
    QTest::mouseClick(d.PrintButton(), Qt::LeftButton);
  };
  const TEnd enter = [](TXMLParams&, TZULDateTimePicker* p) { QTest::keyClick(p, Qt::Key_Return); };
  const TEnd tab_print = [&](TXMLParams& d, TZULDateTimePicker* p) {
    QTest::keyClick(p, Qt::Key_Tab);
    print(d, p);
  };
  // The calendar dropped down by its arrow and closed with Escape, then Print.
  const TEnd calendar_print = [&](TXMLParams& d, TZULDateTimePicker* p) {
    pickertest::ClickArrow(p);
    QCalendarWidget* calendar = p->calendarWidget();
    if (!QTest::qWaitFor([calendar] { return calendar->isVisible(); })) return;
    QTest::keyClick(calendar, Qt::Key_Escape);
    if (!QTest::qWaitFor([calendar] { return !calendar->isVisible(); })) return;
    print(d, p);
  };
  struct Case {
    const char* name;
    const char* format;
    const char* typed;
    TEnd end;
    const char* passed;
  };
  const Case cases[] = {
      {"separators, Enter", "dd/mm/yyyy", "29/02/2024", enter, "20240229"},
      {"separators, month before the default's", "dd/mm/yyyy", "01/02/2024", print, "20240201"},
      {"separators, Tab", "dd/mm/yyyy", "10/11/2024", tab_print, "20241110"},
      {"dots", "dd.mm.yyyy", "29.02.2024", enter, "20240229"},
      {"one-digit sections", "d/m/yyyy", "5/4/2024", print, "20240405"},
      {"month first, two-digit year", "m/d/yy", "2/29/24", enter, "20240229"},
      {"digits, then the calendar", "dd/mm/yyyy", "29022024", calendar_print, "20240229"},
      {"separators, then the calendar", "d/m/yyyy", "1/3/2025", calendar_print, "20250301"},
      {"Right after full sections", "dd/mm/yyyy", "15{Right}04{Right}2025", enter, "20250415"},
      {"Tab after full sections", "dd/mm/yyyy", "15{Tab}04{Tab}2025", print, "20250415"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFormatSettingsGuard settings;
    FormatSettings().ShortDateFormat = c.format;
    TStringList lines = Lines(
        "<params><param><name>D</name><label>Due</label><type>date</type>"
        "<defaultvalue>20260315</defaultvalue></param></params>");
    TXMLParams dialog;
    WhenShown([&](TXMLParams& d) {
      QApplication::setActiveWindow(&d);
      EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
      auto* picker =
          dynamic_cast<TDACParamData*>(d.Loader().ParamsList().at(0).BaseParam)->Picker();
      picker->setFocus();
      picker->setSelectedSection(picker->sectionAt(0));
      pickertest::TypeKeys(picker, c.typed);
      c.end(d, picker);
      // A failing step fails the test instead of leaving it waiting on the dialog.
      if (d.isVisible()) d.reject();
    });
    EXPECT_EQ(dialog.Execute(lines, ""), "report/print");
    ASSERT_EQ(lines.Count(), 3);
    EXPECT_EQ(lines[1], std::string("<member> <name>D</name> <value><dateTime.iso8601>") +
                            c.passed + "T00:00:00</dateTime.iso8601></value>  </member>");
  }
}

// A click on the picker's first section, as a user starts typing a date.
void ClickFirstSection(TZULDateTimePicker* picker) {
  auto* const edit = picker->findChild<QLineEdit*>();
  QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(6, edit->height() / 2));
}

// Enter on a typed date that does not exist answers as Print and OK do: the message names
// the field, the dialog stays open, and a date typed next is the one passed on.
TEST(XMLParamsValues, EnterOnADateThatDoesNotExistKeepsTheDialogOpen) {
  struct Case {
    const char* name;
    const char* format;
    TFormMode mode;
    const char* typed;
    const char* shown;
    const char* mended;  // typed over the first section next
    const char* passed;
  };
  const Case cases[] = {
      {"a day April lacks", "dd/mm/yyyy", mdReport, "31/04/2026", "31/04/2026", "30", "20260430"},
      {"29 February of a common year", "dd/mm/yyyy", mdReport, "29/02/2023", "29/02/2023", "28",
       "20230228"},
      {"a year not finished", "dd/mm/yyyy", mdReport, "10/11/20", "10/11/20", "10/11/2020",
       "20201110"},
      {"a year of three digits", "dd/mm/yyyy", mdReport, "10/11/202", "10/11/202", "10/11/2020",
       "20201110"},
      {"the year erased", "dd/mm/yyyy", mdReport,
       "{End}{Backspace}{Backspace}{Backspace}{Backspace}", "15/03/", "15/03/2027", "20270315"},
      {"year first", "yyyy-mm-dd", mdReport, "2026-02-30", "2026-02-30", "2026-02-28", "20260228"},
      {"month first", "mm/dd/yyyy", mdReport, "2/30/2024", "02/30/2024", "2/29/2024", "20240229"},
      {"the OK dialog", "dd/mm/yyyy", mdQuery, "31/04/2026", "31/04/2026", "30", "20260430"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFormatSettingsGuard settings;
    FormatSettings().ShortDateFormat = c.format;
    TRecordingMessageUi ui;
    TMessageUiGuard guard(&ui);
    TStringList lines = Lines(
        "<params><param><name>D</name><label>Due</label><type>date</type>"
        "<defaultvalue>20260315</defaultvalue></param></params>");
    TXMLParams dialog;
    dialog.SetFormMode(c.mode);
    std::vector<bool> open;
    WhenShown([&](TXMLParams& d) {
      QApplication::setActiveWindow(&d);
      EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
      auto* picker =
          dynamic_cast<TDACParamData*>(d.Loader().ParamsList().at(0).BaseParam)->Picker();
      ClickFirstSection(picker);
      pickertest::TypeKeys(picker, c.typed);
      QTest::keyClick(picker, Qt::Key_Return);
      open.push_back(d.isVisible());
      // Clicked again and Enter: the same answer.
      if (d.isVisible()) {
        ClickFirstSection(picker);
        QTest::keyClick(picker, Qt::Key_Return);
        open.push_back(d.isVisible());
      }
      if (d.isVisible()) {
        ClickFirstSection(picker);
        QTest::keyClicks(picker, c.mended);
        QTest::keyClick(picker, Qt::Key_Return);
      }
      // A failing step fails the test instead of leaving it waiting on the dialog.
      if (d.isVisible()) d.reject();
    });
    EXPECT_EQ(dialog.Execute(lines, ""), c.mode == mdReport ? "report/print" : "report/preview");
    EXPECT_EQ(open, (std::vector<bool>{true, true}));
    const std::string message = std::string("\"Due\" holds no valid date: '") + c.shown + "'";
    std::vector<std::string> shown;
    for (const auto& m : ui.Messages) shown.push_back(m.ExceptionMessage);
    EXPECT_EQ(shown, (std::vector<std::string>{message, message}));
    ASSERT_EQ(lines.Count(), 3);
    EXPECT_EQ(lines[1], std::string("<member> <name>D</name> <value><dateTime.iso8601>") +
                            c.passed + "T00:00:00</dateTime.iso8601></value>  </member>");
  }
}

// Digits typed into a time's hour fill its sections as a date's do; what is shown is passed.
TEST(XMLParamsValues, TheDialogPassesOnTheTimeTyped) {
  struct Case {
    const char* name;
    const char* typed;
    const char* shown;
    const char* passed;
  };
  const Case cases[] = {
      {"digits only", "1445", "14:45", "T14:45:00"},
      {"with the separator", "14:45", "14:45", "T14:45:00"},
      {"an hour of one digit", "930", "09:30", "T09:30:00"},
      {"midnight", "0005", "00:05", "T00:05:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStringList lines = Lines(
        "<params><param><name>T</name><label>At</label><type>time</type>"
        "<defaultvalue>20260315T08:30:00</defaultvalue></param></params>");
    TXMLParams dialog;
    std::string shown;
    WhenShown([&](TXMLParams& d) {
      QApplication::setActiveWindow(&d);
      EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
      auto* picker =
          dynamic_cast<TDACParamData*>(d.Loader().ParamsList().at(0).BaseParam)->Picker();
      picker->SetShortTimeFormat("HH:mm");
      ClickFirstSection(picker);
      QTest::keyClicks(picker, c.typed);
      QTest::keyClick(picker, Qt::Key_Return);
      shown = picker->text().toStdString();
      if (d.isVisible()) d.reject();
    });
    EXPECT_EQ(dialog.Execute(lines, ""), "report/print");
    EXPECT_EQ(shown, c.shown);
    ASSERT_EQ(lines.Count(), 3);
    EXPECT_EQ(lines[1], std::string("<member> <name>T</name> <value><dateTime.iso8601>18991230") +
                            c.passed + "</dateTime.iso8601></value>  </member>");
  }
}

// Escape closes the drop-down tree after a search as before one: the value stays, and a
// click on Print afterwards passes it on.
TEST(XMLParamsValues, EscapeAfterASearchClosesTheDropDownTreeAndKeepsItsValue) {
  struct Case {
    const char* name;
    const char* searched;  // typed into the tree, which hands on to the search box
  };
  const Case cases[] = {{"no search", ""}, {"digits", "555"}, {"letters", "sto"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TStringList lines = Lines(
        "<params><param><name>G</name><label>Store</label><type>combotree</type><values>"
        "<item><ID>1</ID><PARENT_ID></PARENT_ID><TEXT>Stores</TEXT></item>"
        "<item><ID>55550</ID><PARENT_ID>1</PARENT_ID><TEXT>Store 55550</TEXT></item>"
        "<item><ID>77777</ID><PARENT_ID>1</PARENT_ID><TEXT>Store 77777</TEXT></item>"
        "</values><defaultvalue>77777</defaultvalue><w>200</w></param></params>");
    TXMLParams dialog;
    bool closed = false;
    std::string kept;
    WhenShown([&](TXMLParams& d) {
      QApplication::setActiveWindow(&d);
      EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
      auto* combo = dynamic_cast<TDACParamDropDownTree*>(d.Loader().ParamsList().at(0).BaseParam)
                        ->LookupTree();
      QTest::mouseClick(combo, Qt::LeftButton);
      TLookupTreeForm* form = combo->TreeForm();
      if (!QTest::qWaitFor([form] { return form->isVisible(); })) return d.reject();
      QTest::keyClicks(QApplication::focusWidget(), c.searched);
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
      closed = QTest::qWaitFor([form] { return !form->isVisible(); }, 500);
      kept = VarToStr(combo->KeyValue());
      QTest::mouseClick(d.PrintButton(), Qt::LeftButton);
      if (d.isVisible()) QTest::mouseClick(d.PrintButton(), Qt::LeftButton);
      if (d.isVisible()) d.reject();
    });
    EXPECT_EQ(dialog.Execute(lines, ""), "report/print");
    EXPECT_TRUE(closed);
    EXPECT_EQ(kept, "77777");
    ASSERT_EQ(lines.Count(), 3);
    EXPECT_EQ(lines[1], "<member> <name>G</name> <value><string>77777</string></value>  </member>");
  }
}

// Enter on any focused editor prints and Escape cancels, as the dialog's buttons do; a
// closed single-select or drop-down tree is no exception.
TEST(XMLParamsValues, EnterPrintsAndEscapeCancelsFromEveryEditor) {
  const std::string description =
      "<params><param><name>S</name><label>Store</label><type>single</type><values>"
      "<item><ID>1</ID><TEXT>North</TEXT></item><item><ID>2</ID><TEXT>South</TEXT></item>"
      "</values><defaultvalue>2</defaultvalue></param>"
      "<param><name>G</name><label>Group</label><type>combotree</type><values>"
      "<item><ID>1</ID><PARENT_ID></PARENT_ID><TEXT>Stores</TEXT></item>"
      "<item><ID>5</ID><PARENT_ID>1</PARENT_ID><TEXT>Store 5</TEXT></item>"
      "</values><defaultvalue>5</defaultvalue><y>60</y></param>"
      "<param><name>D</name><label>Due</label><type>date</type>"
      "<defaultvalue>20260315</defaultvalue><y>120</y></param>"
      "<param><name>T</name><label>Note</label><type>string</type><y>180</y></param>"
      "<param><name>M</name><label>Many</label><type>multiple</type><values>"
      "<item><ID>1</ID><TEXT>One</TEXT></item></values><y>240</y></param></params>";
  const char* const editors[] = {"single-select", "drop-down tree", "date", "text", "multi-select"};
  for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
    for (std::size_t i = 0; i < std::size(editors); ++i) {
      SCOPED_TRACE(std::string(editors[i]) + (key == Qt::Key_Return ? ", Enter" : ", Escape"));
      TStringList lines = Lines(description);
      TXMLParams dialog;
      bool answered = false;
      std::string focused;
      WhenShown([&](TXMLParams& d) {
        QApplication::setActiveWindow(&d);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
        d.Loader().ParamsList().at(i).BaseParam->SetFocus();
        QWidget* const focus = QApplication::focusWidget();
        focused = focus != nullptr ? focus->metaObject()->className() : "";
        QTest::keyClick(focus, key);
        answered = QTest::qWaitFor([&d] { return !d.isVisible(); }, 500);
        // A failing step fails the test instead of leaving it waiting on the dialog.
        if (d.isVisible()) d.reject();
      });
      const std::string answer = dialog.Execute(lines, "");
      EXPECT_TRUE(answered) << focused;
      EXPECT_EQ(answer, key == Qt::Key_Return ? "report/print" : "");
    }
  }
}

const char* const kRoundTrip[][2] = {
    {"less than", "a<b"},
    {"closing tag", "a</string>b"},
    {"ampersand", "R&D"},
    {"written entity", "x &lt; y"},
    {"quotes", "say \"hi\" 'you'"},
    {"greater than", "b>a"},
    {"non-ASCII", "Ação São João ñ"},
};

// The dialog writes what the user typed; the script's parameter reads it back unchanged.
TEST(XMLParamsValues, TextsReachTheScriptAsTyped) {
  for (const auto& c : kRoundTrip) {
    const char* const text = c[1];
    SCOPED_TRACE(c[0]);
    TStringList lines = Lines(std::string("<params><param><name>P&lt;1&gt;</name>") +
                              "<type>string</type><saveconf>true</saveconf></param></params>");
    TXMLParams dialog;
    std::string saved;
    WhenShown([&](TXMLParams& d) {
      EditOf(d, 0)->setText(QString::fromUtf8(text));
      saved = d.Loader().GetParamsConf();
      EditOf(d, 0)->clear();
      d.Loader().SetParamsConf(saved);
      QTest::mouseClick(d.PreviewButton(), Qt::LeftButton);
    });
    ASSERT_EQ(dialog.Execute(lines, ""), "report/preview");
    TDACParams params;
    ParamsFromXMLRPCStruct(lines.Text(), params);
    ASSERT_EQ(params.Count(), 1);
    EXPECT_EQ(params[0].Name(), "P<1>");
    EXPECT_EQ(params[0].AsString(), text);
  }
}

}  // namespace
}  // namespace imp
