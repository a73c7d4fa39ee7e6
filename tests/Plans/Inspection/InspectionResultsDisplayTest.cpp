// The results display in the recording context: class colours, cones and spheres sized by the deviation,
// disks blended towards grey, labels at scale 1 only, and circle tasks drawn as one sphere with its label.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Evaluator/TessEvaluatorFactory.h"
#include "Runtime/Messages.h"
#include "Plans/Inspection/InspectionResultsDisplay.h"
#include "Tessellation/Drawing/RecordingDrawContext.h"
#include "tests/Plans/Inspection/InspectionResultsFixture.h"
#include "Runtime/Ids.h"

namespace {

using namespace inspection_test;
using Kind = CDrawRecord::Kind;

const CVector3f kStart(0, 0, 14), kEnd(0, 0, 5);

class InspectionResultsDisplayTest : public InspectionResultsTest {
protected:
  // Results at measured heights above (or below) the end point (0, 0, 5) of a vertical vector.
  CEntityKey Plan(const std::vector<std::pair<float, std::string>>& rows) {
    std::string table;
    int n = 0;
    for (const auto& [dz, label] : rows) {
      ++n;
      const CVector3f end(float(n), 0, 5);
      table += FilledRow(n, "MP" + std::to_string(n), {end.x, 0, 14}, end, {end.x, 0, 5 + dz}, label);
    }
    const CEntityKey plan = ResultsPlan(&table);
    EXPECT_TRUE(Run(plan)) << Log();
    return plan;
  }
  CRecordingDrawContext Draw(CEntityKey plan, float scale = 1.0f, bool render = true) {
    CRecordingDrawContext context;
    EvaInspectionResultsCollection display(&db, Output(plan), DrawType::Smooth, DrawType::Smooth, 0);
    display.Draw(context, scale, render);
    return context;
  }
  static std::vector<const CDrawRecord*> Of(const CRecordingDrawContext& c, Kind kind) {
    std::vector<const CDrawRecord*> found;
    for (const CDrawRecord& r : c.records)
      if (r.kind == kind) found.push_back(&r);
    return found;
  }
  // Distinct class colours: parameter 7563 + k holds 10 + k.
  void DistinctColours(CEntityKey plan) {
    for (int k = 0; k < 12; ++k)
      SetParameter(plan, ParameterId::InspectionResultsOverCutInTolRed + k, IntToString(10 + k));
  }
};

void ExpectColour(const CDrawRecord& r, int firstParameter, const std::string& what) {
  for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(r.rgba[k], float((10 + firstParameter + k) * 0.00392156862745098)) << what;
}

TEST_F(InspectionResultsDisplayTest, ClassColoursConesAndLabels) {
  const CEntityKey plan = Plan({{0.05f, ""}, {-0.005f, ""}, {0.3f, ""}, {-0.05f, ""}});
  DistinctColours(plan);
  const CRecordingDrawContext drawn = Draw(plan);
  const auto cones = Of(drawn, Kind::Cone);
  ASSERT_EQ(cones.size(), 4u);
  // Oversize material was under-cut (parameters from 7569), undersize over-cut (from 7563).
  struct Case {
    int colour;  // offset of the class's red from 7563
    double deviation;
    const char* label;
  };
  const Case cases[] = {{6, 0.05, "MP1= +0.05"}, {0, -0.005, "MP2= -0.005"}, {9, 0.3, "MP3= +0.3"},
                        {3, -0.05, "MP4= -0.05"}};
  const auto labels = Of(drawn, Kind::Label);
  ASSERT_EQ(labels.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    const Case& c = cases[i];
    const CDrawRecord& cone = *cones[i];
    ExpectColour(cone, c.colour, c.label);
    const double length = 1000 * std::fabs(c.deviation);  // zoom 1000
    EXPECT_NEAR(cone.centres[0].z, 5, 1e-6);
    // Oversize opens along the display direction (up), undersize against it (its display point lies below).
    EXPECT_NEAR(cone.centres[1].z, 1, 1e-9) << c.label;
    EXPECT_NEAR(cone.radii[1], length, 1e-3) << c.label;
    EXPECT_NEAR(cone.radii[0], length * (c.deviation > 0 ? 30 : 10) / 1000, 1e-4) << c.label;
    EXPECT_FLOAT_EQ(cone.opacity, 0.2f);
    EXPECT_EQ(labels[i]->text.ToUtf8(), c.label);
    EXPECT_NEAR(labels[i]->centres[0].z, 5 + length, 1e-3) << c.label;  // on the outer side either way
    EXPECT_FLOAT_EQ(labels[i]->frameRgb[0], 0.8f);
    EXPECT_FLOAT_EQ(labels[i]->opacity, 0.2f);
  }
  EXPECT_EQ(Of(drawn, Kind::End).size(), 4u);
  EXPECT_TRUE(Of(Draw(plan, 0.5f), Kind::Label).empty());  // labels at scale 1 only
}

TEST_F(InspectionResultsDisplayTest, ResultOnItsNominalPointIsASphere) {
  const CEntityKey plan = Plan({{0.0f, ""}});
  const CRecordingDrawContext drawn = Draw(plan);
  const auto spheres = Of(drawn, Kind::ColourSphere);
  ASSERT_EQ(spheres.size(), 1u);
  EXPECT_EQ(spheres[0]->centres[0], CVector3d(1, 0, 5));
  EXPECT_EQ(spheres[0]->radii[0], 1.0);
  EXPECT_FLOAT_EQ(spheres[0]->opacity, 0.25f);
  // In tolerance and oversize: the under-cut in-tolerance colour, black by default.
  EXPECT_EQ(spheres[0]->rgba[0] + spheres[0]->rgba[1] + spheres[0]->rgba[2], 0.0f);
}

TEST_F(InspectionResultsDisplayTest, CircleTaskOfThreeIsOneSphereAndPairsAreDrawnAlone) {
  // Three results of task "C" on the circle x^2 + y^2 = 1 at z = 5, measured on it; two of task "D".
  std::string table;
  const CVector3f c[3] = {{1, 0, 5}, {0, 1, 5}, {-1, 0, 5}};
  for (int i = 0; i < 3; ++i) table += FilledRow(i + 1, "MP", {c[i].x, c[i].y, 14}, c[i], c[i], "C");
  table += FilledRow(4, "MP4", {5, 5, 14}, {5, 5, 5}, {5, 5, 5.3f}, "D");
  table += FilledRow(5, "MP5", {6, 5, 14}, {6, 5, 5}, {6, 5, 5.3f}, "D");
  table += FilledRow(6, "MP6", {7, 5, 14}, {7, 5, 5}, {7, 5, 5.3f}, "");
  const CEntityKey plan = ResultsPlan(&table);
  ASSERT_TRUE(Run(plan));
  const CRecordingDrawContext drawn = Draw(plan);
  const auto spheres = Of(drawn, Kind::ColourSphere);
  ASSERT_EQ(spheres.size(), 3u);  // the task's centre, then the two of "D"
  EXPECT_NEAR(spheres[0]->centres[0].x, 0, 1e-6);
  EXPECT_NEAR(spheres[0]->centres[0].z, 5, 1e-6);
  EXPECT_FLOAT_EQ(spheres[0]->opacity, 0.75f);
  EXPECT_FLOAT_EQ(spheres[1]->opacity, 0.25f);
  EXPECT_EQ(spheres[1]->centres[0], CVector3d(5, 5, 5));
  EXPECT_EQ(Of(drawn, Kind::Cone).size(), 1u);
  const auto labels = Of(drawn, Kind::Label);
  ASSERT_EQ(labels.size(), 4u);
  EXPECT_EQ(labels[0]->text.ToUtf8(), "C= C: 0 R: 0");
}

TEST_F(InspectionResultsDisplayTest, DisksBlendOutOfToleranceColoursFromGrey) {
  const CEntityKey plan = Plan({{3.0f, ""}, {0.16f, ""}, {0.05f, ""}});
  SetParameter(plan, ParameterId::InspectionResultsDisplayType, u"1");
  SetParameter(plan, ParameterId::InspectionResultsDiskSize, u"2");
  const CRecordingDrawContext drawn = Draw(plan);
  const auto disks = Of(drawn, Kind::Disc);
  ASSERT_EQ(disks.size(), 3u);
  // The largest oversize deviation takes the full out-of-tolerance colour (0, 0, 255 by default).
  EXPECT_NEAR(disks[0]->rgba[0], 0.0f, 1e-6);
  EXPECT_NEAR(disks[0]->rgba[2], 1.0f, 1e-6);
  const double t = 0.16 / 3.0;
  EXPECT_NEAR(disks[1]->rgba[0], (1 - t) * 0.95, 1e-5);
  EXPECT_GT(disks[1]->rgba[0], 0.85f);  // just beyond the tolerance: nearly grey
  EXPECT_EQ(disks[2]->rgba[0] + disks[2]->rgba[1] + disks[2]->rgba[2], 0.0f);  // in tolerance: its class colour
  EXPECT_NEAR(disks[0]->centres[0].z, 5.1, 1e-6);  // lifted along the normal
  EXPECT_NEAR(disks[0]->centres[1].z, 1, 1e-9);
  EXPECT_EQ(disks[0]->radii[0], 2.0);
}

TEST_F(InspectionResultsDisplayTest, SelectionNamesTheCollection) {
  const CEntityKey plan = Plan({{0.05f, ""}});
  const CRecordingDrawContext picked = Draw(plan, 1.0f, false);
  ASSERT_FALSE(picked.records.empty());
  EXPECT_EQ(picked.records.front().kind, Kind::PushName);
  EXPECT_EQ(picked.records.front().name, Output(plan).Value());
  EXPECT_EQ(picked.records.back().kind, Kind::PopName);
}

TEST_F(InspectionResultsDisplayTest, FactoryMakesItAndAnEmptyCollectionDrawsNothing) {
  const std::string empty;
  const CEntityKey plan = ResultsPlan(&empty);
  // A table without any row is refused; the plan's output stays, empty.
  EXPECT_FALSE(Run(plan));
  std::unique_ptr<EvaBase> made(CreateDisplayEvaluator(&db, Output(plan), DrawType::Smooth, DrawType::Smooth, 0));
  ASSERT_NE(dynamic_cast<EvaInspectionResultsCollection*>(made.get()), nullptr);
  EXPECT_TRUE(Draw(plan).records.empty());
}

}  // namespace
