#include "dac/ODBCCachedUpdates.h"

#include <algorithm>
#include <deque>
#include <memory>

#include <gtest/gtest.h>

#include "dac/ODBCApi.h"
#include "rtl/Exception.h"

namespace imp {
namespace {

// A data set over rows given up front, with the update cache plugged in the way the ODBC
// data set plugs it: its own cache list, the Internal* hooks forwarded.
class TCachedDataSet : public TDataSet, public TUpdateCacheHost {
 public:
  TCachedDataSet() {
    FieldDefs().Add("ID", ftInteger);
    FieldDefs().Add("NAME", ftString, 20);
  }
  ~TCachedDataSet() override { CloseForDestroy(); }

  std::vector<std::vector<Variant>> Rows;
  bool ShowDeleted = false;  // as UpdateRecordTypes with deleted records
  TODBCCachedUpdates Updates{*this};

  // All values of the cache list, deleted records included, as "ID:NAME:status".
  std::vector<std::string> Cache() const {
    std::vector<std::string> out;
    for (const TODBCCacheRecord* const r : list_)
      out.push_back(VarToStr(r->Values[0]) + ":" + VarToStr(r->Values[1]) + ":" +
                    std::to_string(r->Status));
    return out;
  }

  TDataSet& HostDataSet() override { return *this; }
  TODBCCachedUpdates& UpdateCache() override { return Updates; }
  int CacheCount() const override { return static_cast<int>(list_.size()); }
  TODBCCacheRecord& CacheRecord(int index) override {
    return *list_.at(static_cast<std::size_t>(index));
  }
  int CacheIndexOf(int number) const override {
    const auto it = std::find_if(list_.begin(), list_.end(), [number](const TODBCCacheRecord* r) {
      return r->RecordNumber == number;
    });
    return it == list_.end() ? -1 : static_cast<int>(it - list_.begin());
  }
  TODBCCacheRecord& CacheInsert(int index) override {
    values_.emplace_back(2, Variant::Null());
    records_.push_back({usUnmodified, static_cast<int>(records_.size()), values_.back().data()});
    list_.insert(list_.begin() + index, &records_.back());
    return records_.back();
  }
  void CacheRemove(int index) override {
    TODBCCacheRecord* const record = list_.at(static_cast<std::size_t>(index));
    std::fill(record->Values, record->Values + 2, Variant::Null());
    list_.erase(list_.begin() + index);
    if (index < pos_) --pos_;
  }
  int CacheFieldCount() const override { return 2; }
  int RecordPos() const override { return pos_; }
  void SetRecordPos(int pos) override { pos_ = pos; }
  TRecordBuffer& HostActiveBuffer() override { return ActiveBuffer(); }
  bool HostShowRecord(bool shown) override { return SetHasRecord(shown); }
  void HostUpdateCursorPos() override { UpdateCursorPos(); }
  void HostResync() override { Resync(false); }

 protected:
  void InternalOpen() override {
    for (const auto& row : Rows) {
      TODBCCacheRecord& record = CacheInsert(CacheCount());
      std::copy(row.begin(), row.end(), record.Values);
    }
    open_ = true;
    pos_ = -1;
  }
  void InternalClose() override {
    list_.clear();
    Updates.Clear();
    open_ = false;
  }
  bool IsCursorOpen() const override { return open_; }
  void InternalFirst() override { pos_ = -1; }
  void InternalLast() override { pos_ = CacheCount(); }
  TGetResult GetRecord(TRecordBuffer& buffer, TGetMode mode) override {
    const int count = CacheCount();
    if (mode == gmNext) {
      do ++pos_;
      while (pos_ < count && !Shown(pos_));
      if (pos_ >= count) return pos_ = count, grEOF;
    } else if (mode == gmPrior) {
      pos_ = std::min(pos_, count);
      do --pos_;
      while (pos_ >= 0 && !Shown(pos_));
      if (pos_ < 0) return pos_ = -1, grBOF;
    } else {
      if (pos_ < 0) return grBOF;
      if (pos_ >= count) return grEOF;
      if (!Shown(pos_)) return grError;
    }
    const TODBCCacheRecord& record = *list_[static_cast<std::size_t>(pos_)];
    buffer.Values.assign(record.Values, record.Values + 2);
    buffer.Bookmark = TBookmark(record.RecordNumber);
    return grOK;
  }
  void InternalGotoBookmark(const TBookmark& bookmark) override {
    const int index = CacheIndexOf(static_cast<int>(bookmark.Value()));
    if (index < 0) throw EDatabaseError("Record not found");
    pos_ = index;
  }
  void InternalEdit() override { Updates.InternalEdit(); }
  void InternalCancel() override { Updates.InternalCancel(); }
  void InternalPost() override { Updates.InternalPost(); }
  void InternalDelete() override { Updates.InternalDelete(); }
  bool GetCanModify() const override { return Updates.CanModify(); }
  int GetRecordCount() override { return CacheCount() - Updates.DeletedRecordCount(); }
  void Notification(TComponent* component, TOperation operation) override {
    TDataSet::Notification(component, operation);
    Updates.Notification(component, operation);
  }

