#include "common/IniFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TempDir.h"
#include "rtl/Exception.h"

namespace imp {
namespace {

using testing::ReadText;
using testing::TTempDir;
using testing::WriteText;

TEST(IniFile, ReadsSectionsAndKeysIgnoringAsciiCase) {
  TTempDir dir;
  const std::string path = dir.File("a.ini");
  WriteText(path,
            "; header\r\n[Database]\r\nType=2\r\nServer = db.local\r\nEmpty=\r\n"
            " Driver\t=  PostgreSQL ANSI \t\r\n"
            "not a key\r\n\r\n[PARAMS]\r\nROUNDCURR=0x10\r\nBad=abc\r\nF=1.5\r\n");
  const TIniFile ini(path);
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Database", "PARAMS"}));
  EXPECT_EQ(ini.ReadSection("DATABASE"),
            (std::vector<std::string>{"Type", "Server", "Empty", "Driver"}));
  EXPECT_EQ(ini.ReadString("database", "TYPE", "x"), "2");
  // Blanks around keys and values are dropped, as a hand-edited file has them.
  EXPECT_EQ(ini.ReadString("DATABASE", "server", "x"), "db.local");
  EXPECT_EQ(ini.ReadString("DATABASE", "driver", "x"), "PostgreSQL ANSI");
  EXPECT_EQ(ini.ReadString("DATABASE", "Empty", "x"), "");
  EXPECT_EQ(ini.ReadString("DATABASE", "Missing", "x"), "x");
  EXPECT_EQ(ini.ReadString("Nowhere", "Type", "d"), "d");
  EXPECT_EQ(ini.ReadInteger("params", "roundcurr", 0), 16);
  EXPECT_EQ(ini.ReadInteger("params", "bad", 7), 7);
  EXPECT_EQ(ini.ReadInteger("params", "missing", 7), 7);
  EXPECT_DOUBLE_EQ(ini.ReadFloat("params", "F", 0), 1.5);
  EXPECT_DOUBLE_EQ(ini.ReadFloat("params", "Bad", 2.5), 2.5);
  EXPECT_TRUE(ini.ReadBool("DATABASE", "Type", false));
  EXPECT_TRUE(ini.SectionExists("params"));
  EXPECT_FALSE(ini.SectionExists("param"));
  EXPECT_TRUE(ini.ValueExists("params", "F"));
}

TEST(IniFile, KeepsFileOrderAndUntouchedLinesWhenWriting) {
  TTempDir dir;
  const std::string path = dir.File("b.ini");
  WriteText(path, "; keep me\n[A]\nx=1\n; comment\ny=2\n\n[B]\nz=3\n");
  TIniFile ini(path);
  ini.WriteString("a", "Y", "20");
  ini.WriteString("A", "new", "n");
  ini.WriteBool("C", "flag", false);
  ini.UpdateFile();
  EXPECT_EQ(ReadText(path),
            "; keep me\n[A]\nx=1\n; comment\ny=20\nnew=n\n\n[B]\nz=3\n\n[C]\nflag=0\n");
}

TEST(IniFile, EditsKeysAndSections) {
  TTempDir dir;
  TIniFile ini(dir.File("missing.ini"));  // a missing file reads as empty
  EXPECT_TRUE(ini.ReadSections().empty());
  ini.WriteInteger("S", "i", -4);
  ini.WriteFloat("S", "f", 0.25);
  ini.WriteString("T", "k", "v");
  EXPECT_EQ(ini.ReadSectionValues("s"), (std::vector<std::string>{"i=-4", "f=0.25"}));
  ini.DeleteKey("S", "I");
  EXPECT_EQ(ini.ReadSection("S"), (std::vector<std::string>{"f"}));
  ini.EraseSection("s");
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"T"}));
  EXPECT_FALSE(std::filesystem::exists(dir.File("missing.ini")));  // nothing written yet
}

TEST(IniFile, KeepsCrLfFilesInCrLf) {
  TTempDir dir;
  const std::string path = dir.File("crlf.ini");
  WriteText(path, "\xEF\xBB\xBF[A]\r\nx=1\r\n");
  TIniFile ini(path);
  ini.WriteString("A", "y", "2");
  ini.UpdateFile();
  EXPECT_EQ(ReadText(path), "[A]\r\nx=1\r\ny=2\r\n");
}

