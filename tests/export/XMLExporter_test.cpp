/*
 * Tests TXMLExporter running against a report data module. Each test adds tables to the module,
 * applies a config string through Make, calls Execute, and then checks the files in the temporary
 * directory or the requests caught by a local HTTP receiver. The cases cover one file for all
 * tables, one file per dataset, skipping datasets without records, the root node and version
 * options, failure when no config names the output, and uploading only freshly written files.
 */
#include "export/XMLExporter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "HttpReceiver.h"
#include "ReportModule.h"
#include "rtl/FormatSettings.h"
#include "tests/common/TempDir.h"
#include "tests/support/VectorDataSet.h"

namespace imp {
namespace {

using test::AddTable;
using test::SetConfig;
using testing::ReadText;
using testing::TTempDir;
using testing::WriteText;

// Collects the names of the entries directly in dir as a sorted set, so a whole directory can be
// compared in one expectation.
std::set<std::string> FilesIn(const std::filesystem::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    names.insert(entry.path().filename().string());
  return names;
}

class XMLExporterTest : public ::testing::Test {
 protected:
  // The config is set on the module before the exporter is created; the exporter then reads its
  // datasets from the module and writes into the temporary directory.
  std::unique_ptr<TXMLExporter> Make(const std::string& config) {
    SetConfig(module_, config);
    auto writer = std::make_unique<TXMLExporter>();
    writer->SetRepDataSets(&module_);
    writer->SetOutputDir(dir_.Path().string());
    return writer;
  }

