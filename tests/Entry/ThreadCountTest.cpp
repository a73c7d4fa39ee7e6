// The toolpath a run streams does not depend on the number of threads its plans may use: the bundled raster
// example and an area clearance, a waterline, pencil passes (whose net drops ahead on every core), constant
// stepover passes and a corner offset (whose rings refine a row's pieces together) of the same model stream the
// same events, bit for bit, at 1, 2 and 8 threads (MILLROOK_THREADS), so the NC program written
// from them is the same on any machine.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "abi/EntryAbi.h"
#include "Entry/KernelEntry.h"
#include "tests/Entry/ExampleMacros.h"
#include "tests/Entry/StreamedEvents.h"
#include "tests/support/TempFolder.h"

namespace {

std::vector<streamed::Event> RunAt(const std::filesystem::path& macro, const char* threads) {
  ::setenv("MILLROOK_THREADS", threads, 1);
  streamed::Events().clear();
  const std::string narrow = macro.string();
  const std::u16string wide(narrow.begin(), narrow.end());
  entry(wide.c_str(), streamed::Collect);
  ::unsetenv("MILLROOK_THREADS");
  return streamed::Events();
}

TEST(ThreadCountTest, TheStreamedToolpathIsTheSameAtAnyThreadCount) {
  TempFolder folder;
  const std::string raster = example_macros::BundledRaster();
  const struct {
    const char* name;
    std::string macro;
  } runs[] = {{"raster", raster},
              {"area clearance", example_macros::AreaClearanceOf(raster)},
              {"waterline", example_macros::WaterlineOf(raster)},
              {"pencil", example_macros::PencilOf(raster)},
              {"constant stepover", example_macros::ConstantStepoverOf(raster)},
              {"corner offset", example_macros::CornerOffsetOf(raster)}};
  for (const auto& run : runs) {
    SCOPED_TRACE(run.name);
    const auto macro = folder.Write("run.mco", run.macro);
    const std::vector<streamed::Event> one = RunAt(macro, "1");
    ASSERT_GT(one.size(), 100u);
    for (const char* threads : {"2", "8"}) {
      SCOPED_TRACE(threads);
      const std::vector<streamed::Event> many = RunAt(macro, threads);
      ASSERT_EQ(many.size(), one.size());
      for (std::size_t i = 0; i < one.size(); ++i) ASSERT_TRUE(streamed::SameBits(one[i], many[i])) << "event " << i;
    }
  }
}

}  // namespace
