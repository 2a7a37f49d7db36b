// The first program's whole conversion, headless: the QIRA fixture database in the private
// cluster, the seven embedded scripts run through TExportScriptInterface as the main window
// runs them, and the seven files compared with the golden files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "common/DeploymentDefaults.h"
#include "export/ExportScriptInterface.h"
#include "export/SQLList.h"
#include "importers/qira/scripts/EmbeddedScripts.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "tests/export/QiraFixture.h"

namespace imp {
namespace {

using exporttest::kSourceRoot;
using exporttest::TScratchDatabase;
using exporttest::TSettingsFolder;

const std::filesystem::path kFixture = kSourceRoot / "tests/fixtures/qira";
const char* const kFiles[] = {"crvntprm.000", "crvnmfam.000", "crvnmart.000", "crvnmemp.000",
                              "crvnmcli.000", "crvnhapy.000", "crvntaut.000"};

// The script texts as the main window takes them from its embedded list's items.
TStringList EmbeddedScriptTexts() {
  TSQLList list;
  for (const auto& file : qira::EmbeddedScripts()) {
    TListItem& item = list.SQLList().Add();
    item.Name = std::string(file.Name);
    item.SQL().SetText(file.Bytes);
  }
  TStringList texts;
  for (int i = 0; i < list.SQLList().Count(); ++i)
    texts.Add(list.SQLList().GetItem(i).SQL().Text());
  return texts;
}

std::multiset<std::string> LineSet(const std::string& bytes) {
  std::multiset<std::string> lines;
  std::size_t start = 0;
  for (std::size_t at = bytes.find("\r\n"); at != std::string::npos;
       start = at + 2, at = bytes.find("\r\n", start))
    lines.insert(bytes.substr(start, at - start));
  if (start < bytes.size()) lines.insert("unterminated: " + bytes.substr(start));
  return lines;
}

bool Unordered(const std::string& name) {
  const std::string list = testing::ReadText((kFixture / "expected/UNORDERED").string());
  return list.find(name) != std::string::npos;
}

void ExpectGoldenFile(const std::filesystem::path& folder, const std::string& name) {
  SCOPED_TRACE(name);
  ASSERT_TRUE(std::filesystem::exists(folder / name));
  const std::string actual = testing::ReadText((folder / name).string());
  const std::string expected = testing::ReadText((kFixture / "expected" / name).string());
  if (Unordered(name)) {
    EXPECT_EQ(LineSet(actual), LineSet(expected));
  } else {
    EXPECT_EQ(actual, expected);
  }
}

// Rows added to the source, the message that then stops the export, and the statements
// that take the rows out again.
struct TStopCase {
  const char* name;
  const char* add;
  const char* undo;
  const char* message;
};

void ExpectEachStopsTheExport(const TScratchDatabase& db, TExportScriptInterface& facade,
                              std::span<const TStopCase> cases) {
  for (const TStopCase& c : cases) {
    SCOPED_TRACE(c.name);
    db.Run(c.add);
    try {
      facade.Execute(TStringList(), EmbeddedScriptTexts());
      ADD_FAILURE() << "the export ran";
    } catch (const Exception& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    db.Run(c.undo);
  }
}

class QiraExport : public ::testing::Test {
 protected:
  // The window's overload: source kind 3 (PostgreSQL) on the scratch database.
  std::unique_ptr<TExportScriptInterface> MakeInterface(const testenv::PgAddress& pg,
                                                        const TScratchDatabase& db) {
    auto facade =
        std::make_unique<TExportScriptInterface>("", "", 3, pg.host, db.Name(), 0, "", "");
    // The export directory does not exist yet: the run makes it.
    facade->OutputDir = output_.string();
    facade->DataIni = EncodeDate(2026, 3, 1) + 0.6;
    facade->DataFim = EncodeDate(2026, 3, 7);
    return facade;
  }

  const TDeploymentDefaultsOverride defaults_{kSourceRoot / "deploy/defaults.ini"};
  testing::TTempDir work_;
  const std::filesystem::path output_ = work_.Path() / "output";
};

TEST_F(QiraExport, WritesTheSevenFilesAgainOnASecondRunAndKeepsAnOldFileForNoRows) {
  IMP_REQUIRE_PG(pg);
  TScratchDatabase db(pg, "imp_qira_e2e");
  db.Load(kFixture / "schema.sql");
  db.Load(kFixture / "rows.sql");
  TSettingsFolder settings(pg);
  auto facade = MakeInterface(pg, db);
  const TStringList scripts = EmbeddedScriptTexts();
  const TStringList noStores;

  facade->Execute(noStores, scripts);
  for (const char* name : kFiles) ExpectGoldenFile(output_, name);
  // Seven days from 1 March move on to 8 to 14 March; the time of day was dropped.
  EXPECT_EQ(facade->DataIni, EncodeDate(2026, 3, 8));
  EXPECT_EQ(facade->DataFim, EncodeDate(2026, 3, 14));
  EXPECT_EQ(ReadIniValue(TIniValueKind::String, "DIRECTORY", "OUTPUT", "", "").AsString(),
            output_.string());
  EXPECT_EQ(ReadIniSection("ODBCMSSQL", ""),
            "Driver=SQL Native Client\r\nTrusted_Connection=Yes\r\nQuotedId=No\r\nAnsiNPW=No\r\n"
            "MARS_Connection=Yes");

  // The work tables now exist: the scripts take their "delete from" branch.
  for (const char* name : kFiles) std::filesystem::remove(output_ / name);
  facade->Execute(noStores, scripts);
  for (const char* name : kFiles) ExpectGoldenFile(output_, name);

  db.Load(kFixture / "rows_empty_customers.sql");
  testing::WriteText((output_ / "crvnmcli.000").string(), "earlier run\r\n");
  facade->Execute(noStores, scripts);
  EXPECT_EQ(testing::ReadText((output_ / "crvnmcli.000").string()), "earlier run\r\n");
  ExpectGoldenFile(output_, "crvntaut.000");
}

TEST_F(QiraExport, AFailingScriptStopsTheListAndKeepsTheDates) {
  IMP_REQUIRE_PG(pg);
  TScratchDatabase db(pg, "imp_qira_fail");
  db.Load(kFixture / "schema.sql");
  db.Load(kFixture / "rows.sql");
  db.Run("drop table clerks");
  TSettingsFolder settings(pg);
  auto facade = MakeInterface(pg, db);

  try {
    facade->Execute(TStringList(), EmbeddedScriptTexts());
    ADD_FAILURE() << "the employee script ran without its table";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("clerks"), std::string::npos) << e.what();
  }
  for (const char* name : {"crvntprm.000", "crvnmfam.000", "crvnmart.000"})
    ExpectGoldenFile(output_, name);
  for (const char* name : {"crvnmemp.000", "crvnmcli.000", "crvnhapy.000", "crvntaut.000"})
    EXPECT_FALSE(std::filesystem::exists(output_ / name)) << name;
  EXPECT_EQ(facade->DataIni, EncodeDate(2026, 3, 1) + 0.6);
  EXPECT_EQ(facade->DataFim, EncodeDate(2026, 3, 7));
}

// Rates of products that hold none are no rates: a null must not take code 1.
TEST_F(QiraExport, LeavesNullTaxRatesOutOfTheRates) {
  IMP_REQUIRE_PG(pg);
  TScratchDatabase db(pg, "imp_qira_nullvat");
  db.Load(kFixture / "schema.sql");
  db.Load(kFixture / "rows.sql");
  db.Run(
      "alter table products alter column sell_vat1 drop not null, "
      "alter column sell_vat2 drop not null;"
      "insert into products (id, name, sell_vat1, sell_vat2, deleted) "
      "values (20, 'Sem taxa', null, null, 1), (21, 'Meia taxa', 13, null, 1)");
  TSettingsFolder settings(pg);
  MakeInterface(pg, db)->Execute(TStringList(), EmbeddedScriptTexts());
  for (const char* name : kFiles) ExpectGoldenFile(output_, name);
}

// The codes of families, sub-families, printing zones and tax rates have two, two, two and
// one digits in the import files: one more stops the export instead of writing a code
// that another one already has.
TEST_F(QiraExport, StopsWhenACodeOutgrowsTheImportFormat) {
  IMP_REQUIRE_PG(pg);
  TScratchDatabase db(pg, "imp_qira_limits");
  db.Load(kFixture / "schema.sql");
  db.Load(kFixture / "rows.sql");
  // At the limits: 99 families (3 + 96), 99 sub-families in family 30 (12 + 87), 99 printing
  // zones (3 + 96) and 9 tax rates (3 + 6).
  db.Run(
      "insert into groups select 1000 + g, 'Família ' || g, 0, 0 from generate_series(1, 96) g;"
      "insert into groups select 2000 + g, 'Sub ' || g, 30, 0 from generate_series(1, 87) g;"
      "insert into products (id, name, printing_zone, sell_vat1, sell_vat2) "
      "  select 1000 + g, 'Zona ' || g, 'Z' || g, 6, 6 from generate_series(1, 96) g;"
      "insert into products (id, name, sell_vat1, sell_vat2) "
      "  select 2000 + g, 'Taxa ' || g, 30 + g, 6 from generate_series(1, 6) g");
  TSettingsFolder settings(pg);
  auto facade = MakeInterface(pg, db);
  facade->Execute(TStringList(), EmbeddedScriptTexts());
  const std::string families = testing::ReadText((output_ / "crvnmfam.000").string());
  EXPECT_NE(families.find("\r\n 399Sub 87 "), std::string::npos);
  EXPECT_NE(families.find("\r\n9900Fam"), std::string::npos);
  // Zone "Z96" is the 99th; the zone code stands in columns 125 and 126.
  const std::string products = testing::ReadText((output_ / "crvnmart.000").string());
  const std::size_t line = products.find("\r\n  1096 1096     0");
  ASSERT_NE(line, std::string::npos);
  EXPECT_EQ(products.substr(line + 2 + 124, 2), "99");

  const TStopCase cases[] = {
      {"a hundredth family", "insert into groups values (1100, 'Família 100', 0, 0)",
       "delete from groups where id = 1100",
       "Too many families: the import format allows at most 99 families."},
      {"a hundredth sub-family", "insert into groups values (2100, 'Sub 100', 30, 0)",
       "delete from groups where id = 2100",
       "Too many sub-families in one family: the import format allows at most 99 sub-families "
       "per family."},
      {"a hundredth printing zone",
       "insert into products (id, name, printing_zone, sell_vat1, sell_vat2) "
       "values (1100, 'Zona 100', 'Z100', 6, 6)",
       "delete from products where id = 1100",
       "Too many printing zones: the import format allows at most 99 printing zones."},
      {"a tenth tax rate",
       "insert into products (id, name, sell_vat1, sell_vat2) values (2100, 'Taxa 10', 40, 6)",
       "delete from products where id = 2100",
       "Too many tax rates: the import format allows at most 9 tax rates."},
  };
  ExpectEachStopsTheExport(db, *facade, cases);
}

// A code made from a source id, or a number, that its field cannot hold whole stops the
// export: cut, it would be another record's code or another value. At their limits the
// values are written whole, and rows that no record holds are not checked.
TEST_F(QiraExport, StopsWhenASourceValueDoesNotFitItsField) {
  IMP_REQUIRE_PG(pg);
  TScratchDatabase db(pg, "imp_qira_widths");
  db.Load(kFixture / "schema.sql");
  db.Load(kFixture / "rows.sql");
  db.Run(
      "insert into lists values (99, 'Limite', 'H', '0,0,0,0,0,0,1', '10:00', '11:00'),"
      "  (98, 'Madrugada', 'H', '1,0,0,0,0,0,0', '22:00', '27:46'),"
      "  (100, 'Sem dias', 'H', '0,0,0,0,0,0,0', '22:00', '28:00'),"
      "  (101, 'Precos', 'P', '1,1,1,1,1,1,1', '10:00', '11:00');"
      "insert into customers (id, name) values (999999, 'Limite');"
      "insert into products (id, name, sell_vat1, sell_vat2, sell_price1, sell_price2, tare, "
      "  deleted) values (999999, 'Limite', 6, 6, -999999.9999, 9999999.9999, -999.999, 0),"
      "  (-99999, 'Negativo', 6, 6, 0, 0, 9999.999, 0),"
      "  (7654321, 'Apagado', 6, 6, -12345678.1234, 0, -12345.678, 1);"
      "insert into products_lists values (99999, 999999, 'P'), (123456, 1234567, 'H')");
  TSettingsFolder settings(pg);
  auto facade = MakeInterface(pg, db);
  facade->Execute(TStringList(), EmbeddedScriptTexts());
  const auto lineOf = [this](const char* file, const std::string& start) {
    const std::string text = "\r\n" + testing::ReadText((output_ / file).string());
    const std::size_t at = text.find("\r\n" + start);
    return at == std::string::npos ? std::string("no line ") + start
                                   : text.substr(at + 2, text.find("\r\n", at + 2) - at - 2);
  };
  EXPECT_EQ(lineOf("crvnhapy.000", "99"), "99 1636000396001");
  EXPECT_EQ(lineOf("crvnhapy.000", "98"), "98 1079200999601");
  EXPECT_EQ(lineOf("crvnmcli.000", "999999").substr(0, 18), "999999     0Limite");
  const std::string limit = lineOf("crvnmart.000", "999999");
  ASSERT_EQ(limit.size(), 265u) << limit;
  EXPECT_EQ(limit.substr(128, 24), "-999999.99999999999.9999");
  EXPECT_EQ(limit.substr(215, 8), "-999.999");
  EXPECT_EQ(lineOf("crvnmart.000", "-99999").substr(215, 8), "9999.999");
  EXPECT_EQ(lineOf("crvntaut.000", "-99999"), "-99999999999   1.0000     0       0   0.000");

  const TStopCase cases[] = {
      {"a happy-hour list of three digits",
       "insert into lists values (123, 'Tarde', 'H', '0,1,0,0,0,0,0', '17:00', '18:00')",
       "delete from lists where id = 123",
       "Value does not fit the import format: lists.id 123 for field code of crvnhapy.000, "
       "which holds at most 2 characters."},
      {"a happy hour that ends past 27:46",
       "insert into lists values (50, 'Noite', 'H', '0,1,0,0,0,0,0', '22:00', '28:00')",
       "delete from lists where id = 50",
       "Value does not fit the import format: lists.end_hour 28:00 for field endtime of "
       "crvnhapy.000, which holds at most 5 characters."},
      {"a happy hour that starts past 27:46",
       "insert into lists values (50, 'Noite', 'H', '0,0,0,0,0,0,1', '27:47', '27:50')",
       "delete from lists where id = 50",
       "Value does not fit the import format: lists.start_hour 27:47 for field starttime of "
       "crvnhapy.000, which holds at most 5 characters."},
      {"a customer of seven digits", "insert into customers (id, name) values (1234567, 'Sete')",
       "delete from customers where id = 1234567",
       "Value does not fit the import format: customers.id 1234567 for field code of "
       "crvnmcli.000, which holds at most 6 characters."},
      {"a product of seven digits",
       "insert into products (id, name, sell_vat1, sell_vat2) values (1234567, 'Sete', 6, 6)",
       "delete from products where id = 1234567",
       "Value does not fit the import format: products.id 1234567 for field CODE of "
       "crvnmart.000, which holds at most 6 characters."},
      {"a negative product of seven characters",
       "insert into products (id, name, sell_vat1, sell_vat2) values (-100000, 'Menos', 6, 6)",
       "delete from products where id = -100000",
       "Value does not fit the import format: products.id -100000 for field CODE of "
       "crvnmart.000, which holds at most 6 characters."},
      {"a long negative price",
       "insert into products (id, name, sell_vat1, sell_vat2, sell_price1) "
       "values (50, 'Caro', 6, 6, -1234567.1234)",
       "delete from products where id = 50",
       "Value does not fit the import format: products.sell_price1 -1234567.1234 for field "
       "PRICE1 of crvnmart.000, which holds at most 12 characters with 4 decimals."},
      {"a price of eight digits",
       "insert into products (id, name, sell_vat1, sell_vat2, sell_price5) "
       "values (50, 'Caro', 6, 6, 10000000)",
       "delete from products where id = 50",
       "Value does not fit the import format: products.sell_price5 10000000.0000 for field "
       "PRICE5 of crvnmart.000, which holds at most 12 characters with 4 decimals."},
      {"a price with five decimals",
       "alter table products alter column sell_price2 type numeric(14,6);"
       "insert into products (id, name, sell_vat1, sell_vat2, sell_price2) "
       "values (50, 'Caro', 6, 6, 1.23456)",
       "delete from products where id = 50;"
       "alter table products alter column sell_price2 type numeric(12,4)",
       "Value does not fit the import format: products.sell_price2 1.234560 for field PRICE2 "
       "of crvnmart.000, which holds at most 12 characters with 4 decimals."},
      {"a long negative tare",
       "insert into products (id, name, sell_vat1, sell_vat2, tare) "
       "values (50, 'Pesado', 6, 6, -1234.567)",
       "delete from products where id = 50",
       "Value does not fit the import format: products.tare -1234.567 for field NET_WEIGHT of "
       "crvnmart.000, which holds at most 8 characters with 3 decimals."},
      {"a tax rate with three decimals",
       "alter table products alter column sell_vat1 type numeric(6,3);"
       "insert into products (id, name, sell_vat1, sell_vat2) values (50, 'Taxa', 13.125, 6)",
       "delete from products where id = 50;"
       "alter table products alter column sell_vat1 type numeric(5,2)",
       "Value does not fit the import format: products.sell_vat1 13.125 for field PARAM_VALUE "
       "of crvntprm.000, which holds at most 10 digits with 2 decimals."},
      {"a millionth clerk",
       "insert into clerks select 100 + g, 'c' || g, 0 from generate_series(1, 999996) g",
       "delete from clerks where id > 100",
       "Too many employees: the import format allows at most 999999 employees."},
      {"an authorisation list of six digits", "insert into products_lists values (123456, 1, 'P')",
       "delete from products_lists where list_id = 123456 and kind = 'P'",
       "Value does not fit the import format: products_lists.list_id 123456 for field code of "
       "crvntaut.000, which holds at most 6 characters, minus sign included."},
      {"an authorised product of seven digits",
       "insert into products_lists values (3, 1234567, 'P')",
       "delete from products_lists where product_id = 1234567 and kind = 'P'",
       "Value does not fit the import format: products_lists.product_id 1234567 for field "
       "product_code of crvntaut.000, which holds at most 6 characters."},
  };
  ExpectEachStopsTheExport(db, *facade, cases);
}

// A happy hour is read only when written hh:mm with minutes 00 to 59 (a char column pads it);
// other text would be read as another time, so it stops the export naming the column and the
// value. A null hour is 0.
TEST_F(QiraExport, StopsOnAHappyHourNotWrittenHhMm) {
  IMP_REQUIRE_PG(pg);
  TScratchDatabase db(pg, "imp_qira_hours");
  db.Load(kFixture / "schema.sql");
  db.Load(kFixture / "rows.sql");
  db.Run(
      "alter table lists alter column start_hour type char(8), "
      "alter column end_hour type char(8);"
      "insert into lists values (60, 'Sem hora', 'H', '0,0,1,0,0,0,0', null, '09:30')");
  TSettingsFolder settings(pg);
  auto facade = MakeInterface(pg, db);
  facade->Execute(TStringList(), EmbeddedScriptTexts());
  const std::multiset<std::string> lines =
      LineSet(testing::ReadText((output_ / "crvnhapy.000").string()));
  EXPECT_EQ(lines.count("60 12    0342001"), 1u);
  EXPECT_EQ(lines.count(" 1 1134200396001"), 1u);

  struct THourCase {
    const char* start;
    const char* end;
    const char* message;  // names the column and the value
  };
  const THourCase hours[] = {
      {"0930", "10:00", "lists.start_hour 0930 for field starttime"},
      {"09:00", "12:75", "lists.end_hour 12:75 for field endtime"},
      {"09:3", "10:00", "lists.start_hour 09:3 for field starttime"},
      {"09:00", "23:59:59", "lists.end_hour 23:59:59 for field endtime"},
      {"-1:00", "10:00", "lists.start_hour -1:00 for field starttime"},
      {"9:30", "10:00", "lists.start_hour 9:30 for field starttime"},
      {"09:00", "ab:cd", "lists.end_hour ab:cd for field endtime"},
      {"09.30", "10:00", "lists.start_hour 09.30 for field starttime"},
      {"09:00", "", "lists.end_hour  for field endtime"},
  };
  std::vector<std::string> texts;  // an insert and a message per case
  for (const THourCase& h : hours) {
    texts.push_back(std::string("insert into lists values (50, 'Noite', 'H', '0,1,0,0,0,0,0', '") +
                    h.start + "', '" + h.end + "')");
    texts.push_back(std::string("Value does not fit the import format: ") + h.message +
                    " of crvnhapy.000, which holds at most 5 characters, the seconds of a time "
                    "written hh:mm.");
  }
  std::vector<TStopCase> cases;
  for (std::size_t i = 0; i < std::size(hours); ++i)
    cases.push_back({hours[i].message, texts[2 * i].c_str(), "delete from lists where id = 50",
                     texts[2 * i + 1].c_str()});
  ExpectEachStopsTheExport(db, *facade, cases);
}

// Prices, tares and rates of float or money columns are checked and written as the decimal
// the database makes of them, as numeric ones are: a float's representation error is no fifth
// decimal, and a value whose decimal does not fit stops the export whatever its type.
TEST_F(QiraExport, ChecksFloatAndMoneyValuesByTheirDecimal) {
  struct TTypeCase {
    const char* type;
    const char* values;  // float sums a hair off the fixture's decimals, or nullptr
    TStopCase stop;
  };
  const TTypeCase cases[] = {
      {"real",
       nullptr,
       {"a real tare whose fourth decimal does not fit",
        "update products set tare = 999.9999 where id = 7",
        "update products set tare = 0.2 where id = 7",
        "Value does not fit the import format: products.tare 999.9999 for field NET_WEIGHT of "
        "crvnmart.000, which holds at most 8 characters with 3 decimals."}},
      {"double precision",
       "update products set sell_price2 = 0.7::float8 + 0.1 where id = 2;"
       "update products set tare = 0.3::float8 - 0.1, sell_price3 = 1.1::float8 * 3 - 0.3 "
       "  where id = 7",
       {"a double with five decimals", "update products set sell_price2 = 1.23456 where id = 2",
        "update products set sell_price2 = 0.8 where id = 2",
        "Value does not fit the import format: products.sell_price2 1.23456 for field PRICE2 of "
        "crvnmart.000, which holds at most 12 characters with 4 decimals."}},
      {"money",
       nullptr,
       {"ten million as money", "update products set sell_price5 = 10000000 where id = 2",
        "update products set sell_price5 = 1.1 where id = 2",
        "Value does not fit the import format: products.sell_price5 10000000.00 for field PRICE5 "
        "of crvnmart.000, which holds at most 12 characters with 4 decimals."}},
  };
  IMP_REQUIRE_PG(pg);
  TSettingsFolder settings(pg);
  for (const TTypeCase& c : cases) {
    SCOPED_TRACE(c.type);
    TScratchDatabase db(pg, "imp_qira_types");
    db.Load(kFixture / "schema.sql");
    db.Load(kFixture / "rows.sql");
    std::string alter;
    for (const char* column : {"sell_price1", "sell_price2", "sell_price3", "sell_price4",
                               "sell_price5", "tare", "sell_vat1"})
      alter += std::string(alter.empty() ? "alter table products " : ", ") + "alter column " +
               column + " type " + c.type + " using " + column + "::" + c.type;
    db.Run(alter);
    if (c.values != nullptr) db.Run(c.values);
    std::filesystem::remove_all(output_);
    auto facade = MakeInterface(pg, db);
    try {
      facade->Execute(TStringList(), EmbeddedScriptTexts());
    } catch (const Exception& e) {
      ADD_FAILURE() << e.what();
      continue;
    }
    for (const char* name : kFiles) ExpectGoldenFile(output_, name);
    ExpectEachStopsTheExport(db, *facade, std::span(&c.stop, 1));
  }
}

// A real is read as the decimal the database shows for it, its shortest text, not rounded to
// six digits: prices, tares and rates of seven digits are written whole, the rate's code is
// found again for the product, and a real with a decimal too many stops the export. A column
// of a domain over real (or over such a domain) is a real too.
TEST_F(QiraExport, WritesRealValuesAsTheDecimalsTheDatabaseShows) {
  IMP_REQUIRE_PG(pg);
  const struct {
    const char* name;
    const char* domains;
    const char* type;
  } kinds[] = {
      {"real", "", "real"},
      {"a domain over real", "create domain price_t as real;", "price_t"},
      {"a domain over a domain over real",
       "create domain price_t as real; create domain shelf_price_t as price_t;", "shelf_price_t"},
  };
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    TScratchDatabase db(pg, "imp_qira_real");
    db.Load(kFixture / "schema.sql");
    db.Load(kFixture / "rows.sql");
    std::string alter = std::string(kind.domains) + "alter table products";
    for (const char* column : {"sell_price1", "sell_price2", "sell_price3", "sell_price4",
                               "sell_price5", "tare", "sell_vat1", "sell_vat2"})
      alter += std::string(column == std::string("sell_price1") ? " " : ", ") + "alter column " +
               column + " type " + kind.type;
    db.Run(alter +
           ";"
           "insert into products (id, name, sell_vat1, sell_vat2, sell_price1, sell_price2, "
           "  sell_price3, sell_price4, sell_price5, tare) "
           "values (70, 'Reais', 6, 12345.67, 12345.67, 99999.99, 9999999, -999999.9, 0.7, "
           "  1234.567),"
           "  (71, 'Reais negativos', 6, 6, -12345.67, 4194304.5, 0, 0, 0, -999.999)");
    TSettingsFolder settings(pg);
    auto facade = MakeInterface(pg, db);
    try {
      facade->Execute(TStringList(), EmbeddedScriptTexts());
    } catch (const Exception& e) {
      ADD_FAILURE() << e.what();
      continue;
    }

    std::multiset<std::string> rates;
    for (const std::string& line : LineSet(testing::ReadText((output_ / "crvntprm.000").string())))
      if (line.starts_with("TIVA")) rates.insert(line.substr(0, 47));
    EXPECT_EQ(rates,
              (std::multiset<std::string>{"TIVA1         12345.67%                12345.67",
                                          "TIVA2         23%                         23.00",
                                          "TIVA3         13%                         13.00",
                                          "TIVA4         6%                           6.00"}));
    std::map<std::string, std::string> products;
    for (const std::string& line : LineSet(testing::ReadText((output_ / "crvnmart.000").string())))
      products[line.substr(0, 6)] = line;
    ASSERT_EQ(products.count("    70"), 1u);
    ASSERT_EQ(products.count("    71"), 1u);
    // Tax codes in columns 127 and 128, prices from 129, the net weight from 216.
    EXPECT_EQ(products["    70"].substr(126, 62),
              "41  12345.6700  99999.99009999999.0000-999999.9000      0.7000");
    EXPECT_EQ(products["    70"].substr(215, 8), "1234.567");
    EXPECT_EQ(products["    71"].substr(126, 62),
              "44 -12345.67004194304.5000      0.0000      0.0000      0.0000");
    EXPECT_EQ(products["    71"].substr(215, 8), "-999.999");

    const TStopCase cases[] = {
        {"a real price with a fifth decimal",
         "update products set sell_price4 = 123.45678 where id = 71",
         "update products set sell_price4 = 0 where id = 71",
         "Value does not fit the import format: products.sell_price4 123.45678 for field PRICE4 "
         "of crvnmart.000, which holds at most 12 characters with 4 decimals."},
        {"a real rate with a third decimal",
         "update products set sell_vat1 = 1234.567 where id = 71",
         "update products set sell_vat1 = 6 where id = 71",
         "Value does not fit the import format: products.sell_vat1 1234.567 for field "
         "PARAM_VALUE of crvntprm.000, which holds at most 10 digits with 2 decimals."},
        {"a real price of eight digits", "update products set sell_price5 = 10000000 where id = 71",
         "update products set sell_price5 = 0 where id = 71",
         "Value does not fit the import format: products.sell_price5 10000000 for field PRICE5 "
         "of crvnmart.000, which holds at most 12 characters with 4 decimals."},
    };
    ExpectEachStopsTheExport(db, *facade, cases);
  }
}

// Float rates that are one decimal rate (7 and 0.07 * 100) are one tax code: each product is
// written once, with that code. The rate's text is the one of the column that shows decimals.
TEST_F(QiraExport, GivesFloatTaxRatesOfOneDecimalOneCode) {
  IMP_REQUIRE_PG(pg);
  TScratchDatabase db(pg, "imp_qira_floatvat");
  db.Load(kFixture / "schema.sql");
  db.Load(kFixture / "rows.sql");
  db.Run(
      "alter table products alter column sell_vat1 type double precision;"
      "insert into products (id, name, sell_vat1, sell_vat2) "
      "values (60, 'Sete', 7, 6), (61, 'Sete outra vez', 0.07::float8 * 100, 6)");
  TSettingsFolder settings(pg);
  MakeInterface(pg, db)->Execute(TStringList(), EmbeddedScriptTexts());
  std::multiset<std::string> rates;
  for (const std::string& line : LineSet(testing::ReadText((output_ / "crvntprm.000").string())))
    if (line.starts_with("TIVA")) rates.insert(line.substr(0, 47));
  EXPECT_EQ(rates, (std::multiset<std::string>{"TIVA1         23.00%                      23.00",
                                               "TIVA2         13.00%                      13.00",
                                               "TIVA3         7%                           7.00",
                                               "TIVA4         6.00%                        6.00"}));
  // The two tax codes stand in columns 127 and 128.
  std::multiset<std::string> taxes;
  for (const std::string& line : LineSet(testing::ReadText((output_ / "crvnmart.000").string())))
    if (line.starts_with("    6")) taxes.insert(line.substr(0, 6) + line.substr(126, 2));
  EXPECT_EQ(taxes, (std::multiset<std::string>{"    6034", "    6134"}));
}

// Codes of clerks follow their logins; clerks that share a login still get a code each.
TEST_F(QiraExport, GivesEveryClerkACodeOfItsOwn) {
  IMP_REQUIRE_PG(pg);
  TScratchDatabase db(pg, "imp_qira_clerks");
  db.Load(kFixture / "schema.sql");
  db.Load(kFixture / "rows.sql");
  db.Run("insert into clerks (id, login, deleted) values (7, 'ana', 0), (6, 'ana', 0)");
  TSettingsFolder settings(pg);
  MakeInterface(pg, db)->Execute(TStringList(), EmbeddedScriptTexts());
  std::multiset<std::string> codes;
  for (const std::string& line : LineSet(testing::ReadText((output_ / "crvnmemp.000").string())))
    codes.insert(line.substr(0, 10));
  EXPECT_EQ(codes, (std::multiset<std::string>{"     1admi", "     2ana ", "     3ana ",
                                               "     4ana ", "     5brun", "     6carl"}));
}

// A tab or another control character in a value is a blank in the fixed-width record, as a
// line break is: the record keeps its width and its one line.
TEST_F(QiraExport, WritesControlCharactersAsBlanks) {
  IMP_REQUIRE_PG(pg);
  TScratchDatabase db(pg, "imp_qira_controls");
  db.Load(kFixture / "schema.sql");
  db.Load(kFixture / "rows.sql");
  db.Run(
      "insert into customers (id, name, address, city) "
      "values (4, E'Ana\\tRita', E'Rua\\x01 do\\x1fSol\\x7f', E'Porto\\r\\n')");
  TSettingsFolder settings(pg);
  MakeInterface(pg, db)->Execute(TStringList(), EmbeddedScriptTexts());
  const std::string text = testing::ReadText((output_ / "crvnmcli.000").string());
  const std::size_t at = text.find("     4     0");
  ASSERT_NE(at, std::string::npos);
  const std::string line = text.substr(at, text.find("\r\n", at) - at);
  ASSERT_EQ(line.size(), 416u);
  EXPECT_EQ(line.substr(12, 105), "Ana Rita" + std::string(32, ' ') + "Rua  do Sol " +
                                      std::string(23, ' ') + "Porto  " + std::string(23, ' '));
}

}  // namespace
}  // namespace imp
