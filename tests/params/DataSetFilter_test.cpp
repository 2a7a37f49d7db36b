/*
 * Tests a filter that ties a dataset to a line edit. Each text change starts a 200 ms timer, and
 * when it fires, by TimerTimer or by the real timer, the dataset keeps only the rows that hold
 * every kept word. Products builds a five-row table, Codes reads the visible CODE values by
 * walking it, and Search types a text and fires the timer at once. Each test sets the dataset and
 * the edit before SetActive(true). The tests then check word handling, hidden and large-integer
 * fields, events, the current row, the edit's own handler and the dataset's own filter after
 * deactivation.
 */
#include "params/DataSetFilter.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "dac/ZULMemTable.h"
#include "rtl/data/DataSet.h"

namespace imp {
namespace {

// ID (64-bit, hidden), CODE, TEXT; five rows.
std::unique_ptr<TZULMemTable> Products() {
  auto table = std::make_unique<TZULMemTable>();
  table->FieldDefs().Add("ID", ftLargeint);
  table->FieldDefs().Add("CODE", ftString, 10);
  table->FieldDefs().Add("TEXT", ftString, 40);
  table->Open();
  // ID is hidden and is a large integer, which is what the SearchIDs test needs: there "103" finds
  // nothing until SetSearchIDs(true).
  table->FieldByName("ID")->Visible = false;
  const std::vector<std::tuple<std::int64_t, std::string, std::string>> rows = {
      {101, "A1", "Red apple"},
      {102, "B2", "Green apple"},
      {103, "C3", "Red cherry"},
      {104, "D4", "Banana"},
      {105, "E5", "Redcurrant jam"}};
  for (const auto& [id, code, text] : rows) {
    table->Append();
    table->FieldByName("ID")->SetAsLargeInt(id);
    table->FieldByName("CODE")->SetAsString(code);
    table->FieldByName("TEXT")->SetAsString(text);
    table->Post();
  }
  // Leaves the cursor on the first row; KeepsTheCurrentRowNumber moves it itself before filtering.
  table->First();
  return table;
}

// Walks the dataset from First to Eof, so it sees only the rows the current filter lets through
// and leaves the cursor past the last one.
std::vector<std::string> Codes(TDataSet& data) {
  std::vector<std::string> out;
  for (data.First(); !data.Eof(); data.Next()) out.push_back(data.FieldByName("CODE")->AsString());
  return out;
}

// Types into the edit and lets the filter's timer fire.
void Search(TDataSetFilter& filter, QLineEdit& edit, const char* text) {
  edit.setText(text);
  // The text change must have started the 200 ms timer. TimerTimer is then called directly, so
  // tests need not wait, and the timer must be stopped afterwards. ASSERT_TRUE here leaves only
  // this helper, not the calling test.
  ASSERT_TRUE(filter.Timer()->isActive());
  EXPECT_EQ(filter.Timer()->interval(), 200);
  filter.TimerTimer();
  EXPECT_FALSE(filter.Timer()->isActive());
}

struct TWordsCase {
  const char* name;
  const char* text;
  std::vector<std::string> codes;
};

TEST(DataSetFilter, ShowsTheRowsHoldingEveryWordAnywhere) {
  // The cases run in order on one filter and one table, each search replacing the last. Trace of
  // the fifth case: only R, E, D and A are kept. A1 ("Red apple") and E5 ("Redcurrant jam") hold
  // all four, B2 lacks D, C3 lacks A and D4 lacks R.
  const TWordsCase cases[] = {
      {"one word inside longer words, any case", "red", {"A1", "C3", "E5"}},
      {"two words in different fields", "a1 APPLE", {"A1"}},
      {"words in any order", "cherry red", {"C3"}},
      {"no row holds the word", "kiwi", {}},
      {"a fifth word is ignored", "r e d a kiwi", {"A1", "E5"}},
      {"blanks around and between", "  green   apple ", {"B2"}},
      {"emptying shows every row", "", {"A1", "B2", "C3", "D4", "E5"}},
  };
  auto table = Products();
  QLineEdit edit;
  TDataSetFilter filter;
  filter.SetDataSet(table.get());
  filter.SetFilterEdit(&edit);
  // The dataset and the edit are set before activation; the last test shows that activation is
  // refused without a dataset.
  filter.SetActive(true);
  for (const TWordsCase& c : cases) {
    SCOPED_TRACE(c.name);
    Search(filter, edit, c.text);
    EXPECT_EQ(Codes(*table), c.codes);
  }
  // An empty search turns the dataset's filtering off rather than matching every row.
  EXPECT_FALSE(table->Filtered());
}

TEST(DataSetFilter, AccentedWordsMatchInAnyCase) {
  auto table = Products();
  // Last is E5, whose TEXT becomes upper-case accented text that the lower-case search below must
  // match.
  table->Last();
  table->Edit();
  table->FieldByName("TEXT")->SetAsString("DOCE DE MAÇÃ");
  table->Post();
  QLineEdit edit;
  TDataSetFilter filter;
  filter.SetDataSet(table.get());
  filter.SetFilterEdit(&edit);
  filter.SetActive(true);
  Search(filter, edit, "maçã doce");
  EXPECT_EQ(Codes(*table), (std::vector<std::string>{"E5"}));
  // The words are upper-cased, accents included, and kept in the order typed.
  EXPECT_EQ(filter.SearchItems(), (std::vector<std::string>{"MAÇÃ", "DOCE"}));
}

TEST(DataSetFilter, KeepsAtMostFourWordsUpperCased) {
  auto table = Products();
  QLineEdit edit;
  TDataSetFilter filter;
  filter.SetDataSet(table.get());
  filter.SetFilterEdit(&edit);
  filter.SetActive(true);
  Search(filter, edit, "one two three four five");
  // The fifth word is dropped, not joined to the fourth.
  EXPECT_EQ(filter.SearchItems(), (std::vector<std::string>{"ONE", "TWO", "THREE", "FOUR"}));
}

TEST(DataSetFilter, SearchesHiddenAndLargeIntegerFieldsOnlyWithSearchIDs) {
  auto table = Products();
  QLineEdit edit;
  TDataSetFilter filter;
  filter.SetDataSet(table.get());
  filter.SetFilterEdit(&edit);
  filter.SetActive(true);
  Search(filter, edit, "103");
  EXPECT_TRUE(Codes(*table).empty());
  filter.SetSearchIDs(true);
  // The trailing blank gives the edit a new text while, as the blank cases show, leaving the words
  // unchanged.
  Search(filter, edit, "103 ");
  EXPECT_EQ(Codes(*table), std::vector<std::string>{"C3"});
}

TEST(DataSetFilter, WaitsForTheLastChangeAndRaisesItsEvents) {
  auto table = Products();
  QLineEdit edit;
  TDataSetFilter filter;
  filter.SetDataSet(table.get());
  filter.SetFilterEdit(&edit);
  std::vector<std::string> events;
  filter.BeforeFilter = [&](TDataSetFilter*) { events.push_back("before"); };
  filter.AfterFilter = [&](TDataSetFilter*) {
    // Records whether the dataset's controls are still disabled when AfterFilter runs; the
    // expectation below wants them enabled again.
    events.push_back(table->ControlsDisabled() ? "after (disabled)" : "after");
  };
  filter.SetActive(true);
  // Two quick changes: the second restarts the timer, so the filter runs once, for "ch". Only C3
  // ("Red cherry") holds that word, and the filter raises one before event and one after event.
  edit.setText("c");
  edit.setText("ch");
  EXPECT_EQ(table->RecordCount(), 5);  // nothing filtered before the timer fires
  ASSERT_TRUE(filter.Timer()->isActive());
  // The real timer, once: the filtering follows 200 ms after the last change.
  QTRY_VERIFY_WITH_TIMEOUT(!filter.Timer()->isActive(), 2000);
  EXPECT_EQ(Codes(*table), std::vector<std::string>{"C3"});
  EXPECT_EQ(events, (std::vector<std::string>{"before", "after"}));
}

TEST(DataSetFilter, KeepsTheCurrentRowNumber) {
  auto table = Products();
  QLineEdit edit;
  TDataSetFilter filter;
  filter.SetDataSet(table.get());
  filter.SetFilterEdit(&edit);
  filter.SetActive(true);
  // Row 3 is C3, which "red" keeps; both the row number and the row itself must survive the
  // filtering.
  table->SetRecNo(3);
  Search(filter, edit, "red");
  EXPECT_EQ(table->RecNo(), 3);
  EXPECT_EQ(table->FieldByName("CODE")->AsString(), "C3");
}

TEST(DataSetFilter, TheEditsOwnHandlerRunsBeforeAndAfterDeactivation) {
  auto table = Products();
  QLineEdit edit;
  int own = 0;
  QObject::connect(&edit, &QLineEdit::textChanged, [&] { ++own; });
  TDataSetFilter filter;
  filter.SetDataSet(table.get());
  filter.SetFilterEdit(&edit);
  filter.SetActive(true);
  edit.setText("red");
  EXPECT_EQ(own, 1);
  // Applies the "red" filter so that deactivation has a filter to take back.
  filter.TimerTimer();
  // Deactivating empties the edit, which raises textChanged and so runs the edit's own handler a
  // second time.
  filter.SetActive(false);
  EXPECT_EQ(edit.text(), "");  // deactivation empties the edit
  EXPECT_EQ(own, 2);
  EXPECT_FALSE(table->Filtered());
  EXPECT_EQ(table->RecordCount(), 5);
  // After deactivation the edit's own handler still runs, but the filter no longer starts its
  // timer.
  edit.setText("green");
  EXPECT_EQ(own, 3);
  EXPECT_FALSE(filter.Timer()->isActive());
}

TEST(DataSetFilter, GivesTheDataSetItsOwnFilterBack) {
  auto table = Products();
  bool own_called = false;
  table->OnFilterRecord = [&](TDataSet*, bool& accept) {
    own_called = true;
    accept = true;
  };
  QLineEdit edit;
  TDataSetFilter filter;
  filter.SetDataSet(table.get());
  filter.SetFilterEdit(&edit);
  filter.SetActive(true);
  Search(filter, edit, "banana");
  EXPECT_EQ(Codes(*table), std::vector<std::string>{"D4"});
  // With its own OnFilterRecord the dataset stays filtered after deactivation, unlike the test
  // above, where Filtered becomes false.
  filter.SetActive(false);
  EXPECT_TRUE(table->Filtered());
  (void)Codes(*table);
  // The previous statement walks the filtered rows before this check that the dataset's own
  // handler was called.
  EXPECT_TRUE(own_called);
}

TEST(DataSetFilter, NeedsBothADataSetAndAnEditToTurnOn) {
  QLineEdit edit;
  TDataSetFilter filter;
  filter.SetFilterEdit(&edit);
  filter.SetActive(true);
  // Without a dataset, SetActive(true) leaves the filter inactive.
  EXPECT_FALSE(filter.Active());
  // A null edit is ignored: the edit set before stays.
  filter.SetFilterEdit(nullptr);
  EXPECT_EQ(filter.FilterEdit(), &edit);
}

}  // namespace
}  // namespace imp
