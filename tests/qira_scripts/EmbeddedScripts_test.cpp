// The embedded QIRA scripts: bytes as in the source files, list order, record templates of
// the nominal widths, script blocks that prepare the work tables, and golden files that fit.
#include "importers/qira/scripts/EmbeddedScripts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "script/Script.h"
#include "tests/dac/DACSupport.h"
#include "tests/dac/PgSupport.h"
#include "tests/support/ScriptText.h"

namespace imp {
namespace {

const std::filesystem::path kRoot = std::filesystem::path(IMP_SOURCE_DIR);

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string_view Script(std::string_view name) {
  for (const auto& file : qira::EmbeddedScripts())
    if (file.Name == name) return file.Bytes;
  ADD_FAILURE() << "no embedded script " << name;
  return {};
}

using testing_script::Element;
using testing_script::NominalWidth;
using testing_script::WorkTableBlocks;

struct TRecordCase {
  const char* name;
  const char* record;
  const char* file;
  std::size_t width;
};

const TRecordCase kRecords[] = {
    {"qira_params", "PARAMETERS", "crvntprm.000", 82},
    {"qira_family", "FAMILY", "crvnmfam.000", 228},
    {"qira_product", "PRODUCT", "crvnmart.000", 265},
    {"qira_employee", "EMPLOYEES", "crvnmemp.000", 346},
    {"qira_client", "CLIENT", "crvnmcli.000", 416},
    {"qira_happyhours", "HAPPY", "crvnhapy.000", 16},
    {"qira_productaut", "PRODUCTAUT", "crvntaut.000", 43},
};

TEST(EmbeddedScripts, HoldTheSevenScriptsInListOrderWithTheFilesBytes) {
  const auto files = qira::EmbeddedScripts();
  ASSERT_EQ(files.size(), std::size(kRecords));
  for (std::size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(kRecords[i].name);
    EXPECT_EQ(files[i].Name, kRecords[i].name);
    const std::string bytes =
        ReadFile(kRoot / "importers/qira/scripts" / (std::string(kRecords[i].name) + ".txt"));
    EXPECT_EQ(files[i].Bytes, bytes);
  }
}

TEST(EmbeddedScripts, EveryLineEndsInCrLf) {
  for (const auto& file : qira::EmbeddedScripts()) {
    SCOPED_TRACE(std::string(file.Name));
    const std::string_view text = file.Bytes;
    ASSERT_TRUE(text.ends_with("\r\n"));
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n') {
        EXPECT_EQ(text[i - 1], '\r') << "at " << i;
      } else if (text[i] == '\r') {
        EXPECT_EQ(text[i + 1], '\n') << "at " << i;
      }
    }
  }
}

TEST(EmbeddedScripts, ConfigNamesTheFixedFileAndARecordOfTheNominalWidth) {
  for (const auto& c : kRecords) {
    SCOPED_TRACE(c.name);
    const std::string_view config = Element(Script(c.name), "CONFIG");
    EXPECT_EQ(Element(config, "OUTPUTYPE"), "fixed");
    EXPECT_EQ(Element(config, "FILENAME"), c.file);
    EXPECT_EQ(NominalWidth(Element(config, c.record)), c.width);
    EXPECT_EQ(Element(Script(c.name), "NAME"), c.record);
  }
}

// Runs a script block through the script host on a fresh connection, whose table list
// is read at the first TableExist.
std::string RunBlock(const testenv::PgAddress& pg, const std::string& body) {
  pgtest::TPgDatabase db(pg);
  db->Open();
  script::TScript host;
  host.Database = &*db;
  const script::TScriptResult r = host.ExecuteScript(body, nullptr);
  EXPECT_EQ(r.ResultCode, 0) << r.ResultString;
  return r.ResultString;
}

TEST(EmbeddedScripts, ScriptBlocksCreateAMissingWorkTableAndEmptyAnExistingOne) {
  IMP_REQUIRE_PG(pg);
  struct TCase {
    const char* name;
    std::size_t block;
    const char* table;
    const char* create;
  };
  const TCase cases[] = {
      {"qira_params", 0, "imp_params",
       "create table imp_params (param_type varchar(4), code varchar(10), description "
       "varchar(20), param_value numeric(12,2), new_code varchar(10))"},
      {"qira_family", 0, "IMP_FAMILY",
       "create table IMP_FAMILY (CODE varchar(50), DESCRIPTION varchar(40), NEW_CODE "
       "varchar(4))"},
      {"qira_family", 1, "IMP_SUBFAMILY",
       "create table IMP_SUBFAMILY (CODE varchar(50), DESCRIPTION varchar(40), PARENT_FAMILY "
       "varchar(50), NEW_CODE varchar(4))"},
      {"qira_family", 2, "IMP_FAMILIES",
       "create table IMP_FAMILIES (code varchar(50), DESCRIPTION varchar(40), new_code "
       "varchar(4))"},
  };
  std::size_t blocks = 0;
  for (const auto& file : qira::EmbeddedScripts()) blocks += WorkTableBlocks(file.Bytes).size();
  EXPECT_EQ(blocks, std::size(cases));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.table);
    const auto found = WorkTableBlocks(Script(c.name));
    ASSERT_LT(c.block, found.size());
    const pgtest::TPgDatabase admin(pg);
    admin->Open();
    pgtest::RunSQL(*admin, std::string("drop table if exists ") + c.table);
    EXPECT_EQ(RunBlock(pg, found[c.block]), c.create);
    pgtest::RunSQL(*admin, std::string("create table ") + c.table + " (x integer)");
    EXPECT_EQ(RunBlock(pg, found[c.block]), std::string("delete from ") + c.table);
    pgtest::RunSQL(*admin, std::string("drop table ") + c.table);
  }
}

TEST(ExpectedFiles, EveryLineHasTheRecordWidthAndEndsInCrLf) {
  const std::filesystem::path dir = kRoot / "tests/fixtures/qira/expected";
  for (const auto& c : kRecords) {
    SCOPED_TRACE(c.file);
    const std::string text = ReadFile(dir / c.file);
    ASSERT_TRUE(text.ends_with("\r\n"));
    std::size_t start = 0;
    for (std::size_t end = text.find("\r\n"); end != text.npos; end = text.find("\r\n", start)) {
      EXPECT_EQ(end - start, c.width) << "line at byte " << start;
      start = end + 2;
    }
    EXPECT_EQ(start, text.size());
  }
}

}  // namespace
}  // namespace imp
