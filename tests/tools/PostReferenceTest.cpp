// The reference of post-processor definitions is the one the program's tables give today, and a reference that
// cannot be written says so by its file and leaves the old one.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "support/TempFolder.h"
#include "support/ToolRun.h"

namespace {

namespace fs = std::filesystem;

// Runs the built tool into a scratch folder and compares its output byte for byte with the
// checked-in copy.
TEST(PostReference, IsWhatTheProgramsTablesGive) {
  TempFolder folder;
  const fs::path written = folder / "post-definitions.md";
  const testing_support::ToolRun run = testing_support::RunTool(POST_REFERENCE_PATH, folder, {written.string()});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string expected = ReadFileBytes(written);
  // Two empty texts would compare equal below, so a tool that exits 0 but writes next to nothing
  // must fail here.
  ASSERT_GT(expected.size(), 1000u);
  const std::string shipped = ReadFileBytes(fs::path(MILLROOK_SOURCE_DIR) / "docs" / "post-definitions.md");
  // With both ends given, mismatch stops at the shorter text, so a copy that is merely a prefix
  // leaves one iterator short of its end.
  const auto [a, b] = std::mismatch(expected.begin(), expected.end(), shipped.begin(), shipped.end());
  EXPECT_TRUE(a == expected.end() && b == shipped.end())
      << "docs/post-definitions.md is out of date: run build/tools/post-reference docs/post-definitions.md\n"
         "first difference near: "
      << std::string(a, std::min(a + 200, expected.end()));
}

TEST(PostReference, AFailedWriteNamesTheFileAndKeepsTheOldOne) {
  TempFolder folder;
  const fs::path written = folder / "post-definitions.md";
  folder.Write("post-definitions.md", "old reference\n");
  // The shell takes the tool's path as $0 and the output path as "$@"; exec keeps the file-size
  // limit and makes the exit code the tool's own.
  const testing_support::ToolRun limited = testing_support::RunTool(
      "/bin/sh", folder, {"-c", "ulimit -f 16 && exec \"$0\" \"$@\"", POST_REFERENCE_PATH, written.string()});
  EXPECT_EQ(limited.exitCode, 1) << limited.err;
  EXPECT_NE(limited.err.find("post-reference: "), std::string::npos) << limited.err;
  EXPECT_NE(limited.err.find(written.string()), std::string::npos) << limited.err;
  // Opening the target for truncation before the write succeeds would lose these bytes.
  EXPECT_EQ(ReadFileBytes(written), "old reference\n");
}

}  // namespace
