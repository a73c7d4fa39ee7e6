// The axially offset passes plan over hand-made passes: stacks of copies from the highest down to each
// pass's own height, the precedences between them, the order in which source passes are taken, and copies
// of every copied toolpath kind with their own members and shifted points.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>
#include <vector>

#include "Database/EntityAttributesHolder.h"
#include "Database/EntityFactory.h"
#include "Machining/Toolpaths/FragAdjacency.h"
#include "Machining/Toolpaths/FragAdjacencyTree.h"
#include "Machining/Toolpaths/ToolpathKinds.h"
#include "Machining/Toolpaths/ToolpathOffsetCopy.h"
#include "tests/Plans/MachiningBaseFixture.h"
#include "tests/Plans/MemoryArchive.h"
#include "tests/Plans/MillFragFixture.h"
#include "Plans/Passes/AxiallyOffsetPassesEvaluator.h"
#include "Plans/Passes/AxiallyOffsetPassesPlan.h"
#include "Runtime/Ids.h"

namespace {

using namespace machining_base_test;

// (a, b): output a comes before output b.
using Precedence = std::pair<std::int32_t, std::int32_t>;

// Runs the axially offset passes plan on hand-made straight passes and checks the copies it
// outputs, their heights and the precedences between them. PassesPlan builds the input collection
// and its adjacency, OffsetPlan connects that input to a new offset plan, and Run executes it and
// gathers the result. Passes are known by numbers stored in their toolpaths, and the adjacency
// pairs refer to those numbers. Two tests need no run: one calls the toolpath copy function
// directly, the other checks the plan's default expressions and written record.
class AxiallyOffsetPassesTest : public MachiningBaseTest {
protected:
  AxiallyOffsetPassesTest() {
    RegisterAxiallyOffsetPassesPlan();
    RegisterFragAdjacencyEvaluator();
  }

  // A passes plan of the type whose collection holds one straight pass per y at height z, numbered in order,
  // with an adjacency holding the given pass-number pairs (x, y): y precedes x.
  CEntityKey PassesPlan(std::int32_t type, const std::vector<double>& ys,
                        const std::vector<CFragAdjacency::PassPair>& pairs = {}) {
    // Whether copies of different passes get linked depends on this type, so the tests vary it
    // while the geometry stays the same.
    const CEntityKey plan = MachiningPlan(type);
    CEntityKey collection;
    {
      // The read holder lives in its own block so that the plan is released before the collection
      // is edited.
      const CEntityHolderR<CPlanBase> p(&db, plan, true);
      collection = p->GetOutputKeyAt(0);
    }
    CEntityKey adjacency;
    {
      // The key is still null here; the write holder creates an entity of the given type and fills
      // the key in. The collection is pointed at it further down.
      CEntityHolderW<CFragAdjacency> a(&db, adjacency, CFragAdjacency::kTypeNumber);
      a->pairs = pairs;
    }
    std::int32_t number = 0;
    Edit<CMachiningPassesCollection>(collection, [&](CMachiningPassesCollection& c) {
      for (const double y : ys) {
        const CEntityKey frag = plan_test::MillFrag(db, {{10, y, 5}, {50, y, 5}, {90, y, 5}});
        // Keys are appended and never cleared here, so a test that builds several inputs and looks
        // sources up by index has to empty the vector itself.
        sourceOf.push_back(SourceOf(frag));
        // The number goes on the toolpath the frag was cut from, counting from 0 in the order of
        // ys. The given pairs use the same numbers.
        Edit<CTessToolpath>(sourceOf.back(), [&](CTessToolpath& t) { t.toolpathValue = number++; });
        c.Add(frag);
      }
      c.associatedKey1 = adjacency;
    });
    return plan;
  }

  CEntityKey SourceOf(const CEntityKey& frag) {
    const CEntityHolderR<CToolpathFrag> f(&db, frag, true);
    return f->sourceKey;
  }