TEST(IniFile, RepeatedByteOrderMarksAllGoSoAWrittenFileReadsTheSame) {
  TTempDir dir;
  const std::string path = dir.File("marks.ini");
  WriteText(path, "\xEF\xBB\xBF\xEF\xBB\xBF\xEF\xBB\xBF[A]\nx=1\n");
  TIniFile ini(path);
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"A"}));
  ini.UpdateFile();
  EXPECT_EQ(ReadText(path), "[A]\nx=1\n");
}

TEST(IniFile, ReadsAFileThatIsNotUtf8AsWindows1252AndWritesUtf8) {
  TTempDir dir;
  const std::string path = dir.File("old.ini");
  // "C:\Exportação" and "€" as a Windows installation wrote them.
  WriteText(path, "[DIRECTORY]\r\nOUTPUT=C:\\Exporta\xE7\xE3o\r\nSIGN=\x80\r\n");
  TIniFile ini(path);
  EXPECT_EQ(ini.ReadString("DIRECTORY", "OUTPUT", ""), "C:\\Exporta\xC3\xA7\xC3\xA3o");
  EXPECT_EQ(ini.ReadString("DIRECTORY", "SIGN", ""), "\xE2\x82\xAC");
  ini.WriteString("DIRECTORY", "NEW", "1");
  ini.UpdateFile();
  EXPECT_EQ(ReadText(path),
            "[DIRECTORY]\r\nOUTPUT=C:\\Exporta\xC3\xA7\xC3\xA3o\r\nSIGN=\xE2\x82\xAC\r\nNEW=1\r\n");
  // A UTF-8 file stays as it is; a byte-order mark does not make stray bytes UTF-8.
  WriteText(path, "[A]\nx=\xC3\xA7\n");
  EXPECT_EQ(TIniFile(path).ReadString("A", "x", ""), "\xC3\xA7");
  WriteText(path, "\xEF\xBB\xBF[A]\nx=\xE7\n");
  EXPECT_EQ(TIniFile(path).ReadString("A", "x", ""), "\xC3\xA7");
}

// The mark before a first line in the Windows code page is no part of that line's text.
TEST(IniFile, ByteOrderMarkIsNotReadIntoAWindows1252FirstLine) {
  for (const std::string marks : {"\xEF\xBB\xBF", "\xEF\xBB\xBF\xEF\xBB\xBF"}) {
    SCOPED_TRACE(marks.size() / 3);
    TTempDir dir;
    const std::string path = dir.File("cafe.ini");
    WriteText(path, marks + "[Caf\xE9]\r\nx=\xE9\r\n");
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Caf\xC3\xA9"}));
    EXPECT_EQ(ini.ReadString("Caf\xC3\xA9", "x", ""), "\xC3\xA9");
    ini.UpdateFile();
    EXPECT_EQ(ReadText(path), "[Caf\xC3\xA9]\r\nx=\xC3\xA9\r\n");
  }
}

// The text as UTF-16 bytes with its byte-order mark.
std::string Utf16File(std::u16string_view text, bool big_endian) {
  std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
    bytes += big_endian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

// What a Windows editor saves as "Unicode" reads as text and is written back as UTF-8.
TEST(IniFile, ReadsUtf16WithItsMarkAndWritesUtf8) {
  const std::u16string text =
      u"[DATABASE]\r\nTYPE=3\r\nSERVER=Caf\u00E9 \U0001F600\r\n[ODBCPOSTGRESQL]\r\nPWD=x\r\n";
  for (const bool big_endian : {false, true}) {
    SCOPED_TRACE(big_endian ? "big endian" : "little endian");
    TTempDir dir;
    const std::string path = dir.File("unicode.ini");
    WriteText(path, Utf16File(text, big_endian));
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("DATABASE", "SERVER", ""), "Caf\xC3\xA9 \xF0\x9F\x98\x80");
    EXPECT_EQ(ini.ReadInteger("DATABASE", "TYPE", 0), 3);
    ini.WriteString("DATABASE", "DATABASE", "qira");
    ini.UpdateFile();
    EXPECT_EQ(ReadText(path),
              "[DATABASE]\r\nTYPE=3\r\nSERVER=Caf\xC3\xA9 \xF0\x9F\x98\x80\r\nDATABASE=qira\r\n"
              "[ODBCPOSTGRESQL]\r\nPWD=x\r\n");
  }
  // Text that is no UTF-16 is refused rather than read as something else and written back.
  const struct {
    const char* name;
    std::string bytes;
  } broken[] = {
      {"odd number of bytes", Utf16File(u"[A]\r\nx=1", false) + "\n"},
      {"lone high surrogate", Utf16File(u"[A]\r\nx=\xD83D!", false)},
      {"lone low surrogate", Utf16File(u"[A]\r\nx=\xDE00", true)},
  };
  for (const auto& c : broken) {
    SCOPED_TRACE(c.name);
    TTempDir dir;
    const std::string path = dir.File("broken.ini");
    WriteText(path, c.bytes);
    try {
      TIniFile ini(path);
      FAIL() << "nothing raised";
    } catch (const EFOpenError& e) {
      EXPECT_EQ(std::string(e.what()),
                "Cannot open file \"" + path + "\". The file is not valid UTF-16 text");
    }
  }
}

