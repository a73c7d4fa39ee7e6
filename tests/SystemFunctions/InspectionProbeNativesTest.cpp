// Scripts ask for a probe's holder profile: the values of the process's probe file, nothing for an unknown
// probe, and nothing but the logged load message when the file is missing.

#include "SystemFunctionTestSupport.h"

#include <algorithm>

#include "Runtime/KernelSettings.h"
#include "tests/support/TempFolder.h"

namespace {

class InspectionProbeNativesTest : public SystemFunctionTest {
protected:
  void TearDown() override {
    KernelSettings::Get().ReloadInspectionProbeDefinitions(u"");
    SystemFunctionTest::TearDown();
  }
  std::vector<double> Holder(const std::string& name) {
    // Without a database of its own the script logs to the thread's, which the test collects.
    EXPECT_TRUE(Recompile("realList f() { return GetInspectionProbeHolderDefinition(\"" + name + "\"); }", nullptr))
        << Log();
    CMacroList result(CMacroType::Real, false);
    EXPECT_TRUE(Program().CallFunction(u"f", &result)) << Log();
    std::vector<double> values;
    for (int i = 0; i < result.GetCount(); ++i) values.push_back(result.GetReal(i));
    return values;
  }

  TempFolder folder_;
};

TEST_F(InspectionProbeNativesTest, HolderProfileOfTheNamedProbe) {
  folder_.Write("KSTMInspect.ini",
                "[Parameter]\n[Tastertypen/Probetypes]\nT1=TS632\nT2=#\n[TS632]\nP1=3,0,0\nP2=10,0,40.5\nP3=#\n");
  KernelSettings::Get().ReloadInspectionProbeDefinitions(CString::FromUtf8(folder_.path().string()));
  EXPECT_EQ(Holder("TS632"), (std::vector<double>{3, 0, 10, 40.5}));
  EXPECT_TRUE(Holder("TS640").empty());
  EXPECT_TRUE(log_.empty()) << Log();
}

TEST_F(InspectionProbeNativesTest, MissingFileGivesAnEmptyProfileAndLogsEachTime) {
  KernelSettings::Get().ReloadInspectionProbeDefinitions(CString::FromUtf8((folder_ / "none").string()));
  EXPECT_TRUE(Holder("TS632").empty());
  EXPECT_TRUE(Holder("TS632").empty());
  const std::vector<std::string> lines = log_.lines();
  EXPECT_EQ(std::count(lines.begin(), lines.end(), std::string("Inspection ini file not found")), 2) << Log();
}

}  // namespace
