/*
 * Tests TXMLDatabase by building small in-memory datasets, adding them as tables and comparing the
 * text from BuildXML, or the effect of SaveToXML, with exact expected layouts that use CRLF line
 * ends and tab indents. Most tests first call MakePlain, so gzip, signing and table actions stay
 * off unless a test switches them on. The fixture holds a format settings guard and a temporary
 * directory for the length of each test. The cases cover type names per XML version, escaping and
 * null handling, output encodings, checks on names and values, signing with a deployment key,
 * scripts and table actions, and the rules for adding tables.
 */
#include "export/XMLDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/DeploymentDefaults.h"
#include "rtl/DateTime.h"
#include "rtl/Exception.h"
#include "rtl/FormatSettings.h"
#include "rtl/data/Field.h"
#include "tests/common/TempDir.h"
#include "tests/support/VectorDataSet.h"

namespace imp {
namespace {

using test::ExpectError;
using test::TVectorDataSet;
using testing::ReadText;
using testing::TTempDir;
using testing::WriteText;

// One column of a test dataset; Size defaults to 0 for types that take no length and is passed
// unchanged to FieldDefs().Add.
struct TColumn {
  const char* Name;
  TFieldType Type;
  int Size = 0;
};

// Defines every field before any row is added, then opens the dataset, so callers get a dataset
// already positioned for reading.
std::unique_ptr<TVectorDataSet> MakeData(const std::vector<TColumn>& columns,
                                         std::vector<std::vector<Variant>> rows) {
  auto data = std::make_unique<TVectorDataSet>();
  for (const TColumn& column : columns)
    data->FieldDefs().Add(column.Name, column.Type, column.Size);
  // The rows are moved out one by one, which is why the parameter is taken by value and not as a
  // const reference.
  for (std::vector<Variant>& row : rows) data->AddRow(std::move(row));
  data->Open();
  return data;
}

// Wraps a byte list as a blob Variant held through a shared pointer to const bytes.
Variant Bytes(TBytes bytes) { return Variant::FromBytes(std::make_shared<const TBytes>(bytes)); }

// A plain database: no gzip, no signature, no table actions.
void MakePlain(TXMLDatabase& db) {
  db.SaveCompressed = false;
  db.Signature = false;
  db.TableActions = false;
}

// Builds the expected FILEPROPERTIES block: its metadata row gives size_type as both PROPERTY and
// VALUE, and its one data row carries the version text.
std::string FileProperties(const std::string& size_type, const std::string& version) {
  return "\t<FILEPROPERTIES>\r\n\t\t<METADATA>\r\n\t\t\t<PROPERTY>" + size_type +
         "</PROPERTY>\r\n\t\t\t<VALUE>" + size_type +
         "</VALUE>\r\n\t\t</METADATA>\r\n\t\t<ROWSET>\r\n\t\t\t<ROW>\r\n"
         "\t\t\t\t<PROPERTY>Version</PROPERTY>\r\n\t\t\t\t<VALUE>" +
         version + "</VALUE>\r\n\t\t\t</ROW>\r\n\t\t</ROWSET>\r\n\t</FILEPROPERTIES>\r\n";
}

class XMLDatabaseTest : public ::testing::Test {
 protected:
  TFormatSettingsGuard format_;
  TTempDir dir_;
};

TEST_F(XMLDatabaseTest, WritesTheLayoutWithValuesByFieldKind) {
  struct {
    const char* name;
    int version;
    const char* size_type;
    const char* version_text;
  } cases[] = {{"version 1", 1, "STRING=", "1.0"}, {"version 2", 2, "STRING(", "2.0"}};
  // The first row fills every kind of field, including a date of 0 and a two-byte blob; the second
  // row holds nulls and a very small float.
  const auto data = MakeData(
      {{"Name", ftString, 10},
       {"Qty", ftInteger},
       {"Price", ftFloat},
       {"Ok", ftBoolean},
       {"Day", ftDate},
       {"At", ftDateTime},
       {"Raw", ftBlob}},
      {{"a<b>&c  ", 3, 1.5, true, Variant::FromDate(0),
        Variant::FromDate(EncodeDate(2024, 1, 31) + EncodeTime(8, 5, 9, 0)), Bytes({1, 2})},
       {Variant::Null(), Variant::Null(), 1e-20, false, Variant::FromDate(EncodeDate(2024, 1, 31)),
        Variant::Null(), Variant::Null()}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TXMLDatabase db;
    MakePlain(db);
    db.XMLVersion = c.version;
    db.AddTable("Items", data.get(), "ITEMS", acNone, false);
    // Name is declared with size 10, so its metadata reads STRING=10 or STRING(10); the
    // FILEPROPERTIES columns are expected at size 20.
    const std::string size = std::string(c.size_type) + (c.version == 1 ? "10" : "10)");
    const std::string size20 = std::string(c.size_type) + (c.version == 1 ? "20" : "20)");
    // Element names are upper-cased. The trailing blanks of "a<b>&c  " are cut and the markup
    // characters escaped. The boolean becomes 1 or 0, date 0 becomes an empty element, the
    // datetime is written in ISO form without fraction, bytes {1,2} become base64 "AQI=" and 1e-20
    // becomes "1E-20". A null leaves its element out, so the second row holds only PRICE, OK and
    // DAY.
    EXPECT_EQ(db.BuildXML(),
              "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<DATASET>\r\n" +
                  FileProperties(size20, c.version_text) +
                  "\t<ITEMS>\r\n\t\t<METADATA>\r\n\t\t\t<NAME>" + size +
                  "</NAME>\r\n\t\t\t<QTY>INTEGER</QTY>\r\n\t\t\t<PRICE>FLOAT</PRICE>\r\n"
                  "\t\t\t<OK>INTEGER</OK>\r\n\t\t\t<DAY>DATE</DAY>\r\n"
                  "\t\t\t<AT>DATETIME</AT>\r\n\t\t\t<RAW>BLOB</RAW>\r\n\t\t</METADATA>\r\n"
                  "\t\t<ROWSET>\r\n\t\t\t<ROW>\r\n"
                  "\t\t\t\t<NAME>a&lt;b&gt;&amp;c</NAME>\r\n\t\t\t\t<QTY>3</QTY>\r\n"
                  "\t\t\t\t<PRICE>1.5</PRICE>\r\n\t\t\t\t<OK>1</OK>\r\n\t\t\t\t<DAY></DAY>\r\n"
                  "\t\t\t\t<AT>2024-01-31T08:05:09</AT>\r\n\t\t\t\t<RAW>AQI=</RAW>\r\n"
                  "\t\t\t</ROW>\r\n\t\t\t<ROW>\r\n"
                  "\t\t\t\t<PRICE>1E-20</PRICE>\r\n\t\t\t\t<OK>0</OK>\r\n"
                  "\t\t\t\t<DAY>2024-01-31</DAY>\r\n\t\t\t</ROW>\r\n"
                  "\t\t</ROWSET>\r\n\t</ITEMS>\r\n</DATASET>\r\n");
  }
}

TEST_F(XMLDatabaseTest, LeavesOutExcludedAndInvisibleFieldsAndWritesCommentAndRoot) {
  const auto data = MakeData({{"A", ftInteger}, {"B", ftInteger}, {"C", ftInteger}}, {{1, 2, 3}});
  // The hidden field C still gets its METADATA entry, but the expected text below shows no value
  // for it in the row.
  data->FieldByName("C")->Visible = false;
  TXMLDatabase db;
  MakePlain(db);
  db.RootNode = "EXPORT";
  db.XMLComment = "made by a test";
  // The exclusion is given as "b" and still removes field "B", so the match ignores case.
  db.AddTable("t", data.get(), "t", acNone, false).Excludefields().Add("b");
  const std::string xml = db.BuildXML();
  // RootNode replaces DATASET as the root element, and the comment is written before it with two
  // blanks before the closing marker.
  EXPECT_TRUE(
      xml.starts_with("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
                      "<!-- made by a test  -->\r\n<EXPORT>\r\n"));
  EXPECT_NE(xml.find("\t\t<METADATA>\r\n\t\t\t<A>INTEGER</A>\r\n\t\t\t<C>INTEGER</C>\r\n"
                     "\t\t</METADATA>\r\n\t\t<ROWSET>\r\n\t\t\t<ROW>\r\n\t\t\t\t<A>1</A>\r\n"
                     "\t\t\t</ROW>\r\n"),
            std::string::npos);
  EXPECT_TRUE(xml.ends_with("</EXPORT>\r\n"));
}

TEST_F(XMLDatabaseTest, WritesValuesInTheCodePageOrAsUtf8) {
  struct {
    const char* name;
    const char* encoding;
    int tag;
    const char* element;
  } cases[] = {
      {"UTF-8 writes two bytes", "UTF-8", 0, "<S>\xC3\xA9 \xE2\x82\xAC</S>"},
      {"ISO-8859-1 writes the code page", "ISO-8859-1", 0, "<S>\xE9 \x80</S>"},
      {"a field with a tag stays in the code page", "UTF-8", 1, "<S>\xE9 \x80</S>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The value is given as UTF-8 bytes; the cases expect them unchanged in a UTF-8 file and as
    // one code-page byte per character in ISO-8859-1.
    const auto data = MakeData({{"S", ftString, 5}}, {{"\xC3\xA9 \xE2\x82\xAC"}});
    // A nonzero Tag keeps this field in the code page even when Encoding is UTF-8, as the third
    // case expects.
    data->FieldByName("S")->Tag = c.tag;
    TXMLDatabase db;
    MakePlain(db);
    db.Encoding = c.encoding;
    db.AddTable("T", data.get(), "T", acNone, false);
    const std::string xml = db.BuildXML();
    // The declaration on the first line names the encoding exactly as it was set.
    EXPECT_NE(xml.find(std::string("encoding=\"") + c.encoding + "\"?>"), std::string::npos);
    EXPECT_NE(xml.find(c.element), std::string::npos);
  }
}

// What standard XML cannot hold stops the writer with the name of the field; names of
// Latin-1 letters are fine in the code page, tabs and line breaks in values anywhere.
TEST_F(XMLDatabaseTest, RefusesNamesAndValuesThatXMLCannotHold) {
  // Each failing case expects a message that names the table and field, with a control character
  // given by its decimal code; an empty message marks the single case that must succeed.
  const struct {
    const char* name;
    const char* table;
    const char* field;
    const char* value;
    const char* encoding;
    const char* message;
  } cases[] = {
      {"blank in a field name", "T", "sp ace", "x", "ISO-8859-1",
       "The field name \"sp ace\" of table \"T\" is not an XML name"},
      {"unnamed PostgreSQL column", "T", "?column?", "x", "ISO-8859-1",
       "The field name \"?column?\" of table \"T\" is not an XML name"},
      {"digit first", "T", "1st", "x", "ISO-8859-1",
       "The field name \"1st\" of table \"T\" is not an XML name"},
      {"letter the code page lacks", "T", "\xCF\x84\xCE\xB9", "x", "ISO-8859-1",
       "The field name \"\xCF\x84\xCE\xB9\" of table \"T\" is not an XML name"},
      {"code-page letter in a UTF-8 file", "T", "A\xC3\x87\xC3\x83O", "x", "UTF-8",
       "The field name \"A\xC3\x87\xC3\x83O\" of table \"T\" is not an XML name"},
      {"table name", "my table", "A", "x", "ISO-8859-1",
       "The table name \"my table\" is not an XML name"},
      {"control character", "Items", "NOTE", "a\x01z", "ISO-8859-1",
       "The value of field \"NOTE\" of table \"Items\" holds the control character #1, "
       "which XML cannot hold"},
      {"escape in UTF-8", "Items", "NOTE", "\x1B[0m", "UTF-8",
       "The value of field \"NOTE\" of table \"Items\" holds the control character #27, "
       "which XML cannot hold"},
      {"written fine", "Items", "A\xC3\x87\xC3\x83O_2.b-c", "a\tb\r\nc", "ISO-8859-1", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto data = MakeData({{c.field, ftString, 10}}, {{c.value}});
    TXMLDatabase db;
    MakePlain(db);
    db.Encoding = c.encoding;
    // The target name is left empty here, so the case with a bad table name shows that the table
    // name itself is checked.
    db.AddTable(c.table, data.get(), "", acNone, false);
    // The name with digits, '_', '.' and '-' after its first letter is accepted in ISO-8859-1. It
    // is upper-cased, and its two-byte letters become single code-page bytes. The tab and CR LF in
    // the value pass through unescaped.
    if (*c.message == 0) {
      EXPECT_NE(db.BuildXML().find("<A\xC7\xC3O_2.B-C>a\tb\r\nc</A\xC7\xC3O_2.B-C>"),
                std::string::npos);
    } else {
      // ExpectError checks both the exception type and its message text.
      ExpectError<Exception>([&] { (void)db.BuildXML(); }, c.message);
    }
  }
}

TEST_F(XMLDatabaseTest, SignsEachTableWithTheDeploymentKey) {
  const std::string defaults = dir_.File("imp.defaults");
  // A defaults file that holds only an XML signature key; the override below points the deployment
  // defaults at this file while it lives.
  WriteText(defaults, "[XML]\nSIGNATURE_KEY=0123456789abcdef0123456789abcdef\n");
  const TDeploymentDefaultsOverride use_defaults(defaults);
  // Signs a one-column table built from the given rows and returns the hash cut out of the
  // resulting text.
  const auto hash_of = [](std::vector<std::vector<Variant>> rows) {
    const auto data = MakeData({{"S", ftString, 5}}, std::move(rows));
    TXMLDatabase db;
    MakePlain(db);
    db.Signature = true;
    db.AddTable("T", data.get(), "T", acNone, false);
    const std::string xml = db.BuildXML();
    const std::size_t at = xml.find("\t\t</ROWSET>\r\n\t\t<SIGNATURE>\r\n\t\t\t<HASH>");
    EXPECT_NE(at, std::string::npos);
    // 37 is the length of the prefix searched for: 13 for the ROWSET close line, 15 for the
    // SIGNATURE open line and 9 for the tabs and HASH tag. The hash is 32 hex characters, so the
    // text after it starts at 37 + 32 = 69.
    const std::string hash = xml.substr(at + 37, 32);
    // After the hash come a fixed PARTNERID and VALIDTHRU, and the signature block ends the table,
    // which is the last element before the root closes.
    EXPECT_EQ(xml.substr(at + 69),
              "</HASH>\r\n\t\t\t<PARTNERID>1</PARTNERID>\r\n\t\t\t<VALIDTHRU>2014-01-01</VALIDTHRU>"
              "\r\n\t\t</SIGNATURE>\r\n\t</T>\r\n</DATASET>\r\n");
    return hash;
  };
  // MD5 of the key followed by the values "a" and "b".
  EXPECT_EQ(hash_of({{"a"}, {"b"}}), "e33a6a0231e00d9263d17f3bc86c6796");
  // Swapping the row order changes the hash, so the values are hashed in sequence rather than as a
  // set.
  EXPECT_NE(hash_of({{"b"}, {"a"}}), hash_of({{"a"}, {"b"}}));
}

TEST_F(XMLDatabaseTest, SigningWithoutAKeyFails) {
  const std::string defaults = dir_.File("imp.defaults");
  WriteText(defaults, "[XML]\n");
  const TDeploymentDefaultsOverride use_defaults(defaults);
  const auto data = MakeData({{"S", ftString, 5}}, {{"a"}});
  TXMLDatabase db;
  // MakePlain is not called, so the database keeps its default settings, and with those it tries
  // to sign; the defaults file has no key.
  db.AddTable("T", data.get(), "T", acNone, false);
  ExpectError<Exception>(
      [&] { db.SaveToXML(dir_.File("out.xml")); },
      "XML signature key not set: SIGNATURE_KEY in section [XML] of \"" + defaults + "\"");
  // The key check fails before the output file is created, so nothing is left on disk.
  EXPECT_FALSE(std::filesystem::exists(dir_.File("out.xml")));
}

TEST_F(XMLDatabaseTest, WritesScriptsAndTableActions) {
  const auto data = MakeData({{"A", ftInteger}}, {});
  TXMLDatabase db;
  MakePlain(db);
  db.TableActions = true;
  TXMLTable& table = db.AddTable("Items", data.get(), "art", acReplace, false);
  // A table's BEFORE script comes inside the table ahead of METADATA; its '<' is escaped, and the
  // line is followed by an empty line.
  table.Scripts().BeforeScript.SetText("delete from art where a < 1");
  // A script holding only blanks and a line break writes no block at all.
  db.Scripts().AfterScript.SetText("  \r\n");  // blank: no block
  // The database-level action is written in a SCRIPTS block after the last table and before
  // TABLEACTIONS; its bytes appear unchanged even though the file uses the default ISO-8859-1.
  db.Scripts().LinuxAction.SetText("run \xC3\xA9");
  const std::string xml = db.BuildXML();
  EXPECT_NE(xml.find("\t<ITEMS>\r\n\t\t<SCRIPTS>\r\n\t\t\t<BEFORE>\r\n"
                     "\t\t\t\tdelete from art where a &lt; 1\r\n\r\n\t\t\t</BEFORE>\r\n"
                     "\t\t</SCRIPTS>\r\n\t\t<METADATA>\r\n"),
            std::string::npos);
  // TABLEACTIONS lists each table as source name, action and target; acReplace is written as
  // REPLACE and every column is declared STRING=20.
  EXPECT_NE(xml.find("\t</ITEMS>\r\n\t\t<SCRIPTS>\r\n\t\t\t<ACTION>\r\n"
                     "\t\t\t\trun \xC3\xA9\r\n\r\n\t\t\t</ACTION>\r\n\t\t</SCRIPTS>\r\n"
                     "\t<TABLEACTIONS>\r\n\t\t<METADATA>\r\n"
                     "\t\t\t<SOURCE>STRING=20</SOURCE>\r\n\t\t\t<ACTION>STRING=20</ACTION>\r\n"
                     "\t\t\t<TARGET>STRING=20</TARGET>\r\n\t\t</METADATA>\r\n\t\t<ROWSET>\r\n"
                     "\t\t\t<ROW>\r\n\t\t\t\t<SOURCE>Items</SOURCE>\r\n"
                     "\t\t\t\t<ACTION>REPLACE</ACTION>\r\n\t\t\t\t<TARGET>art</TARGET>\r\n"
                     "\t\t\t</ROW>\r\n\t\t</ROWSET>\r\n\t</TABLEACTIONS>\r\n</DATASET>\r\n"),
            std::string::npos);
}

TEST_F(XMLDatabaseTest, TablesRefuseDuplicatesAndMissingData) {
  const auto data = MakeData({{"A", ftInteger}}, {});
  TXMLDatabase db;
  db.AddTable("Items", data.get(), "", acNone, false);
  // "ITEMS" collides with "Items", so the duplicate check ignores case.
  ExpectError<Exception>([&] { db.AddTable("ITEMS", data.get(), "", acNone, false); },
                         "Table \"ITEMS\" already exists.");
  // A null dataset is refused with an exception; like the duplicate, it adds no table.
  ExpectError<Exception>([&] { db.AddTable("Other", nullptr, "", acNone, false); },
                         "DataSet not defined.");
  // Both failed calls left the table list unchanged.
  EXPECT_EQ(db.Tables().Count(), 1);
  // GetTable also ignores case and returns nullptr for a name that was never added.
  EXPECT_EQ(db.GetTable("items")->DataSet(), data.get());
  EXPECT_EQ(db.GetTable("none"), nullptr);
}

TEST_F(XMLDatabaseTest, OwnedTableCopiesTheRecords) {
  const auto data = MakeData({{"A", ftInteger}}, {{1}, {2}});
  TXMLDatabase db;
  // The last argument true makes the table copy the records into a dataset of its own instead of
  // keeping the caller's pointer.
  TXMLTable& table = db.AddTable("Items", data.get(), "", acNone, true);
  ASSERT_TRUE(table.InternalDataSet());
  EXPECT_NE(table.DataSet(), data.get());
  EXPECT_EQ(table.DataSet()->RecordCount(), 2);
}

}  // namespace
}  // namespace imp
