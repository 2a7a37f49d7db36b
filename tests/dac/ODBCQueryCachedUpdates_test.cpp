// Editing and cached updates of a real query on the private PostgreSQL cluster: changes stay
// in the cache until ApplyUpdates hands them to OnUpdateRecord, which writes them through.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dac/ODBCApi.h"
#include "dac/ODBCQuery.h"
#include "rtl/data/Field.h"
#include "rtl/data/FieldTypes.h"
#include "tests/dac/PgSupport.h"

namespace imp {
namespace {

using pgtest::PgConnect;
using pgtest::RunSQL;

// Reads the table straight from the connection, bypassing the query, so a test can tell cached
// changes from written ones. ODBC numbers columns from 1, so [1] is the only column. For an empty
// table string_agg gives null, which the all-deleted case expects to read as "".
std::string Rows(TODBCConnection& connection) {
  TODBCStatement select;
  select.SetConnection(&connection);
  select.SetSQL("select string_agg(id || ':' || name, ',' order by id) from cached");
  select.Execute();
  return select.Cursor().Columns()[1].AsString();
}

// Writes the record the fields show, by its kind, through a statement on the connection.
void WriteThrough(TODBCConnection& connection, TDataSet* data, TUpdateKind kind,
                  TUpdateAction& action) {
  // The statements are indexed by kind: 0 update, 1 insert, 2 delete. The tests' recorded kinds
  // follow this order, so "1:23505" is an insert and "2:3" a delete of id 3. The delete also names
  // :name so that both ParamByName calls below find a marker; ":name = :name" holds for any
  // non-null name.
  static const char* const sql[] = {"update cached set name = :name where id = :id",
                                    "insert into cached (id, name) values (:id, :name)",
                                    "delete from cached where id = :id and :name = :name"};
  TODBCStatement statement;
  statement.SetConnection(&connection);
  statement.SetSQL(sql[kind]);
  statement.Params().ParamByName("id").SetAsInteger(data->FieldByName("id")->AsInteger());
  statement.Params().ParamByName("name").SetAsString(data->FieldByName("name")->AsString());
  statement.Execute();
  // uaApplied tells ApplyUpdates the change is done. A handler that leaves uaFail makes applying
  // stop with "User abort", as a later test shows.
  action = uaApplied;
}

class ODBCQueryCachedUpdates : public ::testing::Test {
 protected:
  // The temporary table lives on the given connection, so a case with a fresh connection starts
  // again from 1:a, 2:b, 3:c.
  void Open(TODBCConnection& connection) {
    RunSQL(connection, "create temporary table cached (id integer primary key, name varchar(10))");
    RunSQL(connection, "insert into cached values (1, 'a'), (2, 'b'), (3, 'c')");
    query.SetConnection(&connection);
    query.SetSQL("select id, name from cached order by id");
    query.Open();
  }
  // Opened afresh on connection in cached mode, with the default record types, no filter
  // and a handler that applies nothing.
  void Reopen(TODBCConnection& connection) {
    // Everything an earlier case may have changed on the shared query is reset while it is closed.
    // Cached mode and the no-op handler are set only after Open.
    query.Close();
    query.SetCachedUpdates(false);
    query.SetFiltered(false);
    query.OnFilterRecord = nullptr;
    query.SetUpdateRecordTypes(UpdateStatusBit(usUnmodified) | UpdateStatusBit(usModified) |
                               UpdateStatusBit(usInserted));
    Open(connection);
    query.SetCachedUpdates(true);
    query.OnUpdateRecord = [](TDataSet*, TUpdateKind, TUpdateAction&) {};
  }
  // Posts a new name for the record with the given id. In cached mode the change stays in the
  // cache; with an update object it is written at once.
  void Rename(int id, const char* name) {
    ASSERT_TRUE(query.Locate("id", Variant(id), 0));
    query.Edit();
    query.FieldByName("name")->SetAsString(name);
    query.Post();
  }
  // One query serves every case of a test, so Reopen has to undo whatever a case changed.
  TODBCQuery query;
};

TEST_F(ODBCQueryCachedUpdates, EditsStayInTheCacheUntilApplied) {
  IMP_REQUIRE_PG(pg);
  auto connection = PgConnect(pg);
  Open(*connection);
  // With no update object, CanModify needs both cached mode and an OnUpdateRecord handler; each
  // alone is not enough.
  EXPECT_FALSE(query.CanModify());
  query.SetCachedUpdates(true);
  EXPECT_FALSE(query.CanModify());
  query.OnUpdateRecord = [&](TDataSet* data, TUpdateKind kind, TUpdateAction& action) {
    WriteThrough(*connection, data, kind, action);
  };
  EXPECT_TRUE(query.CanModify());

  Rename(2, "B");
  EXPECT_EQ(query.UpdateStatus(), usModified);
  query.Append();
  query.FieldByName("id")->SetAsInteger(4);
  query.FieldByName("name")->SetAsString("d");
  query.Post();
  ASSERT_TRUE(query.Locate("id", Variant(1), 0));
  query.Delete();
  // Three records show, 2:B, 3:c and 4:d, because the deleted record 1 is hidden. The database
  // still holds the original rows.
  EXPECT_EQ(query.RecordCount(), 3);
  EXPECT_TRUE(query.UpdatesPending());
  EXPECT_EQ(Rows(*connection), "1:a,2:b,3:c");

  // Applying passes each pending change to the handler, which writes it through on the same
  // connection and marks it applied.
  connection->ApplyUpdates({&query});
  EXPECT_FALSE(query.UpdatesPending());
  // Record 1 is deleted, 2 renamed and 4 inserted, and the query keeps showing the same three
  // records.
  EXPECT_EQ(Rows(*connection), "2:B,3:c,4:d");
  EXPECT_EQ(query.RecordCount(), 3);
  query.First();
  EXPECT_EQ(query.FieldByName("name")->AsString(), "B");
}

TEST_F(ODBCQueryCachedUpdates, AnUpdateErrorIsHandledByTheEvent) {
  IMP_REQUIRE_PG(pg);
  auto connection = PgConnect(pg);
  Open(*connection);
  query.SetCachedUpdates(true);
  query.OnUpdateRecord = [&](TDataSet* data, TUpdateKind kind, TUpdateAction& action) {
    WriteThrough(*connection, data, kind, action);
  };
  std::vector<std::string> errors;
  // The handler records the kind and the first diagnostic's SQLSTATE. uaSkip leaves that change
  // pending and lets applying go on to the next one.
  query.OnUpdateError = [&](TDataSet*, EDatabaseError& error, TUpdateKind kind,
                            TUpdateAction& action) {
    errors.push_back(std::to_string(kind) + ":" +
                     dynamic_cast<EODBCError&>(error).DiagRecs()[0].SQLState());
    action = uaSkip;
  };
  Rename(3, "C");
  query.Append();
  query.FieldByName("id")->SetAsInteger(1);  // the key is taken
  query.FieldByName("name")->SetAsString("x");
  query.Post();

  query.ApplyUpdates();
  // Only the insert (kind 1) fails on the taken key; the rename of record 3 was written.
  EXPECT_EQ(errors, std::vector<std::string>{"1:23505"});
  EXPECT_TRUE(query.UpdatesPending());  // the skipped insert
  EXPECT_EQ(Rows(*connection), "1:a,2:b,3:C");

  // CancelUpdates drops the skipped insert, leaving only the three fetched records.
  query.CancelUpdates();
  EXPECT_FALSE(query.UpdatesPending());
  EXPECT_EQ(query.RecordCount(), 3);
  EXPECT_FALSE(query.Locate("name", Variant("x"), 0));
}

TEST_F(ODBCQueryCachedUpdates, WithoutAHandlerApplyingStopsWithUserAbort) {
  IMP_REQUIRE_PG(pg);
  auto connection = PgConnect(pg);
  Open(*connection);
  query.SetCachedUpdates(true);
  query.OnUpdateRecord = [](TDataSet*, TUpdateKind, TUpdateAction&) {};  // applies nothing
  Rename(1, "A");
  try {
    // The handler leaves the action at its starting uaFail, so applying stops at the first change
    // and raises "User abort".
    query.ApplyUpdates();
    FAIL() << "applied";
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "User abort");
  }
  EXPECT_TRUE(query.UpdatesPending());
  query.Close();  // pending changes go unapplied
  EXPECT_FALSE(query.UpdatesPending());
  EXPECT_EQ(Rows(*connection), "1:a,2:b,3:c");
}

// ApplyUpdates reaches every pending record even when none is visible. Deleting all rows gives
// three deletes, kind 2 for ids 1 to 3. Filtering everything out still lets the one update, kind 0
// for id 2, through.
TEST_F(ODBCQueryCachedUpdates, RecordsAreShownWhileAppliedThoughNoneIsVisible) {
  IMP_REQUIRE_PG(pg);
  const struct {
    const char* name;
    std::function<void()> change;
    const char* seen;
    const char* rows;
  } cases[] = {
      {"every row deleted",
       [this] {
         while (!query.IsEmpty()) query.Delete();
       },
       "2:1,2:2,2:3", ""},
      {"every row filtered out",
       [this] {
         Rename(2, "B");
         query.OnFilterRecord = [](TDataSet*, bool& accept) { accept = false; };
         query.SetFiltered(true);
         ASSERT_TRUE(query.IsEmpty());
       },
       "0:2", "1:a,2:B,3:c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto connection = PgConnect(pg);
    // Each case gets a new connection and a reopened query, so its temporary table and cache start
    // from the three fetched rows.
    Reopen(*connection);
    std::string seen;
    query.OnUpdateRecord = [&](TDataSet* data, TUpdateKind kind, TUpdateAction& action) {
      seen += (seen.empty() ? "" : ",") + std::to_string(kind) + ":" +
              data->FieldByName("id")->AsString();
      WriteThrough(*connection, data, kind, action);
    };
    // The change runs before the recording handler is used, so seen holds only what ApplyUpdates
    // passes on.
    c.change();
    query.ApplyUpdates();
    EXPECT_EQ(seen, c.seen);
    EXPECT_EQ(Rows(*connection), c.rows);
    EXPECT_FALSE(query.UpdatesPending());
  }
}

TEST_F(ODBCQueryCachedUpdates, AUnidirectionalQueryRefusesCachedEditing) {
  IMP_REQUIRE_PG(pg);
  auto connection = PgConnect(pg);
  // The query is made unidirectional before Open, so the setting holds for the whole cursor.
  query.SetUniDirectional(true);
  Open(*connection);
  query.SetCachedUpdates(true);
  query.OnUpdateRecord = [&](TDataSet* data, TUpdateKind kind, TUpdateAction& action) {
    WriteThrough(*connection, data, kind, action);
  };
  const struct {
    const char* name;
    void (TDataSet::*edit)();
  } edits[] = {{"Edit", &TDataSet::Edit},
               {"Insert", &TDataSet::Insert},
               {"Append", &TDataSet::Append},
               {"Delete", &TDataSet::Delete}};
  // Each editing call must raise and leave the query in browse state on the first record, not at
  // Eof.
  for (const auto& edit : edits) {
    SCOPED_TRACE(edit.name);
    try {
      (query.*edit.edit)();
      ADD_FAILURE() << "edited";
    } catch (const EDatabaseError& e) {
      EXPECT_STREQ(e.what(), "Operation not allowed on a unidirectional dataset");
    }
    // Nothing moved.
    EXPECT_EQ(query.State(), dsBrowse);
    EXPECT_EQ(query.FieldByName("name")->AsString(), "a");
    EXPECT_FALSE(query.Eof());
  }
  // Moving forward still works, both in cached mode and after switching cached mode off, and
  // nothing reaches the table.
  query.Next();
  EXPECT_EQ(query.FieldByName("name")->AsString(), "b");
  query.SetCachedUpdates(false);
  query.Next();
  EXPECT_EQ(query.FieldByName("name")->AsString(), "c");
  EXPECT_FALSE(query.UpdatesPending());
  EXPECT_EQ(Rows(*connection), "1:a,2:b,3:c");
}

// The name field's value and old value, as "value|old".
std::string ValueAndOld(const TDataSet& data) {
  const TField* const name = data.FieldByName("name");
  return name->AsString() + "|" + name->OldValue().AsString();
}

// Each case reads "value|old" for the name. The old value is always the fetched one, however many
// edits and posts follow, until applying or CancelUpdates makes a new base.
TEST_F(ODBCQueryCachedUpdates, OldValueIsTheValueBeforeThePendingChangeInEveryState) {
  IMP_REQUIRE_PG(pg);
  const struct {
    const char* name;
    // Changes the query and reads ValueAndOld where the case says.
    std::function<std::string()> read;
    const char* seen;
  } cases[] = {
      {"browse, no change", [this] { return ValueAndOld(query); }, "a|a"},
      {"first edit",
       [this] {
         EXPECT_TRUE(query.Locate("id", Variant(2), 0));
         query.Edit();
         query.FieldByName("name")->SetAsString("B");
         return ValueAndOld(query);
       },
       "B|b"},
      {"browse after Post",
       [this] {
         Rename(2, "B");
         return ValueAndOld(query);
       },
       "B|b"},
      {"second edit",
       [this] {
         // A second edit after a post still reports the fetched "b" as old, not the posted "B".
         Rename(2, "B");
         query.Edit();
         query.FieldByName("name")->SetAsString("BB");
         return ValueAndOld(query);
       },
       "BB|b"},
      {"second edit cancelled",
       [this] {
         // Cancelling the second edit brings back the posted "B", while old stays at "b".
         Rename(2, "B");
         query.Edit();
         query.FieldByName("name")->SetAsString("BB");
         query.Cancel();
         return ValueAndOld(query);
       },
       "B|b"},
      {"deleted after a change, shown",
       [this] {
         Rename(2, "B");
         query.Delete();
         // Once deleted records are shown, the deleted record still reads its changed value and
         // its fetched one.
         query.SetUpdateRecordTypes(UpdateStatusBit(usDeleted));
         return ValueAndOld(query);
       },
       "B|b"},
      {"inserted record: no old version",
       [this] {
         // An inserted record has no fetched version, so its old value equals its value, both
         // while inserting and after Post.
         query.Append();
         query.FieldByName("id")->SetAsInteger(4);
         query.FieldByName("name")->SetAsString("d");
         const std::string inserting = ValueAndOld(query);
         query.Post();
         return inserting + " " + ValueAndOld(query);
       },
       "d|d d|d"},
      {"filtering",
       [this] {
         Rename(2, "B");
         std::string seen;
         // The filter callback is given the record with the same value and old value that browsing
         // shows.
         query.OnFilterRecord = [&seen](TDataSet* data, bool& accept) {
           accept = data->FieldByName("id")->AsInteger() == 2;
           if (accept) seen = ValueAndOld(*data);
         };
         query.SetFiltered(true);
         return seen;
       },
       "B|b"},
      {"calculating fields",
       [this] {
         // Persistent fields, gone again when the case ends.
         query.Close();
         std::vector<std::unique_ptr<TField>> fields;
         fields.push_back(std::make_unique<TIntegerField>(nullptr));
         fields.push_back(std::make_unique<TStringField>(nullptr));
         fields.push_back(std::make_unique<TStringField>(nullptr));
         const char* const names[] = {"id", "name", "shown"};
         for (std::size_t i = 0; i < fields.size(); ++i) {
           fields[i]->SetFieldName(names[i]);
           // The third field is calculated, so OnCalcFields fills it with ValueAndOld for each
           // record the query computes.
           if (i == 2) fields[i]->FieldKind = fkCalculated;
           fields[i]->SetDataSet(&query);
         }
         query.OnCalcFields = [](TDataSet* data) {
           data->FieldByName("shown")->SetAsString(ValueAndOld(*data));
         };
         query.Open();
         Rename(2, "B");
         const std::string seen = query.FieldByName("shown")->AsString();
         // The query is closed and the event cleared before the vector destroys the fields it
         // points to.
         query.Close();
         query.OnCalcFields = nullptr;
         return seen;
       },
       "B|b"},
      {"applying",
       [this] {
         Rename(2, "B");
         std::string seen;
         query.OnUpdateRecord = [&seen](TDataSet* data, TUpdateKind, TUpdateAction& action) {
           seen = ValueAndOld(*data);
           action = uaApplied;
         };
         // Inside the handler the old value is "b". After applying, the posted "B" becomes the
         // base, so both read "B".
         query.ApplyUpdates();
         return seen + " " + ValueAndOld(query);
       },
       "B|b B|B"},
      {"after CancelUpdates",
       [this] {
         Rename(2, "B");
         // CancelUpdates throws the change away, and the fetched "b" is both value and old value
         // again.
         query.CancelUpdates();
         return ValueAndOld(query);
       },
       "b|b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto connection = PgConnect(pg);
    Reopen(*connection);
    EXPECT_EQ(c.read(), c.seen);
  }
}

TEST_F(ODBCQueryCachedUpdates, AHandlerFindsTheChangedRowByItsOldValue) {
  IMP_REQUIRE_PG(pg);
  auto connection = PgConnect(pg);
  Open(*connection);
  query.SetCachedUpdates(true);
  query.OnUpdateRecord = [&](TDataSet* data, TUpdateKind, TUpdateAction& action) {
    TODBCStatement update;
    update.SetConnection(&*connection);
    // The handler finds the row by the name it had before the change, as read from OldValue.
    update.SetSQL("update cached set name = :n where name = :old");
    const TField* const name = data->FieldByName("name");
    update.Params().ParamByName("n").SetAsString(name->AsString());
    update.Params().ParamByName("old").SetAsString(name->OldValue().AsString());
    update.Execute();
    action = uaApplied;
  };
  Rename(2, "B");
  query.ApplyUpdates();
  EXPECT_EQ(Rows(*connection), "1:a,2:B,3:c");
}

// GotoBookmark either reaches the record named in reached, or raises "Record not found" without
// moving. BookmarkValid must agree with which of the two happens.
TEST_F(ODBCQueryCachedUpdates, ABookmarkOfAHiddenDeletedRecordIsNotFound) {
  IMP_REQUIRE_PG(pg);
  const struct {
    const char* name;
    // Changes record 2 after its bookmark was taken; the query then stands on record 3.
    std::function<void()> change;
    const char* reached;  // the name GotoBookmark shows, or nullptr when it fails
  } cases[] = {
      {"deleted", [this] { query.Delete(); }, nullptr},
      {"deleted, deleted records shown",
       [this] {
         query.Delete();
         // Adding usDeleted to the shown types makes the deleted record 2 reachable again. Locate
         // then puts the query back on record 3 for the check below.
         query.SetUpdateRecordTypes(query.UpdateRecordTypes() | UpdateStatusBit(usDeleted));
         EXPECT_TRUE(query.Locate("id", Variant(3), 0));
       },
       "b"},
      {"deletion cancelled",
       [this] {
         query.Delete();
         // Once the deletion is cancelled, record 2 is back with its fetched name "b".
         query.CancelUpdates();
         EXPECT_TRUE(query.Locate("id", Variant(3), 0));
       },
       "b"},
      {"modified",
       [this] {
         Rename(2, "B");
         query.Next();
       },
       "B"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto connection = PgConnect(pg);
    Reopen(*connection);
    ASSERT_TRUE(query.Locate("id", Variant(2), 0));
    const TBookmark second = query.GetBookmark();
    c.change();
    ASSERT_EQ(query.FieldByName("id")->AsInteger(), 3);
    EXPECT_EQ(query.BookmarkValid(second), c.reached != nullptr);
    try {
      query.GotoBookmark(second);
      EXPECT_EQ(query.FieldByName("name")->AsString(), c.reached != nullptr ? c.reached : "");
    } catch (const EDatabaseError& e) {
      EXPECT_EQ(c.reached, nullptr);
      EXPECT_STREQ(e.what(), "Record not found");
      // Nothing moved.
      EXPECT_EQ(query.FieldByName("name")->AsString(), "c");
      // With record 2 hidden, Prior goes from record 3 straight to record 1.
      query.Prior();
      EXPECT_EQ(query.FieldByName("name")->AsString(), "a");
    }
  }
}

// The names the query shows, in order, with the status of each record.
std::string Shown(TODBCQuery& query) {
  // Indexed by UpdateStatus: unmodified "", modified "*", inserted "+", deleted "-". The loop
  // leaves the query at Eof.
  static const char* const statuses[] = {"", "*", "+", "-"};
  std::string text;
  for (query.First(); !query.Eof(); query.Next())
    text += query.FieldByName("name")->AsString() + statuses[query.UpdateStatus()] + " ";
  return text;
}

// Each case starts with A*, BB*, c deleted and d inserted. After the undo, deleted records are
// also shown, so a c still pending appears as "c-". Every case leaves the table unchanged.
TEST_F(ODBCQueryCachedUpdates, PendingChangesAreUndoneShownAndDiscarded) {
  IMP_REQUIRE_PG(pg);
  const struct {
    const char* name;
    std::function<void()> undo;
    const char* shown;
    bool pending;
  } cases[] = {
      {"RevertRecord on the modified record",
       [this] {
         ASSERT_TRUE(query.Locate("id", Variant(2), 0));
         // RevertRecord undoes only the current record's change, turning BB* back into b; the
         // other changes stay pending.
         query.RevertRecord();
       },
       "A* b c- d+ ", true},
      {"deleted records shown",
       [this] {
         // Shown types are limited to deleted and inserted; the line after the case adds usDeleted
         // again, which it already has.
         query.SetUpdateRecordTypes(UpdateStatusBit(usDeleted) | UpdateStatusBit(usInserted));
       },
       "c- d+ ", true},
      {"CachedUpdates switched off", [this] { query.SetCachedUpdates(false); }, "a b c ", false},
      {"Refresh", [this] { query.Refresh(); }, "a b c ", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto connection = PgConnect(pg);
    Reopen(*connection);
    Rename(1, "A");
    Rename(2, "B");
    // A second rename of the same record is still shown as one modified record, BB*.
    Rename(2, "BB");
    ASSERT_TRUE(query.Locate("id", Variant(3), 0));
    query.Delete();
    query.Append();
    query.FieldByName("id")->SetAsInteger(4);
    query.FieldByName("name")->SetAsString("d");
    query.Post();
    ASSERT_EQ(Shown(query), "A* BB* d+ ");
    c.undo();
    query.SetUpdateRecordTypes(query.UpdateRecordTypes() | UpdateStatusBit(usDeleted));
    EXPECT_EQ(Shown(query), c.shown);
    EXPECT_EQ(query.UpdatesPending(), c.pending);
    EXPECT_EQ(Rows(*connection), "1:a,2:b,3:c");
  }
}

// Writes the record the fields show through the connection, as a concrete one would.
class TWritingUpdateObject : public TODBCDataSetUpdateObject {
 public:
  explicit TWritingUpdateObject(TODBCConnection& connection) : connection_(connection) {}
  TDataSet* GetDataSet() const override { return dataSet_; }
  void SetDataSet(TDataSet* dataSet) override { dataSet_ = dataSet; }
  // Writes the change at once and ignores the action WriteThrough sets. A refused statement raises
  // out of Apply.
  void Apply(TUpdateKind kind) override {
    TUpdateAction action = uaFail;
    WriteThrough(connection_, dataSet_, kind, action);
  }
  std::vector<std::string> GetSQL(TUpdateKind) const override { return {"written"}; }

 private:
  TODBCConnection& connection_;
  TDataSet* dataSet_ = nullptr;
};

TEST_F(ODBCQueryCachedUpdates, DirectModeWritesEachChangeThroughTheUpdateObject) {
  IMP_REQUIRE_PG(pg);
  auto connection = PgConnect(pg);
  Open(*connection);
  TWritingUpdateObject object(*connection);
  // SetUpdateObject gives the object the query as its data set. Without cached mode, CanModify is
  // then true and each Post and Delete goes through Apply at once.
  query.SetUpdateObject(&object);
  EXPECT_EQ(object.GetDataSet(), &query);
  EXPECT_TRUE(query.CanModify());
  Rename(2, "B");
  EXPECT_EQ(Rows(*connection), "1:a,2:B,3:c");
  query.Insert();
  query.FieldByName("id")->SetAsInteger(4);
  query.FieldByName("name")->SetAsString("d");
  query.Post();
  EXPECT_EQ(Rows(*connection), "1:a,2:B,3:c,4:d");
  ASSERT_TRUE(query.Locate("id", Variant(1), 0));
  query.Delete();
  EXPECT_EQ(Rows(*connection), "2:B,3:c,4:d");
  EXPECT_FALSE(query.UpdatesPending());
  EXPECT_EQ(query.RecordCount(), 3);
  // A change the database refuses stays out of the cache.
  ASSERT_TRUE(query.Locate("id", Variant(3), 0));
  query.Insert();
  query.FieldByName("id")->SetAsInteger(2);
  query.FieldByName("name")->SetAsString("x");
  // Id 2 is taken, so the write fails. Post raises the driver's error, and the record stays in
  // insert state until Cancel.
  EXPECT_THROW(query.Post(), EODBCError);
  query.Cancel();
  EXPECT_EQ(query.RecordCount(), 3);
  EXPECT_FALSE(query.Locate("name", Variant("x"), 0));
  query.SetUpdateObject(nullptr);
  // Detaching the object also clears the data set it holds.
  EXPECT_EQ(object.GetDataSet(), nullptr);
}

}  // namespace
}  // namespace imp
