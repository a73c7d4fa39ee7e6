#include "base/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "support/TestFolders.h"

namespace {

// As a Windows tool leaves it: CR LF, any case, comments, blanks around '=', quotes, duplicates.
const QByteArray kWindowsIni = Crlf(
    "; written by hand\n"
    "[Files]\n"
    "  LastFileOpened = \"C:\\Models\\part.stl\"  \n"
    "machine=Router\n"
    "MACHINE=second one is ignored\n"
    "; a comment=with an equals sign\n"
    "no equals sign here\n"
    "\n"
    "[UNITS]\n"
    "SafeHeight=7.5\n"
    "GridSize=0,4\n"
    "Count=0x10\n"
    "[files]\n"
    "Post=from a duplicate section\n");

TEST(IniFile, ReadsWindowsWrittenFiles) {
  IniFile ini;
  ini.Parse(kWindowsIni);
  EXPECT_EQ(ini.ReadString("FILES", "LASTFILEOPENED", {}), "C:\\Models\\part.stl");
  EXPECT_EQ(ini.ReadString("files", "Machine", {}), "Router");
  EXPECT_EQ(ini.ReadString("FILES", "; a comment", "none"), "none");
  EXPECT_EQ(ini.ReadString("FILES", "Post", "first section wins"), "first section wins");
  EXPECT_DOUBLE_EQ(ini.ReadFloat("units", "safeheight", 0), 7.5);
  EXPECT_DOUBLE_EQ(ini.ReadFloat("UNITS", "GRIDSIZE", 0.25), 0.25);  // a comma is unreadable
  EXPECT_EQ(ini.ReadInteger("UNITS", "COUNT", 0), 16);
  EXPECT_EQ(ini.ReadSection("Files"), (QStringList{"LastFileOpened", "machine"}));
  EXPECT_EQ(ini.Sections(), (QStringList{"Files", "UNITS"}));
  EXPECT_TRUE(ini.ValueExists("FILES", "machine"));
  EXPECT_FALSE(ini.ValueExists("NOSUCH", "machine"));
}

TEST(IniFile, WritingKeepsTheLayoutAndAddsKeysAtTheirSectionsEnd) {
  IniFile ini;
  ini.Parse(kWindowsIni);
  ini.WriteString("FILES", "MACHINE", "Mill");
  ini.WriteFloat("UNITS", "NEWKEY", 0.5);
  ini.WriteBool("FILES", "FLAG", true);
  ini.WriteInteger("NEW", "N", -3);
  EXPECT_EQ(ini.ToBytes(), Crlf("; written by hand\n"
                                "[Files]\n"
                                "  LastFileOpened = \"C:\\Models\\part.stl\"  \n"
                                "machine=Mill\n"
                                "MACHINE=second one is ignored\n"
                                "FLAG=1\n"
                                "; a comment=with an equals sign\n"
                                "no equals sign here\n"
                                "\n"
                                "[UNITS]\n"
                                "SafeHeight=7.5\n"
                                "GridSize=0,4\n"
                                "Count=0x10\n"
                                "NEWKEY=0.5\n"
                                "[files]\n"
                                "Post=from a duplicate section\n"
                                "[NEW]\n"
                                "N=-3\n"));
}

TEST(IniFile, EraseSectionRemovesEveryCopy) {
  IniFile ini;
  ini.Parse(kWindowsIni);
  ini.EraseSection("FILES");
  EXPECT_FALSE(ini.SectionExists("Files"));
  EXPECT_EQ(ini.ToBytes(), Crlf("; written by hand\n[UNITS]\nSafeHeight=7.5\nGridSize=0,4\nCount=0x10\n"));
  ini.DeleteKey("UNITS", "gridsize");
  EXPECT_FALSE(ini.ValueExists("UNITS", "GridSize"));
}

// Look-ups go through an index of the sections and keys: it must name the first of equal names in any case,
// and follow every change.
TEST(IniFile, LookUpsFindTheFirstOfEqualNamesThroughEveryChange) {
  IniFile ini;
  ini.Parse("[Tools]\r\nA=1\r\na=2\r\n; end of tools\r\n\r\n[tools]\r\nA=3\r\nB=4\r\n[Other]\r\nA=5\r\n");
  EXPECT_EQ(ini.ReadString("TOOLS", "a", "-"), "1");
  EXPECT_EQ(ini.ReadString("tools", "B", "-"), "-");  // only the first section of a name is read
  EXPECT_EQ(ini.ReadSection("Tools"), QStringList{"A"});
  EXPECT_EQ(ini.Sections(), (QStringList{"Tools", "Other"}));
  ini.WriteString("Tools", "C", "6");  // goes before the comment that closes the section
  ini.WriteString("tools", "a", "7");
  EXPECT_EQ(ini.ReadString("Tools", "c", "-"), "6");
  EXPECT_EQ(ini.ReadString("Tools", "A", "-"), "7");
  EXPECT_EQ(ini.ReadSection("Tools"), (QStringList{"A", "C"}));
  ini.DeleteKey("TOOLS", "a");
  EXPECT_EQ(ini.ReadString("Tools", "A", "-"), "-");
  EXPECT_EQ(ini.ReadString("Tools", "C", "-"), "6");
  ini.EraseSection("Tools");
  EXPECT_EQ(ini.ReadString("Other", "a", "-"), "5");
  EXPECT_FALSE(ini.SectionExists("tools"));
  ini.WriteString("New", "K", "8");
  EXPECT_EQ(ini.ReadString("new", "k", "-"), "8");
  EXPECT_TRUE(ini.ToBytes().startsWith("[Other]\r\nA=5\r\n[New]\r\nK=8\r\n")) << ini.ToBytes().toStdString();
}

TEST(IniFile, MalformedInputReadsWithoutFailing) {
  const QByteArray inputs[] = {
      "",  "\r\n\r\n", "[", "[]\r\n=\r\n", "[a\r\nkey=1", "=value\r\n", "[x]]\r\nk==v\r\n",
      QByteArray("\0\0[\0]\0", 6), "\xEF\xBB\xBF[A]\r\nk=v", "\xff\xfe[A]\r\nk=\x80\x93", "k=v\rno line feed",
  };
  for (const QByteArray& input : inputs) {
    IniFile ini;
    ini.Parse(input);
    ini.WriteString("A", "k", "w");
    IniFile again;
    again.Parse(ini.ToBytes());
    EXPECT_EQ(again.ReadString("A", "k", {}), "w") << input.toHex().constData();
  }
  IniFile bom;
  bom.Parse("\xEF\xBB\xBF[A]\r\nk=v");
  EXPECT_EQ(bom.ReadString("A", "k", {}), "v");
  IniFile ansi;
  ansi.Parse("[A]\r\nk=\x80 \xe9");  // Windows-1252: euro sign, e acute
  EXPECT_EQ(ansi.ReadString("A", "k", {}), QString::fromUtf8("\u20ac \u00e9"));
  IniFile empty;
  empty.Parse("=value\r\n[]\r\n=x\r\n");
  EXPECT_EQ(empty.ReadString({}, {}, "fallback"), "fallback");
}

// Projects and tool libraries save through this write: a save killed outright (no handler runs) when its bytes
// are all out but not yet in place leaves the old file whole and nothing else in the folder.
TEST(IniFile, ASaveKilledPartWayLeavesTheOldFileAndNoTemporaryFile) {
  TestHome home;
  const QString path = home.Write("job.MKJ", Crlf("[A]\nk=old\n"));
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SetFileWriteFaultForTesting([&](const QString&) {
      (void)!write(ready[1], "w", 1);
      for (;;) pause();
      return true;
    });
    IniFile ini(path);
    ini.WriteString("A", "k", QString(1 << 20, 'n'));
    (void)ini.UpdateFile();
    _exit(0);
  }
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(ReadBytes(path), Crlf("[A]\nk=old\n"));
  EXPECT_EQ(QDir(home.Path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"job.MKJ"});
}

