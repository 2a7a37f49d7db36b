#include "export/TextExporters.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "HttpReceiver.h"
#include "ReportModule.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/FormatSettings.h"
#include "tests/common/TempDir.h"
#include "tests/support/VectorDataSet.h"

namespace imp {
namespace {

using test::AddTable;
using test::ExpectError;
using test::SetConfig;
using test::TVectorDataSet;
using testing::ReadText;
using testing::TTempDir;
using testing::WriteText;

std::set<std::string> FilesIn(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.insert(entry.path().filename().string());
  return names;
}

// A report module, an export folder and a one-row group query.
class TextExporters : public ::testing::Test {
 protected:
  void SetUp() override {
    group_.FieldDefs().Add("CODE", ftString);
    group_.AddRow({"S1"});
    group_.Open();
  }

  // Orders 1 A and 2 B, each with two lines, LINES linked to ORDERS.
  void AddOrders() {
    AddTable(module_, "ORDERS", {{"ID", ftInteger}, {"NAME", ftString}}, {{1, "A"}, {2, "B"}});
    AddTable(module_, "LINES", {{"ORDER_ID", ftInteger}, {"ITEM", ftString}},
             {{1, "a1"}, {2, "b1"}, {1, "a2"}, {2, "b2"}}, "ORDERS", "ID", "ORDER_ID");
  }

  template <class W>
  std::unique_ptr<W> Make(const std::string& config) {
    SetConfig(module_, config);
    auto writer = std::make_unique<W>();
    writer->SetRepDataSets(&module_);
    writer->SetGroupDataSet(&group_);
    writer->SetOutputDir(dir_.Path().string());
    return writer;
  }

  template <class W>
  void Run(const std::string& config) {
    Make<W>(config)->Execute();
  }

  std::string Output(const std::string& name) const { return ReadText(dir_.File(name)); }