  TFormatSettingsGuard format_;
  TTempDir dir_;
  TReportDataModuleEx module_;
};

// The expected end of a file whose last table has no rows: its metadata followed by an empty
// ROWSET, then the closing root.
constexpr const char* kEmptyTable =
    "\t<EMPTY>\r\n\t\t<METADATA>\r\n\t\t\t<ID>INTEGER</ID>\r\n\t\t</METADATA>\r\n"
    "\t\t<ROWSET>\r\n\t\t</ROWSET>\r\n\t</EMPTY>\r\n</DATASET>\r\n";

TEST_F(XMLExporterTest, OneFileHoldsEveryTableUnsignedAndUncompressed) {
  AddTable(module_, "ITEMS", {{"ID", ftInteger}, {"NAME", ftString}}, {{1, "a"}});
  AddTable(module_, "EMPTY", {{"ID", ftInteger}}, {});
  Make("<FILENAME>all.xml</FILENAME>")->Execute();
  const std::string xml = ReadText(dir_.File("all.xml"));
  EXPECT_TRUE(xml.starts_with("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<DATASET>\r\n"));
  EXPECT_NE(xml.find("\t\t\t\t<PROPERTY>Version</PROPERTY>\r\n\t\t\t\t<VALUE>1.0</VALUE>\r\n"),
            std::string::npos);
  EXPECT_NE(xml.find("\t<ITEMS>\r\n\t\t<METADATA>\r\n\t\t\t<ID>INTEGER</ID>\r\n"),
            std::string::npos);
  EXPECT_NE(xml.find("\t\t\t\t<ID>1</ID>\r\n\t\t\t\t<NAME>a</NAME>\r\n"), std::string::npos);
  // The empty table is still written once another table has records, and the tables appear in the
  // order they were added.
  EXPECT_TRUE(xml.ends_with(std::string("\t\t</ROWSET>\r\n\t</ITEMS>\r\n") + kEmptyTable));
  // With no options given, the exporter writes neither a signature nor table actions.
  EXPECT_EQ(xml.find("SIGNATURE"), std::string::npos);
  EXPECT_EQ(xml.find("TABLEACTIONS"), std::string::npos);
}

TEST_F(XMLExporterTest, WritesNoFileWithoutRecords) {
  AddTable(module_, "A", {{"ID", ftInteger}}, {});
  AddTable(module_, "B", {{"ID", ftInteger}}, {});
  Make("<FILENAME>all.xml</FILENAME>")->Execute();
  // When no dataset has a record, not even the single combined file is created.
  EXPECT_TRUE(FilesIn(dir_.Path()).empty());
}

// As the text writers: without a name, the single output has no first name to take.
TEST_F(XMLExporterTest, ScriptWithoutConfigFails) {
  AddTable(module_, "A", {{"ID", ftInteger}}, {{1}});
  // The data sets text holds only an SQL part and no FILENAME, so Execute fails with a list index
  // error at index 0 and writes nothing.
  module_.DataSets().SetText("<SQL>select 1</SQL>");
  TXMLExporter writer;
  writer.SetRepDataSets(&module_);
  writer.SetOutputDir(dir_.Path().string());
  test::ExpectError<EListError>([&] { writer.Execute(); }, "List index out of bounds (0)");
  EXPECT_TRUE(FilesIn(dir_.Path()).empty());
}

TEST_F(XMLExporterTest, OneFilePerDatasetSkipsEmptyDatasets) {
  AddTable(module_, "A", {{"ID", ftInteger}}, {{1}});
  AddTable(module_, "B", {{"ID", ftInteger}}, {});
  // FILENAME alternates dataset names and file names; B has no records, so b.xml is never written.
  Make("<SEPARATE_BY_DATASET>true</SEPARATE_BY_DATASET><FILENAME>A;a.xml;B;b.xml</FILENAME>")
      ->Execute();
  EXPECT_EQ(FilesIn(dir_.Path()), std::set<std::string>{"a.xml"});
  const std::string xml = ReadText(dir_.File("a.xml"));
  EXPECT_NE(xml.find("\t<A>\r\n"), std::string::npos);
  EXPECT_EQ(xml.find("\t<B>\r\n"), std::string::npos);
}

TEST_F(XMLExporterTest, RootNodeAndVersionOptionsReachTheFile) {
  AddTable(module_, "A", {{"NAME", ftString}}, {{"x"}});
  const auto writer =
      Make("<FILENAME>a.xml</FILENAME><ROOTNODE>EXPORT</ROOTNODE><XMLVERSION>2</XMLVERSION>");
  writer->Execute();
  // The options from the config are read into the exporter's members as well as reaching the file.
  EXPECT_EQ(writer->RootNode, "EXPORT");
  EXPECT_EQ(writer->XMLVERSION, 2);
  const std::string xml = ReadText(dir_.File("a.xml"));
  EXPECT_NE(xml.find("\r\n<EXPORT>\r\n"), std::string::npos);
  EXPECT_NE(xml.find("<VALUE>2.0</VALUE>"), std::string::npos);
  // The string column was added without a size, so under version 2 its metadata reads STRING(0).
  EXPECT_NE(xml.find("<NAME>STRING(0)</NAME>"), std::string::npos);  // a field without size
  EXPECT_TRUE(xml.ends_with("</EXPORT>\r\n"));
}

TEST_F(XMLExporterTest, UploadsOnlyTheFilesItWrote) {
  AddTable(module_, "A", {{"ID", ftInteger}}, {{1}});
  AddTable(module_, "B", {{"ID", ftInteger}}, {});
  // A file left by an earlier run must not be sent for the empty dataset.
  WriteText(dir_.File("b.xml"), "old\r\n");
  const test::THttpReceiver receiver;
  const auto writer = Make(
      "<SEPARATE_BY_DATASET>true</SEPARATE_BY_DATASET><FILENAME>A;a.xml;B;b.xml</FILENAME>"
      "<HTTP>TRUE</HTTP>");
  writer->SetHttpServer(receiver.Url("/up"));
  writer->Execute();
  const auto requests = receiver.Requests();
  // Only A's file was sent, and the request target carries the dataset name as the key query
  // parameter.
  ASSERT_EQ(requests.size(), 1U);
  EXPECT_EQ(requests[0].Target, "/up?key=A");
  EXPECT_NE(requests[0].Body.find("\t\t\t\t<ID>1</ID>\r\n"), std::string::npos);
  // The stale b.xml stays exactly as it was written before the run.
  EXPECT_EQ(ReadText(dir_.File("b.xml")), "old\r\n");
}

}  // namespace
}  // namespace imp