// One stray byte leaves every correctly encoded line as it is.
TEST(IniFile, DecidesTheEncodingOfEachLine) {
  TTempDir dir;
  const std::string path = dir.File("mixed.ini");
  WriteText(path, "[DATABASE]\nSERVER=Caf\xC3\xA9\nPASSWORD=m\xE9rito\nNAME=\xE2\x82\xAC\n");
  TIniFile ini(path);
  EXPECT_EQ(ini.ReadString("DATABASE", "SERVER", ""), "Caf\xC3\xA9");
  EXPECT_EQ(ini.ReadString("DATABASE", "PASSWORD", ""), "m\xC3\xA9rito");
  EXPECT_EQ(ini.ReadString("DATABASE", "NAME", ""), "\xE2\x82\xAC");
  ini.UpdateFile();
  EXPECT_EQ(ReadText(path),
            "[DATABASE]\nSERVER=Caf\xC3\xA9\nPASSWORD=m\xC3\xA9rito\nNAME=\xE2\x82\xAC\n");
}

// No key or value may ever change another key, and no key is written that would not read
// back: a second write of one key would add a second line that no read ever returns.
TEST(IniFile, RefusesWhatTheFormatCannotHoldAndChangesNothing) {
  struct Case {
    const char* name;
    std::string section, key, value, message;
  };
  const Case cases[] = {
      {"line feed in a value", "DATABASE", "SERVER", "line1\nX=injected\n[DATABASE]\nTYPE=9",
       "The value of key \"SERVER\" in section [DATABASE] holds a line break, which the "
       "settings file cannot hold"},
      {"carriage return in a value", "DATABASE", "SERVER", "a\rb",
       "The value of key \"SERVER\" in section [DATABASE] holds a line break, which the "
       "settings file cannot hold"},
      {"trailing blank in a value", "DIRECTORY", "OUTPUT", "/data/Export ",
       "The value of key \"OUTPUT\" in section [DIRECTORY] starts or ends with a blank, which "
       "the settings file cannot hold"},
      {"leading tab in a value", "DATABASE", "SERVER", "\tdb",
       "The value of key \"SERVER\" in section [DATABASE] starts or ends with a blank, which "
       "the settings file cannot hold"},
      {"value of blanks only", "DATABASE", "SERVER", "  ",
       "The value of key \"SERVER\" in section [DATABASE] starts or ends with a blank, which "
       "the settings file cannot hold"},
      {"line break in a key", "SCRIPTS", "a\nb.etl", "1",
       "The settings file cannot hold the key \"a\nb.etl\" of section [SCRIPTS]: it holds a "
       "line break"},
      {"line break in a section", "A\r\n[B", "x", "1",
       "The settings file cannot hold the section [A\r\n[B]: its name holds a line break"},
      {"equals sign", "SCRIPTS", "a=b.etl", "1",
       "The settings file cannot hold the key \"a=b.etl\" of section [SCRIPTS]: it holds \"=\""},
      {"comment start", "SCRIPTS", ";old.etl", "0",
       "The settings file cannot hold the key \";old.etl\" of section [SCRIPTS]: it starts "
       "with \";\""},
      {"leading blank", "SCRIPTS", " a.etl", "0",
       "The settings file cannot hold the key \" a.etl\" of section [SCRIPTS]: it starts or "
       "ends with a blank"},
      {"trailing tab", "SCRIPTS", "a.etl\t", "0",
       "The settings file cannot hold the key \"a.etl\t\" of section [SCRIPTS]: it starts or "
       "ends with a blank"},
      {"empty key", "SCRIPTS", "", "0",
       "The settings file cannot hold the key \"\" of section [SCRIPTS]: it is empty"},
      {"key and value that read as a section", "SCRIPTS", "[x", "]",
       "The settings file cannot hold the key \"[x\" of section [SCRIPTS]: with its value it "
       "reads as a section"},
  };
  TTempDir dir;
  const std::string path = dir.File("keys.ini");
  const std::string text = "[DATABASE]\nTYPE=3\nSERVER=old\n[SCRIPTS]\na.etl=1\n";
  WriteText(path, text);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TIniFile ini(path);
    try {
      ini.WriteString(c.section, c.key, c.value);
      ADD_FAILURE() << "nothing raised";
    } catch (const EIniFileException& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
      EXPECT_STREQ(e.ClassName(), "EIniFileException");
    }
    EXPECT_EQ(ini.Text(), text);
  }
  // Unusual keys that read back are written, and a second write keeps one line.
  TIniFile ini(path);
  for (const char* key : {"a;b.etl", "[x].etl", "x[y]", "caf\xC3\xA9.etl", "A.ETL"}) {
    ini.WriteString("SCRIPTS", key, "0");
    ini.WriteString("SCRIPTS", key, "1");
  }
  ini.WriteString("SCRIPTS", "[x", "0");
  ini.WriteString("DATABASE", "SERVER", "my server");
  ini.UpdateFile();
  EXPECT_EQ(ReadText(path),
            "[DATABASE]\nTYPE=3\nSERVER=my server\n[SCRIPTS]\na.etl=1\na;b.etl=1\n[x].etl=1\n"
            "x[y]=1\ncaf\xC3\xA9.etl=1\n[x=0\n");
  const TIniFile again(path);
  EXPECT_EQ(again.ReadString("SCRIPTS", "[x", ""), "0");
  EXPECT_EQ(again.ReadString("SCRIPTS", "a;b.etl", ""), "1");
}

