// The second program's whole conversion without a server: both embedded lists run through
// TExportScriptInterface with the program's run profile on a SQL Server reached through the
// FreeTDS driver (a scripted driver manager). Every text handed to the driver is compared
// with the golden statements, and the six files of each list with the golden files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/DeploymentDefaults.h"
#include "common/Settings.h"
#include "export/ExportScriptInterface.h"
#include "export/SQLList.h"
#include "importers/lumbo/LumboProfile.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "tests/common/TempDir.h"
#include "tests/lumbo/LumboDatabase.h"

namespace imp {
namespace {

using lumbotest::TSqlServerDriver;

const std::filesystem::path kRoot = IMP_SOURCE_DIR;
const std::filesystem::path kExpected = kRoot / "tests/lumbo/expected";
const char* const kFiles[] = {"crvntprm.000", "crvnmfam.000", "crvnmart.000",
                              "crvnmemp.000", "crvnmcli.000", "crvnmarm.000"};

// The script texts of a list as the main window takes them from its items.
TStringList ListTexts(std::size_t list) {
  TSQLList sql;
  for (const TEmbeddedScript& script : lumbo::LumboProfile().ScriptLists.at(list).Scripts) {
    TListItem& item = sql.SQLList().Add();
    item.Name = std::string(script.Name);
    item.SQL().SetText(script.Bytes);
  }
  TStringList texts;
  for (int i = 0; i < sql.SQLList().Count(); ++i) texts.Add(sql.SQLList().GetItem(i).SQL().Text());
  return texts;
}

// The statements one after the other, each followed by a separator line.
std::string Joined(const std::vector<std::string>& statements) {
  std::string text;
  for (const std::string& s : statements) text += s + "\n-- end of statement\n";
  return text;
}

class LumboExport : public ::testing::Test {
 protected:
  LumboExport() {
    testing::WriteText(settingsFile_, "[ODBCMSSQL]\nDriver=FreeTDS\nPort=1433\nTDS_Version=7.4\n");
    SettingsLocation().ExplicitFileName = settingsFile_;
  }
  ~LumboExport() override { SettingsLocation() = savedLocation_; }

  std::unique_ptr<TExportScriptInterface> MakeInterface() {
    auto facade = std::make_unique<TExportScriptInterface>("", "", 1, "sql.example", "lumbo", 0, "",
                                                           "", lumbo::LumboProfile().RunProfile);
    facade->OutputDir = output_.string();
    facade->DataIni = EncodeDate(2026, 3, 1);
    facade->DataFim = EncodeDate(2026, 3, 7);
    return facade;
  }

  void ExpectFiles(const std::string& edition) {
    for (const char* name : kFiles) {
      SCOPED_TRACE(edition + "/" + name);
      const std::filesystem::path golden = kExpected / edition / name;
      ASSERT_TRUE(std::filesystem::exists(output_ / name));
      EXPECT_EQ(testing::ReadText((output_ / name).string()), testing::ReadText(golden.string()));
    }
  }

