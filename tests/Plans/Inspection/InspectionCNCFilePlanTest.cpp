// The point table for the control: rows of the probe-accessible, not excluded vectors with start and end
// points, the header copied between the BEGIN and DIR lines, and failures that leave no table behind.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "Database/TessCollection.h"
#include "Plans/Inspection/InspectionCNCFilePlan.h"
#include "Plans/Inspection/InspectionVectorsPlan.h"
#include "Runtime/Ids.h"
#include "Runtime/KernelSettings.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Inspection/InspectionVector.h"
#include "tests/Plans/PlanTestSupport.h"

namespace {

using namespace plan_test;

class InspectionCNCFilePlanTest : public PlanDatabaseTest {
protected:
  InspectionCNCFilePlanTest() {
    std::filesystem::create_directories(folder_.path() / "Inspection");
    KernelSettings::Get().ReloadInspectionProbeDefinitions(CString::FromUtf8((folder_.path() / "Inspection/").string()));
  }
  ~InspectionCNCFilePlanTest() override { KernelSettings::Get().ReloadInspectionProbeDefinitions(u""); }

  void Header(const std::string& text) { folder_.Write("Inspection/KSTMInspect.chk", text); }

  CEntityKey Vector(const CVector3f& outer, const CVector3f& surface, bool excluded, const char16_t* label) {
    CEntityKey key;
    CEntityHolderW<CInspectionVector> v(&db, key, CInspectionVector::kTypeNumber);
    v->outerPoint = outer;
    v->surfacePoint = surface;
    v->excluded = excluded;
    v->taskLabel = label;
    return key;
  }
  // The CNC-file plan over a vectors plan holding `vectors`, writing to `target`.
  CEntityKey TablePlan(const std::vector<CEntityKey>& vectors, const std::filesystem::path& target) {
    const CEntityKey source = Create(CInspectionVectorsPlan::kTypeNumber);
    Edit(source, [&](CPlanBase& p) {
      EXPECT_TRUE(p.AddOutput(ParameterId::InspectionVectors, CollectionType::InspectionVector, true));
    });
    CEntityKey output;
    {
      const CEntityHolderR<CPlanBase> p(&db, source, true);
      output = p->GetOutputKey(ParameterId::InspectionVectors);
    }
    {
      CTypedDtbObjectPtrW<CInspectionVectorCollection> collection(&db, output, true);
      for (const CEntityKey& key : vectors) collection->Add(key);
    }
    const CEntityKey plan = Create(CInspectionCNCFilePlan::kTypeNumber);
    Edit(plan, [&](CPlanBase& p) {
      p.SetInputKey(ParameterId::InspectionVectorData, source);
      EXPECT_TRUE(p.SetDefaultExpression(ParameterId::InspectionCNCFileName,
                                         u"\"" + CString::FromUtf8(target.string()).str() + u"\""));
    });
    return plan;
  }

  std::string Log() const {
    std::string text;
    for (const auto& line : log.Lines()) text += line.text.ToUtf8();
    return text;
  }
  bool Logged(const std::string& part) const { return Log().find(part) != std::string::npos; }

  TempFolder folder_;
};

std::string Row(const std::string& n, const std::string& name, const std::string& coordinates, const std::string& label) {
  return n + name + coordinates + std::string(77, ' ') + label + "\r\n";
}

TEST_F(InspectionCNCFilePlanTest, WritesAccessibleVectorsWithConsecutiveRowsAndCollectionNames) {
  Header("; header line 1\r\nCOLUMNS X Y Z\n");
  const std::filesystem::path target = folder_ / "part.tab";
  const CEntityKey plan = TablePlan({Vector({10, 20, 25}, {10, 20, 5}, false, u"C1"),
                                     Vector({0, 0, 10}, {0, 0, 0}, true, u""),
                                     Vector({3, 0, 4}, {0, 0, 0}, false, u""),
                                     Vector({0, 0, -1}, {0, 0, 0}, false, u""),
                                     Vector({1, 1, 1}, {1, 1, 1}, false, u"")},
                                    target);
  EvaInspectionCNCFilePlan evaluator(&db, plan);
  ASSERT_TRUE(evaluator.Execute(nullptr)) << Log();
  const std::string expected =
      "BEGIN part.tab\r\n"
      "; header line 1\r\nCOLUMNS X Y Z\r\n"
      "0       DIR    2\r\n" +
      Row("1       ", "MP1   ", " 10         20         14         10         20         5         ", "C1") +
      Row("2       ", "MP3   ", " 5.4        0          7.2        0          0          0         ", "") + "[END]\r\n";
  EXPECT_EQ(ReadFileBytes(target), expected);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.path()), {}), 2);  // the table and Inspection/
}

