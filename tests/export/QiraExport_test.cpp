// The first program's whole conversion, headless: the QIRA fixture database in the private
// cluster, the seven embedded scripts run through TExportScriptInterface as the main window
// runs them, and the seven files compared with the golden files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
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

  struct TCase {
    const char* name;
    const char* add;
    const char* undo;
    const char* message;
  };
  const TCase cases[] = {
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
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    db.Run(c.add);
    try {
      facade->Execute(TStringList(), EmbeddedScriptTexts());
      ADD_FAILURE() << "the export ran";
    } catch (const Exception& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    db.Run(c.undo);
  }
}

}  // namespace
}  // namespace imp