  CEntityKey OffsetPlan(CEntityKey input, const char16_t* offsets, const char16_t* stepdown) {
    const CEntityKey plan = Create(CAxiallyOffsetPassesPlan::kTypeNumber);
    Edit(plan, [&](CPlanBase& p) {
      // The output collection is added by hand, so Run finds one to open even when the evaluator
      // refuses the input.
      p.SetInputKey(ParameterId::MachiningPassesIn, input);
      EXPECT_TRUE(p.AddOutput(ParameterId::MachiningPasses, CollectionType::MachiningPasses, true));
    });
    // Both settings are passed as expression text, the form in which a user value replaces a
    // parameter's default.
    Set(plan, ParameterId::NumberOfOffsets, offsets);
    Set(plan, ParameterId::Stepdown, stepdown);
    return plan;
  }

  struct Result {
    bool executed = false;
    std::vector<CEntityKey> toolpaths;  // the output frags' toolpaths, in output order
    std::set<Precedence> precedences;
  };

  Result Run(CEntityKey plan) {
    Result result;
    {
      EvaAxiallyOffsetPassesPlan evaluator(&db, plan, nullptr);
      result.executed = evaluator.Execute(nullptr);
    }
    CEntityKey output;
    {
      const CEntityHolderR<CPlanBase> p(&db, plan, true);
      output = p->GetOutputKey(ParameterId::MachiningPasses);
    }
    const CEntityHolderR<CMachiningPassesCollection> collection(&db, output, true);
    for (const CEntityKey& frag : collection->members) result.toolpaths.push_back(SourceOf(frag));
    const CEntityHolderR<CFragAdjacency> adjacency(&db, collection->associatedKey1, true);
    // Stored pairs name the later pass first; they are turned round here so that (0, 1) reads as 0
    // before 1. Pairs with a negative number do not join two outputs and are left out, and the set
    // hides repeats and order.
    for (const auto& [later, earlier] : adjacency->pairs)
      if (later >= 0 && earlier >= 0) result.precedences.insert({earlier, later});
    return result;
  }

  double HeightOf(const CEntityKey& toolpath) {
    const CEntityHolderR<CTessToolpath> t(&db, toolpath, true);
    // One point is enough, because the input passes are level at z = 5 and a copy is shifted as a
    // whole.
    return t->points.Get(0).z;
  }

  std::int32_t NumberOf(const CEntityKey& toolpath) {
    const CEntityHolderR<CTessToolpath> t(&db, toolpath, true);
    return t->toolpathValue;
  }