  TSqlServerDriver driver_;
  const TDeploymentDefaultsOverride defaults_{kRoot / "deploy/defaults.ini"};
  testing::TTempDir work_;
  const std::string settingsFile_ = work_.File("IMP_Lumbo.ini");
  const std::filesystem::path output_ = work_.Path() / "output";
  TSettingsLocation savedLocation_ = SettingsLocation();
};

TEST_F(LumboExport, LumboraListCreatesTheWorkTablesAndWritesItsSixFiles) {
  driver_.Answers = lumbotest::LumboAnswers(true, false);
  auto facade = MakeInterface();
  driver_.Sent.clear();
  facade->Execute(TStringList(), ListTexts(0));

  ExpectFiles("lumbora");
  EXPECT_EQ(Joined(driver_.Sent),
            testing::ReadText((kExpected / "lumbora_statements.sql").string()));
  EXPECT_EQ(facade->DataIni, EncodeDate(2026, 3, 8));
  EXPECT_EQ(facade->DataFim, EncodeDate(2026, 3, 14));
}

TEST_F(LumboExport, LumbexListEmptiesTheWorkTablesAndWritesItsSixFiles) {
  driver_.Answers = lumbotest::LumboAnswers(false, true);
  auto facade = MakeInterface();
  driver_.Sent.clear();
  facade->Execute(TStringList(), ListTexts(1));

  ExpectFiles("lumbex");
  EXPECT_EQ(Joined(driver_.Sent),
            testing::ReadText((kExpected / "lumbex_statements.sql").string()));
}

// A source that outgrows the import format stops the run at the check that finds it, with a
// message naming the limit, or the table, field and value; a count at its limit passes.
TEST_F(LumboExport, StopsWhenTheSourceOutgrowsTheImportFormat) {
  using lumbotest::CountAnswer;
  using lumbotest::ValueAnswer;
  struct TCase {
    const char* name;
    std::size_t list;
    lumbotest::TAnswer answer;
    const char* atLimit;  // the count that still passes, or nullptr
    const char* message;
  };
  const TCase cases[] = {
      {"a tax rate with three decimals", 0,
       ValueAnswer("'iva.factor'",
                   {{"iva.factor", "13.125", "PARAM_VALUE", "10 digits with 2 decimals"}}),
       nullptr,
       "Value does not fit the import format: iva.factor 13.125 for field PARAM_VALUE of "
       "crvntprm.000, which holds at most 10 digits with 2 decimals."},
      {"a hundredth family", 0, CountAnswer("over (order by f.codigo asc) as r", "100"), "99",
       "Too many families: the import format allows at most 99 families."},
      {"a hundredth sub-family", 1, CountAnswer("partition by f.familia", "100"), "99",
       "Too many sub-families in one family: the import format allows at most 99 sub-families "
       "per family."},
      {"a tenth tax rate", 0, CountAnswer("len(new_code) > 1", "1"), "0",
       "Too many tax rates: the import format allows at most 9 tax rates."},
      {"a product code of seven characters", 0,
       ValueAnswer("'produtos.codigo'", {{"produtos.codigo", "1234567", "CODE", "6 characters"}}),
       nullptr,
       "Value does not fit the import format: produtos.codigo 1234567 for field CODE of "
       "crvnmart.000, which holds at most 6 characters."},
      {"a long negative price", 1,
       ValueAnswer("'produtos.precovenda3'", {{"produtos.precovenda3", "-1234567.1234", "PRICE3",
                                               "12 characters with 4 decimals"}}),
       nullptr,
       "Value does not fit the import format: produtos.precovenda3 -1234567.1234 for field "
       "PRICE3 of crvnmart.000, which holds at most 12 characters with 4 decimals."},
      {"a long negative tare", 0,
       ValueAnswer("'produtos.tara'",
                   {{"produtos.tara", "-1234.567", "NET_WEIGHT", "8 characters with 3 decimals"}}),
       nullptr,
       "Value does not fit the import format: produtos.tara -1234.567 for field NET_WEIGHT of "
       "crvnmart.000, which holds at most 8 characters with 3 decimals."},
      {"a millionth employee", 1, CountAnswer("from empregados e group by", "1000000"), "999999",
       "Too many employees: the import format allows at most 999999 employees."},
      {"a millionth client", 0, CountAnswer("as n from clientes", "1000000"), "999999",
       "Too many clients: the import format allows at most 999999 clients."},
      {"a millionth warehouse", 1, CountAnswer("as n from armazens", "1000000"), "999999",
       "Too many warehouses: the import format allows at most 999999 warehouses."},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    driver_.Answers = lumbotest::LumboAnswers(c.list == 0, true);
    driver_.Answers.insert(driver_.Answers.begin(), c.answer);
    auto facade = MakeInterface();
    driver_.Sent.clear();
    try {
      facade->Execute(TStringList(), ListTexts(c.list));
      ADD_FAILURE() << "the export ran";
    } catch (const Exception& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    ASSERT_FALSE(driver_.Sent.empty());
    EXPECT_NE(driver_.Sent.back().find(c.answer.contains), std::string::npos)
        << "the run went on after the check: " << driver_.Sent.back();
    if (c.atLimit == nullptr) continue;
    driver_.Answers.front() = CountAnswer(c.answer.contains.c_str(), c.atLimit);
    facade->Execute(TStringList(), ListTexts(c.list));
  }
}

// A multi-select of a few thousand stores: the default group query casts a run parameter of
// up to 8000 bytes to varchar(n) and a longer one to varchar(max), which SQL Server takes
// where it refuses varchar(n) beyond 8000; the run writes its files.
TEST_F(LumboExport, ARunParameterBeyondEightThousandBytesIsCastToVarcharMax) {
  const struct {
    const char* name;
    std::size_t bytes;
    const char* cast;
  } cases[] = {
      {"8000 bytes", 8000, "cast(? as varchar(8000)) SELECTED_STORES,  "},
      {"8001 bytes", 8001, "cast(? as varchar(max)) SELECTED_STORES,  "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Four-digit store codes, the last one longer to reach the length.
    TStringList stores;
    std::size_t length = 0;
    for (int code = 1000; length + 5 + 6 <= c.bytes; ++code, length += 5)
      stores.Add(std::to_string(code));
    stores.Add(std::string(c.bytes - length, '9'));
    ASSERT_EQ(stores.CommaText().size(), c.bytes);
    driver_.Answers = lumbotest::LumboAnswers(true, false);
    auto facade = MakeInterface();
    driver_.Sent.clear();
    facade->Execute(stores, ListTexts(0));

    ExpectFiles("lumbora");
    const auto group = std::find_if(driver_.Sent.begin(), driver_.Sent.end(), [](const auto& s) {
      return s.find("as datetime) DATAINI") != std::string::npos;
    });
    ASSERT_NE(group, driver_.Sent.end());
    EXPECT_NE(group->find(std::string(c.cast) + "cast(? as varchar(250)) DATA,"), std::string::npos)
        << *group;
  }
}

TEST_F(LumboExport, TheRunWritesOnlyTheFirebirdAndSqlServerSections) {
  // No connection section at all: the run writes its two and connects with the second.
  testing::WriteText(settingsFile_, "[DATABASE]\nTYPE=1\n");
  driver_.Answers = lumbotest::LumboAnswers(true, false);
  auto facade = MakeInterface();
  facade->Execute(TStringList(), ListTexts(0));

  EXPECT_TRUE(IniSectionExists("ODBCFirebird", ""));
  EXPECT_EQ(ReadIniSection("ODBCMSSQL", ""),
            "Driver=SQL Native Client\r\nTrusted_Connection=Yes\r\nQuotedId=No\r\nAnsiNPW=No\r\n"
            "MARS_Connection=Yes");
  EXPECT_FALSE(IniSectionExists("ODBCORACLE", ""));
  EXPECT_FALSE(IniSectionExists("ODBCPOSTGRESQL", ""));
  ASSERT_FALSE(driver_.ConnectStrings.empty());
  EXPECT_NE(driver_.ConnectStrings.back().find("Driver=SQL Native Client"), std::string::npos)
      << driver_.ConnectStrings.back();
}

}  // namespace
}  // namespace imp
