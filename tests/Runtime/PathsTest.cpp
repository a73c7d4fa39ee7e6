/*
 * Checks the path helpers in two ways: splitting, joining and language abbreviations run on tables
 * of text, while the long form, temporary files, access tests and module lookups use the real file
 * system and process. TempFolder supplies a scratch folder where one is needed, and PathText turns
 * its paths into the CString the helpers take. Splitting keeps the separators of its input, but
 * the long form gives forward slashes for the paths it resolves.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "Runtime/Paths.h"
#include "support/TempFolder.h"

namespace {

CString PathText(const std::filesystem::path& path) { return CString::FromUtf8(path.string()); }

struct PathCase {
  const char16_t* path;
  const char16_t* directory;
  const char16_t* nameWithExtension;
  const char16_t* withoutExtension;
};

TEST(Paths, SplittingAcceptsBothSeparatorsAndDrives) {
  // The directory part keeps its final separator, so directory plus name gives the input back. A
  // dot starts an extension only after the last separator and not as the first character of the
  // name, which is why /folder.d/noext and .profile stay whole; file.tar.gz loses just .gz.
  const PathCase cases[] = {
      {u"C:\\a\\b.exe", u"C:\\a\\", u"b.exe", u"C:\\a\\b"},
      {u"/home/cam/part.kra", u"/home/cam/", u"part.kra", u"/home/cam/part"},
      {u"C:/mixed\\dir/file.tar.gz", u"C:/mixed\\dir/", u"file.tar.gz", u"C:/mixed\\dir/file.tar"},
      {u"name.txt", u"", u"name.txt", u"name"},
      {u"/folder.d/noext", u"/folder.d/", u"noext", u"/folder.d/noext"},
      {u"/home/cam/.profile", u"/home/cam/", u".profile", u"/home/cam/.profile"},
      {u"/home/cam/", u"/home/cam/", u"", u"/home/cam/"},
      {u"D:", u"D:", u"", u"D:"},
      {u"", u"", u"", u""},
  };
  for (const PathCase& c : cases) {
    EXPECT_EQ(GetPathDirectory(c.path), c.directory) << CString(c.path);
    EXPECT_EQ(GetFileNameWithExtension(c.path), c.nameWithExtension) << CString(c.path);
    EXPECT_EQ(GetPathWithoutExtension(c.path), c.withoutExtension) << CString(c.path);
  }
}

TEST(Paths, ReplaceExtension) {
  EXPECT_EQ(ReplaceExtension(u"C:\\a\\b.exe", u".RPT"), u"C:\\a\\b.RPT");
  EXPECT_EQ(ReplaceExtension(u"/opt/millrook/mill", u".RPT"), u"/opt/millrook/mill.RPT");
  // The dot in the folder name must not be taken for the extension, or this would become /a.x.
  EXPECT_EQ(ReplaceExtension(u"/a.b/c", u".x"), u"/a.b/c.x");
}

TEST(Paths, AppendPathComponentAddsOneSeparatorOfTheFoldersKind) {
  struct Case {
    const char16_t* folder;
    const char16_t* name;
    const char16_t* joined;
  };
  // C:/a\b gains a forward slash although its last separator is a backslash, so the last one does
  // not decide. An empty folder gets no separator, since that would turn a relative name into an
  // absolute one.
  const Case cases[] = {
      {u"C:\\a", u"x.txt", u"C:\\a\\x.txt"},
      {u"C:\\a\\", u"x.txt", u"C:\\a\\x.txt"},
      {u"/home/cam", u"x.txt", u"/home/cam/x.txt"},
      {u"/home/cam/", u"x.txt", u"/home/cam/x.txt"},
      {u"C:/a\\b", u"x", u"C:/a\\b/x"},
      {u"", u"x.txt", u"x.txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(AppendPathComponent(c.folder, c.name), c.joined) << CString(c.folder);
}

TEST(Paths, NativeFormReadsBackslashesAsSeparators) {
  EXPECT_EQ(ToNativePath(u"C:\\a/b\\c"), "C:/a/b/c");
  EXPECT_EQ(FromNativePath("/t\xc3\xa9st"), u"/t\u00e9st");
}

class LongPathForm : public ::testing::Test {
protected:
  void SetUp() override {
    std::filesystem::create_directories(folder.path() / "Parts" / "Milling");
    folder.Write("Parts/Milling/Pocket.kra", "x");
    folder.Write("Other.kra", "x");
  }
  CString Root() const { return PathText(folder.path()); }
  TempFolder folder;
};

TEST_F(LongPathForm, KeepsExistingPathsAndFindsStoredSpelling) {
  struct Case {
    const char16_t* relative;
    const char16_t* expected;
  };
  // The third row differs from the disk in letter case alone. A case-sensitive file system would
  // not find it as given, so each folder has to be searched without regard to case.
  const Case cases[] = {
      {u"/Parts/Milling/Pocket.kra", u"/Parts/Milling/Pocket.kra"},
      {u"\\Parts\\Milling\\Pocket.kra", u"/Parts/Milling/Pocket.kra"},
      {u"/parts/MILLING/pocket.KRA", u"/Parts/Milling/Pocket.kra"},
      {u"/Parts/Milling/", u"/Parts/Milling"},
      // A missing last component is dropped; a missing folder takes everything below it along, even when
      // the same name exists higher up.
      {u"/Parts/Milling/Missing.kra", u"/Parts/Milling"},
      {u"/Parts/Gone/Other.kra", u"/Parts"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetLongPathForm(Root() + c.relative), Root() + c.expected) << CString(c.relative);
}

TEST_F(LongPathForm, SharesAndBareDrivesAreUnchanged) {
  EXPECT_EQ(GetLongPathForm(u"\\\\server\\share\\x"), u"\\\\server\\share\\x");
  EXPECT_EQ(GetLongPathForm(u"C:"), u"C:");
  EXPECT_EQ(GetLongPathForm(u"/"), u"/");
}

TEST_F(LongPathForm, PathsLongerThan260CharactersWork) {
  std::filesystem::path deep = folder.path();
  // Twelve folders of 30 letters with their separators add 372 characters to the root, well past
  // 260, while each single name stays under the usual limit of 255 bytes.
  for (int i = 0; i < 12; ++i) deep /= std::string(30, static_cast<char>('a' + i));
  std::filesystem::create_directories(deep);
  std::ofstream(deep / "end.txt") << "x";
  const CString path = PathText(deep / "end.txt");
  ASSERT_GT(path.GetLength(), 300);
  EXPECT_EQ(GetLongPathForm(path), path);
  EXPECT_TRUE(FileExists(path));
  EXPECT_TRUE(FileReadable(path));
  EXPECT_EQ(GetPathDirectory(path), PathText(deep) + u"/");
}

TEST(Paths, CreateTempFileNameMakesANewFileWithThePrefix) {
  TempFolder folder;
  const CString where = PathText(folder.path());
  const CString first = CreateTempFileName(&where, u"ZEL");
  const CString second = CreateTempFileName(&where, u"ZEL");
  ASSERT_FALSE(first.IsEmpty());
  EXPECT_NE(first, second);
  EXPECT_TRUE(FileExists(first));
  EXPECT_EQ(GetPathDirectory(first), where + u"/");
  EXPECT_EQ(GetFileNameWithExtension(first).Left(3), u"ZEL");
  EXPECT_EQ(std::filesystem::file_size(ToNativePath(first)), 0u);
}

TEST(Paths, CreateTempFileNameWithoutFolderUsesTheTemporaryFilesFolder) {
  TempFolder folder;
  // The value is copied into a string before setenv, which may invalidate the pointer from getenv.
  // An unset variable and an empty one both become empty text here, and both end as unset.
  const std::string saved = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
  setenv("TMPDIR", folder.path().c_str(), 1);
  const CString made = CreateTempFileName(nullptr, u"KR");
  if (saved.empty()) unsetenv("TMPDIR");
  else setenv("TMPDIR", saved.c_str(), 1);
  EXPECT_EQ(GetPathDirectory(made), PathText(folder.path()) + u"/");
}

TEST(Paths, CreateTempFileNameFailsWithEmptyText) {
  TempFolder folder;
  // An empty folder text is a failure, not a request for the default folder; a null pointer asks
  // for that.
  const CString empty;
  const CString missing = PathText(folder / "missing");
  EXPECT_TRUE(CreateTempFileName(&empty, u"ZEL").IsEmpty());
  EXPECT_TRUE(CreateTempFileName(&missing, u"ZEL").IsEmpty());
}

TEST(Paths, FileTests) {
  TempFolder folder;
  const CString file = PathText(folder.Write("a.txt", "x"));
  EXPECT_TRUE(FileExists(file));
  EXPECT_TRUE(FileReadable(file));
  EXPECT_FALSE(FileExists(PathText(folder / "b.txt")));
  EXPECT_FALSE(FileReadable(PathText(folder / "b.txt")));
  EXPECT_FALSE(FileExists(u""));
  if (geteuid() != 0) {  // permissions do not stop the superuser
    chmod(ToNativePath(file).c_str(), 0);
    // Existence does not need read permission on the file, just search permission on its folder,
    // so the two tests part here.
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(FileReadable(file));
  }
}

// Its address lies inside the test executable, which gives the lookup by address a known answer.
void FunctionInTheTestProgram() {}

TEST(Paths, ModulePaths) {
  const CString executable = GetExecutablePath();
  EXPECT_EQ(executable.ToUtf8(), std::filesystem::canonical("/proc/self/exe").string());
  EXPECT_EQ(GetExecutableDirectory(), GetPathDirectory(executable));
  EXPECT_EQ(GetModuleFilePath(nullptr), executable);
  EXPECT_EQ(GetModuleFilePath(reinterpret_cast<const void*>(&FunctionInTheTestProgram)), executable);
  const CString zlib = GetModuleFilePath(reinterpret_cast<const void*>(&zlibVersion));
  // zlib has to be linked as a shared library here: linked statically, its functions would belong
  // to the executable and the name would not match.
  EXPECT_NE(zlib.Find(u"libz.so"), -1) << zlib;
  EXPECT_EQ(zlib[0], u'/');
  EXPECT_EQ(GetModuleDirectory(reinterpret_cast<const void*>(&zlibVersion)), GetPathDirectory(zlib));
}

TEST(Paths, LanguageAbbreviations) {
  struct Case {
    const char16_t* locale;
    const char16_t* abbreviation;
  };
  // The encoding after the dot and the modifier after the @ do not affect the result, and C and
  // POSIX count as US English. The made-up xx_YY gives XXY, the two language letters and the first
  // country letter in capitals.
  const Case cases[] = {
      {u"en_US.UTF-8", u"ENU"}, {u"en_GB", u"ENG"}, {u"de_DE.UTF-8", u"DEU"}, {u"de_AT", u"DEA"},
      {u"fr_FR@euro", u"FRA"},  {u"pt_BR", u"PTB"}, {u"C", u"ENU"},           {u"POSIX", u"ENU"},
      {u"sv_SE", u"SVE"},       {u"xx_YY", u"XXY"},
  };
  for (const Case& c : cases) EXPECT_EQ(LanguageAbbreviation(c.locale), c.abbreviation) << CString(c.locale);
  EXPECT_EQ(FormatWithLanguageAbbreviation(u"de_DE", u"Help%s.html"), u"HelpDEU.html");
}

}  // namespace