  // The source toolpaths in pass order, filled by PassesPlan and used to compare a copy with its
  // original.
  std::vector<CEntityKey> sourceOf;
};

TEST_F(AxiallyOffsetPassesTest, StacksOfCopiesComeHighestFirstAndLinkedByInputKind) {
  struct Case {
    std::int32_t inputType;
    std::set<Precedence> precedences;
  };
  // Two offsets give three copies per pass, numbered through: 0, 1, 2 for the first pass and 3, 4,
  // 5 for the second. Within a stack each copy precedes the one below it.
  const std::set<Precedence> stacked = {{0, 1}, {1, 2}, {3, 4}, {4, 5}};
  std::set<Precedence> crossLinked = stacked;
  // Cross links join copies at the same level of the two passes, 1 to 4 and 2 to 5. The top
  // copies, 0 and 3, are not linked to each other.
  crossLinked.insert({{1, 4}, {2, 5}});
  for (const Case& c : {Case{5124, crossLinked}, Case{5143, crossLinked}, Case{5138, stacked}, Case{5178, stacked}}) {
    SCOPED_TRACE(c.inputType);
    // Without this, sourceOf[k / 3] would still name the toolpaths of the first case.
    sourceOf.clear();
    // The input has no pairs of its own, so the precedences found all come from the copying.
    const Result r = Run(OffsetPlan(PassesPlan(c.inputType, {20, 60}), u"2", u"1.5"));
    ASSERT_TRUE(r.executed);
    ASSERT_EQ(r.toolpaths.size(), 6u);
    EXPECT_EQ(r.precedences, c.precedences);
    for (std::size_t k = 0; k < 6; ++k) {
      EXPECT_EQ(NumberOf(r.toolpaths[k]), static_cast<std::int32_t>(k));
      // The heights in a stack are 5 + 3 = 8, 5 + 1.5 = 6.5 and 5. For k = 4, the middle copy of
      // the second pass, 4 % 3 = 1 gives 6.5. The unsigned subtraction cannot wrap, as k % 3 is at
      // most 2.
      EXPECT_NEAR(HeightOf(r.toolpaths[k]), 5.0 + 1.5 * static_cast<double>(2 - k % 3), 1e-6) << "copy " << k;
      const CEntityHolderR<CTessToolpath> copy(&db, r.toolpaths[k], true);
      // Integer division maps copies 0 to 2 to the first source and 3 to 5 to the second.
      const CEntityHolderR<CTessToolpath> source(&db, sourceOf[k / 3], true);
      EXPECT_EQ(copy->points.Get(1).y, source->points.Get(1).y);
      // The bounding box has to move with the points, so its top is compared as well.
      EXPECT_NEAR(copy->box.zmax - source->box.zmax, 1.5 * static_cast<double>(2 - k % 3), 1e-6);
    }
  }
}

TEST_F(AxiallyOffsetPassesTest, EdgeCountsOfCopies) {
  // No offsets: one copy per pass at its own height and no precedence; no stepdown: coincident copies, linked.
  Result r = Run(OffsetPlan(PassesPlan(5124, {20, 60}), u"0", u"1.5"));
  // The unshifted copy comes on top of the number of offsets, so 0 offsets still give 0 + 1 copies
  // of each of the two passes.
  ASSERT_EQ(r.toolpaths.size(), 2u);
  EXPECT_TRUE(r.precedences.empty());
  EXPECT_NEAR(HeightOf(r.toolpaths[1]), 5.0, 1e-9);
  r = Run(OffsetPlan(PassesPlan(5124, {20}), u"2", u"0"));
  ASSERT_EQ(r.toolpaths.size(), 3u);
  EXPECT_EQ(r.precedences, (std::set<Precedence>{{0, 1}, {1, 2}}));
  for (const CEntityKey& t : r.toolpaths) EXPECT_NEAR(HeightOf(t), 5.0, 1e-9);
  // Nothing to copy.
  r = Run(OffsetPlan(PassesPlan(5124, {}), u"2", u"1"));
  // An empty input of a supported kind counts as executed. An unsupported kind gives false, as the
  // next test shows.
  EXPECT_TRUE(r.executed);
  EXPECT_TRUE(r.toolpaths.empty());
}

TEST_F(AxiallyOffsetPassesTest, PassesOfOtherKindsAreNotCopied) {
  const Result r = Run(OffsetPlan(PassesPlan(5174, {20, 60}), u"2", u"1"));
  EXPECT_FALSE(r.executed);
  EXPECT_TRUE(r.toolpaths.empty());
}

// Passes 0, 1, 2 where 0 and 1 precede each other and 1 precedes 2: every pass is preceded, so the first
// is the first of the list; 0 leads to 1, and 1 to 0 (taken) before 2. Each pass is copied exactly once.
TEST_F(AxiallyOffsetPassesTest, AFollowerAlreadyTakenIsSkipped) {
  // Pairs are (later, earlier), so {1, 0} and {0, 1} form the loop and {2, 1} puts 1 before 2.
  // With no offsets there is one copy per pass, and its y tells which pass it came from.
  const Result r = Run(OffsetPlan(PassesPlan(5124, {20, 40, 60}, {{1, 0}, {0, 1}, {2, 1}}), u"0", u"1"));
  ASSERT_EQ(r.toolpaths.size(), 3u);
  std::vector<double> ys;
  for (const CEntityKey& t : r.toolpaths) {
    const CEntityHolderR<CTessToolpath> copy(&db, t, true);
    ys.push_back(copy->points.Get(0).y);
  }
  EXPECT_EQ(ys, (std::vector<double>{20, 40, 60}));
}

TEST_F(AxiallyOffsetPassesTest, CopiesKeepEveryMemberOfTheirKind) {
  // A horizontal-area toolpath in a horizontal-plane store with a region toolpath and a name.
  CEntityKey region;
  {
    CEntityHolderW<CTessToolpathMill> r(&db, region, ToolpathType::Mill);
    MsArray store;
    store.Append({0, 0, 3});
    store.Append({4, 0, 3});
    GridC polyline(25);
    polyline.Append(GridVal::Make(0, 0, 0));
    polyline.Append(GridVal::Make(1, 0, 0));
    const CGridCView view = polyline.View();
    r->SetGeometry(store.View(), &view, 1);
  }
  CEntityKey area;
  {
    CEntityHolderW<CTessToolpathHorizontalArea> a(&db, area, ToolpathType::HorizontalArea);
    a->points.planar = true;
    // A level planar store keeps its height once, in the offset. The z of appended points is not
    // stored with them, which is why only x and y pairs are expected back below.
    a->points.offset = 3.0;
    a->points.Append({1, 2, 3});
    a->points.Append({5, 2, 3});
    GridC polyline(25);
    polyline.Append(GridVal::Make(0, 0, 0));
    polyline.Append(GridVal::Make(1, 0, 0));
    a->polylines.push_back(polyline);
    // The polyline is pushed straight into the toolpath instead of going through SetGeometry, so
    // the box must be filled by hand for the zmin check to mean anything.
    a->box.AddPoint(CVector3f(1, 2, 3));
    a->box.AddPoint(CVector3f(5, 2, 3));
    a->levelValue1 = 7.0f;
    a->levelValue2 = 8.0f;
    a->regionKey = region;
    a->profileDiameter = 2.5;
    a->subpathPairs = {{0, 1}};
    a->pairLists = {{{1, 0}}};
    CEntityAttributesHolderW attributes(*a.get(), true);
    ASSERT_TRUE(attributes);
    ASSERT_TRUE(attributes->SetName(u"level 3"));
  }
  // Shift 2 and number 9 differ from anything set on the source, so both can be recognised in the
  // copy and in its region.
  const CEntityKey copy = CopyToolpathWithOffset(&db, area, 2.0, 9);
  ASSERT_FALSE(copy.IsNull());
  EXPECT_EQ(db.GetEntityTypeNumber(copy), ToolpathType::HorizontalArea);
  const CEntityHolderR<CTessToolpathHorizontalArea> c(&db, copy, true);
  EXPECT_EQ(c->toolpathValue, 9);
  // For a level store the shift goes into the offset, 3 + 2 = 5, and the stored x and y values
  // stay as they were.
  EXPECT_DOUBLE_EQ(c->points.offset, 5.0);
  ASSERT_EQ(c->points.Count(), 2);
  EXPECT_EQ(c->points.values, (std::vector<float>{1, 2, 5, 2}));
  EXPECT_EQ(c->levelValue1, 7.0f);
  EXPECT_EQ(c->levelValue2, 8.0f);
  EXPECT_EQ(c->profileDiameter, 2.5);
  EXPECT_EQ(c->subpathPairs.size(), 1u);
  EXPECT_EQ(c->pairLists.size(), 1u);
  EXPECT_FLOAT_EQ(c->box.zmin, 5.0f);
  {
    const CEntityAttributesHolderR attributes(*c.get(), true);
    ASSERT_TRUE(attributes);
    EXPECT_EQ(attributes->GetName(), CString(u"level 3"));
  }
  // The region is copied too, with the same shift and number.
  ASSERT_FALSE(c->regionKey.IsNull());
  // A different key shows that the region was duplicated. Sharing it would leave it at the old
  // height or move the source's region too.
  EXPECT_NE(c->regionKey, region);
  const CEntityHolderR<CTessToolpath> r(&db, c->regionKey, true);
  EXPECT_EQ(r->toolpathValue, 9);
  EXPECT_FLOAT_EQ(r->points.Get(1).z, 5.0f);

  // A vertical-plane store keeps its offset and moves its heights.
  CEntityKey wall;
  {
    CEntityHolderW<CTessToolpathMill> w(&db, wall, ToolpathType::Mill);
    w->points.planar = true;
    // The direction (0.6, 0.8) has length 1 and makes the plane vertical. Values are then pairs of
    // distance along the plane and height, so these two points have heights 1 and 3.
    w->points.dirX = 0.6;
    w->points.dirY = 0.8;
    w->points.offset = 1.0;
    w->points.values = {2.0f, 1.0f, 4.0f, 3.0f};
  }
  const CEntityKey movedWall = CopyToolpathWithOffset(&db, wall, -0.5, 0);
  const CEntityHolderR<CTessToolpath> m(&db, movedWall, true);
  EXPECT_DOUBLE_EQ(m->points.offset, 1.0);
  ASSERT_EQ(m->points.values.size(), 4u);
  EXPECT_NEAR(m->points.values[0], 2.0f, 1e-6);
  // Shifting by -0.5 turns the heights 1 and 3 into 0.5 and 2.5, while the distance 2 in front
  // stays.
  EXPECT_FLOAT_EQ(m->points.values[1], 0.5f);
  EXPECT_FLOAT_EQ(m->points.values[3], 2.5f);

  // Kinds that are not copied give the null key.
  CEntityKey rapid;
  { CEntityHolderW<CTessToolpath> t(&db, rapid, ToolpathType::Rapid); }
  EXPECT_TRUE(CopyToolpathWithOffset(&db, rapid, 1.0, 0).IsNull());
}

TEST_F(AxiallyOffsetPassesTest, PlanDefaultsAndRecord) {
  struct Case {
    const char16_t* cornerRadius;
    double stepdown;
  };
  // The diameter is 6 throughout. Corner 0 takes the fixed 1.0; corner 3 makes a ball nose, 3 / 5
  // = 0.6; corner 1.5 leaves a flat, 1.5 / 3 = 0.5.
  for (const Case& c : {Case{u"0", 1.0}, Case{u"3", 0.6}, Case{u"1.5", 0.5}}) {
    SCOPED_TRACE(c.stepdown);
    const CEntityKey input = MachiningPlan(5124);
    Set(input, ParameterId::ToolCornerRadius, c.cornerRadius);
    Set(input, ParameterId::ToolCutterDiameter, u"6");
    const CEntityKey plan = Create(CAxiallyOffsetPassesPlan::kTypeNumber);
    Edit(plan, [&](CPlanBase& p) { p.SetInputKey(ParameterId::MachiningPassesIn, input); });
    EvaPlan evaluator(&db, plan);
    double stepdown = 0;
    std::int32_t offsets = 0;
    ASSERT_TRUE(evaluator.GetParameter(ParameterId::Stepdown, stepdown));
    ASSERT_TRUE(evaluator.GetParameter(ParameterId::NumberOfOffsets, offsets));
    EXPECT_NEAR(stepdown, c.stepdown, 1e-12);
    EXPECT_EQ(offsets, 1);
  }
  // No database holds this object, so the unique_ptr owns it. A type that is unknown or not a plan
  // ends the test at the check below.
  const std::unique_ptr<CPlanBase> plan(dynamic_cast<CPlanBase*>(CreateEntityObject(5179)));
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->FindParameter(ParameterId::Surfaces).defaultExpression,
            CString(u"EvaluateE(MachiningPassesIn(), 6831)"));
  EXPECT_EQ(plan->FindParameter(ParameterId::Stepdown).defaultExpression,
            CString(u"(ToolCornerRadius() == 0.0) ? 1.0 : ToolCornerRadius() / (ToolIsBallNosed() ? 5.0 : 3.0)"));
  PlanMemoryArchive archive;
  plan->Write(archive);
  std::int32_t version = 0;
  // The record begins with a four-byte version. Copying the bytes out avoids reading an integer
  // through a byte pointer, and taking them from the front of the buffer needs no rewind.
  std::memcpy(&version, archive.data.data(), 4);
  EXPECT_EQ(version, 1);
}

}  // namespace
