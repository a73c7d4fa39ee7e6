// Each reader of outside files fuzzed for minutes from its seed corpus under the address and undefined-behaviour
// sanitizers, through scripts/fuzz-sweep.sh: a crash, a sanitizer report, a leak or an input that spins fails the
// reader's test. The first test to run makes the instrumented build, which the others then share.

#include <gtest/gtest.h>

#include <string>

#include "support/TempFolder.h"
#include "support/ToolRun.h"

namespace {

// Minutes enough for a mutation fuzzer to reach past a reader's first checks from its seeds.
constexpr int kSeconds = 180;

class ReaderFuzzing : public ::testing::TestWithParam<const char*> {};

TEST_P(ReaderFuzzing, RunsCleanUnderTheSanitizers) {
  TempFolder folder;
  const testing_support::ToolRun run = testing_support::RunTool(
      MILLROOK_SOURCE_DIR "/scripts/fuzz-sweep.sh", folder, {MILLROOK_FUZZ_BUILD_DIR},
      {std::string("FUZZ_TARGETS=") + GetParam(), "FUZZ_SECONDS=" + std::to_string(kSeconds),
       "FUZZ_OUT=" + (folder / "findings").string()});
  const std::string all = run.out + run.err;
  EXPECT_EQ(run.exitCode, 0) << all.substr(all.size() > 6000 ? all.size() - 6000 : 0);
  EXPECT_NE(run.out.find("fuzz-sweep: 1 targets clean"), std::string::npos) << run.out;
}

INSTANTIATE_TEST_SUITE_P(Readers, ReaderFuzzing,
                         ::testing::Values("archive_reader", "database_file_type", "iges_file", "vda_file",
                                           "toolmaker_file", "stl_file", "mesh_files", "cld_file",
                                           "inspection_probe_file", "inspection_results_file", "ini_file",
                                           "post_definition", "main_stl_file", "main_3ds_faces",
                                           "main_archive_properties"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
