/*
 * Checks the macro functions that take paths apart, encode text for XML and delete files. The
 * first two are tables of expressions with their expected strings, while deletion runs a compiled
 * macro against a real temporary folder.
 */
#include "SystemFunctionTestSupport.h"

#include <filesystem>
#include <fstream>

#include "support/TempFolder.h"

namespace {

class FileCases : public SystemFunctionCases {};

TEST_P(FileCases, Compute) { Check(GetParam()); }

// The macro text is itself inside a C++ literal, so four backslashes here are one in the path. The
// functions differ at the edges: for a path ending in a backslash GetFileName gives nothing, but
// PathFindFileName gives the last folder. GetPath keeps the closing backslash, and
// PathRemoveFileSpec drops it except at a root.
INSTANTIATE_TEST_SUITE_P(
    Paths, FileCases,
    ::testing::Values(
        SystemFunctionCase{"string", "GetBaseFileName(\"C:\\\\jobs\\\\part.nc\")", "C:\\jobs\\part"},
        SystemFunctionCase{"string", "GetBaseFileName(\"C:\\\\jobs\\\\part\")", "C:\\jobs\\part"},
        SystemFunctionCase{"string", "GetBaseFileName(\"/jobs/a.b/part.x.nc\")", "/jobs/a.b/part.x"},
        SystemFunctionCase{"string", "GetFileName(\"C:\\\\jobs\\\\part.nc\")", "part.nc"},
        SystemFunctionCase{"string", "GetFileName(\"C:\\\\jobs\\\\\")", ""},
        SystemFunctionCase{"string", "GetPath(\"C:\\\\jobs\\\\part.nc\")", "C:\\jobs\\"},
        SystemFunctionCase{"string", "GetPath(\"part.nc\")", ""},
        SystemFunctionCase{"string", "PathFindFileName(\"C:\\\\jobs\\\\part.nc\")", "part.nc"},
        SystemFunctionCase{"string", "PathFindFileName(\"C:\\\\jobs\\\\\")", "jobs\\"},
        SystemFunctionCase{"string", "PathRemoveFileSpec(\"C:\\\\jobs\\\\part.nc\")", "C:\\jobs"},
        SystemFunctionCase{"string", "PathRemoveFileSpec(\"C:\\\\part.nc\")", "C:\\"},
        SystemFunctionCase{"string", "PathRemoveFileSpec(\"/part.nc\")", "/"},
        SystemFunctionCase{"string", "PathRemoveFileSpec(\"part.nc\")", ""}));

// Text that is already encoded is encoded again: the ampersand of "&lt;" becomes "&amp;".
INSTANTIATE_TEST_SUITE_P(
    Xml, FileCases,
    ::testing::Values(SystemFunctionCase{"string", "XMLEncode(\"a<b & 'c' > \\\"d\\\"\")", "a&lt;b &amp; &apos;c&apos; &gt; &quot;d&quot;"},
                      SystemFunctionCase{"string", "XMLEncode(\"&lt;\")", "&amp;lt;"},
                      SystemFunctionCase{"string", "XMLEncode(\"plain\")", "plain"}));

TEST_F(SystemFunctionTest, DeleteFileRemovesFilesButNotFolders) {
  TempFolder folder;
  const std::filesystem::path file = folder.path() / "old.nc";
  // The stream is a temporary and closes at the end of this statement, so the file is not held
  // open when the macro deletes it.
  std::ofstream(file) << "G0";
  const std::string prelude = "bool del(string s) { return DeleteFile(s); } ";
  ASSERT_TRUE(Compile(prelude));
  const auto remove = [&](const std::string& path) {
    CMacroList name(CMacroType::String, false), result(CMacroType::Bool, false);
    // The path goes in as an argument, so its backslashes need no escaping in macro text.
    name.AddString(CString::FromUtf8(path));
    EXPECT_TRUE(Program().CallFunction(u"del", &result, {&name}));
    return result.GetBool(0);
  };
  EXPECT_TRUE(remove(file.string()));
  EXPECT_FALSE(std::filesystem::exists(file));
  // The file is gone by now, and a missing file gives false and no error.
  EXPECT_FALSE(remove(file.string()));
  EXPECT_FALSE(remove(folder.path().string()));
  EXPECT_TRUE(std::filesystem::exists(folder.path()));
}

}  // namespace
