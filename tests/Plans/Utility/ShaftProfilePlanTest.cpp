// The shaft profile plan as an entity: it stands in for its source plan (its type, all outputs but the first
// shared), takes the source's geometry through its default expressions and reads back its own record.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

#include "../MemoryArchive.h"
#include "Database/EntityFactory.h"
#include "Database/TessBoundaryCollection.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Machining/Toolpaths/ToolpathMoveIterator.h"
#include "PlanFramework/PlanProgress.h"
#include "Runtime/TimerCategory.h"
#include "Plans/Utility/ShaftProfilePlan.h"
#include "Plans/Utility/UtilityPlanDialogs.h"
#include "Runtime/Exceptions.h"
#include "UtilityPlanFixture.h"
#include "Runtime/Ids.h"

namespace {

using namespace utility_test;


// Checks the shaft profile plan from three sides: the outputs and parameters a newly stored plan
// gets, its record written and read again, and the profile it computes over real passes. The last
// test writes a block to a file and runs a chain of plans on it, each taking the key of one
// already run. It then samples the resulting passes and, with DistanceAbove, keeps the smallest
// distance to the block for each height. The plan's profile must lie between the limits these
// minima give, within small tolerances.
TEST_F(UtilityPlanTest, ShaftProfileSharesAllButTheFirstOutputAndReportsTheSourcesType) {
  const CEntityKey source = Create(plan_test::kBarePlanType);
  Edit(source, [&](CPlanBase& p) {
    // The flag is set on the first output alone. The plan replaces that output, and the check on
    // Outputs()[0] shows that the flag comes over to the new one.
    EXPECT_TRUE(p.AddOutput(ParameterId::Geometry, CollectionType::Entity, true));
    EXPECT_TRUE(p.AddOutput(ParameterId::Entities, CollectionType::Entity));
    EXPECT_TRUE(p.AddOutput(ParameterId::Surfaces, CollectionType::Entity));
  });
  const CEntityKey plan = CreateLikeMacro(CShaftProfilePlan::kTypeNumber, {{u"SourcePlan", source}}, {});
  EXPECT_NE(OutputOf(plan, ParameterId::Geometry), OutputOf(source, ParameterId::Geometry));
  EXPECT_EQ(db.GetEntityTypeNumber(OutputOf(plan, ParameterId::Geometry)), CollectionType::Entity);
  EXPECT_EQ(OutputOf(plan, ParameterId::Entities), OutputOf(source, ParameterId::Entities));
  EXPECT_EQ(OutputOf(plan, ParameterId::Surfaces), OutputOf(source, ParameterId::Surfaces));
  CEntityHolderR<CPlanBase> p(&db, plan, true);
  EXPECT_TRUE(p->Outputs()[0].flag);
  EXPECT_EQ(p->GetPlanType(), plan_test::kBarePlanType);
  EXPECT_EQ(p->FindParameter(ParameterId::Surfaces).defaultExpression, CString(u"EvaluateE(SourcePlan(), 6831)"));
  EXPECT_EQ(p->FindParameter(ParameterId::ConstraintBoundaries).defaultExpression,
            CString(u"EvaluateE(SourcePlan(), 6977)"));
  EXPECT_EQ(p->FindParameter(ParameterId::ProtectedSurfaces).defaultExpression,
            CString(u"EvaluateE(SourcePlan(), 7288)"));
  // The catalogue's entries for this type: the profile on, trimming to surfaces refused.
  EXPECT_EQ(p->FindParameter(ParameterId::ShaftProfileEnable).defaultExpression, CString(u"true"));
  EXPECT_EQ(p->FindParameter(ParameterId::EnableTrimToSurfaces).validationExpression,
            CString(u"EnableTrimToSurfaces() == false"));
}

TEST_F(UtilityPlanTest, ShaftProfileRecordReadsBackAndRefusesVersionTwo) {
  const CEntityKey plan = Create(CShaftProfilePlan::kTypeNumber);
  PlanMemoryArchive archive;
  {
    CEntityHolderR<CPlanBase> p(&db, plan, true);
    p->Write(archive);
  }
  std::unique_ptr<CEntityBase> fresh(CreateEntityObject(CShaftProfilePlan::kTypeNumber));
  MemoryEntityArchive reader(archive.data, &db);
  fresh->Read(reader);
  // Reaching the end shows that Read consumes exactly the bytes Write produced.
  EXPECT_TRUE(reader.AtEnd());
  const std::int32_t two = 2;
  // The version is the record's first four bytes. They are overwritten before the next reader is
  // built, and the rest stays good, so the version alone causes the refusal.
  std::memcpy(archive.data.data(), &two, 4);
  MemoryEntityArchive bad(archive.data, &db);
  std::unique_ptr<CEntityBase> refused(CreateEntityObject(CShaftProfilePlan::kTypeNumber));
  EXPECT_THROW(refused->Read(bad), CException);
}

// The profile a shaft profile plan records over a raster plan's passes round a block 40 x 40 x 20, against a
// brute force over the passes' points: at each height above the tip the tool may be as wide as the nearest
// part of the block at or above that height, seen from any point of the passes, within the shaft radii.
struct Facet {
  CVector3d p[3];
};

// The horizontal distance from (x, y) to the part of the facet at or above `level`; infinite when none.
double DistanceAbove(const Facet& f, double x, double y, double level) {
  // The facet is cut at the level, then measured as seen from above. One plane cuts a triangle to
  // at most four corners, so the array is large enough.
  CVector3d polygon[4];
  std::size_t corners = 0;
  for (int i = 0; i < 3; ++i) {
    const CVector3d& a = f.p[i];
    const CVector3d& b = f.p[(i + 1) % 3];
    if (a.z >= level) polygon[corners++] = a;
    // The ends lie on different sides of the level, so b.z - a.z is not zero. An edge from z 0 to
    // z 20 at level 5 is cut a quarter of the way along.
    if ((a.z >= level) != (b.z >= level)) polygon[corners++] = a + (b - a) * ((level - a.z) / (b.z - a.z));
  }
  if (corners == 0) return std::numeric_limits<double>::infinity();
  double best = std::numeric_limits<double>::infinity();
  bool inside = corners >= 3;
  double sign = 0;
  for (std::size_t i = 0; i < corners; ++i) {
    const CVector3d& a = polygon[i];
    const CVector3d& b = polygon[(i + 1) % corners];
    const double ex = b.x - a.x, ey = b.y - a.y, length2 = ex * ex + ey * ey;
    // A facet that touches the level with one corner yields that corner more than once; an edge
    // between equal corners has no length, and t = 0 avoids the division.
    const double t = length2 > 0 ? std::clamp(((x - a.x) * ex + (y - a.y) * ey) / length2, 0.0, 1.0) : 0.0;
    best = std::min(best, std::hypot(a.x + t * ex - x, a.y + t * ey - y));
    const double cross = ex * (y - a.y) - ey * (x - a.x);
    // The point is inside when it lies on the same side of all edges, whichever way the corners
    // turn. A zero cross decides nothing and is skipped.
    if (cross != 0 && sign != 0 && (cross > 0) != (sign > 0)) inside = false;
    if (cross != 0) sign = cross;
  }
  // For a point in line with a facet seen edge-on, such as a wall, each cross is zero and sign
  // stays 0. The edge distance is returned then, or a point beyond the wall's end would count as
  // touching it.
  return inside && sign != 0 ? 0.0 : best;
}

TEST_F(UtilityPlanTest, ShaftProfileIsTheNearestBlockAboveEachHeightSeenFromThePasses) {
  constexpr double kX0 = 20, kX1 = 60, kTop = 20, kSlice = 1, kMinRadius = 0.5, kMaxRadius = 12, kBody = 2;
  constexpr double kTolerance = 0.1;
  // The top and four walls, ten facets. The bottom is left out because seen from above it covers
  // the same square as the top, which is never lower.
  const std::vector<Facet> block = [&] {
    const auto p = [&](double x, double y, double z) { return CVector3d(x, y, z); };
    std::vector<Facet> f;
    const auto quad = [&](CVector3d a, CVector3d b, CVector3d c, CVector3d d) {
      f.push_back({{a, b, c}});
      f.push_back({{a, c, d}});
    };
    quad(p(kX0, kX0, kTop), p(kX1, kX0, kTop), p(kX1, kX1, kTop), p(kX0, kX1, kTop));
    quad(p(kX0, kX0, 0), p(kX1, kX0, 0), p(kX1, kX0, kTop), p(kX0, kX0, kTop));
    quad(p(kX1, kX0, 0), p(kX1, kX1, 0), p(kX1, kX1, kTop), p(kX1, kX0, kTop));
    quad(p(kX1, kX1, 0), p(kX0, kX1, 0), p(kX0, kX1, kTop), p(kX1, kX1, kTop));
    quad(p(kX0, kX1, 0), p(kX0, kX0, 0), p(kX0, kX0, kTop), p(kX0, kX1, kTop));
    return f;
  }();
  const std::filesystem::path stl = folder.path() / "block.stl";
  {
    // Binary STL: an 80-byte header, a 4-byte count, then 50 bytes per facet, here 84 + 10 * 50 =
    // 584 bytes.
    std::string bytes(80, '\0');
    const auto count = static_cast<std::uint32_t>(block.size());
    bytes.append(reinterpret_cast<const char*>(&count), 4);
    for (const Facet& f : block) {
      float values[12] = {0, 0, 0};
      for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) values[3 + 3 * i + k] = float(k == 0 ? f.p[i].x : k == 1 ? f.p[i].y : f.p[i].z);
      bytes.append(reinterpret_cast<const char*>(values), sizeof values);
      bytes.append(2, '\0');
    }
    std::ofstream(stl, std::ios::binary) << bytes;
  }
  // Creates and executes at once, so an input must come from an earlier call. An ASSERT could not
  // be used in a function that returns a value.
  const auto make = [&](std::int32_t type, const std::vector<std::pair<CString, CEntityKey>>& inputs,
                        const std::vector<std::pair<CString, CString>>& parameters) {
    const CEntityKey plan = CreateLikeMacro(type, inputs, parameters);
    const std::unique_ptr<EvaPlan> evaluator = CreatePlanEvaluator(&db, plan);
    CPlanProgress progress(nullptr, GetRootTimerCategory());
    EXPECT_TRUE(evaluator && evaluator->Execute(&progress)) << type;
    return plan;
  };
  const CEntityKey loader = make(5153, {}, {{u"FileName", u"\"" + CString::FromUtf8(stl.string()) + u"\""}});
  const CEntityKey top = make(5155, {{u"Entities", loader}}, {});
  const CEntityKey surfaces = make(5156, {{u"Geometry", top}}, {});
  // The box reaches 20 beyond the block on each side, more than the largest shaft radius of 12.
  const CEntityKey box = make(5157, {{u"Surfaces", surfaces}},
                              {{u"XMin", u"0"}, {u"XMax", u"80"}, {u"YMin", u"0"}, {u"YMax", u"80"}});
  // Raster and shaft plan share this tool. ToolBodyLength must equal kBody, which turns the
  // profile's heights back into heights above the tip.
  const std::vector<std::pair<CString, CString>> tool = {
      {u"ToolCornerRadius", u"3"},   {u"ToolCutterDiameter", u"6"}, {u"ToolShankDiameter", u"6"},
      {u"ToolBodyLength", u"2"},     {u"ToolFluteLength", u"2"},    {u"ToolThickness", u"0"}};
  std::vector<std::pair<CString, CString>> raster = tool;
  for (const auto& v : std::vector<std::pair<CString, CString>>{{u"PosZLo", u"-1"}, {u"PosZHi", u"60"},
                                                                 {u"RasterAngle", u"0"}, {u"MachStepover", u"2"},
                                                                 {u"PosContactOnly", u"false"}})
    raster.push_back(v);
  const CEntityKey passes = make(5124, {{u"ConstraintBoundaries", box}, {u"Surfaces", surfaces}}, raster);
  // The values added below repeat kMinRadius, kMaxRadius, kSlice and kTolerance as text; both
  // sides must change together.
  std::vector<std::pair<CString, CString>> shaft = tool;
  for (const auto& v : std::vector<std::pair<CString, CString>>{{u"ShaftProfileMinShaftRadius", u"0.5"},
                                                                 {u"ShaftProfileMaxShaftRadius", u"12"},
                                                                 {u"ShaftProfileSliceHeight", u"1"},
                                                                 {u"ShaftProfileTolerance", u"0.1"}})
    shaft.push_back(v);
  const CEntityKey plan = make(CShaftProfilePlan::kTypeNumber, {{u"SourcePlan", passes}}, shaft);