TEST_F(InspectionCNCFilePlanTest, NoVectorsWritesTheFrameOnly) {
  Header("");
  const std::filesystem::path target = folder_ / "empty.tab";
  ASSERT_TRUE(EvaInspectionCNCFilePlan(&db, TablePlan({}, target)).Execute(nullptr));
  EXPECT_EQ(ReadFileBytes(target), "BEGIN empty.tab\r\n0       DIR    2\r\n[END]\r\n");
}

// A probe file that is there but is no probe file (random bytes, a folder) refuses the table with its reason.
TEST_F(InspectionCNCFilePlanTest, ABrokenProbeFileRefusesTheTable) {
  Header("; header\r\n");
  std::string noise;
  for (int i = 0; i < 2000; ++i) noise += static_cast<char>((i * 131 + 7) & 0xff);
  const struct {
    const char* name;
    std::function<void()> make;
    const char* reason;
  } cases[] = {
      {"random bytes", [&] { folder_.Write("Inspection/KSTMInspect.ini", noise); }, "Inspection ini file has"},
      {"empty", [&] { folder_.Write("Inspection/KSTMInspect.ini", ""); }, "does not terminate correctly"},
      {"folder", [&] { std::filesystem::create_directory(folder_.path() / "Inspection/KSTMInspect.ini"); },
       "is not a regular file"},
  };
  const std::filesystem::path target = folder_ / "part.tab";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder_.path() / "Inspection/KSTMInspect.ini");
    c.make();
    KernelSettings::Get().ReloadInspectionProbeDefinitions(CString::FromUtf8((folder_.path() / "Inspection/").string()));
    folder_.Write("part.tab", "old table");
    EXPECT_FALSE(EvaInspectionCNCFilePlan(&db, TablePlan({}, target)).Execute(nullptr));
    EXPECT_TRUE(Logged(c.reason)) << Log();
    EXPECT_EQ(ReadFileBytes(target), "old table");
  }
}

TEST_F(InspectionCNCFilePlanTest, MissingHeaderOrFolderFailsAndLeavesNoTable) {
  const std::filesystem::path target = folder_ / "part.tab";
  folder_.Write("part.tab", "old table");
  EXPECT_FALSE(EvaInspectionCNCFilePlan(&db, TablePlan({}, target)).Execute(nullptr));
  EXPECT_TRUE(Logged("Could not find file")) << Log();
  EXPECT_TRUE(Logged("KSTMInspect.chk")) << Log();
  EXPECT_EQ(ReadFileBytes(target), "old table");

  Header("");
  const std::filesystem::path nowhere = folder_ / "missing" / "part.tab";
  EXPECT_FALSE(EvaInspectionCNCFilePlan(&db, TablePlan({}, nowhere)).Execute(nullptr));
  EXPECT_TRUE(Logged("missing/part.tab")) << Log();
  EXPECT_FALSE(std::filesystem::exists(folder_.path() / "missing"));
}

}  // namespace

namespace {

TEST_F(InspectionCNCFilePlanTest, TakesItsProbeAndFileSettingsFromTheVectorsPlan) {
  const CEntityKey plan = TablePlan({}, folder_ / "x.tab");
  const CEntityKey fresh = Create(CInspectionCNCFilePlan::kTypeNumber);
  EvaPlan declared(&db, fresh);
  EXPECT_EQ(declared.FindParameter(ParameterId::InspectionCNCFileName).defaultExpression.ToUtf8(),
            "StripTrailingSlash(EvaluateS(InspectionVectorData(), 7479)) + \"\\\\\" + GetProjectPrefix() + \".\" + "
            "EvaluateS(InspectionVectorData(), 7482)");
  EvaPlan evaluator(&db, plan);
  double diameter = 0, distance = 0;
  ASSERT_TRUE(evaluator.GetParameter(ParameterId::InspectionCNCProbeDiameter, diameter)) << Log();
  ASSERT_TRUE(evaluator.GetParameter(ParameterId::InspectionCNCProbeDistance, distance)) << Log();
  EXPECT_EQ(diameter, 6.0);
  EXPECT_EQ(distance, 1.0);
  CString type, extension;
  ASSERT_TRUE(evaluator.GetParameter(ParameterId::InspectionCNCFileType, type));
  ASSERT_TRUE(evaluator.GetParameter(ParameterId::InspectionCNCFileExtension, extension));
  EXPECT_EQ(type, CString(u"Heidenhain inspection files"));
  EXPECT_EQ(extension, CString(u"tab"));
}

}  // namespace
