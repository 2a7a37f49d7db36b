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