  CEntityKey output;
  {
    const CEntityHolderR<CPlanBase> p(&db, plan, true);
    output = p->GetOutputKeyAt(0);
  }
  // The brute force over points of the passes no farther apart than 0.05, by slice above the tip.
  const int slices = static_cast<int>((kTop + 1) / kSlice) + 1;
  // 22 slices, 0 to 21: from a tip at the lowest height, -1, the block's top at 20 is 21 above.
  std::vector<double> nearest(static_cast<std::size_t>(slices), std::numeric_limits<double>::infinity());
  const auto visit = [&](const CVector3d& tip) {
    // Beyond the largest radius the block narrows nothing.
    if (std::hypot(std::max({kX0 - tip.x, 0.0, tip.x - kX1}), std::max({kX0 - tip.y, 0.0, tip.y - kX1})) > kMaxRadius)
      return;
    for (int i = 0; i < slices; ++i)
      for (const Facet& f : block)
        nearest[std::size_t(i)] = std::min(nearest[std::size_t(i)], DistanceAbove(f, tip.x, tip.y, tip.z + i * kSlice));
  };
  int moves = 0;
  for (CEntityKey frag : Members(output)) {
    EvaluatorHolder<EvaToolpathFrag> evaluator;
    evaluator.Assign(CreateTessEvaluator(&db, frag, CQuaternion(), 0));
    ToolpathMoveIterator it;
    it.Open(*evaluator, false);
    do {
      // In a do-while loop, continue goes to the condition, so Next still advances past an invalid
      // move.
      if (!it.move.valid) continue;
      ++moves;
      const CVector3d d = it.move.end - it.move.start;
      // A move of length 0.12 gets 3 steps of 0.04 and so 4 points, both ends included; a move
      // without length still gets one step.
      const int n = std::max(1, static_cast<int>(std::ceil(std::sqrt(d.Dot(d)) / 0.05)));
      for (int k = 0; k <= n; ++k) visit(it.move.start + d * (double(k) / n));
    } while (it.Next());
  }
  // With no points visited each slice would stay infinite and the limits would say nothing about
  // the block.
  ASSERT_GT(moves, 100);
  const auto allowed = [&](int i) {
    if (i < 0) i = 0;
    // A slice still infinite met no block within reach, so the shaft may have its full radius
    // there, as it may above the table.
    if (i >= slices || std::isinf(nearest[std::size_t(i)])) return kMaxRadius;
    return std::clamp(nearest[std::size_t(i)], kMinRadius, kMaxRadius);
  };