// A file its owner made read-only stays as it is, mode and bytes.
TEST(IniFile, ReadOnlyFileIsNotReplaced) {
  TTempDir dir;
  const std::string path = dir.File("locked.ini");
  WriteText(path, "[A]\nx=1\n");
  std::filesystem::permissions(path, std::filesystem::perms(0444));
  TIniFile ini(path);
  ini.WriteString("A", "x", "2");
  try {
    ini.UpdateFile();
    FAIL() << "nothing raised";
  } catch (const EFCreateError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + path + "\". Permission denied");
  }
  EXPECT_EQ(ReadText(path), "[A]\nx=1\n");
  EXPECT_EQ(std::filesystem::status(path).permissions(), std::filesystem::perms(0444));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(IniFile, WritesAtomicallyWithOwnerOnlyMode) {
  TTempDir dir;
  const std::string path = dir.File("c.ini");
  TIniFile ini(path);
  ini.WriteString("ODBCPOSTGRESQL", "PWD", "secret");
  ini.UpdateFile();
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(IniFile, UnreadableFileRaisesInsteadOfReadingEmpty) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
  TTempDir dir;
  const std::string path = dir.File("locked.ini");
  WriteText(path, "[A]\nx=1\n");
  std::filesystem::permissions(path, std::filesystem::perms::none);
  try {
    TIniFile ini(path);
    FAIL() << "nothing raised";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + path + "\". Permission denied");
  }
}

TEST(IniFile, FolderInPlaceOfFileRaises) {
  TTempDir dir;
  const std::string path = dir.File("dir.ini");
  std::filesystem::create_directory(path);
  try {
    TIniFile ini(path);
    FAIL() << "nothing raised";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + path + "\". Is a directory");
  }
}

}  // namespace
}  // namespace imp
