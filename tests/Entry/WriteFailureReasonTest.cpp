// Outputs that cannot be written for want of room (a full disk, a file-size limit) name the file and the
// system's reason, through kernel-run under a limit on the size of the files it writes: the picture of the
// Bitmap Writer said "Input/output error" whatever the reason.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "StreamedEvents.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ToolRun.h"

#ifdef MILLROOK_KERNEL_RUN
namespace write_failure {

const std::filesystem::path kSource = MILLROOK_SOURCE_DIR;
const std::filesystem::path kPrlimit = "/usr/bin/prlimit";

std::string Filled(std::string macro, const char* field, const std::string& value) {
  macro.replace(macro.find(field), std::string(field).size(), value);
  return macro;
}

struct RoomCase {
  const char* name;
  const char* fileSizeLimit;
  const char* plan;  // the plan's failure as kernel-run shows it
  std::string (*macro)(const std::filesystem::path& output);
};

std::string Picture(const std::filesystem::path& output) {
  const std::string macro = streamed::ReadText(kSource / "examples" / "bitmap_writer.mco.in");
  return Filled(Filled(macro, "@MODEL@", (kSource / "examples" / "stepped_block.stl").string()), "@IMAGE@",
                output.string());
}

class NoRoomForTheOutput : public ::testing::TestWithParam<RoomCase> {};

TEST_P(NoRoomForTheOutput, NamesTheFileAndTheSystemsReason) {
  if (!std::filesystem::exists(kPrlimit)) GTEST_SKIP() << "no prlimit";
  const RoomCase& c = GetParam();
  TempFolder folder;
  const std::filesystem::path output = folder.path() / "output";
  const std::filesystem::path macro = folder.Write("job.mco", c.macro(output));
  const testing_support::ToolRun run = testing_support::RunTool(
      kPrlimit.string(), folder, {std::string("--fsize=") + c.fileSizeLimit, MILLROOK_KERNEL_RUN, macro.string()},
      {"EGL_PLATFORM=surfaceless"});
  EXPECT_NE(run.exitCode, 0);
  EXPECT_NE(run.err.find("error: " + output.string() + ": File too large"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(c.plan), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find("Input/output error"), std::string::npos) << run.err;
  EXPECT_FALSE(std::filesystem::exists(output));
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, NoRoomForTheOutput,
    ::testing::Values(RoomCase{"APictureLargerThanTheLimit", "5000", "plan 5202 Bitmap Writer Plan failed", Picture}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace write_failure
#endif
