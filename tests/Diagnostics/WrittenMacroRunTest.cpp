// The bundled raster example's plans written back as a macro and run through `entry` stream the same toolpath
// as the example itself.

#include "MacroWriterFixture.h"

#ifdef KERNEL_RUN_PATH

#include <regex>
#include <sstream>

#include "support/ToolRun.h"

namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The transcript without progress lines, whose number depends on when the polls fell.
std::string WithoutProgress(const std::string& transcript) {
  std::istringstream in(transcript);
  std::string line, kept;
  while (std::getline(in, line))
    if (line.rfind("200 ", 0) != 0) kept += line + "\n";
  return kept;
}

using WrittenMacroRun = MacroWriterTest;

TEST_F(WrittenMacroRun, RebuildsTheRasterExampleCallbackForCallback) {
  const std::string model = std::string(MILLROOK_SOURCE_DIR) + "/examples/stepped_block.stl";
  std::string example = ReadText(std::string(MILLROOK_SOURCE_DIR) + "/examples/raster_linking.mco.in");
  example = std::regex_replace(example, std::regex("@MODEL@"), model);
  const std::string original = (folder_ / "original.mco").string();
  std::ofstream(original) << example;

  // The example's main, run here, makes the plans without running them.
  const std::size_t body = example.find("bool bDisplayDialogs");
  const std::size_t end = example.rfind('}');
  ASSERT_NE(body, std::string::npos);
  const EntityList plans = Make(example.substr(body, end - body));
  ASSERT_EQ(plans.GetCount(), 1);
  const WrittenMacro written = Write(plans);
  ASSERT_TRUE(written.result);
  const std::string rewritten = (folder_ / "written.mco").string();

  // The rebuilt plans have the types and texts of the originals.
  testing_support::TestDatabase rebuilt;
  rebuilt->AttachPlanExecution(std::make_unique<AcceptingExecution>());
  const EntityList keys = Rebuild(written, rebuilt.get());
  ASSERT_EQ(keys.GetCount(), 1);
  std::vector<PlanImage> before, after;
  Images(*database_, plans[0], before);
  Images(*rebuilt, keys[0], after);
  EXPECT_FALSE(before.empty());
  EXPECT_EQ(before, after);

  TempFolder runs;
  const testing_support::ToolRun first = testing_support::RunTool(KERNEL_RUN_PATH, runs, {original});
  const std::string expected = WithoutProgress(first.out);
  const testing_support::ToolRun second = testing_support::RunTool(KERNEL_RUN_PATH, runs, {rewritten});
  EXPECT_EQ(first.exitCode, 0) << first.err;
  EXPECT_EQ(second.exitCode, 0) << second.err;
  EXPECT_NE(expected.find("300 "), std::string::npos) << expected.substr(0, 400);
  EXPECT_EQ(WithoutProgress(second.out), expected);
}

}  // namespace

#endif
