// The embedded Lumbo scripts: each list holds the six files byte for byte in list order, the
// two lists differ only in the product and client scripts, the record templates have their
// nominal widths (the first five as the first program's), the script blocks prepare the work
// tables, and the golden files fit the layouts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "importers/lumbo/LumboProfile.h"
#include "pascal/PascalScript.h"
#include "rtl/AsciiCase.h"
#include "tests/common/TempDir.h"
#include "tests/support/ScriptText.h"

namespace imp {
namespace {

// The source root comes from IMP_SOURCE_DIR. Every script path, first-program script path and
// golden file path below is joined onto it.
const std::filesystem::path kRoot = IMP_SOURCE_DIR;

// Existence is checked as a non-fatal expectation, so a missing file is reported by its path while
// the test keeps running. The text itself comes from testing::ReadText.
std::string ReadFile(const std::filesystem::path& path) {
  EXPECT_TRUE(std::filesystem::exists(path)) << path;
  return testing::ReadText(path.string());
}

using testing_script::Element;
using testing_script::NominalWidth;
using testing_script::WorkTableBlocks;

// One expected script per row: its embedded name, the dataset record it defines, the fixed file it
// writes, the record width in bytes, and the first program's script that carries an identical
// record template.
struct TRecordCase {
  const char* name;
  const char* record;
  const char* file;
  std::size_t width;
  const char* firstProgramScript;  // same record template, or nullptr
};

// Rows follow the order in which both editions list their scripts. The tests index scripts by this
// position (2 is the product script, 4 the client script), and the golden-file test takes each
// file and width from here.
const TRecordCase kRecords[] = {
    {"lumbo_params", "PARAMETERS", "crvntprm.000", 82, "qira_params"},
    {"lumbora_family", "FAMILY", "crvnmfam.000", 228, "qira_family"},
    {"lumbo_product", "PRODUCT", "crvnmart.000", 265, "qira_product"},
    {"lumbo_employee", "EMPLOYEES", "crvnmemp.000", 346, "qira_employee"},
    {"lumbo_client", "CLIENT", "crvnmcli.000", 416, "qira_client"},
    {"lumbora_warehouse", "CLIENT", "crvnmarm.000", 56, nullptr},
};

// Edition names follow the order of LumboProfile's script lists. They are also the directory names
// for both the script sources and the golden files.
const char* const kEditions[] = {"lumbora", "lumbex"};

// Returns the script list of edition 0 or 1. at() throws for any other index, so a profile with
// fewer lists fails the test instead of reading past its end.
const std::vector<TEmbeddedScript>& List(std::size_t edition) {
  return lumbo::LumboProfile().ScriptLists.at(edition).Scripts;
}

// Checks both embedded lists against the source files. The checks are the same count and names as
// kRecords, identical bytes, and CRLF line endings throughout, including after the last line.
TEST(LumboScripts, EachListHoldsItsSixFilesInListOrder) {
  // Fatal here, because every loop below assumes exactly two lists.
  ASSERT_EQ(lumbo::LumboProfile().ScriptLists.size(), 2u);
  for (std::size_t e = 0; e < 2; ++e) {
    SCOPED_TRACE(kEditions[e]);
    const auto& scripts = List(e);
    ASSERT_EQ(scripts.size(), std::size(kRecords));
    for (std::size_t i = 0; i < scripts.size(); ++i) {
      SCOPED_TRACE(kRecords[i].name);
      EXPECT_EQ(scripts[i].Name, kRecords[i].name);
      EXPECT_EQ(scripts[i].Bytes, ReadFile(kRoot / "importers/lumbo/scripts" / kEditions[e] /
                                           (std::string(kRecords[i].name) + ".txt")));
      const std::string_view text = scripts[i].Bytes;
      // The last line must be terminated too, so a text that ends without CRLF fails before the
      // per-line scan.
      ASSERT_TRUE(text.ends_with("\r\n"));
      // Walks every LF and requires a CR before it. Example: "a\r\nb\n" passes the LF at 3 and
      // reports the one at 5 as bare.
      for (std::size_t at = text.find('\n'); at != text.npos; at = text.find('\n', at + 1))
        EXPECT_EQ(text[at - 1], '\r') << "bare line feed at " << at;
    }
  }
}

// Compares edition 0 with edition 1 position by position. Only the product and client scripts may
// differ, and every script must keep the same CONFIG element in both.
TEST(LumboScripts, TheListsDifferOnlyInTheProductAndClientScripts) {
  for (std::size_t i = 0; i < std::size(kRecords); ++i) {
    SCOPED_TRACE(kRecords[i].name);
    const std::string name = kRecords[i].name;
    const bool differs = name == "lumbo_product" || name == "lumbo_client";
    // The inequality must equal differs exactly, so a product or client script that became
    // identical fails as well as any other script that changed.
    EXPECT_EQ(List(0)[i].Bytes != List(1)[i].Bytes, differs);
    // The differing scripts keep the same configuration.
    EXPECT_EQ(Element(List(0)[i].Bytes, "CONFIG"), Element(List(1)[i].Bytes, "CONFIG"));
  }
}

// For each edition and record, CONFIG must ask for fixed output into the expected file, and the
// record template must have the nominal width. REPORTDATASETS must name that same record, and a
// first-program template, where one exists, must be byte-identical.
TEST(LumboScripts, ConfigNamesTheFixedFileAndARecordOfTheNominalWidth) {
  for (std::size_t e = 0; e < 2; ++e) {
    for (std::size_t i = 0; i < std::size(kRecords); ++i) {
      const TRecordCase& c = kRecords[i];
      SCOPED_TRACE(std::string(kEditions[e]) + "/" + c.name);
      const std::string_view text = List(e)[i].Bytes;
      const std::string_view config = Element(text, "CONFIG");
      EXPECT_EQ(Element(config, "OUTPUTYPE"), "fixed");
      EXPECT_EQ(Element(config, "FILENAME"), c.file);
      // NominalWidth derives the width from the template text; for the params row it must come to
      // 82 bytes.
      EXPECT_EQ(NominalWidth(Element(config, c.record)), c.width);
      EXPECT_EQ(Element(Element(text, "REPORTDATASETS"), "NAME"), c.record);
      // The warehouse row has no first-program script to compare against.
      if (c.firstProgramScript == nullptr) continue;
      const std::string first =
          ReadFile(kRoot / "importers/qira/scripts" / (std::string(c.firstProgramScript) + ".txt"));
      EXPECT_EQ(Element(config, c.record), Element(Element(first, "CONFIG"), c.record));
    }
  }
}

// Runs a script block as the script host does: wrapped, with TableExist and Write.
std::string RunBlock(const std::string& body, bool tableExists, std::string* asked) {
  // A fresh engine per call, so the routines and output of one run never reach the next.
  TPascalScript engine;
  engine.Options.AllowNoBegin = true;
  engine.Options.AllowNoEnd = true;
  std::string output;
  // Write appends to output, so the returned string is every Write of the block concatenated,
  // which is the SQL the block would send.
  engine.AddRoutine("procedure Write(Str : String);",
                    [&](TScriptCall& call) { output += call.Arg(0).AsString(); });
  // TableExist stores the name it was asked about (the last one, if asked more than once) and
  // answers with tableExists. This lets the same block be run once for each branch.
  engine.AddRoutine("function TableExist(name: String): boolean", [&](TScriptCall& call) {
    *asked = call.Arg(0).AsString();
    call.SetResult(tableExists);
  });
  // Surrounding whitespace is trimmed before wrapping. Example: "  Write('x')\r\n" compiles as
  // "program Script; begin Write('x'); end.".
  const std::size_t b = body.find_first_not_of(" \t\r\n");
  const std::size_t e = body.find_last_not_of(" \t\r\n");
  // On a compile failure, reports the first compiler message and returns an empty string, so the
  // caller's comparison fails too.
  if (!engine.Compile("program Script; begin " + body.substr(b, e - b + 1) + "; end.")) {
    ADD_FAILURE() << engine.Messages().at(0).ToString();
    return {};
  }
  // A failed execution is non-fatal; whatever was written before it is still returned.
  EXPECT_TRUE(engine.Execute()) << engine.LastError().Text;
  return output;
}

// Each work-table block must ask TableExist about its own table. It must then Write the exact
// create statement when the table is absent, and "delete from" the table when it exists.
TEST(LumboScripts, ScriptBlocksCreateAMissingWorkTableAndEmptyAnExistingOne) {
  // The script's index in the list, the block's index within that script, the name TableExist must
  // be asked, and the exact create statement expected.
  struct TCase {
    std::size_t script;
    std::size_t block;
    const char* table;
    const char* create;
  };
  const TCase cases[] = {
      {0, 0, "imp_params",
       "create table imp_params (param_type varchar(4), code varchar(10), description "
       "varchar(20), param_value varchar(13), new_code varchar(10))"},
      {1, 0, "IMP_FAMILY",
       "create table IMP_FAMILY (CODE varchar(50), DESCRIPTION varchar(40), NEW_CODE "
       "varchar(4))"},
      {1, 1, "IMP_SUBFAMILY",
       "create table IMP_SUBFAMILY (CODE varchar(50), DESCRIPTION varchar(40), PARENT_FAMILY "
       "varchar(50), NEW_CODE varchar(4))"},
      {1, 2, "IMP_FAMILIES",
       "create table IMP_FAMILIES (family varchar(50), subfamily varchar(50), DESCRIPTION "
       "varchar(40), new_code varchar(4))"},
  };
  for (std::size_t e = 0; e < 2; ++e) {
    std::size_t blocks = 0;
    // Counts the blocks in all six scripts, so a block not listed in cases also fails.
    for (const TEmbeddedScript& script : List(e)) blocks += WorkTableBlocks(script.Bytes).size();
    EXPECT_EQ(blocks, std::size(cases));
    for (const TCase& c : cases) {
      SCOPED_TRACE(std::string(kEditions[e]) + "/" + c.table);
      const auto found = WorkTableBlocks(List(e)[c.script].Bytes);
      // Fatal, because the index below must exist; it ends the whole test.
      ASSERT_LT(c.block, found.size());
      std::string asked;
      EXPECT_EQ(RunBlock(found[c.block], false, &asked), c.create);
      EXPECT_EQ(asked, c.table);
      // The second run reuses asked, so only the output is checked on the existing-table branch.
      EXPECT_EQ(RunBlock(found[c.block], true, &asked), std::string("delete from ") + c.table);
    }
  }
}

// produtos.iva may be numeric while imp_params.code also holds unit codes ('Kg'): the join
// compares text. Each work table has one spelling, so a case-sensitive collation finds it.
TEST(LumboScripts, ProductJoinsTaxRatesAsTextAndWorkTablesHaveOneSpelling) {
  for (std::size_t e = 0; e < 2; ++e) {
    SCOPED_TRACE(kEditions[e]);
    const std::string_view product = List(e)[2].Bytes;
    // Script 2 is the product script. Its tax-rate join must cast p.iva to text, and no direct
    // "p.iva =" comparison may appear anywhere in it.
    EXPECT_NE(product.find("on cast(p.iva as varchar(10)) = iva.code"), std::string::npos);
    EXPECT_EQ(product.find("p.iva ="), std::string::npos);
    // For each table name, finds every case-insensitive occurrence in every script and requires
    // the original bytes there to match the one spelling listed.
    for (const char* table : {"imp_params", "IMP_FAMILY", "IMP_SUBFAMILY", "IMP_FAMILIES"}) {
      SCOPED_TRACE(table);
      const std::string lower = AsciiLower(table);
      for (const TEmbeddedScript& script : List(e)) {
        const std::string text = AsciiLower(script.Bytes);
        for (std::size_t at = text.find(lower); at != text.npos; at = text.find(lower, at + 1)) {
          // A match at the very end of the text counts as followed by a space, that is, as a
          // complete name.
          const char next = at + lower.size() < text.size() ? text[at + lower.size()] : ' ';
          // A following letter or underscore makes the match part of a longer identifier; a
          // following digit does not.
          if (next == '_' || (next >= 'a' && next <= 'z')) continue;  // a longer name
          // Offsets found in the lowered text are applied to the original bytes, which relies on
          // AsciiLower keeping every byte in place.
          EXPECT_EQ(script.Bytes.substr(at, lower.size()), table) << script.Name << " at " << at;
        }
      }
    }
  }
}

// The client script reads only the columns the client table is known to have: one it may
// lack (a code) would fail the export of every such database.
TEST(LumboScripts, ClientScriptReadsOnlyTheKnownClientColumns) {
  // The only column names the client script may read through alias c.
  const std::set<std::string> known = {"nome",         "morada",   "codpostal",
                                       "codpostal1",   "telefone", "fax",
                                       "contribuinte", "obs",      "datanascimento"};
  for (std::size_t e = 0; e < 2; ++e) {
    SCOPED_TRACE(kEditions[e]);
    // Script 4 is the client script, lowered so that "C." and "c." are both found.
    const std::string text = AsciiLower(List(e)[4].Bytes);
    ASSERT_NE(text.find("from clientes c"), std::string::npos);
    std::size_t read = 0;
    // Scans every "c." and requires the column after it to be in known. At least one such read
    // must be found, so the test cannot pass vacuously.
    for (std::size_t at = text.find("c."); at != text.npos; at = text.find("c.", at + 1)) {
      // Skips a "c." that ends a longer word, such as the one inside "abc.x"; the start of the
      // text counts as a boundary.
      const char before = at > 0 ? text[at - 1] : ' ';
      if (before == '_' || std::isalnum(static_cast<unsigned char>(before))) continue;
      // The column name runs over letters, digits and underscores after the dot, so "c.nome,"
      // yields "nome".
      std::size_t end = at + 2;
      while (end < text.size() &&
             (text[end] == '_' || std::isalnum(static_cast<unsigned char>(text[end]))))
        ++end;
      EXPECT_TRUE(known.contains(text.substr(at + 2, end - at - 2))) << text.substr(at, end - at);
      ++read;
    }
    EXPECT_GT(read, 0u);
  }
}

// SQL Server's usual collation is case-blind: "ANA SILVA" and "Ana Silva" tie in it, and
// rows that tie are numbered in storage order. Every numbering therefore compares each text it
// writes from the source by its bytes as well, at the width written, so that records that
// differ in any byte always get the same numbers.
TEST(LumboScripts, NumberingsCompareEveryWrittenTextByItsBytes) {
  // Matches cast(alias.column as varchar(n)), capturing the qualified column and n.
  const std::regex written(R"re(cast\(([a-z]\.[a-z0-9_]+) as varchar\(([0-9]+)\)\))re");
  for (std::size_t e = 0; e < 2; ++e) {
    std::size_t numberings = 0;
    for (const TEmbeddedScript& script : List(e)) {
      const std::string text = AsciiLower(script.Bytes);
      // Only the first row_number() of a script is examined, and scripts without one are skipped.
      const std::string over = "row_number() over (order by ";
      const std::size_t at = text.find(over);
      if (at == std::string::npos) continue;
      SCOPED_TRACE(std::string(kEditions[e]) + "/" + std::string(script.Name));
      ++numberings;
      std::size_t end = at + over.size();
      // Finds the parenthesis that closes "over (". Depth starts at 1 for the opening one, and end
      // stops one past the closing one.
      for (int depth = 1; depth > 0; ++end)
        depth += text[end] == '(' ? 1 : text[end] == ')' ? -1 : 0;
      // The ordering text runs from after "order by " up to, but not including, that closing
      // parenthesis.
      const std::string order = text.substr(at + over.size(), end - at - over.size() - 1);
      // The written columns run from the end of the over clause to a newline followed by eight
      // spaces and "from". If no such line exists, they run to the end of the text.
      const std::string selected = text.substr(end, text.find("\n        from ", end) - end);
      std::map<std::string, int> widths;
      // Keeps the widest cast per column: a column written as both varchar(10) and varchar(40)
      // must be ordered by its 40-byte form.
      for (std::sregex_iterator m(selected.begin(), selected.end(), written), last; m != last; ++m)
        widths[(*m)[1]] = std::max(widths[(*m)[1]], std::stoi((*m)[2]));
      EXPECT_FALSE(widths.empty());
      for (const auto& [column, width] : widths) {
        const std::string n = std::to_string(width);
        // Each written column must appear in the ordering as its varchar cast at that width, cast
        // again to varbinary of the same width, ascending.
        EXPECT_NE(order.find("cast(cast(" + column + " as varchar(" + n + ")) as varbinary(" + n +
                             ")) asc"),
                  std::string::npos)
            << column;
      }
    }
    // Exactly three scripts in each edition number their rows.
    EXPECT_EQ(numberings, 3u);
  }
}

// Every line of each golden file, excluding its CRLF, must be exactly the record width given for
// that file in kRecords.
TEST(LumboGoldenFiles, EveryLineHasTheRecordWidthAndEndsInCrLf) {
  for (const char* edition : kEditions) {
    for (const TRecordCase& c : kRecords) {
      SCOPED_TRACE(std::string(edition) + "/" + c.file);
      const std::string text = ReadFile(kRoot / "tests/lumbo/expected" / edition / c.file);
      ASSERT_TRUE(text.ends_with("\r\n"));
      std::size_t start = 0;
      // start moves past each CRLF. With width 82, a two-line file is 168 bytes, with its CRLFs at
      // 82 and 166.
      for (std::size_t end = text.find("\r\n"); end != text.npos; end = text.find("\r\n", start)) {
        EXPECT_EQ(end - start, c.width) << "line at byte " << start;
        start = end + 2;
      }
    }
  }
}

}  // namespace
}  // namespace imp
