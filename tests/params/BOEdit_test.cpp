/*
 * Exercises TBOEdit, a line edit that filters typed and pasted text by its numeric kind and keeps
 * values inside minimum and maximum limits. It also cleans, validates and formats its text as the
 * focus leaves, and shows a plain number when it arrives. Every test installs TFormatSettingsGuard
 * first, under which the decimal separator is a point. Text is entered through QTest key clicks or
 * the clipboard so that the edit's own filtering runs. The focus tests share TFocusWindow and move
 * focus between the edit and a plain QLineEdit. The error test captures messages through a
 * TRecordingMessageUi installed with TMessageUiGuard.
 */
#include "params/BOEdit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "common/RecordingMessageUi.h"
#include "rtl/FormatSettings.h"

namespace imp {
namespace {

// The kind set before typing, the keys typed, and the text that must remain.
struct TTypingCase {
  const char* name;
  TKind kind;
  const char* typed;
  const char* shown;
};

TEST(BOEdit, FiltersTypedTextByKind) {
  // "1.2.3" shows that only the second point is cut while later digits stay. In the int64 case,
  // the one digit that would go past 9223372036854775807 is dropped.
  const TTypingCase cases[] = {
      {"float digits and point", eekFloat, "12.5", "12.5"},
      {"float comma stays as typed", eekFloat, "12,5", "12,5"},
      {"float letter cut", eekFloat, "1a2", "12"},
      {"float minus alone", eekFloat, "-", "-"},
      {"float negative", eekFloat, "-3.25", "-3.25"},
      {"float exponent letter forbidden", eekFloat, "1e5", "15"},
      {"float plus forbidden", eekFloat, "+1", "1"},
      {"float second point cut", eekFloat, "1.2.3", "1.23"},
      {"integer letter cut", eekInteger, "12a", "12"},
      {"integer point cut", eekInteger, "1.5", "15"},
      {"integer dollar forbidden", eekInteger, "$1", "1"},
      {"integer negative", eekInteger, "-42", "-42"},
      {"int64 large", eekInt64, "9007199254740993", "9007199254740993"},
      {"int64 overflow digit cut", eekInt64, "92233720368547758079", "9223372036854775807"},
      {"none takes anything", eekNone, "a+e$", "a+e$"},
  };
  TFormatSettingsGuard settings;
  for (const TTypingCase& c : cases) {
    SCOPED_TRACE(c.name);
    TBOEdit edit;
    edit.SetKind(c.kind);
    // Cleared first, because setting a kind can already show text (a float edit shows "0").
    edit.clear();
    QTest::keyClicks(&edit, c.typed);
    EXPECT_EQ(edit.text().toStdString(), c.shown);
  }
}

// A half-typed number is kept as it is; the value reads 0 until it is complete.
TEST(BOEdit, KeepsHalfTypedNumbersWithoutRaising) {
  struct TCase {
    const char* name;
    TKind kind;
    const char* typed;
    const char* shown;
    double value;
  };
  const TCase cases[] = {
      {"point alone", eekFloat, ".", ".", 0},
      {"minus point", eekFloat, "-.", "-.", 0},
      {"open exponent", eekFloat, "1E", "1E", 0},
      {"open negative exponent", eekFloat, "1E-", "1E-", 0},
      {"fraction typed point first", eekFloat, ".5", ".5", 0.5},
      {"exponent typed in full", eekFloat, "1E5", "1E5", 100000},
      {"integer minus alone", eekInteger, "-", "-", 0},
      {"int64 minus alone", eekInt64, "-", "-", 0},
  };
  TFormatSettingsGuard settings;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TBOEdit edit;
    edit.SetKind(c.kind);
    // The whole text is selected, so the keys replace whatever setting the kind put there.
    edit.selectAll();
    EXPECT_NO_THROW(QTest::keyClicks(&edit, c.typed));
    EXPECT_EQ(edit.text().toStdString(), c.shown);
    // A half-typed number reads 0, while ".5" and "1E5" read 0.5 and 100000.
    EXPECT_EQ(edit.Value().AsDouble(), c.value);
  }
}

TEST(BOEdit, FiltersPastedText) {
  TFormatSettingsGuard settings;
  TBOEdit edit;
  edit.SetKind(eekFloat);
  edit.clear();
  // Pasting stops at the first refused character: "12x34" keeps "12", where typing would have kept
  // the later digits too.
  QApplication::clipboard()->setText("12x34");
  edit.paste();
  EXPECT_EQ(edit.text(), "12");
  edit.SetKind(eekInteger);
  edit.clear();
  QApplication::clipboard()->setText("7e3");
  edit.paste();
  EXPECT_EQ(edit.text(), "7");
}

// Limits 0 and 100 under valInterval act as exclusive: 150 settles at 99 and 0 at 1, while a lone
// minus is left as typed.
TEST(BOEdit, TypingBeyondALimitShowsTheNearestNumberInside) {
  TFormatSettingsGuard settings;
  TBOEdit edit;
  edit.SetKind(eekInteger);
  edit.SetMinValue(0);
  edit.SetMaxValue(100);
  edit.SetValid(valInterval);
  edit.clear();
  QTest::keyClicks(&edit, "150");
  EXPECT_EQ(edit.text(), "99");
  edit.clear();
  QTest::keyClicks(&edit, "0");
  EXPECT_EQ(edit.text(), "1");
  edit.clear();
  QTest::keyClicks(&edit, "-");
  EXPECT_EQ(edit.text(), "-");
}

// Equal limits leave no number strictly between them; the edit only has to settle on a neighbour,
// 4 or 6.
TEST(BOEdit, LimitsWithoutRoomBetweenThemComeToRest) {
  TFormatSettingsGuard settings;
  TBOEdit edit;
  edit.SetKind(eekFloat);
  edit.SetMinValue(5);
  edit.SetMaxValue(5);
  edit.SetValid(valInterval);
  QTest::keyClicks(&edit, "7");
  EXPECT_TRUE(edit.text() == "4" || edit.text() == "6") << edit.text().toStdString();
}

TEST(BOEdit, ValueWritesThroughKindAndLimits) {
  TFormatSettingsGuard settings;
  TBOEdit edit;
  EXPECT_EQ(FormatSettings().DecimalSeparator, '.');
  edit.SetKind(eekFloat);
  edit.SetValue(3.75);
  EXPECT_EQ(edit.text(), "3.75");
  EXPECT_EQ(edit.Value().AsDouble(), 3.75);
  // The cursor ends after the written text, and "3.75" has 4 characters.
  EXPECT_EQ(edit.cursorPosition(), 4);

  edit.SetMaxValue(10);
  edit.SetValid(valMaxValue);
  edit.SetValue(20);
  // Under valMaxValue with maximum 10, writing 20 shows 9, one below the limit.
  EXPECT_EQ(edit.text(), "9");
  edit.SetMinValue(2);
  edit.SetValid(valInterval);
  edit.SetValue(1);
  // Under valInterval 2 to 10, writing 1 shows 3.
  EXPECT_EQ(edit.text(), "3");

  edit.SetValid(valNone);
  edit.SetKind(eekInteger);
  edit.SetValue(Variant("abc"));
  // Text that is not a number writes 0 under the integer kind.
  EXPECT_EQ(edit.text(), "0");
  edit.SetValue(Variant("41"));
  EXPECT_EQ(edit.Value().VarType(), varInteger);
  EXPECT_EQ(edit.Value().AsInteger(), 41);
  edit.SetMinValue(2.9);
  // Under the integer kind, a minimum of 2.9 is truncated to 2, not rounded.
  EXPECT_EQ(edit.MinValue(), 2);

  edit.SetKind(eekNone);
  edit.SetValue(Variant("free text"));
  EXPECT_EQ(edit.text(), "free text");
  // The free kind keeps any text, but its value reads 0 as an integer.
  EXPECT_EQ(edit.Value().AsInteger(), 0);
}

TEST(BOEdit, ValueReadsACommaAsThePoint) {
  TFormatSettingsGuard settings;
  TBOEdit edit;
  edit.SetKind(eekFloat);
  // Setting the float kind shows "0" before anything is typed.
  EXPECT_EQ(edit.text(), "0");
  edit.clear();
  QTest::keyClicks(&edit, "2,5");
  EXPECT_EQ(edit.text(), "2,5");
  // The comma stays in the text but is read as the decimal point.
  EXPECT_EQ(edit.Value().AsDouble(), 2.5);
}

TEST(BOEdit, ChangingTheKindConvertsTheValue) {
  TFormatSettingsGuard settings;
  TBOEdit edit;
  edit.SetKind(eekInt64);
  edit.SetValue(Variant(std::int64_t{12}));
  edit.SetKind(eekFloat);
  // Changing from int64 to float converts the stored 12 to a double and shows it without decimals.
  EXPECT_EQ(edit.text(), "12");
  EXPECT_EQ(edit.Value().VarType(), varDouble);
}

// Two edits in an active window, so that focus moves between them.
class TFocusWindow {
 public:
  // The widgets are owned by window through their parent. Waiting for activation lets setFocus
  // really move focus and send the focus events the tests rely on; the wait's result is not
  // checked.
  TFocusWindow() {
    auto* layout = new QVBoxLayout(&window);
    edit = new TBOEdit(&window);
    other = new QLineEdit(&window);
    layout->addWidget(edit);
    layout->addWidget(other);
    window.show();
    QApplication::setActiveWindow(&window);
    (void)QTest::qWaitForWindowActive(&window);
  }
  QWidget window;
  TBOEdit* edit;
  QLineEdit* other;
};

TEST(BOEdit, FormatsWhenTheFocusLeavesAndShowsThePlainNumberWhenItArrives) {
  TFormatSettingsGuard settings;
  TFocusWindow w;
  w.edit->SetKind(eekFloat);
  // Two decimals and a thousands separator, applied only when the focus leaves.
  w.edit->SetFormat("#,##0.00");
  w.edit->SetFormatOnExit(true);
  w.edit->SetPlaneOnEnter(true);
  w.edit->setFocus();
  w.edit->clear();
  QTest::keyClicks(w.edit, "1234.5");
  w.other->setFocus();
  EXPECT_EQ(w.edit->text(), "1,234.50");
  EXPECT_EQ(w.edit->Value().AsDouble(), 1234.5);
  w.edit->setFocus();
  EXPECT_EQ(w.edit->text(), "1234.5");
  // On arrival the whole plain text is selected.
  EXPECT_EQ(w.edit->selectedText(), "1234.5");
}

// A float that 15 digits do not read back as is shown with the digits it needs, through
// writing Value and through cleaning and plain formatting as the focus comes and goes.
TEST(BOEdit, AFloatKeepsItsValueThroughValueAndTheFocus) {
  struct Case {
    double value;
    const char* shown;
  };
  // Covers values whose round-trip text needs 17 digits, such as 0.30000000000000004, and values
  // shown in exponent form (1E17, 1E20). Alongside them, 72057594037927936 and 12000000 are shown
  // in full.
  const Case cases[] = {
      {0.30000000000000004, "0.30000000000000004"},
      {1234567890.1234567, "1234567890.1234567"},
      {0.1, "0.1"},
      {12.5, "12.5"},
      {1E20, "1E20"},
      {12000000, "12000000"},
      {4.35 * 100, "434.99999999999994"},
      {0.0001, "0.0001"},
      {-2500000, "-2500000"},
      {1234567890123456, "1234567890123456"},
      {72057594037927936.0, "72057594037927936"},
      {1E17, "1E17"},
  };
  TFormatSettingsGuard settings;
  TFocusWindow w;
  w.edit->SetKind(eekFloat);
  w.edit->SetPlaneOnEnter(true);
  w.edit->SetValidOnExit(true);
  w.edit->SetFormatOnExit(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    w.edit->SetValue(c.value);
    EXPECT_EQ(w.edit->text().toStdString(), c.shown);
    w.edit->setFocus();
    EXPECT_EQ(w.edit->text().toStdString(), c.shown);
    w.other->setFocus();
    EXPECT_EQ(w.edit->text().toStdString(), c.shown);
    // After leaving, the value equals the written double exactly.
    EXPECT_EQ(w.edit->Value().AsDouble(), c.value);
  }
  w.edit->setFocus();
  w.edit->clear();
  // A typed 16-digit fraction passes through the formatting on exit unchanged.
  QTest::keyClicks(w.edit, "0.7999999999999999");
  w.other->setFocus();
  EXPECT_EQ(w.edit->text().toStdString(), "0.7999999999999999");
}

TEST(BOEdit, ValidatesWhenTheFocusLeaves) {
  TFormatSettingsGuard settings;
  TFocusWindow w;
  w.edit->SetKind(eekFloat);
  w.edit->SetValidOnExit(true);
  w.edit->setFocus();
  w.edit->clear();
  // The trailing comma is kept while typing; validation on exit cleans the text to "5".
  QTest::keyClicks(w.edit, "5,");
  EXPECT_EQ(w.edit->text(), "5,");
  w.other->setFocus();
  EXPECT_EQ(w.edit->text(), "5");
}

TEST(BOEdit, TextThatCleansToNothingReportsTheConversionError) {
  TFormatSettingsGuard settings;
  TRecordingMessageUi ui;
  TMessageUiGuard guard(&ui);
  TFocusWindow w;
  w.edit->SetKind(eekFloat);
  w.edit->SetFormatOnExit(true);
  w.edit->setFocus();
  w.edit->clear();
  // A lone minus cleans to an empty text, so formatting on exit reports one conversion error for
  // '' and leaves the "-" in place.
  QTest::keyClicks(w.edit, "-");
  w.other->setFocus();
  ASSERT_EQ(ui.Messages.size(), 1u);
  EXPECT_EQ(ui.Messages[0].ExceptionMessage, "'' is not a valid floating point value");
  EXPECT_EQ(w.edit->text(), "-");
}

}  // namespace
}  // namespace imp
