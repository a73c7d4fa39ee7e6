// The drilling cycle evaluator over a plate with a conical boss: one plunge toolpath per accepted hole in
// plan and collection order, the tool frame of the first drilling data plan, the gouge checks of the drill
// and of its holder against an independent check on every triangle, the answers to the collision prompt, and
// the inputs it refuses.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "Database/EntityCollection.h"
#include "Machining/Toolpaths/EvaToolpathFrag.h"
#include "Machining/Toolpaths/ToolpathMoveIterator.h"
#include "Plans/Drilling/DrillingCycleEvaluator.h"
#include "Plans/Drilling/DrillingCyclePlan.h"
#include "Plans/Drilling/DrillingDataPlan.h"
#include "Plans/Drilling/DrillingPlans.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "PlanFramework/PlanOfPlans.h"
#include "Runtime/Ids.h"
#include "Runtime/NumberText.h"
#include "Tessellation/Holes/DrillingData.h"
#include "tests/Plans/MachiningBaseFixture.h"

namespace {

using namespace machining_base_test;

struct Move {
  CVector3d start, end;
};

class DrillingCycleEvaluatorTest : public MachiningBaseTest {
protected:
  DrillingCycleEvaluatorTest() {
    RegisterDrillingPlans();
    SetGougePromptHook(nullptr);
  }
  ~DrillingCycleEvaluatorTest() override { SetGougePromptHook(nullptr); }

  // A drilling data plan holding the positions (tool axis Z up), with its tool rotations in degrees.
  CEntityKey DataPlan(const std::vector<CVector3f>& positions, double a = 0, double b = 0, double c = 0,
                      const CVector3f& direction = {0, 0, 1}) {
    const CEntityKey plan = Create(CDrillingDataPlan::kTypeNumber);
    Edit(plan, [&](CPlanBase& p) {
      EXPECT_TRUE(p.AddOutput(ParameterId::DrillingData, CollectionType::DrillingData, true));
      EXPECT_TRUE(
          p.SetDefaultExpression(ParameterId::DrillingToolARotation, FormatReal(a, 12, false, u".", true, false)));
      EXPECT_TRUE(
          p.SetDefaultExpression(ParameterId::DrillingToolBRotation, FormatReal(b, 12, false, u".", true, false)));
      EXPECT_TRUE(
          p.SetDefaultExpression(ParameterId::DrillingToolCRotation, FormatReal(c, 12, false, u".", true, false)));
    });
    EvaDrillingDataPlan evaluator(&db, plan, nullptr);
    for (const CVector3f& p : positions) evaluator.AddDrillingData(p, direction, 0, 0, 0);
    return plan;
  }

  CEntityKey Group(const std::vector<CEntityKey>& plans) {
    const CEntityKey collection = Collection(CollectionType::Plan, {});
    Edit<CEntityCollection>(collection, [&](CEntityCollection& c) {
      for (const CEntityKey& k : plans) c.Add(k);
    });
    const CEntityKey group = Create(CPlanOfPlans::kTypeNumber);
    Edit(group, [&](CPlanBase& p) { p.SetInputKey(ParameterId::CollectionOfPlansIn, collection); });
    return group;
  }

  CEntityKey Cycle(CEntityKey group, std::initializer_list<std::pair<ParameterId, CString>> values) {
    const CEntityKey plan = Create(CDrillingCyclePlan::kTypeNumber);
    Edit(plan, [&](CPlanBase& p) {
      p.SetInputKey(ParameterId::Surfaces, surfacePlan);
      p.SetInputKey(ParameterId::ConstraintBoundaries, constraintPlan);
      p.SetInputKey(ParameterId::DrillingPlansIn, group);
      EXPECT_TRUE(p.AddOutput(ParameterId::MachiningPasses, CollectionType::MachiningPasses, true));
      EXPECT_TRUE(p.AddOutput(ParameterId::DrillingRemovedData, CollectionType::DrillingData, true));
      for (const auto& [id, text] : values) EXPECT_TRUE(p.SetDefaultExpression(id, text)) << id;
    });
    return plan;
  }

