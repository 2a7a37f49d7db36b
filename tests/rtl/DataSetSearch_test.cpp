#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rtl/Exception.h"
#include "rtl/data/DataSet.h"
#include "rtl/data/FieldTypes.h"
#include "tests/support/VectorDataSet.h"

namespace imp {
namespace {

using test::ExpectError;
using test::MakeFruits;
using test::TVectorDataSet;

int Id(TDataSet& data) { return data.FieldByName("ID")->AsInteger(); }

TEST(DataSetSearch, LocateMatchesByTheTypeOfEachKey) {
  struct Case {
    const char* name;
    const char* fields;
    std::vector<Variant> keys;
    TLocateOptions options;
    int found_id;  // 0: not found
  };
  const Case cases[] = {
      {"integer key", "ID", {3}, 0, 3},
      {"integer field against text key", "ID", {"2"}, 0, 2},
      {"exact text", "NAME", {"banana"}, 0, 2},
      {"text differs in case", "NAME", {"BANANA"}, 0, 0},
      {"case-insensitive", "NAME", {"BANANA"}, loCaseInsensitive, 2},
      {"partial key", "NAME", {"Ch"}, loPartialKey, 3},
      {"partial key, any case", "name", {"ba"}, loPartialKey | loCaseInsensitive, 2},
      {"partial key needs the start", "NAME", {"nana"}, loPartialKey, 0},
      {"trailing blanks ignored on both sides", "NAME", {"Cherry "}, 0, 3},
      {"two fields", "ID;NAME", {2, "banana"}, 0, 2},
      {"two fields, one differs", "ID;NAME", {1, "banana"}, 0, 0},
      {"null matches only null", "PRICE", {Variant::Null()}, 0, 3},
      {"float key", "PRICE", {2.25}, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto data = MakeFruits();
    data->Open();
    data->Next();
    data->Next();  // start away from the first record
    const int before = Id(*data);
    EXPECT_EQ(data->Locate(c.fields, c.keys, c.options), c.found_id != 0);
    EXPECT_EQ(Id(*data), c.found_id != 0 ? c.found_id : before);
  }
}

TEST(DataSetSearch, CaseInsensitiveKeysFoldAccentedLetters) {
  auto data = MakeFruits();
  data->AddRow({4, "CORAÇÃO", 3.0});
  data->AddRow({5, "maçã verde", 4.0});
  data->Open();
  EXPECT_TRUE(data->Locate("NAME", Variant("coração"), loCaseInsensitive));
  EXPECT_EQ(Id(*data), 4);
  EXPECT_TRUE(data->Locate("NAME", Variant("MAÇÃ"), loCaseInsensitive | loPartialKey));
  EXPECT_EQ(Id(*data), 5);
  EXPECT_FALSE(data->Locate("NAME", Variant("coracao"), loCaseInsensitive));  // accents count
  EXPECT_FALSE(data->Locate("NAME", Variant("coração"), 0));
}

TEST(DataSetSearch, LocateScrollsOnlyWhenItFinds) {
  auto data = MakeFruits();
  data->Open();
  int after_scroll = 0;
  data->AfterScroll = [&](TDataSet*) { ++after_scroll; };
  EXPECT_FALSE(data->Locate("NAME", Variant("Kiwi"), 0));
  EXPECT_EQ(after_scroll, 0);
  data->Next();
  EXPECT_EQ(Id(*data), 2);  // the cursor went back to the current record
  EXPECT_TRUE(data->Locate("NAME", Variant("Apple"), 0));
  EXPECT_EQ(after_scroll, 2);
  EXPECT_FALSE(data->Bof());
}

TEST(DataSetSearch, LookupAnswersWithoutMoving) {
  auto data = MakeFruits();
  data->Open();
  data->Next();
  EXPECT_EQ(data->Lookup("ID", Variant(3), "NAME").AsString(), "Cherry  ");
  EXPECT_TRUE(data->Lookup("ID", Variant(9), "NAME").IsNull());
  const std::vector<Variant> both = data->LookupValues("NAME", {"Apple"}, "ID;PRICE");
  ASSERT_EQ(both.size(), 2U);
  EXPECT_EQ(both[0].AsInteger(), 1);
  EXPECT_DOUBLE_EQ(both[1].AsDouble(), 1.5);
  EXPECT_EQ(Id(*data), 2);
  data->Next();
  EXPECT_EQ(Id(*data), 3);
  ExpectError<EDatabaseError>([&] { data->Lookup("COLOUR", Variant(1), "ID"); },
                              "Field 'COLOUR' not found");
}

TEST(DataSetSearch, FilteredDataSetShowsOnlyAcceptedRecords) {
  auto data = MakeFruits();
  data->OnFilterRecord = [](TDataSet* d, bool& accept) {
    EXPECT_EQ(d->State(), dsFilter);
    accept = !d->FieldByName("PRICE")->IsNull();
  };
  data->Open();
  EXPECT_EQ(data->MoveBy(5), 2);  // the handler alone does not filter
  data->SetFiltered(true);
  EXPECT_EQ(Id(*data), 1);
  EXPECT_EQ(data->MoveBy(5), 1);
  EXPECT_EQ(Id(*data), 2);
  EXPECT_TRUE(data->Eof());
  EXPECT_FALSE(data->Locate("ID", Variant(3), 0));
  data->SetFiltered(false);
  EXPECT_TRUE(data->Locate("ID", Variant(3), 0));
}

TEST(DataSetSearch, LookupFieldsReadTheirLookupDataSet) {
  TVectorDataSet colours;
  colours.FieldDefs().Add("CODE", ftInteger);
  colours.FieldDefs().Add("TEXT", ftString, 10);
  colours.AddRow({1, "red"});
  colours.AddRow({2, "yellow"});
  colours.Open();
  for (const bool cached : {false, true}) {
    SCOPED_TRACE(cached ? "cached" : "direct");
    TVectorDataSet items;
    items.FieldDefs().Add("ID", ftInteger);
    items.FieldDefs().Add("COLOUR", ftInteger);
    items.AddRow({10, 2});
    items.AddRow({11, 7});
    for (const char* name : {"ID", "COLOUR"}) {
      auto* f = new TIntegerField(&items);
      f->SetFieldName(name);
      f->SetDataSet(&items);
    }
    auto* text = new TStringField(&items);
    text->SetFieldName("COLOUR_TEXT");
    text->FieldKind = fkLookup;
    text->SetLookupDataSet(&colours);
    text->KeyFields = "COLOUR";
    text->LookupKeyFields = "CODE";
    text->LookupResultField = "TEXT";
    text->LookupCache = cached;
    text->SetDataSet(&items);
    items.Open();
    EXPECT_EQ(text->AsString(), "yellow");
    items.Next();
    EXPECT_TRUE(text->IsNull());
  }
}

TEST(DataSetSearch, IncompleteLookupFieldKeepsTheDataSetClosed) {
  auto data = MakeFruits();
  auto* id = new TIntegerField(data.get());
  id->SetFieldName("ID");
  id->SetDataSet(data.get());
  auto* text = new TStringField(data.get());
  text->SetFieldName("X");
  text->FieldKind = fkLookup;
  text->SetDataSet(data.get());
  ExpectError<EDatabaseError>([&] { data->Open(); },
                              "Lookup information for field 'X' is incomplete");
  EXPECT_FALSE(data->Active());
}

TEST(DataSetSearch, LookupFieldForgetsADeletedLookupDataSet) {
  TVectorDataSet items;
  auto source = std::make_unique<TVectorDataSet>();
  auto* text = new TStringField(&items);
  text->SetLookupDataSet(source.get());
  source.reset();
  EXPECT_EQ(text->LookupDataSet(), nullptr);
}

}  // namespace
}  // namespace imp