 private:
  bool Shown(int index) const {
    return ShowDeleted || list_[static_cast<std::size_t>(index)]->Status != usDeleted;
  }

  std::deque<std::vector<Variant>> values_;
  std::deque<TODBCCacheRecord> records_;
  std::vector<TODBCCacheRecord*> list_;
  int pos_ = -1;
  bool open_ = false;
};

// Records what it applies as "kind:ID:NAME"; fails with an ODBC error while Fail is set.
class TRecordingUpdateObject : public TODBCDataSetUpdateObject {
 public:
  using TODBCDataSetUpdateObject::TODBCDataSetUpdateObject;
  TDataSet* GetDataSet() const override { return data_set_; }
  void SetDataSet(TDataSet* data_set) override { data_set_ = data_set; }
  void Apply(TUpdateKind kind) override {
    if (Fail) throw EODBCError(3, nullptr, -2);
    Applied.push_back(std::to_string(kind) + ":" + data_set_->FieldByName("ID")->AsString() + ":" +
                      data_set_->FieldByName("NAME")->AsString());
  }
  std::vector<std::string> GetSQL(TUpdateKind kind) const override {
    return kind == ukDelete && NoDelete ? std::vector<std::string>{}
                                        : std::vector<std::string>{"statement"};
  }
  std::vector<std::string> Applied;
  bool Fail = false;
  bool NoDelete = false;