  EntityList Output(CEntityKey plan, ParameterId id) {
    CEntityKey output;
    {
      const CEntityHolderR<CPlanBase> p(&db, plan, true);
      output = p->GetOutputKey(id);
    }
    const CEntityHolderR<CEntityCollection> c(&db, output, true);
    return c->members;
  }

  // The moves of every frag of the passes output, frag by frag.
  std::vector<std::vector<Move>> Plunges(CEntityKey plan) {
    std::vector<std::vector<Move>> out;
    for (const CEntityKey& key : Output(plan, ParameterId::MachiningPasses)) {
      EvaluatorHolder<EvaToolpathFrag> frag;
      frag.Assign(CreateTessEvaluator(&db, key, CQuaternion(), 0));
      ToolpathMoveIterator walk;
      walk.Open(*frag, false);
      std::vector<Move> moves;
      do {
        const FragMove& m = walk.CurrentMove();
        if (m.valid) moves.push_back({m.start, m.end});
      } while (walk.Next());
      out.push_back(moves);
    }
    return out;
  }
};

// The independent gouge check: the check cutter's profile table (radius, height) pairs, every one of them
// rising straight or running flat, is a union of upright cylinders; it meets a triangle when the triangle's
// highest point within a cylinder's radius of the axis lies above the cylinder's floor. The highest point of
// a plane over a triangle clipped to a disc lies on a corner inside the disc, where an edge crosses the
// circle, or on the circle in the plane's uphill direction.
double HighestWithin(const drop_oracle::Triangle& t, double x, double y, double radius) {
  double best = -1e300;
  const CVector3d p[3] = {drop_oracle::D(t.p[0]), drop_oracle::D(t.p[1]), drop_oracle::D(t.p[2])};
  const auto inside = [&](double px, double py) { return std::hypot(px - x, py - y) <= radius; };
  for (const CVector3d& v : p)
    if (inside(v.x, v.y)) best = std::max(best, v.z);
  for (int k = 0; k < 3; ++k) {
    const CVector3d a = p[k], b = p[(k + 1) % 3];
    const double dx = b.x - a.x, dy = b.y - a.y, fx = a.x - x, fy = a.y - y;
    const double qa = dx * dx + dy * dy, qb = 2 * (fx * dx + fy * dy), qc = fx * fx + fy * fy - radius * radius;
    const double disc = qb * qb - 4 * qa * qc;
    if (qa == 0 || disc < 0) continue;
    for (const double s : {(-qb - std::sqrt(disc)) / (2 * qa), (-qb + std::sqrt(disc)) / (2 * qa)})
      if (s >= 0 && s <= 1) best = std::max(best, a.z + s * (b.z - a.z));
  }
  // The plane's gradient, and whether the circle point uphill lies in the triangle.
  const CVector3d u = p[1] - p[0], v = p[2] - p[0];
  const double nx = u.y * v.z - u.z * v.y, ny = u.z * v.x - u.x * v.z, nz = u.x * v.y - u.y * v.x;
  if (nz != 0) {
    const double gx = -nx / nz, gy = -ny / nz, g = std::hypot(gx, gy);
    const double cx = g > 0 ? x + radius * gx / g : x, cy = g > 0 ? y + radius * gy / g : y;
    const auto side = [&](const CVector3d& a, const CVector3d& b) {
      return (b.x - a.x) * (cy - a.y) - (b.y - a.y) * (cx - a.x);
    };
    const double s0 = side(p[0], p[1]), s1 = side(p[1], p[2]), s2 = side(p[2], p[0]);
    if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0))
      best = std::max(best, p[0].z + gx * (cx - p[0].x) + gy * (cy - p[0].y));
  }
  return best;
}

// How far the model reaches into the check cutter standing with its tip at `start` (positive: it gouges).
double Penetration(const CCutterShape& shape, const std::vector<drop_oracle::Triangle>& triangles, double x,
                   double y, double start) {
  double worst = -1e300;
  for (const CVector2d& step : shape.profileTable)
    for (const drop_oracle::Triangle& t : triangles)
      worst = std::max(worst, HighestWithin(t, x, y, step.x) - (start + step.y));
  return worst;
}