  const CEntityHolderR<CTessBoundaryCollection> collection(&db, output, true);
  const std::vector<double>& profile = collection->toolData.shaftProfile.Elements();
  ASSERT_GT(profile.size(), 4u) << testing::PrintToString(profile) << " moves " << moves;
  // The first pair is the tool's own width; then (width, height above the body) per point of the profile. A
  // point at a slice boundary belongs to the slice below or above it.
  const double slack = kTolerance * 0.7142857 * std::sqrt(2.0) + 0.05 + 1e-4;
  bool wallSeen = false;
  for (std::size_t k = 2; k + 1 < profile.size(); k += 2) {
    // A pair (8, 3) means radius 4 at height 3 + 2 = 5 above the tip, the boundary between slices
    // 4 and 5.
    const double radius = profile[k] / 2, height = profile[k + 1] + kBody;
    const int i = static_cast<int>(std::lround(height / kSlice));
    SCOPED_TRACE(testing::Message() << "height " << height << " radius " << radius);
    // A higher level leaves less of the block, so nearest never falls with height and the slice
    // below gives the lower limit, the slice above the upper one. The 0.05 allows for the spacing
    // of the sampled points.
    EXPECT_GE(radius, allowed(i - 1) - 0.05 - 1e-4);
    EXPECT_LE(radius, allowed(i) + slack);
    // A radius strictly between 1 and 12 comes from the block, not from a limit; without one, a
    // profile held at its limits could pass unnoticed.
    if (radius > kMinRadius + 0.5 && radius < kMaxRadius) wallSeen = true;
  }
  EXPECT_TRUE(wallSeen) << testing::PrintToString(profile) << testing::PrintToString(nearest);
}

}  // namespace