 private:
  TDataSet* data_set_ = nullptr;
};

template <class E, class F>
void ExpectError(F&& f, std::string_view text) {
  try {
    f();
    ADD_FAILURE() << "nothing raised, expected: " << text;
  } catch (const E& e) {
    EXPECT_EQ(std::string_view(e.what()), text);
  }
}

struct Fixture {
  TCachedDataSet data;
  TRecordingUpdateObject object;
  explicit Fixture(bool cached) {
    data.Rows = {{1, "a"}, {2, "b"}, {3, "c"}};
    data.Updates.SetUpdateObject(&object);
    data.Updates.SetCachedUpdates(cached);
    data.Open();
  }
  void Rename(int id, const char* name) {
    ASSERT_TRUE(data.Locate("ID", Variant(id), 0));
    data.Edit();
    data.FieldByName("NAME")->SetAsString(name);
    data.Post();
  }
};

TEST(ODBCCachedUpdates, DirectModeAppliesEachChangeAtOnce) {
  Fixture f(false);
  f.Rename(2, "B");
  f.data.Append();
  f.data.FieldByName("ID")->SetAsInteger(4);
  f.data.FieldByName("NAME")->SetAsString("d");
  f.data.Post();
  ASSERT_TRUE(f.data.Locate("ID", Variant(1), 0));
  f.data.Delete();
  EXPECT_EQ(f.object.Applied, (std::vector<std::string>{"0:2:B", "1:4:d", "2:1:a"}));
  EXPECT_EQ(f.data.Cache(), (std::vector<std::string>{"2:B:0", "3:c:0", "4:d:0"}));
  EXPECT_FALSE(f.data.Updates.UpdatesPending());

  f.object.Fail = true;
  ASSERT_TRUE(f.data.Locate("ID", Variant(3), 0));
  f.data.Edit();
  f.data.FieldByName("NAME")->SetAsString("lost?");
  EXPECT_THROW(f.data.Post(), EODBCError);
  f.data.Cancel();
  EXPECT_EQ(f.data.Cache(), (std::vector<std::string>{"2:B:0", "3:c:0", "4:d:0"}))
      << "a failed apply leaves the cache as it was";
  f.object.NoDelete = true;
  f.object.Fail = false;
  ExpectError<EDatabaseError>([&] { f.data.Delete(); },
                              "Cannot delete from dataset. (No delete query)");
}

TEST(ODBCCachedUpdates, ModesDecideWhetherTheDataSetCanBeModified) {
  TCachedDataSet data;
  data.Rows = {{1, "a"}};
  data.Open();
  EXPECT_FALSE(data.CanModify());
  data.Updates.OnUpdateRecord = [](TDataSet*, TUpdateKind, TUpdateAction& a) { a = uaApplied; };
  EXPECT_FALSE(data.CanModify()) << "a handler alone needs cached mode";
  data.Updates.SetCachedUpdates(true);
  EXPECT_TRUE(data.CanModify());
  data.Edit();
  data.FieldByName("NAME")->SetAsString("x");
  data.Post();
  EXPECT_TRUE(data.Updates.UpdatesPending());
  data.Updates.SetCachedUpdates(false);
  EXPECT_FALSE(data.Updates.UpdatesPending()) << "leaving cached mode cancels";
  EXPECT_EQ(data.FieldByName("NAME")->AsString(), "a");
  using TCall = void (TODBCCachedUpdates::*)();
  for (const TCall call :
       {TCall{&TODBCCachedUpdates::ApplyUpdates}, TCall{&TODBCCachedUpdates::CancelUpdates},
        TCall{&TODBCCachedUpdates::RevertRecord}})
    ExpectError<EDatabaseError>([&] { (data.Updates.*call)(); }, "Not in cached update mode");
}

TEST(ODBCCachedUpdates, InsertThenDeleteLeavesNoTrace) {
  Fixture f(true);
  f.data.Append();
  f.data.FieldByName("ID")->SetAsInteger(9);
  f.data.Post();
  EXPECT_EQ(f.data.Updates.UpdateStatus(), usInserted);
  EXPECT_TRUE(f.data.Updates.UpdatesPending());
  f.data.Delete();
  EXPECT_FALSE(f.data.Updates.UpdatesPending());
  EXPECT_EQ(f.data.Updates.DeletedRecordCount(), 0);
  EXPECT_EQ(f.data.Cache(), (std::vector<std::string>{"1:a:0", "2:b:0", "3:c:0"}));
  f.data.Updates.ApplyUpdates();
  EXPECT_TRUE(f.object.Applied.empty());
}

TEST(ODBCCachedUpdates, RevertRecordRestoresTheValuesBeforeTheFirstChange) {
  Fixture f(true);
  f.Rename(2, "x");
  f.Rename(2, "y");
  EXPECT_EQ(f.data.Updates.UpdateStatus(), usModified);
  f.data.Updates.RevertRecord();
  EXPECT_EQ(f.data.FieldByName("NAME")->AsString(), "b");
  EXPECT_FALSE(f.data.Updates.UpdatesPending());

  f.Rename(3, "z");
  ASSERT_TRUE(f.data.Locate("ID", Variant(3), 0));
  f.data.Delete();
  EXPECT_EQ(f.data.RecordCount(), 2);
  f.data.Updates.CancelUpdates();
  EXPECT_EQ(f.data.RecordCount(), 3);
  EXPECT_EQ(f.data.Cache(), (std::vector<std::string>{"1:a:0", "2:b:0", "3:c:0"}));
  EXPECT_EQ(f.data.Updates.DeletedRecordCount(), 0);
}

TEST(ODBCCachedUpdates, ApplyUpdatesWalksTheHistoryInOrder) {
  Fixture f(true);
  f.Rename(3, "C");
  ASSERT_TRUE(f.data.Locate("ID", Variant(1), 0));
  f.data.Delete();
  f.data.Append();
  f.data.FieldByName("ID")->SetAsInteger(4);
  f.data.FieldByName("NAME")->SetAsString("d");
  f.data.Post();
  f.data.Updates.ApplyUpdates();
  EXPECT_EQ(f.object.Applied, (std::vector<std::string>{"0:3:C", "2:1:a", "1:4:d"}));
  EXPECT_FALSE(f.data.Updates.UpdatesPending());
  EXPECT_EQ(f.data.Updates.DeletedRecordCount(), 0);
  EXPECT_EQ(f.data.RecordCount(), 3);
  EXPECT_EQ(f.data.Cache(), (std::vector<std::string>{"2:b:0", "3:C:0", "4:d:0"}));

  f.Rename(3, "again");
  f.data.Updates.RevertRecord();
  EXPECT_EQ(f.data.FieldByName("NAME")->AsString(), "C") << "reverts to the applied values";
}

TEST(ODBCCachedUpdates, HandlerAnswersDecideWhatStaysPending) {
  struct Case {
    const char* name;
    TUpdateAction answer;
    const char* error;  // what ApplyUpdates raises, or nullptr
    bool pending;
  };
  const Case cases[] = {
      {"skip leaves all pending", uaSkip, nullptr, true},
      {"fail is a user abort", uaFail, "User abort", true},
      {"abort is silent", uaAbort, "Operation aborted", true},
      {"applied clears", uaApplied, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f(true);
    std::vector<std::string> seen;
    f.data.Updates.OnUpdateRecord = [&](TDataSet* d, TUpdateKind, TUpdateAction& action) {
      seen.push_back(d->FieldByName("NAME")->AsString());
      action = c.answer;
    };
    f.Rename(1, "x");
    f.Rename(2, "y");
    if (c.error == nullptr) {
      f.data.Updates.ApplyUpdates();
      EXPECT_EQ(seen, (std::vector<std::string>{"x", "y"}));
    } else if (c.answer == uaAbort) {
      ExpectError<EAbort>([&] { f.data.Updates.ApplyUpdates(); }, c.error);
    } else {
      ExpectError<EDatabaseError>([&] { f.data.Updates.ApplyUpdates(); }, c.error);
    }
    EXPECT_EQ(f.data.Updates.UpdatesPending(), c.pending);
    f.data.Updates.CancelUpdates();
    EXPECT_EQ(f.data.Cache()[0], c.pending ? "1:a:0" : "1:x:0");
  }
}

TEST(ODBCCachedUpdates, RetryAppliesTheSameRecordAgain) {
  Fixture f(true);
  int calls = 0;
  f.data.Updates.OnUpdateRecord = [&](TDataSet*, TUpdateKind, TUpdateAction& action) {
    action = ++calls < 3 ? uaRetry : uaApplied;
  };
  f.Rename(1, "x");
  f.data.Updates.ApplyUpdates();
  EXPECT_EQ(calls, 3);
  EXPECT_FALSE(f.data.Updates.UpdatesPending());
}

TEST(ODBCCachedUpdates, AFailingHandlerIsNeverRecordedAsApplied) {
  Fixture f(true);
  f.data.Updates.OnUpdateRecord = [&](TDataSet*, TUpdateKind, TUpdateAction& action) {
    action = uaApplied;
    throw EConvertError("bad value");
  };
  f.Rename(1, "x");
  ExpectError<EConvertError>([&] { f.data.Updates.ApplyUpdates(); }, "bad value");
  EXPECT_TRUE(f.data.Updates.UpdatesPending());
  EXPECT_EQ(f.data.Cache()[0], "1:x:1");
}

TEST(ODBCCachedUpdates, OdbcErrorsGoToOnUpdateError) {
  Fixture f(true);
  f.object.Fail = true;
  std::vector<TUpdateKind> kinds;
  TUpdateAction answer = uaFail;
  f.data.Updates.OnUpdateError = [&](TDataSet*, EDatabaseError&, TUpdateKind kind,
                                     TUpdateAction& action) {
    kinds.push_back(kind);
    action = answer;
  };
  f.Rename(2, "x");
  EXPECT_THROW(f.data.Updates.ApplyUpdates(), EODBCError) << "still failing: the error itself";
  EXPECT_TRUE(f.data.Updates.UpdatesPending());
  answer = uaSkip;
  f.data.Updates.ApplyUpdates();
  EXPECT_EQ(kinds, (std::vector<TUpdateKind>{ukModify, ukModify}));
  EXPECT_TRUE(f.data.Updates.UpdatesPending());
}

TEST(ODBCCachedUpdates, UpdateObjectServesOneDataSetAtATime) {
  TCachedDataSet first, second;
  auto object = std::make_unique<TRecordingUpdateObject>();
  first.Updates.SetUpdateObject(object.get());
  second.Updates.SetUpdateObject(object.get());
  EXPECT_EQ(first.Updates.UpdateObject(), nullptr);
  EXPECT_EQ(object->GetDataSet(), &second);
  object.reset();
  EXPECT_EQ(second.Updates.UpdateObject(), nullptr) << "a freed object is dropped";
}

TEST(ODBCCachedUpdates, ModifyingADeletedRecordFails) {
  Fixture f(true);
  ASSERT_TRUE(f.data.Locate("ID", Variant(1), 0));
  f.data.Delete();
  f.data.ShowDeleted = true;
  f.data.First();
  EXPECT_EQ(f.data.Updates.UpdateStatus(), usDeleted);
  f.data.Edit();
  f.data.FieldByName("NAME")->SetAsString("x");
  ExpectError<EDatabaseError>([&] { f.data.Post(); }, "Cannot modify deleted record");
  f.data.Cancel();
  EXPECT_EQ(f.data.Cache()[0], "1:a:3");
}

}  // namespace
}  // namespace imp