TEST_F(DrillingCycleEvaluatorTest, PlungesFromTheClearanceToTheDepthAndBack) {
  const CEntityKey plan = Cycle(Group({DataPlan({{10, 20, 0}})}),
                                {{ParameterId::DrillingGougeProtection, u"0"}, {ParameterId::DrillingDepth, u"5"}, {ParameterId::DrillingSetUpClearance, u"1"}});
  EvaDrillingCyclePlan evaluator(&db, plan, nullptr);
  ASSERT_TRUE(evaluator.Execute(nullptr));
  const auto plunges = Plunges(plan);
  ASSERT_EQ(plunges.size(), 1u);
  ASSERT_EQ(plunges[0].size(), 2u);
  EXPECT_EQ(plunges[0][0].start, CVector3d(10, 20, 1));
  EXPECT_EQ(plunges[0][0].end, CVector3d(10, 20, -5));
  EXPECT_EQ(plunges[0][1].end, CVector3d(10, 20, 1));
  ASSERT_EQ(evaluator.outputPasses.GetCount(), 1);
  EXPECT_EQ(db.GetEntityTypeNumber(evaluator.outputPasses[0]), 5089);
}

TEST_F(DrillingCycleEvaluatorTest, WithoutProtectionEveryDatumIsDrilledInPlanOrder) {
  const CEntityKey first = DataPlan({{30, 20, 0}, {10, 20, 0}, {20, 20, 0}});
  const CEntityKey second = DataPlan({{50, 20, 0}, {40, 20, 0}});
  struct Case {
    const char* name;
    const char16_t* mode;
    const char16_t* holder;
  };
  for (const Case& c : {Case{"off", u"0", u"[r: ]"}, Case{"holder check without a holder", u"1", u"[r: ]"},
                        Case{"an unknown mode", u"3", u"[r: 20, 0, 20, 30]"}}) {
    const CEntityKey plan = Cycle(Group({first, second}), {{ParameterId::DrillingGougeProtection, c.mode}, {ParameterId::ToolHolderDefinition, c.holder}});
    EvaDrillingCyclePlan evaluator(&db, plan, nullptr);
    ASSERT_TRUE(evaluator.Execute(nullptr)) << c.name;
    EXPECT_EQ(evaluator.GougeQueries(), 0) << c.name;
    std::vector<double> xs;
    for (const auto& moves : Plunges(plan)) xs.push_back(moves.front().start.x);
    EXPECT_EQ(xs, (std::vector<double>{30, 10, 20, 50, 40})) << c.name;
  }
}

TEST_F(DrillingCycleEvaluatorTest, HolesAreTakenIntoTheFirstPlansToolFrame) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> angle(-180, 180), coordinate(-50, 50);
  for (int trial = 0; trial < 8; ++trial) {
    const double a = angle(random), b = angle(random) / 2, c = angle(random);
    const CVector3f q(static_cast<float>(coordinate(random)), static_cast<float>(coordinate(random)),
                      static_cast<float>(coordinate(random)));
    // Points of the model: no direction, drilled along the tool axis.
    const CEntityKey plan = Cycle(Group({DataPlan({q}, a, b, c, {0, 0, 0}), DataPlan({q}, 0, 0, 0, {0, 0, 0})}),
                                  {{ParameterId::DrillingGougeProtection, u"0"}});
    EvaDrillingCyclePlan evaluator(&db, plan, nullptr);
    std::vector<DrillHole> holes;
    CProgressScope silent = CProgressScope::ConstructSilent();
    ASSERT_TRUE(evaluator.CollectHoles(holes, silent));
    // The tool frame turns by A about X, then B about Y, then C about Z; a datum's position in it is the
    // position turned back: the transpose of that rotation, applied C first.
    const double ra = a * M_PI / 180, rb = b * M_PI / 180, rc = c * M_PI / 180;
    const double x1 = std::cos(rc) * q.x + std::sin(rc) * q.y, y1 = -std::sin(rc) * q.x + std::cos(rc) * q.y, z1 = q.z;
    const double x2 = std::cos(rb) * x1 - std::sin(rb) * z1, y2 = y1, z2 = std::sin(rb) * x1 + std::cos(rb) * z1;
    const CVector3d expected(x2, std::cos(ra) * y2 + std::sin(ra) * z2, -std::sin(ra) * y2 + std::cos(ra) * z2);
    // Both plans' data take the first plan's frame.
    ASSERT_EQ(holes.size(), 2u);
    for (const DrillHole& hole : holes) {
      const CVector3d& p = hole.top;
      EXPECT_NEAR(p.x, expected.x, 1e-9) << trial;
      EXPECT_NEAR(p.y, expected.y, 1e-9) << trial;
      EXPECT_NEAR(p.z, expected.z, 1e-9) << trial;
    }
  }
}