  TFormatSettingsGuard format_;
  TTempDir dir_;
  TReportDataModuleEx module_;
  TVectorDataSet group_;
};

constexpr const char* kOrderTemplates =
    "<ORDERS>O[dID:1][sNAME:-3]</ORDERS><LINES> L[sITEM:1]</LINES>";

TEST_F(TextExporters, FixedWritesEachMastersDetailsAfterItsRecord) {
  AddOrders();
  // An unnamed dataset is neither written nor asked for its template.
  auto* unnamed = new TVectorDataSet(&module_);
  unnamed->SetName("NONE_1");
  unnamed->FieldDefs().Add("X", ftInteger);
  unnamed->AddRow({1});
  unnamed->Open();
  AddTable(module_, "TAIL", {{"X", ftInteger}}, {{1}, {2}});

  Run<TFixedExporter>(std::string("<FILENAME>out.txt</FILENAME>") + kOrderTemplates +
                      "<TAIL>END</TAIL>");
  EXPECT_EQ(Output("out.txt"),
            "O1A  \r\n La1\r\n La2\r\n"
            "O2B  \r\n Lb1\r\n Lb2\r\n"
            "END\r\nEND\r\n");
}

TEST_F(TextExporters, DetailBeforeItsMasterIsNeverWritten) {
  TVectorDataSet& lines =
      AddTable(module_, "LINES", {{"ORDER_ID", ftInteger}, {"ITEM", ftString}}, {{1, "a1"}});
  AddTable(module_, "ORDERS", {{"ID", ftInteger}, {"NAME", ftString}}, {{1, "A"}});
  lines.SetMasterSource(static_cast<TDataSource*>(module_.FindComponent("DORDERS")));
  Run<TFixedExporter>(std::string("<FILENAME>out.txt</FILENAME>") + kOrderTemplates);
  EXPECT_EQ(Output("out.txt"), "O1A  \r\n");
}

TEST_F(TextExporters, FileFormatChoosesTheLineEnds) {
  AddTable(module_, "T", {{"X", ftString}}, {{"A"}, {"\xC3\xA9"}});
  const struct {
    const char* name;
    const char* option;
    const char* bytes;
  } cases[] = {
      {"unix: LF in the code page", "<FILEFORMAT>unix</FILEFORMAT>", "A\n\xE9\n"},
      {"only lower-case unix", "<FILEFORMAT>Unix</FILEFORMAT>", "A\r\n\x82\r\n"},
      {"default: CR LF through the character table", "", "A\r\n\x82\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Run<TFixedExporter>(std::string("<FILENAME>t.txt</FILENAME><T>[sX:1]</T>") + c.option);
    EXPECT_EQ(Output("t.txt"), c.bytes);
  }
}

TEST_F(TextExporters, OneFilePerDatasetAndNoneForAnEmptyDataset) {
  AddOrders();
  AddTable(module_, "EMPTY", {{"X", ftInteger}}, {});
  AddTable(module_, "OTHER", {{"X", ftInteger}}, {{1}});
  WriteText(dir_.File("empty.txt"), "old");
  const std::unique_ptr<TFixedExporter> writer = Make<TFixedExporter>(
      std::string("<SEPARATE_BY_DATASET>true</SEPARATE_BY_DATASET>"
                  "<FILENAME>ORDERS;orders.txt;EMPTY;empty.txt;LINES;lines.txt</FILENAME>"
                  "<EMPTY>E</EMPTY><OTHER>O</OTHER>") +
      kOrderTemplates);
  writer->Execute();
  EXPECT_EQ(FilesIn(dir_.Path()), (std::set<std::string>{"orders.txt", "empty.txt"}))
      << "LINES is written only under its master; OTHER has no file name";
  EXPECT_EQ(Output("orders.txt"), "O1A  \r\n La1\r\n La2\r\nO2B  \r\n Lb1\r\n Lb2\r\n");
  EXPECT_EQ(Output("empty.txt"), "old");
  EXPECT_TRUE(writer->FileByDataSet());
  EXPECT_EQ(writer->FileNames().Count(), 6);
}

TEST_F(TextExporters, NoRecordsLeaveTheOldFileAsItWas) {
  AddTable(module_, "EMPTY", {{"X", ftInteger}}, {});
  WriteText(dir_.File("out.txt"), "old");
  Run<TFixedExporter>("<FILENAME>out.txt</FILENAME><EMPTY>E</EMPTY>");
  EXPECT_EQ(Output("out.txt"), "old");
  EXPECT_EQ(FilesIn(dir_.Path()).size(), 1u);
}

TEST_F(TextExporters, MissingLineTemplateEndsTheWriter) {
  AddTable(module_, "GOOD", {{"X", ftInteger}}, {{1}});
  AddTable(module_, "BLANK", {{"X", ftInteger}}, {{1}});
  AddTable(module_, "BAD", {{"X", ftInteger}}, {{1}});
  // A template of blanks writes blank lines; an empty one counts as missing.
  const std::string templates = "<GOOD>[dX:2]</GOOD><BLANK>  </BLANK><BAD></BAD>";
  ExpectError<Exception>([&] { Run<TFixedExporter>("<FILENAME>all.txt</FILENAME>" + templates); },
                         "line template not found for table BAD");
  EXPECT_TRUE(FilesIn(dir_.Path()).empty()) << "the single output is not written";

  ExpectError<Exception>(
      [&] {
        Run<TFixedExporter>(
            "<SEPARATE_BY_DATASET>true</SEPARATE_BY_DATASET>"
            "<FILENAME>GOOD;good.txt;BLANK;blank.txt;BAD;bad.txt</FILENAME>" +
            templates);
      },
      "line template not found for table BAD");
  EXPECT_EQ(FilesIn(dir_.Path()), (std::set<std::string>{"good.txt", "blank.txt"}));
  EXPECT_EQ(Output("good.txt"), " 1\r\n");
  EXPECT_EQ(Output("blank.txt"), "  \r\n");
}

TEST_F(TextExporters, ScriptWithoutConfigFails) {
  module_.DataSets().SetText("<SQL>select 1</SQL>");
  TFixedExporter writer;
  writer.SetRepDataSets(&module_);
  ExpectError<EListError>([&] { writer.Execute(); }, "List index out of bounds (0)");
  AddTable(module_, "T", {{"X", ftInteger}}, {});
  ExpectError<Exception>([&] { writer.Execute(); }, "line template not found for table T");
}

TEST_F(TextExporters, SeparatedValuesFollowTheSeparatorAndDelimiterOptions) {
  AddTable(module_, "ROW", {{"NAME", ftString}, {"N", ftInteger}, {"Q", ftString}},
           {{" abc ", 7, "a\"b"}});
  const struct {
    const char* name;
    const char* options;
    const char* line;
  } cases[] = {
      {"defaults", "", "\"abc\";7;\"a\"\"b\";"},
      {"TAB", "<SEPARATOR>TAB</SEPARATOR>", "\"abc\"\t7\t\"a\"\"b\"\t"},
      {"tab in any case", "<SEPARATOR>tAb</SEPARATOR>", "\"abc\"\t7\t\"a\"\"b\"\t"},
      {"one character", "<SEPARATOR>,</SEPARATOR>", "\"abc\",7,\"a\"\"b\","},
      {"a code", "<SEPARATOR>#124</SEPARATOR>", "\"abc\"|7|\"a\"\"b\"|"},
      {"a code above 255", "<SEPARATOR>#300</SEPARATOR>", "\"abc\";7;\"a\"\"b\";"},
      {"two characters", "<SEPARATOR>ab</SEPARATOR>", "\"abc\";7;\"a\"\"b\";"},
      {"empty", "<SEPARATOR></SEPARATOR>", "\"abc\";7;\"a\"\"b\";"},
      {"#0 renders as fixed width", "<SEPARATOR>#0</SEPARATOR>", " abc     7a\"b"},
      {"no quoting", "<STRING_DELIMITER>#0</STRING_DELIMITER>", "abc;7;a\"b;"},
      {"single quotes leave double quotes alone", "<STRING_DELIMITER>'</STRING_DELIMITER>",
       "'abc';7;'a\"b';"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Run<TSepExporter>(std::string("<FILENAME>out.csv</FILENAME><ROW>[sNAME:1][dN:5][sQ:1]</ROW>") +
                      c.options);
    EXPECT_EQ(Output("out.csv"), std::string(c.line) + "\r\n");
  }
}

TEST_F(TextExporters, LineBreaksAndSeparatorsInsideValuesKeepRecordsWhole) {
  AddTable(module_, "ROW", {{"NAME", ftString}, {"N", ftFloat}},
           {{"Line1\r\nLine2;x", 1.5}, {"a\nb", 2.0}});
  const struct {
    const char* name;
    const char* options;
    const char* line_template;
    const char* bytes;
  } cases[] = {
      {"fixed: a blank for each break, the width holds", "", "[sNAME:-17]|",
       "Line1  Line2;x   |\r\na b              |\r\n"},
      {"fixed unix", "<FILEFORMAT>unix</FILEFORMAT>", "[sNAME:-5.5][sNAME:-5]",
       "Line1Line1  Line2;x\na b  a b  \n"},
      {"separated: quoted text keeps its separator", "", "[sNAME:1][fN:1.1]",
       "\"Line1  Line2;x\";1.5;\r\n\"a b\";2.0;\r\n"},
      {"separated without quoting: the separator becomes a blank",
       "<STRING_DELIMITER>#0</STRING_DELIMITER>", "[sNAME:1][fN:1.1]",
       "Line1  Line2 x;1.5;\r\na b;2.0;\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const bool fixed = std::string(c.name).starts_with("fixed");
    const std::string config =
        std::string("<FILENAME>out.txt</FILENAME><ROW>") + c.line_template + "</ROW>" + c.options;
    if (fixed) {
      Run<TFixedExporter>(config);
    } else {
      Run<TSepExporter>(config);
    }
    EXPECT_EQ(Output("out.txt"), c.bytes);
  }
}

// ™ and • fall back to the byte of the double quote, › to that of ':', č (only in the
// literal text: the row's code page lacks it) to CR.
TEST_F(TextExporters, CharactersTheTableLacksNeverBreakARecord) {
  AddTable(module_, "ROW", {{"NAME", ftString}},
           {{"Brand\xE2\x84\xA2 \xE2\x80\xA2 x\xE2\x80\xBA"}});
  Run<TSepExporter>(
      "<FILENAME>out.csv</FILENAME><ROW>[sNAME:1]\xC4\x8D</ROW><SEPARATOR>:</SEPARATOR>");
  EXPECT_EQ(Output("out.csv"), "\"Brand? ? x?\":?\r\n");
  Run<TFixedExporter>("<FILENAME>out.txt</FILENAME><ROW>[sNAME:1]\xC4\x8D</ROW>");
  EXPECT_EQ(Output("out.txt"), "Brand\" \" x:?\r\n") << "fixed width guards the line ends";
}

TEST_F(TextExporters, ANumberHoldingTheSeparatorStopsTheWriter) {
  AddTable(module_, "ROW", {{"NAME", ftString}, {"N", ftFloat}}, {{"a", 2.675}});
  const std::string config =
      "<FILENAME>out.csv</FILENAME><ROW>[sNAME:1][fN:1.2]</ROW><SEPARATOR>,</SEPARATOR>";
  Run<TSepExporter>(config);
  EXPECT_EQ(Output("out.csv"), "\"a\",2.67,\r\n");
  ExpectError<Exception>(
      [&] { Run<TSepExporter>(config + "<DECIMALSEPARATOR>,</DECIMALSEPARATOR>"); },
      "Error converting \"f1:1.2\" on field \"N\"!\n\r"
      "The value \"2,67\" of field \"N\" holds the separator \",\"");
  EXPECT_EQ(Output("out.csv"), "\"a\",2.67,\r\n") << "the earlier file stays";
}

// ª is the byte 0xA6 of the output table, which the separator or delimiter #166 (¦, which
// the table lacks) writes too; an LF file writes '?' for → as for the separator '?'. What
// the bytes of a value hold decides, whatever character gave them.
TEST_F(TextExporters, AValueNeverWritesTheByteOfAMarkUnlessDoubled) {
  AddTable(module_, "ROW", {{"NAME", ftString}, {"N", ftInteger}, {"D", ftDateTime}},
           {{"1\xC2\xAA andar", 1, Variant::FromDate(EncodeDate(2013, 3, 1))}});
  const struct {
    const char* name;
    const char* options;
    const char* line;
    const char* bytes;
    const char* error;
  } cases[] = {
      {"a delimiter's byte is doubled", "<STRING_DELIMITER>#166</STRING_DELIMITER>",
       "[sNAME:1][dN:1]",
       "\xA6"
       "1\xA6\xA6 andar\xA6;1;\r\n",
       nullptr},
      {"unquoted text holding the separator's byte",
       "<SEPARATOR>#166</SEPARATOR><STRING_DELIMITER>#0</STRING_DELIMITER>", "[sNAME:1][dN:1]",
       nullptr,
       "Error converting \"s0:1\" on field \"NAME\"!\n\r"
       "The value \"1\xC2\xAA andar\" of field \"NAME\" holds the separator \"\xC2\xA6\" (byte "
       "166 of the output file)"},
      {"a date holding the separator's byte, LF file",
       "<FILEFORMAT>unix</FILEFORMAT><SEPARATOR>?</SEPARATOR>", "[dN:1][TD:dd\xE2\x86\x92mm]",
       nullptr,
       "Error converting \"T2:dd\xE2\x86\x92mm\" on field \"D\"!\n\r"
       "The value \"01\xE2\x86\x92"
       "03\" of field \"D\" holds the separator \"?\" (byte 63 of the output file)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteText(dir_.File("out.csv"), "old");
    const std::string config =
        std::string("<FILENAME>out.csv</FILENAME>") + c.options + "<ROW>" + c.line + "</ROW>";
    if (c.error == nullptr) {
      Run<TSepExporter>(config);
      EXPECT_EQ(Output("out.csv"), c.bytes);
    } else {
      ExpectError<Exception>([&] { Run<TSepExporter>(config); }, c.error);
      EXPECT_EQ(Output("out.csv"), "old");
    }
  }
}

// ą writes 0x05 and → the table's € (0x92) as their low bytes; the code page of LF files
// lacks both.
TEST_F(TextExporters, AMarkThatIsNoByteOfTheFileStopsTheWriterFirst) {
  AddTable(module_, "ROW", {{"NAME", ftString}, {"N", ftInteger}}, {{"a", 1}});
  const struct {
    const char* name;
    const char* options;
    const char* error;
  } cases[] = {
      {"a separator the table lacks above U+00FF", "<SEPARATOR>\xC4\x85</SEPARATOR>",
       "The SEPARATOR \"\xC4\x85\" cannot be written as one byte of the output character table"},
      {"a separator that would write another character's byte",
       "<SEPARATOR>\xE2\x86\x92</SEPARATOR>",
       "The SEPARATOR \"\xE2\x86\x92\" cannot be written as one byte of the output character "
       "table"},
      {"a delimiter", "<STRING_DELIMITER>\xE2\x86\x92</STRING_DELIMITER>",
       "The STRING_DELIMITER \"\xE2\x86\x92\" cannot be written as one byte of the output "
       "character table"},
      {"an LF file's code page lacks it",
       "<FILEFORMAT>unix</FILEFORMAT><SEPARATOR>\xC4\x85</SEPARATOR>",
       "The SEPARATOR \"\xC4\x85\" cannot be written as one byte of the Windows-1252 code page"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteText(dir_.File("out.csv"), "old");
    ExpectError<Exception>(
        [&] {
          Run<TSepExporter>(std::string("<FILENAME>out.csv</FILENAME><ROW>[sNAME:1][dN:1]</ROW>") +
                            c.options);
        },
        c.error);
    EXPECT_EQ(Output("out.csv"), "old");
  }
}

// A separator and a delimiter written as one byte could not be told apart in the file: the
// writer stops before any file is written. The table writes both ¦ and ª as 0xA6.
TEST_F(TextExporters, MarksThatWriteTheSameByteStopTheWriterFirst) {
  AddTable(module_, "ROW", {{"NAME", ftString}, {"N", ftInteger}}, {{"a", 1}});
  const struct {
    const char* name;
    const char* options;
    const char* error;  // nullptr: written
  } cases[] = {
      {"two characters of one byte of the table",
       "<SEPARATOR>\xC2\xA6</SEPARATOR><STRING_DELIMITER>\xC2\xAA</STRING_DELIMITER>",
       "The SEPARATOR \"\xC2\xA6\" and the STRING_DELIMITER \"\xC2\xAA\" are written as the "
       "same byte of the output character table"},
      {"one character for both, LF file",
       "<FILEFORMAT>unix</FILEFORMAT><SEPARATOR>;</SEPARATOR><STRING_DELIMITER>;"
       "</STRING_DELIMITER>",
       "The SEPARATOR \";\" and the STRING_DELIMITER \";\" are written as the same byte of the "
       "Windows-1252 code page"},
      {"one character for both, upload",
       "<HTTP>TRUE</HTTP><SEPARATOR>;</SEPARATOR><STRING_DELIMITER>;</STRING_DELIMITER>",
       "The SEPARATOR \";\" and the STRING_DELIMITER \";\" are the same character"},
      {"a separator equal to the default delimiter", "<SEPARATOR>\"</SEPARATOR>",
       "The SEPARATOR \"\"\" and the STRING_DELIMITER \"\"\" are written as the same byte of "
       "the output character table"},
      {"no quoting leaves the separator free",
       "<SEPARATOR>\"</SEPARATOR><STRING_DELIMITER>#0</STRING_DELIMITER>", nullptr},
      {"no separator writes no delimiter",
       "<SEPARATOR>#0</SEPARATOR><STRING_DELIMITER>#0</STRING_DELIMITER>", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteText(dir_.File("out.csv"), "old");
    const std::string config =
        std::string("<FILENAME>out.csv</FILENAME><ROW>[sNAME:1][dN:1]</ROW>") + c.options;
    if (c.error == nullptr) {
      Run<TSepExporter>(config);
      EXPECT_NE(Output("out.csv"), "old");
    } else {
      ExpectError<Exception>([&] { Run<TSepExporter>(config); }, c.error);
      EXPECT_EQ(Output("out.csv"), "old");
    }
  }
}

// ’ “ ” – — „ ‘ ‚ are in the row's code page but not in the table, and their low bytes are
// control bytes (0x1A is a DOS end of file): each is written '?'.
TEST_F(TextExporters, TypographicCharactersNeverWriteControlBytes) {
  AddTable(module_, "ROW", {{"NAME", ftString}},
           {{"d\xE2\x80\x99"
             "A \xE2\x80\x9Cx\xE2\x80\x9D \xE2\x80\x93 \xE2\x80\x9E"
             " \xE2\x80\x94\xE2\x80\x98\xE2\x80\x9A"}});
  const struct {
    const char* name;
    bool fixed;
    const char* bytes;
  } cases[] = {
      {"fixed width", true, "d?A ?x? ? ? ???   |\r\n"},
      {"separated", false, "\"d?A ?x? ? ? ???\";\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.fixed) {
      Run<TFixedExporter>("<FILENAME>out.txt</FILENAME><ROW>[sNAME:-18]|</ROW>");
    } else {
      Run<TSepExporter>("<FILENAME>out.txt</FILENAME><ROW>[sNAME:1]</ROW>");
    }
    EXPECT_EQ(Output("out.txt"), c.bytes);
  }
}

TEST_F(TextExporters, ExportTableDumpsFieldTextsWithAnOptionalHeader) {
  TVectorDataSet& data_set =
      AddTable(module_, "ROW", {{"NAME", ftString}, {"N", ftInteger}}, {{"a b", 7}, {"c", 8}});
  const struct {
    const char* option;
    std::vector<std::string> lines;
  } cases[] = {
      {"<FIELDS_NAME>TRUE</FIELDS_NAME>", {"NAME;N", "a b;7", "c;8"}},
      {"<FIELDS_NAME>yes</FIELDS_NAME>", {"a b;7", "c;8"}},
      {"", {"a b;7", "c;8"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option);
    const std::unique_ptr<TSepExporter> writer = Make<TSepExporter>(c.option);
    (void)writer->ReadConfiguration();
    TStringList lines;
    writer->ExportTable(lines, data_set);
    std::vector<std::string> got;
    for (int i = 0; i < lines.Count(); ++i) got.push_back(lines[i]);
    EXPECT_EQ(got, c.lines);
  }
}

TEST_F(TextExporters, UploadSendsTheLinesInsteadOfWritingFiles) {
  AddTable(module_, "A", {{"X", ftInteger}}, {{1}, {2}, {3}});
  AddTable(module_, "B", {{"X", ftInteger}}, {{4}, {5}});
  const std::string templates = "<HTTP>TRUE</HTTP><A>a[dX:1]</A><B>b[dX:1]</B>";
  const struct {
    const char* name;
    const char* options;
    std::vector<std::string> targets;
    std::vector<std::string> ranges;
  } cases[] = {
      {"one upload per dataset",
       "<SEPARATE_BY_DATASET>true</SEPARATE_BY_DATASET><FILENAME>A;a.txt</FILENAME>",
       {"/up?key=A", "/up?key=B"},
       {"1-3/3", "4-5/2"}},
      {"one upload under the file's name",
       "<FILENAME>sub/all.txt</FILENAME>",
       {"/up?key=all.txt"},
       {"1-5/5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const test::THttpReceiver receiver;
    const std::unique_ptr<TFixedExporter> writer = Make<TFixedExporter>(c.options + templates);
    writer->SetHttpServer(receiver.Url("/up"));
    writer->Execute();
    std::vector<std::string> targets;
    std::vector<std::string> ranges;
    std::string bodies;
    for (const test::TReceivedRequest& request : receiver.Requests()) {
      targets.push_back(request.Target);
      ranges.push_back(request.Header("Content-Range-Lines").at(0));
      bodies += request.Body;
    }
    EXPECT_EQ(targets, c.targets);
    EXPECT_EQ(ranges, c.ranges);
    EXPECT_EQ(bodies, "a1\r\na2\r\na3\r\nb4\r\nb5\r\n");
    EXPECT_TRUE(FilesIn(dir_.Path()).empty());
  }
}

}  // namespace
}  // namespace imp
