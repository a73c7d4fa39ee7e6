// The kernel's settings file: sections named by key paths, values by name, both compared without case; lines
// that are none of these are skipped, and nothing is ever written.

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

#include "Runtime/SettingsFileBackend.h"
#include "tests/support/TempFolder.h"

namespace {

// The tests rely on the numbering and totals here: thirteen lines, four of them readable values.
// The text mixes CRLF and LF endings, starts with a byte order mark before its first comment, and
// holds three kinds of bad line: no equals sign, no name before it, and a heading without its
// closing bracket.
constexpr const char* kText =
    "\xEF\xBB\xBF; the shipped posts\r\n"
    "[PostProcessors\\LinuxCNC]\r\n"
    "Type=3\r\n"
    "Filename = \"/opt/posts/linux cnc.mco\"\r\n"
    "Description=LinuxCNC \xc3\xa9\n"
    "not a value\n"
    "=orphan\n"
    "[PostProcessors\\CLD]\n"
    "# no values\n"
    "[6.0\\ToolLibrary\\Catalogues]\n"
    "Test=Data Source=/tmp/tools.db;\n"
    "[broken\n"
    "Lost=1\n";

TEST(SettingsFileBackend, ReadsValuesBySectionAndNameWithoutCase) {
  const CFileSettingsBackend store = CFileSettingsBackend::FromText(kText);
  struct Case {
    const char16_t *section, *name;
    std::optional<const char16_t*> value;
  };
  // Quotes and the spaces around the equals sign are dropped from Filename, while Test is split at
  // its first equals sign only and keeps its final semicolon. Lost follows the unclosed heading,
  // so it belongs to no section that can be asked for.
  for (const Case& c : {Case{u"PostProcessors\\LinuxCNC", u"Type", u"3"},
                        Case{u"postprocessors\\linuxcnc", u"FILENAME", u"/opt/posts/linux cnc.mco"},
                        Case{u"PostProcessors\\LinuxCNC", u"Description", u"LinuxCNC \u00e9"},
                        Case{u"6.0\\ToolLibrary\\Catalogues", u"Test", u"Data Source=/tmp/tools.db;"},
                        Case{u"PostProcessors\\LinuxCNC", u"Visible", std::nullopt},
                        Case{u"PostProcessors\\LinuxCNC", u"", std::nullopt},
                        Case{u"broken", u"Lost", std::nullopt}}) {
    // The file does not tell the roots apart, so both must give the same answer.
    for (const SettingsRoot root : {SettingsRoot::Host, SettingsRoot::Maker}) {
      const std::optional<CString> read = store.Read(root, c.section, c.name);
      ASSERT_EQ(read.has_value(), c.value.has_value()) << CString(c.name).ToUtf8();
      if (read) {
        EXPECT_EQ(read->ToUtf8(), CString(*c.value).ToUtf8());
      }
    }
  }
  // Three values under LinuxCNC and one under Catalogues; "=orphan" and "Lost=1" do not count.
  EXPECT_EQ(store.ValueCount(), 4u);
  // "not a value" is the first line skipped; comments and blank lines are none.
  EXPECT_EQ(store.FirstUnreadLine(), 6u);
  // Zero means that no line was skipped, as real line numbers start at 1.
  EXPECT_EQ(CFileSettingsBackend::FromText("; a comment\n\n[A]\nB=1\n# more\n").FirstUnreadLine(), 0u);
  // A value ahead of the first heading has no section and is unread.
  EXPECT_EQ(CFileSettingsBackend::FromText("B=1\n[A]\n").FirstUnreadLine(), 1u);
}

TEST(SettingsFileBackend, ListsSubsectionsInTheFilesSpelling) {
  const CFileSettingsBackend store = CFileSettingsBackend::FromText(kText);
  // The names come back sorted, CLD first although the file has it second, and in the file's
  // spelling although the query is in lower case.
  EXPECT_EQ(store.ListSubsections(SettingsRoot::Host, u"postprocessors"), (std::vector<CString>{u"CLD", u"LinuxCNC"}));
  // No heading names PostProcessors alone; it exists through its two children.
  EXPECT_TRUE(store.HasSection(SettingsRoot::Maker, u"PostProcessors"));
  // A section with nothing but a comment under it still exists.
  EXPECT_TRUE(store.HasSection(SettingsRoot::Maker, u"PostProcessors\\CLD"));
  EXPECT_FALSE(store.HasSection(SettingsRoot::Maker, u"PostProcessors\\Missing"));
  EXPECT_TRUE(store.ListSubsections(SettingsRoot::Host, u"6.0\\ToolLibrary\\Catalogues").empty());
}

TEST(SettingsFileBackend, RefusesWrites) {
  CFileSettingsBackend store = CFileSettingsBackend::FromText(kText);
  EXPECT_FALSE(store.Write(SettingsRoot::Host, u"PostProcessors\\LinuxCNC", u"Type", u"4"));
  EXPECT_FALSE(store.DeleteSection(SettingsRoot::Host, u"PostProcessors\\LinuxCNC"));
  // The refused calls must also leave the value in memory as it was.
  EXPECT_EQ(store.Read(SettingsRoot::Host, u"PostProcessors\\LinuxCNC", u"Type"), CString(u"3"));
}

TEST(SettingsFileBackend, MissingFileIsAnEmptyStore) {
  TempFolder folder;
  EXPECT_EQ(CFileSettingsBackend::FromFile((folder / "none.ini").string()).ValueCount(), 0u);
  const auto path = folder.Write("k.ini", kText);
  EXPECT_EQ(CFileSettingsBackend::FromFile(path.string()).ValueCount(), 4u);
}

// A pipe, a folder or an endless device named as the settings file is an empty store at once, not a wait.
TEST(SettingsFileBackend, NoRegularFileIsAnEmptyStore) {
  TempFolder folder;
  // Opening a pipe for reading normally blocks until a writer comes, and /dev/zero never reaches
  // an end, so a plain read of either would hang this test.
  const std::string fifo = (folder / "k.fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, folder.path().string(), std::string("/dev/zero")})
    EXPECT_EQ(CFileSettingsBackend::FromFile(path).ValueCount(), 0u) << path;
}

TEST(SettingsFileBackend, FileIsNamedByTheVariableElseTheSettingsFolder) {
  const char* saved = std::getenv(kKernelSettingsVariable);
  // The text is copied because setenv and unsetenv may invalidate the pointer that getenv
  // returned.
  const std::string keep = saved ? saved : "";
  // The variable gives the whole path and is used as it stands; only without it is the path built
  // under the configuration folder.
  setenv(kKernelSettingsVariable, "/tmp/named.ini", 1);
  EXPECT_EQ(KernelSettingsFilePath(), "/tmp/named.ini");
  unsetenv(kKernelSettingsVariable);
  setenv("XDG_CONFIG_HOME", "/tmp/config", 1);
  EXPECT_EQ(KernelSettingsFilePath(), "/tmp/config/millrook/kernel-settings.ini");
  unsetenv("XDG_CONFIG_HOME");
  if (saved) setenv(kKernelSettingsVariable, keep.c_str(), 1);
}

}  // namespace