TEST_F(DrillingCycleEvaluatorTest, GougeChecksFlagExactlyTheHolesTheModelReachesInto) {
  // Holes standing over the plate beside the boss (height 10 at (50, 50), slope 1/2), their bottoms 5 above
  // the plate: the boss reaches the drill's shank or the holder of the nearer ones.
  std::mt19937 random(11);
  std::uniform_real_distribution<double> distance(0, 25), turn(0, 2 * M_PI);
  std::vector<CVector3f> holes;
  for (int i = 0; i < 40; ++i) {
    const double d = distance(random), t = turn(random);
    holes.push_back({static_cast<float>(50 + d * std::cos(t)), static_cast<float>(50 + d * std::sin(t)), 8.0f});
  }
  const std::vector<drop_oracle::Triangle> triangles = Triangles();
  struct Case {
    const char16_t* mode;
    double bodyLength;
  };
  for (const Case& c : {Case{u"2", 60}, Case{u"1", 2}}) {
    const CEntityKey data = DataPlan(holes);
    const CEntityKey plan = Cycle(Group({data}), {{ParameterId::DrillingGougeProtection, c.mode},
                                                  {ParameterId::ToolHolderDefinition, u"[r: 20, 0, 20, 30]"},
                                                  {ParameterId::ToolBodyLength, FormatReal(c.bodyLength, 3, false, u".", true, false)},
                                                  {ParameterId::DrillingDepth, u"3"},
                                                  {ParameterId::DrillingGougeProtectionOffset, u"0.001"}});
    EvaDrillingCyclePlan evaluator(&db, plan, nullptr);
    const std::optional<CCutterShape> shape = evaluator.BuildCheckShape(c.mode[0] - u'0');
    ASSERT_TRUE(shape);
    const bool drilled = evaluator.Execute(nullptr);
    const EntityList omitted = Output(plan, ParameterId::DrillingRemovedData);
    EXPECT_EQ(evaluator.GougeQueries(), static_cast<int>(holes.size()));
    int flagged = 0, checked = 0;
    const EntityList all = Output(data, ParameterId::DrillingData);
    for (int i = 0; i < all.GetCount(); ++i) {
      const CVector3f& h = holes[static_cast<std::size_t>(i)];
      const double start = h.z - 3.0 + (c.mode[0] == u'1' ? c.bodyLength : 0.0);
      // The model reaching into the check cutter by less than the offset meets the tessellation's precision.
      const double reach = Penetration(*shape, triangles, h.x, h.y, start) - 0.001;
      if (std::fabs(reach) < 1e-3) continue;  // too close to call in single precision
      ++checked;
      const bool gouges = reach > 0;
      flagged += gouges;
      EXPECT_EQ(omitted.Contains(all[i]), gouges) << CString(c.mode).ToUtf8() << " hole " << i << " at " << h.x
                                                  << ", " << h.y << " reach " << reach;
    }
    EXPECT_GT(flagged, 3) << CString(c.mode).ToUtf8();
    EXPECT_LT(flagged, checked - 3) << CString(c.mode).ToUtf8();
    EXPECT_EQ(drilled, omitted.GetCount() < all.GetCount());
    EXPECT_EQ(static_cast<int>(Plunges(plan).size()), all.GetCount() - omitted.GetCount());
  }
}