TEST(IniFile, AFailedWriteLeavesTheOldFile) {
  TestHome home;
  const QString path = home.Write("settings.ini", Crlf("[A]\nk=old\n"));
  IniFile ini(path);
  ini.WriteString("A", "k", "new");
  SetFileWriteFaultForTesting([](const QString&) { return true; });
  const FileWriteResult failed = ini.UpdateFile();
  SetFileWriteFaultForTesting({});
  EXPECT_FALSE(failed);
  EXPECT_TRUE(failed.error.contains(path));
  EXPECT_EQ(ReadBytes(path), Crlf("[A]\nk=old\n"));
  EXPECT_EQ(QDir(home.Path()).entryList(QDir::Files), QStringList{"settings.ini"});  // no temporary left
  ASSERT_TRUE(ini.UpdateFile());
  EXPECT_EQ(ReadBytes(path), Crlf("[A]\nk=new\n"));
  IniFile inFolder(home.Path("settings.ini/inside.ini"));
  EXPECT_FALSE(inFolder.UpdateFile());
}

// Settings named as a link to itself have no file to go to: the save is refused by its reason and the link left
// as it was (it became an empty file).
TEST(IniFile, ASaveToALinkThatNamesItselfIsRefusedAndTheLinkStays) {
  TestHome home;
  const QString path = home.Path("MillrookPRO.ini");
  ASSERT_EQ(symlink("MillrookPRO.ini", QFile::encodeName(path).constData()), 0);
  IniFile ini(path);
  ini.WriteString("A", "k", "v");
  const FileWriteResult written = ini.UpdateFile();
  EXPECT_FALSE(written);
  EXPECT_TRUE(written.error.contains(path + ": " + QString::fromLocal8Bit(strerror(ELOOP)))) << written.error.toStdString();
  EXPECT_TRUE(QFileInfo(path).isSymLink());
  EXPECT_EQ(QFileInfo(path).symLinkTarget(), path);
}

}  // namespace
