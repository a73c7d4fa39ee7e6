// The binding to the outside CAD library, against the stand-in library built beside these tests: found by the
// configured path with every entry point bound to the library's own symbol, and absent (all pointers null)
// when the library is missing, is no library, or lacks an entry point.

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <memory>
#include <string>

#include "Formats/GAXO/Toolkit/ToolkitBinding.h"
#include "Runtime/KernelSettings.h"
#include "Runtime/Paths.h"
#include "tests/support/TempFolder.h"

namespace {

const CString kStandIn = CString::FromUtf8(MILLROOK_STANDIN_TOOLKIT);
const CString kIncomplete = CString::FromUtf8(MILLROOK_STANDIN_INCOMPLETE);

// Calls the stand-in's own control functions in the copy the binding loaded.
template <class Function>
Function StandInControl(const char* name) {
  // RTLD_NOLOAD gives a handle only if the library is already loaded, so the control functions act
  // on the same copy the binding calls.
  void* library = dlopen(MILLROOK_STANDIN_TOOLKIT, RTLD_NOW | RTLD_NOLOAD);
  EXPECT_NE(library, nullptr);
  auto function = reinterpret_cast<Function>(dlsym(library, name));
  // Gives back only the reference taken by the dlopen above. The returned pointer stays usable as
  // long as the binding keeps the library loaded.
  if (library) dlclose(library);
  return function;
}

int BoundCount(const CToolkitFunctions& table) {
  int bound = 0;
// Each comparison adds 1 for a pointer that is set and 0 for a null one.
#define MILLROOK_COUNT_BOUND(name, result, parameters) bound += table.name != nullptr;
  MILLROOK_TOOLKIT_FUNCTIONS(MILLROOK_COUNT_BOUND)
#undef MILLROOK_COUNT_BOUND
  return bound;
}

// Expands at compile time to 0 followed by one +1 per listed entry point, so a list of three would
// give 3.
constexpr int kEntryPoints = 0
#define MILLROOK_COUNT_ENTRY(name, result, parameters) +1
    MILLROOK_TOOLKIT_FUNCTIONS(MILLROOK_COUNT_ENTRY)
#undef MILLROOK_COUNT_ENTRY
    ;

TEST(ToolkitBinding, BindsEveryEntryPointToTheLibrarysOwnSymbol) {
  const CToolkitBinding binding = CToolkitBinding::Bind(kStandIn);
  ASSERT_TRUE(binding.IsPresent()) << binding.Failure().ToUtf8();
  EXPECT_TRUE(binding.Failure().IsEmpty());
  EXPECT_EQ(BoundCount(binding.Functions()), kEntryPoints);
  // The binding is still in scope here, which is what lets RTLD_NOLOAD find the library.
  void* library = dlopen(MILLROOK_STANDIN_TOOLKIT, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr);
  const CToolkitFunctions& table = binding.Functions();
// A count cannot tell two swapped pointers apart, so each one is compared with the address dlsym
// gives for its own name.
#define MILLROOK_SAME_SYMBOL(name, result, parameters) \
  EXPECT_EQ(reinterpret_cast<void*>(table.name), dlsym(library, #name)) << #name;
  MILLROOK_TOOLKIT_FUNCTIONS(MILLROOK_SAME_SYMBOL)
#undef MILLROOK_SAME_SYMBOL
  dlclose(library);
}

TEST(ToolkitBinding, AbsentLibrariesBindNothing) {
  TempFolder folder;
  struct Case {
    const char* name;
    CString path;
    const char* reason;  // words the failure text holds
  };
  const Case cases[] = {
      {"NoPath", CString(), "no library"},
      {"MissingFile", CString::FromUtf8((folder.path() / "libGAXO.so").string()), "libGAXO.so"},
      {"NotALibrary", CString::FromUtf8(folder.Write("libText.so", "not a library").string()), "libText.so"},
      {"LacksAnEntryPoint", kIncomplete, "quasi_uniform_curve_to_nubs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CToolkitBinding binding = CToolkitBinding::Bind(c.path);
    EXPECT_FALSE(binding.IsPresent());
    // A library lacking one entry point must leave the whole table null, not a partly filled one.
    EXPECT_EQ(BoundCount(binding.Functions()), 0);
    EXPECT_NE(binding.Failure().ToUtf8().find(c.reason), std::string::npos) << binding.Failure().ToUtf8();
  }
}

TEST(ToolkitBinding, ProbeLoadsOnlyRealLibraries) {
  TempFolder folder;
  EXPECT_TRUE(ProbeLibrary(kStandIn));
  EXPECT_TRUE(ProbeLibrary(kIncomplete));  // it loads; the binding is what finds it lacking
  EXPECT_FALSE(ProbeLibrary(CString::FromUtf8((folder.path() / "libGAXO.so").string())));
  EXPECT_FALSE(ProbeLibrary(CString::FromUtf8(folder.Write("libText.so", "not a library").string())));
  EXPECT_FALSE(ProbeLibrary(CString()));
}

class ConfiguredToolkit : public ::testing::Test {
protected:
  // Members are built before this body runs, so the backend exists when it is installed.
  ConfiguredToolkit() { KernelSettings::InstallBackend(settings); }
  // The body runs before the members are destroyed, so the backend is uninstalled while it is
  // still alive.
  ~ConfiguredToolkit() override { KernelSettings::InstallBackend(nullptr); }

  void Configure(const CString& path) {
    ASSERT_TRUE(settings->Write(SettingsRoot::Maker, u"6.0\\Settings", u"CAD Toolkit Library", path));
  }

  std::shared_ptr<CMapSettingsBackend> settings = std::make_shared<CMapSettingsBackend>();
};

TEST_F(ConfiguredToolkit, DefaultsToTheLibraryBesideTheKernel) {
  EXPECT_EQ(GetToolkitLibraryPath(), GetExecutableDirectory() + u"libGAXO.so");
}

TEST_F(ConfiguredToolkit, CallsReachTheConfiguredLibrary) {
  Configure(kStandIn);
  EXPECT_EQ(GetToolkitLibraryPath(), kStandIn);
  const CToolkitFunctions* toolkit = GetToolkit();
  ASSERT_NE(toolkit, nullptr);
  EXPECT_EQ(GetToolkit(), toolkit) << "bound once and kept";

  StandInControl<void (*)()>("standin_reset")();
  int record = 0;
  StandInControl<void (*)(const char*, std::intptr_t)>("standin_answer")("get_xmt_lect",
                                                                         reinterpret_cast<std::intptr_t>(&record));
  EXPECT_EQ(toolkit->get_xmt_lect(), &record);
  std::int32_t out = 0;
  EXPECT_EQ(toolkit->init_read_parasolid_zel("part.x_t", "test.log", "Schema", &out, nullptr, 1), 0);
  // The readers write configuration words up to byte 3624.
  auto* configuration = static_cast<unsigned char*>(toolkit->GetDatakitConfig());
  ASSERT_NE(configuration, nullptr);
  // Index 3624 needs a block of at least 3625 bytes.
  configuration[3624] = 1;
  EXPECT_EQ(StandInControl<int (*)(const char*)>("standin_calls")("init_read_parasolid_zel"), 1);
}

TEST_F(ConfiguredToolkit, IsAbsentWhileTheSettingNamesNoUsableLibrary) {
  TempFolder folder;
  for (const CString& path : {CString::FromUtf8((folder.path() / "libGAXO.so").string()), kIncomplete}) {
    Configure(path);
    EXPECT_EQ(GetToolkit(), nullptr) << path.ToUtf8();
  }
  // A failed attempt must not be remembered, whereas a successful binding is kept.
  Configure(kStandIn);
  EXPECT_NE(GetToolkit(), nullptr) << "a later call tries again";
}

}  // namespace