TEST_F(DrillingCycleEvaluatorTest, PromptAnswersOmitKeepOrStop) {
  // Two holes standing on the boss's top: the drill's shank meets it at once.
  const std::vector<CVector3f> holes = {{50, 50, 6}, {51, 50, 6}, {10, 30, 8}};
  struct Case {
    const char* name;
    int answer;
    bool drilled;
    int toolpaths, omitted;
  };
  const Case cases[] = {{"omit", GougeAnswer::OmitHole, true, 1, 2}, {"ok", GougeAnswer::Ok, true, 1, 2},
                        {"keep", GougeAnswer::KeepHole, true, 3, 0}, {"cancel", GougeAnswer::Cancel, false, 0, 0},
                        {"closed", 2, false, 0, 0}};
  for (const Case& c : cases) {
    std::vector<std::string> asked;
    SetGougePromptHook([&](const CString& caption, const CString& text) {
      asked.push_back(caption.ToUtf8() + "|" + text.ToUtf8());
      return c.answer;
    });
    const CEntityKey plan = Cycle(Group({DataPlan(holes)}), {{ParameterId::DrillingGougeProtection, u"2"}, {ParameterId::DrillingDepth, u"3"}});
    EvaDrillingCyclePlan evaluator(&db, plan, nullptr);
    EXPECT_EQ(evaluator.Execute(nullptr), c.drilled) << c.name;
    EXPECT_EQ(static_cast<int>(Plunges(plan).size()), c.toolpaths) << c.name;
    EXPECT_EQ(Output(plan, ParameterId::DrillingRemovedData).GetCount(), c.omitted) << c.name;
    ASSERT_FALSE(asked.empty()) << c.name;
    EXPECT_EQ(asked[0].substr(0, asked[0].find('\n')), "Collision Detection|A gouge by the TOOL has been detected:")
        << c.name;
    EXPECT_NE(asked[0].find("Hole: CP0-1 (50.000,  50.000,  6.000)"), std::string::npos) << asked[0];
  }
}

TEST_F(DrillingCycleEvaluatorTest, WithoutAHostTheGougingHoleIsOmittedAndLogged) {
  const CEntityKey plan = Cycle(Group({DataPlan({{50, 50, 6}, {50, 51, 6}})}), {{ParameterId::DrillingGougeProtection, u"2"}, {ParameterId::DrillingDepth, u"3"}});
  EvaDrillingCyclePlan evaluator(&db, plan, nullptr);
  EXPECT_FALSE(evaluator.Execute(nullptr));
  EXPECT_EQ(Output(plan, ParameterId::DrillingRemovedData).GetCount(), 2);
  EXPECT_TRUE(Output(plan, ParameterId::MachiningPasses).IsEmpty());
  // One line per hole, naming it.
  for (const char* hole : {"Hole CP0-1 (50.000,  50.000,  6.000) is not drilled: the drill would cut the part at (",
                           "Hole CP0-2 (50.000,  51.000,  6.000) is not drilled: the drill would cut the part at ("}) {
    bool said = false;
    for (const auto& line : log.Lines()) said = said || line.text.ToUtf8().find(hole) != std::string::npos;
    EXPECT_TRUE(said) << hole;
  }
  EXPECT_TRUE(Logged(988));
}

TEST_F(DrillingCycleEvaluatorTest, RefusesWhatCannotBeDrilled) {
  struct Case {
    const char* name;
    bool withData;
    const char16_t* depth;
    const char16_t* clearance;
    bool noDataMessage;
  };
  const Case cases[] = {
      {"zero depth", true, u"0", u"1", false},
      {"negative depth", true, u"-2", u"1", false},
      {"depth that is no number", true, u"log(-1.0)", u"1", false},
      {"clearance that is no number", true, u"5", u"log(-1.0)", false},
      {"no drilling data plan", false, u"5", u"1", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.Clear();
    const CEntityKey group = c.withData ? Group({DataPlan({{10, 20, 0}})}) : Group({});
    const CEntityKey plan = Cycle(group, {{ParameterId::DrillingGougeProtection, u"0"}, {ParameterId::DrillingDepth, c.depth}, {ParameterId::DrillingSetUpClearance, c.clearance}});
    // Made as the executioner makes it: a cycle without data plans cannot build its tool frame.
    const std::unique_ptr<EvaPlan> evaluator = CreatePlanEvaluator(&db, plan);
    ASSERT_TRUE(evaluator);
    EXPECT_FALSE(evaluator->Execute(nullptr)) << c.name;
    EXPECT_TRUE(Output(plan, ParameterId::MachiningPasses).IsEmpty()) << c.name;
    EXPECT_EQ(Logged(988), c.noDataMessage) << c.name;
  }
}

}  // namespace
