#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A program that loads the kernel from its own folder, and whether the kernel's sheet view goes with it.
struct KernelFolder {
  const char* name;
  fs::path program;
  bool view;
};

class KernelBesideProgram : public ::testing::TestWithParam<KernelFolder> {};

// The kernel reads its probe definitions from the "Inspection" folder beside the running program, so the folder
// of every program that loads it holds the built library and each definition the kernel ships, as shipped.
TEST_P(KernelBesideProgram, HoldsTheBuiltKernelAndTheDataItReads) {
  const fs::path folder = GetParam().program.parent_path();
  const fs::path kernel = MILLROOK_REAL_KERNEL;
  ASSERT_FALSE(Bytes(kernel).empty());
  EXPECT_EQ(Bytes(folder / kernel.filename()), Bytes(kernel));
  if (GetParam().view) {
    const fs::path view = kernel.parent_path() / "libkernel_ui.so";
    ASSERT_FALSE(Bytes(view).empty());
    EXPECT_EQ(Bytes(folder / view.filename()), Bytes(view));
  }
  int shipped = 0;
  for (const fs::directory_entry& probes : fs::directory_iterator(MILLROOK_KERNEL_PROBES)) {
    ++shipped;
    const fs::path placed = folder / "Inspection" / probes.path().filename();
    EXPECT_TRUE(fs::exists(placed)) << placed;
    EXPECT_EQ(Bytes(placed), Bytes(probes.path())) << placed;
  }
  EXPECT_GT(shipped, 0);
}

INSTANTIATE_TEST_SUITE_P(Programs, KernelBesideProgram,
                         ::testing::Values(KernelFolder{"DesktopProgram", MILLROOK_PROGRAM, true},
                                           KernelFolder{"KernelRun", MILLROOK_KERNEL_RUN, false}),
                         [](const ::testing::TestParamInfo<KernelFolder>& info) { return std::string(info.param.name); });

}  // namespace
