// The pass output of the machining bases: the fragment adjacency pairs, the source plan of edited passes, the
// tool comparison with it, and finishing the passes into the primary output.

#include <algorithm>
#include <cmath>

#include "Machining/Weave/Weave.h"

#include "tests/Plans/MachiningBaseFixture.h"
#include "Machining/Toolpaths/FragCreation.h"
#include "Machining/CutterQueries/ToolBoxFragSets.h"
#include "Machining/CutterQueries/ToolBoxSetRaw.h"
#include "tests/Plans/MillFragFixture.h"
#include "tests/Machining/ToolBoxFixtures.h"
#include "Runtime/Ids.h"

namespace machining_base_test {
namespace {

class MachiningBasePasses : public MachiningBaseTest {
protected:
  MachiningBasePasses() {
    RegisterEntityClass(kMetaPlan, [](std::int32_t t) -> CEntityBase* { return new CSourcedPlan(t); });
    plan = MachiningPlan(5124);
    for (ParameterId id : {ParameterId::EnableTrimToSurfaces, ParameterId::EnableTrimToBoundaries,
                           ParameterId::EnableTrimToZRange, ParameterId::ShaftProfileEnable})
      Set(plan, id, u"false");
  }

  // A toolpath entity carrying a pass index.
  CEntityKey Toolpath(std::int32_t index) {
    CEntityKey key;
    CEntityHolderW<CTessBoundary> toolpath(&db, key, CTessBoundary::kTypeNumber);
    toolpath->toolpathValue = index;
    return key;
  }

  std::vector<CFragAdjacency::PassPair> Pairs(TestMachiningPlan& eva) { return eva.fragAdjacency->pairs; }

  CEntityKey PrimaryOutput() {
    const CEntityHolderR<CPlanBase> p(&db, plan, true);
    return p->GetOutputKeyAt(0);
  }

  static constexpr std::int32_t kMetaPlan = 5158;
  CEntityKey plan;
};

using PairList = std::vector<CFragAdjacency::PassPair>;

TEST_F(MachiningBasePasses, EachPassAddsItsTwoOpenPairs) {
  TestMachiningPlan eva(&db, plan, nullptr);
  const CEntityKey a = Toolpath(0), b = Toolpath(1);
  eva.AddPass(a);
  EXPECT_EQ(Pairs(eva), (PairList{{0, -1}, {-1, 0}}));
  eva.AddPass(b);
  EXPECT_EQ(Pairs(eva), (PairList{{0, -1}, {-1, 0}, {1, -1}, {-1, 1}}));
  EXPECT_EQ(eva.outputPasses.GetCount(), 2);
  // The adjacency is the passes collection's associated entity.
  const CEntityHolderR<CMachiningPassesCollection> passes(&db, PrimaryOutput(), true);
  EXPECT_EQ(passes->associatedKey1, eva.fragAdjacencyKey);
}

TEST_F(MachiningBasePasses, PrecedenceFillsTheOpenPairThenAppends) {
  TestMachiningPlan eva(&db, plan, nullptr);
  const CEntityKey a = Toolpath(0), b = Toolpath(1), c = Toolpath(2);
  for (const CEntityKey& k : {a, b, c}) eva.AddPass(k);
  eva.AddPassPrecedence(a, c);
  eva.AddPassPrecedence(b, c);
  EXPECT_EQ(Pairs(eva), (PairList{{0, -1}, {-1, 0}, {1, -1}, {-1, 1}, {2, 0}, {-1, 2}, {2, 1}}));
}

TEST_F(MachiningBasePasses, SourcePlanOfEditedPasses) {
  TestMachiningPlan eva(&db, plan, nullptr);
  const CEntityKey raster = MachiningPlan(5124);
  EXPECT_EQ(eva.FindPassesSourcePlan(raster), raster);

  const CEntityKey edit = MachiningPlan(5142);
  Edit(edit, [&](CPlanBase& p) { p.SetInputKey(ParameterId::MachiningPassesIn, raster); });
  EXPECT_EQ(eva.FindPassesSourcePlan(edit), raster);

  const CEntityKey meta = Create(kMetaPlan);
  Edit(meta, [&](CPlanBase& p) { p.SetInputKey(ParameterId::SourcePlan, raster); });
  EXPECT_EQ(eva.FindPassesSourcePlan(meta), meta);

  // A Meta Plan over an edit plan leads on to the edit plan's source.
  const CEntityKey metaOfEdit = Create(kMetaPlan);
  Edit(metaOfEdit, [&](CPlanBase& p) { p.SetInputKey(ParameterId::SourcePlan, edit); });
  EXPECT_EQ(eva.FindPassesSourcePlan(metaOfEdit), raster);
}

TEST_F(MachiningBasePasses, ACycleOfSourcesIsBadInput) {
  TestMachiningPlan eva(&db, plan, nullptr);
  const CEntityKey first = MachiningPlan(5142), second = MachiningPlan(5142);
  Edit(first, [&](CPlanBase& p) { p.SetInputKey(ParameterId::MachiningPassesIn, second); });
  Edit(second, [&](CPlanBase& p) { p.SetInputKey(ParameterId::MachiningPassesIn, first); });
  EXPECT_NE(FailureText([&] { eva.FindPassesSourcePlan(first); }).Find(LoadResourceString(MessageId::BadInputData)),
            -1);

  const CEntityKey meta = Create(kMetaPlan), other = Create(kMetaPlan);
  Edit(meta, [&](CPlanBase& p) { p.SetInputKey(ParameterId::SourcePlan, other); });
  Edit(other, [&](CPlanBase& p) { p.SetInputKey(ParameterId::SourcePlan, meta); });
  EXPECT_NE(FailureText([&] { eva.FindPassesSourcePlan(meta); }).Find(LoadResourceString(MessageId::BadInputData)), -1);
}

TEST_F(MachiningBasePasses, ToolAndHolderAgainstTheSource) {
  struct Case {
    ParameterId id;
    const char16_t* value;
    bool toolDiffers, holderDiffers;
  };
  const Case cases[] = {{ParameterId{}, nullptr, false, false},
                        {ParameterId::ToolCornerRadius, u"1.5", true, false},
                        {ParameterId::ToolTaperAngle, u"3", true, false},
                        {ParameterId::ToolCRotation, u"15", true, false},
                        {ParameterId::ToolHolderThickness, u"0.5", true, false},
                        {ParameterId::ToolHolderDefinition, u"[r: 30.0, 5.0]", false, true}};
  TestMachiningPlan eva(&db, plan, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const CEntityKey raster = MachiningPlan(5124);
    if (c.value) Set(raster, c.id, c.value);
    const CEntityKey edit = MachiningPlan(5142);
    Edit(edit, [&](CPlanBase& p) { p.SetInputKey(ParameterId::MachiningPassesIn, raster); });
    EXPECT_EQ(eva.ToolDiffersFromSource(edit), c.toolDiffers);
    EXPECT_EQ(eva.HolderDiffersFromSource(edit), c.holderDiffers);
  }
}

TEST_F(MachiningBasePasses, FinishingWithoutTrimsFillsThePrimaryOutput) {
  TestMachiningPlan eva(&db, plan, nullptr);
  CBox3f box;
  box.AddPoint(CVector3f(0, 0, 1));
  box.AddPoint(CVector3f(5, 5, 1));
  const CEntityKey first = BoundaryFromBox(&db, box, false);
  box.AddPoint(CVector3f(8, 8, 1));
  const CEntityKey second = BoundaryFromBox(&db, box, false);
  EntityList passes;
  passes.Append(first);
  passes.Append(second);
  CProgressScope silent = CProgressScope::ConstructSilent();
  eva.TrimPassesToBoundaries(passes, silent);
  const CEntityHolderR<CMachiningPassesCollection> output(&db, PrimaryOutput(), true);
  EXPECT_EQ(output->members.GetCount(), 2);
  EXPECT_TRUE(output->members.Contains(first));
  EXPECT_TRUE(output->members.Contains(second));
}

TEST_F(MachiningBasePasses, TrimmingToBoundariesWithoutBoundariesIsRefused) {
  Set(plan, ParameterId::EnableTrimToBoundaries, u"true");
  TestMachiningPlan eva(&db, plan, nullptr);
  EntityList passes;
  passes.Append(BoundaryFromBox(&db, boundaryBox, false));
  CProgressScope silent = CProgressScope::ConstructSilent();
  EXPECT_EQ(FailureText([&] { eva.TrimPassesToBoundaries(passes, silent); }),
            LoadResourceString(MessageId::NoBoundariesWereProvidedFor));
  const CEntityHolderR<CMachiningPassesCollection> output(&db, PrimaryOutput(), true);
  EXPECT_EQ(output->members.GetCount(), 0);
}

TEST_F(MachiningBasePasses, CoreRoughingReversesPassesWithoutHorizontalProfiles) {
  const CEntityKey core = MachiningPlan(5216);
  for (ParameterId id : {ParameterId::EnableTrimToSurfaces, ParameterId::EnableTrimToBoundaries,
                         ParameterId::EnableTrimToZRange, ParameterId::ShaftProfileEnable})
    Set(core, id, u"false");
  TestMachiningPlan eva(&db, core, nullptr);
  const CEntityKey pass = BoundaryFromBox(&db, boundaryBox, false);
  EntityList passes;
  passes.Append(pass);
  CProgressScope silent = CProgressScope::ConstructSilent();
  eva.FinishPasses(passes, nullptr, silent);
  CEntityKey output;
  {
    const CEntityHolderR<CPlanBase> p(&db, core, true);
    output = p->GetOutputKeyAt(0);
  }
  const CEntityHolderR<CMachiningPassesCollection> collection(&db, output, true);
  ASSERT_EQ(collection->members.GetCount(), 1);
  const CEntityKey reversed = collection->members[0];
  EXPECT_NE(reversed, pass);
  const CEntityHolderR<CToolpathFrag> a(&db, pass, true), b(&db, reversed, true);
  EXPECT_NE(a->reversed, b->reversed);
  EXPECT_EQ(a->sourceKey, b->sourceKey);
}

TEST_F(MachiningBasePasses, FinishingTrimsToTheZRange) {
  struct Case {
    const char16_t* lo;
    const char16_t* hi;
    int kept;
  };
  // Boundary frags lie at z = 0.
  for (const Case c : {Case{u"-5", u"0.5", 1}, Case{u"1", u"40", 0}}) {
    const CEntityKey ranged = MachiningPlan(5124);
    for (ParameterId id :
         {ParameterId::EnableTrimToSurfaces, ParameterId::EnableTrimToBoundaries, ParameterId::ShaftProfileEnable})
      Set(ranged, id, u"false");
    Set(ranged, ParameterId::EnableTrimToZRange, u"true");
    Set(ranged, ParameterId::PosZLo, c.lo);
    Set(ranged, ParameterId::PosZHi, c.hi);
    TestMachiningPlan eva(&db, ranged, nullptr);
    CBox3f box;
    box.AddPoint(CVector3f(20, 30, 1));
    box.AddPoint(CVector3f(30, 40, 1));
    EntityList passes;
    passes.Append(BoundaryFromBox(&db, box, false));
    CProgressScope silent = CProgressScope::ConstructSilent();
    eva.FinishPasses(passes, nullptr, silent);
    CEntityKey output;
    {
      const CEntityHolderR<CPlanBase> p(&db, ranged, true);
      output = p->GetOutputKeyAt(0);
    }
    const CEntityHolderR<CMachiningPassesCollection> collection(&db, output, true);
    EXPECT_EQ(collection->members.GetCount(), c.kept) << CString(c.hi).ToUtf8();
  }
}

// A trimmer the construction did not set up (the switch came on afterwards) trims nothing: the passes go
// to the output as they are.
TEST_F(MachiningBasePasses, ATrimmerNeverSetUpKeepsThePassesAsTheyAre) {
  TestMachiningPlan eva(&db, plan, nullptr);
  eva.OverrideParameter(ParameterId::EnableTrimToSurfaces, u"true");
  eva.OverrideParameter(ParameterId::TrimToSurfaceSimultanious, u"false");
  CBox3f box;
  box.AddPoint(CVector3f(20, 30, 1));
  box.AddPoint(CVector3f(30, 40, 1));
  EntityList passes;
  passes.Append(BoundaryFromBox(&db, box, false));
  CProgressScope silent = CProgressScope::ConstructSilent();
  eva.FinishPasses(passes, nullptr, silent);
  EXPECT_EQ(eva.surfaceTrimmer.TrimPassList(passes, silent).GetCount(), 1);
  CEntityKey output;
  {
    const CEntityHolderR<CPlanBase> p(&db, plan, true);
    output = p->GetOutputKeyAt(0);
  }
  const CEntityHolderR<CMachiningPassesCollection> collection(&db, output, true);
  EXPECT_EQ(collection->members.GetCount(), 1);
}

// A region's outline at an offset: one boundary around the square grown by the offset, with the plan's tool
// rotations in the collection; an empty region stores nothing.
TEST_F(MachiningBasePasses, StoringARegionOutlineWritesTheOffsetBoundary) {
  // A Z-level plan declares the weave resolution.
  const CEntityKey zLevel = MachiningPlan(5216);
  Set(zLevel, ParameterId::MachWeaveResolution, u"0.1");
  TestMachiningPlan eva(&db, zLevel, nullptr);
  toolbox_test::RawPaths paths;
  paths.AddChain({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}});
  auto region = paths.MakeSet(true, true, true);
  const CEntityKey target = Collection(CollectionType::Boundary, {});
  eva.StoreWeaveAsBoundaries(*region, 1.0f, CString(u"outline"), target);
  EntityList members;
  {
    const CEntityHolderR<CEntityCollection> after(&db, target, true);
    members = after->members;
  }
  ASSERT_EQ(members.GetCount(), 1);
  const CEntityHolderR<CToolpathFrag> frag(&db, members[0], true);
  const CEntityHolderR<CTessBoundary> boundary(&db, frag->sourceKey, true);
  EXPECT_NEAR(boundary->box.xmin, -1.0, 0.1);
  EXPECT_NEAR(boundary->box.xmax, 11.0, 0.1);
  EXPECT_NEAR(boundary->box.ymin, -1.0, 0.1);
  EXPECT_NEAR(boundary->box.ymax, 11.0, 0.1);

  ToolBoxSetRaw empty(CMsArrayView(), {}, -1.0, true, false, false);
  const CEntityKey none = Collection(CollectionType::Boundary, {});
  eva.StoreWeaveAsBoundaries(empty, 1.0f, CString(u"outline"), none);
  const CEntityHolderR<CEntityCollection> after(&db, none, true);
  EXPECT_EQ(after->members.GetCount(), 0);
}

// Finishing trims to the trim boundaries through their frags' own tool box: every point of a pass clear of the
// boundary band is kept exactly when it lies on the kept side of the rectangle, by its closed-form distance.
class FinishingToBoundaries : public MachiningBasePasses {
protected:
  FinishingToBoundaries() { RegisterToolBoxFragEvaluators(); }

  CEntityKey LineFrag(const CVector3d& from, const CVector3d& to) {
    return MillFrag(db, {from, to});
  }

  // Signed distance to the rectangle's outline: positive inside, negative outside.
  static double Inside(const CBox3f& r, double x, double y) {
    if (x >= r.xmin && x <= r.xmax && y >= r.ymin && y <= r.ymax)
      return std::min({x - r.xmin, r.xmax - x, y - r.ymin, r.ymax - y});
    const double dx = std::max({r.xmin - x, 0.0, x - r.xmax}), dy = std::max({r.ymin - y, 0.0, y - r.ymax});
    return -std::hypot(dx, dy);
  }

  static double DistanceToSegment(const CVector3d& p, const CVector3d& a, const CVector3d& b) {
    const CVector3d ab = b - a, ap = p - a;
    const double t = std::clamp(ap.Dot(ab) / std::max(ab.Dot(ab), 1e-300), 0.0, 1.0);
    const CVector3d d = ap - ab * t;
    return std::sqrt(d.Dot(d));
  }
};

TEST_F(FinishingToBoundaries, KeepsExactlyTheKeptSideOfEveryPass) {
  struct Case {
    double thickness;
    const char16_t* thicknessText;
    bool keepExterior;
  };
  CBox3f rectangle;
  rectangle.AddPoint(CVector3f(20, 30, 0));
  rectangle.AddPoint(CVector3f(80, 60, 0));
  struct Line {
    CVector3d from, to;
  };
  // Across both sides, in from outside, wholly inside, wholly outside, and in and out over a corner.
  const Line lines[] = {{{0, 35, 0}, {100, 35, 0}}, {{15, 45, 0}, {50, 45, 0}}, {{30, 55, 0}, {70, 55, 0}},
                        {{0, 10, 0}, {100, 10, 0}}, {{50, 90, 0}, {90, 30, 0}}};
  for (const Case c : {Case{0.01, u"0.01", false}, Case{0.5, u"0.5", false}, Case{0.5, u"0.5", true}}) {
    SCOPED_TRACE(testing::Message() << c.thickness << (c.keepExterior ? " exterior" : " interior"));
    const CEntityKey trimmed = MachiningPlan(5124);
    for (ParameterId id :
         {ParameterId::EnableTrimToSurfaces, ParameterId::EnableTrimToZRange, ParameterId::ShaftProfileEnable})
      Set(trimmed, id, u"false");
    Set(trimmed, ParameterId::EnableTrimToBoundaries, u"true");
    Set(trimmed, ParameterId::TrimBoundaryThickness, c.thicknessText);
    Set(trimmed, ParameterId::KeepExteriorOfPasses, c.keepExterior ? u"true" : u"false");
    Set(trimmed, ParameterId::JoinGaps, u"0");
    TestMachiningPlan eva(&db, trimmed, nullptr);
    const CEntityKey trim = Collection(CollectionType::Boundary, {BoundaryFromBox(&db, rectangle, false)});
    eva.trimBoundaries.Assign(CreateTessEvaluator(&db, trim, CQuaternion(0, 0, 0, 1), 0));
    ASSERT_TRUE(dynamic_cast<EvaToolBoxBoundaries*>(eva.trimBoundaries.get()));

    EntityList passes;
    std::vector<CEntityKey> keys;
    for (const Line& l : lines) keys.push_back(LineFrag(l.from, l.to));
    for (const CEntityKey& k : keys) passes.Append(k);
    CProgressScope silent = CProgressScope::ConstructSilent();
    eva.TrimPassesToBoundaries(passes, silent);

    CEntityKey output;
    {
      const CEntityHolderR<CPlanBase> p(&db, trimmed, true);
      output = p->GetOutputKeyAt(0);
    }
    const CEntityHolderR<CMachiningPassesCollection> collection(&db, output, true);
    std::vector<Line> kept;
    for (int i = 0; i < collection->members.GetCount(); ++i) {
      const CEntityHolderR<CToolpathFrag> frag(&db, collection->members[i], true);
      kept.push_back({frag->GetStartPoint(), frag->GetEndPoint()});
    }
    // A pass that stays whole on the kept side keeps its own key; one that leaves it does not.
    const bool insideKept = !c.keepExterior;
    EXPECT_EQ(collection->members.Contains(keys[2]), insideKept);
    EXPECT_EQ(collection->members.Contains(keys[3]), !insideKept);

    for (const Line& l : lines) {
      const double length = std::sqrt((l.to - l.from).Dot(l.to - l.from));
      for (double s = 0.0; s <= length; s += 0.37) {
        const CVector3d p = l.from + (l.to - l.from) * (s / length);
        const double side = Inside(rectangle, p.x, p.y);
        if (std::fabs(side) <= c.thickness + 1e-6) continue;
        bool onKept = false;
        for (const Line& k : kept)
          // Only the pieces of this pass: both their ends on its line.
          if (DistanceToSegment(k.from, l.from, l.to) < 1e-6 && DistanceToSegment(k.to, l.from, l.to) < 1e-6 &&
              DistanceToSegment(p, k.from, k.to) < 1e-6)
            onKept = true;
        EXPECT_EQ(onKept, (side > 0) == insideKept) << p.x << ", " << p.y;
      }
    }
    // No kept piece reaches into the dropped side beyond the band.
    for (const Line& k : kept)
      for (const CVector3d& end : {k.from, k.to}) {
        const double side = Inside(rectangle, end.x, end.y);
        EXPECT_TRUE(insideKept ? side >= -1e-6 : side <= 1e-6) << end.x << ", " << end.y;
      }
  }
}

// Fibre positions of a weave covered exactly inside a rectangle (closed form), a spacing away from its sides.
void ExpectCoversRectangle(const CWeave& weave, const CBox3f& r, float spacing) {
  int inside = 0, outside = 0;
  for (int f = 0; f < 2; ++f) {
    const CWeaveFibreSet& family = weave.families[f];
    ASSERT_GT(family.count, 4);
    EXPECT_NEAR(family.GetFibreCoordinate(1) - family.GetFibreCoordinate(0), spacing, spacing * 0.05);
    for (int i = 0; i < family.count; ++i) {
      const float c = family.GetFibreCoordinate(i);
      for (float s = family.extentLo; s <= family.extentHi; s += spacing * 0.37f) {
        const float x = f == 0 ? c : s, y = f == 0 ? s : c;
        const float edge = std::min({std::abs(x - r.xmin), std::abs(x - r.xmax), std::abs(y - r.ymin),
                                     std::abs(y - r.ymax)});
        if (edge < 1e-3f) continue;
        const bool expected = x > r.xmin && x < r.xmax && y > r.ymin && y < r.ymax;
        EXPECT_EQ(family[i].CoversPoint(s), expected) << f << " " << i << " at " << s;
        ++(expected ? inside : outside);
      }
    }
  }
  EXPECT_GT(inside, 100);
  EXPECT_GT(outside, 10);
}

// The surface trimmer of a plan trimming its own passes: the weave covers the machining boundary, the drops
// start above the plan's top, the ball and its box follow from the resolution and the corner.
TEST_F(MachiningBasePasses, TheSurfaceTrimmerCoversTheMachiningBoundary) {
  const CEntityKey zLevel = MachiningPlan(5216);
  Set(zLevel, ParameterId::MachWeaveResolution, u"2");
  Set(zLevel, ParameterId::EnableTrimToSurfaces, u"true");
  Set(zLevel, ParameterId::PosZHi, u"30");
  TestMachiningPlan eva(&db, zLevel, nullptr);
  const SurfaceTrimmer& trimmer = eva.surfaceTrimmer;
  ExpectCoversRectangle(trimmer.weave, eva.boundaryEvaluator->box, 2.0f);
  // The weave reaches the defragment cutter's flat radius and one spacing beyond the boundary's box.
  const float reach = static_cast<float>(trimmer.defragmentCutter.flatRadius) + 2.0f;
  EXPECT_NEAR(trimmer.weave.families[0].spreadLo, eva.boundaryEvaluator->box.xmin - reach, 1e-3);
  EXPECT_EQ(trimmer.ceilingF, static_cast<float>(30.0 + trimmer.surfaceCutter.radius + 10.0));
  EXPECT_EQ(trimmer.ceiling, static_cast<double>(trimmer.ceilingF));
  EXPECT_FALSE(trimmer.holderCollision);
  const double e = trimmer.ballRadius;
  EXPECT_EQ(trimmer.ballCutter.radius, e);
  EXPECT_EQ(trimmer.ballCutter.cornerRadius, e);
  EXPECT_EQ(trimmer.box.xmin, trimmer.weave.families[0].spreadLo - static_cast<float>(e));
  EXPECT_EQ(trimmer.box.ymax, trimmer.weave.families[1].spreadHi + static_cast<float>(e));
  EXPECT_EQ(trimmer.box.zmin, trimmer.ceilingF);
  EXPECT_EQ(trimmer.box.zmax, trimmer.ceilingF);
}

// An edit plan trims the passes it is given: the weave covers their box grown by the surface cutter's radius
// plus 1, the model's floor drops 10 below them, and the tool comparison is with the plan that made them.
TEST_F(MachiningBasePasses, AnEditPlansTrimmerCoversItsInputPasses) {
  const CEntityKey raster = MachiningPlan(5124);
  CBox3f passBox;
  passBox.AddPoint(CVector3f(20, 30, 2));
  passBox.AddPoint(CVector3f(40, 45, 6));
  CEntityKey rasterPasses;
  {
    const CEntityHolderR<CPlanBase> p(&db, raster, true);
    rasterPasses = p->GetOutputKeyAt(0);
  }
  Edit<CEntityCollection>(rasterPasses, [&](CEntityCollection& c) { c.Add(BoundaryFromBox(&db, passBox, false)); });
  struct Case {
    const char16_t* corner;  // of the edit plan's tool; null: the raster plan's
    bool differs;
  };
  for (const Case c : {Case{nullptr, false}, Case{u"0.5", true}}) {
    const CEntityKey edit = MachiningPlan(5151);
    Edit(edit, [&](CPlanBase& p) { p.SetInputKey(ParameterId::MachiningPassesIn, raster); });
    Set(edit, ParameterId::EnableTrimToSurfaces, u"true");
    Set(edit, ParameterId::MachWeaveResolution, u"1.5");
    if (c.corner) Set(edit, ParameterId::ToolCornerRadius, c.corner);
    TestMachiningPlan eva(&db, edit, nullptr);
    const SurfaceTrimmer& trimmer = eva.surfaceTrimmer;
    CBox3f passes;
    {
      const CEntityHolderR<CTessBoundaryCollection> collection(&db, rasterPasses, true);
      passes = collection->Box();
    }
    const float grow = static_cast<float>(trimmer.surfaceCutter.radius + 1.0);
    CBox3f grown = passes;
    grown.xmin -= grow, grown.xmax += grow, grown.ymin -= grow, grown.ymax += grow;
    EXPECT_EQ(trimmer.inputBox.xmin, grown.xmin);
    EXPECT_EQ(trimmer.inputBox.ymax, grown.ymax);
    ExpectCoversRectangle(trimmer.weave, grown, 1.5f);
    EXPECT_EQ(trimmer.ceilingF, static_cast<float>(trimmer.surfaceCutter.radius + passes.zmax + 10.0));
    EXPECT_DOUBLE_EQ(eva.model->floorHeight, passes.zmin - 10.0);
    EXPECT_EQ(trimmer.toolDiffers, c.differs);
    // The passes' tool data carry no shaft profile: no holder check.
    EXPECT_FALSE(trimmer.holderCollision);
  }
}

// The holder as a flat cutter dropped at the axis onto the shaft profile's outline (diameter, height pairs
// lifted by the body length): it rests on the outline's highest point within its radius.
TEST(HolderClearanceHeight, RestsOnTheShaftOutlineWithinItsRadius) {
  struct Case {
    const char* what;
    std::vector<double> shaft;  // diameter, height, ...
    std::vector<double> holder;
    double expected;
  };
  constexpr double L = 30.0, o = 0.5, t = 0.25;
  const Case cases[] = {
      {"no holder definition", {4, 0, 4, 10}, {}, 0.0},
      // A vertical outline at radius 2, from L to L + 10: the flat holder rests on its top.
      {"shaft within reach", {4, 0, 4, 10}, {1, 2}, (L + 10) + L + o + t},
      // Sloping from radius 1 at L to radius 3 at L + 4: the top end is within the radius 5.
      {"sloping shaft", {2, 0, 6, 4}, {1, 2}, (L + 4) + L + o + t},
      // Beyond the holder's radius the outline is out of reach.
      {"shaft beyond reach", {12, 0, 12, 10}, {1, 2}, 0.0},
  };
  const CCutterShape holder(5.0, 0.0);
  for (const Case& c : cases) {
    RealList shaft, definition;
    for (const double v : c.shaft) shaft.Append(v);
    for (const double v : c.holder) definition.Append(v);
    EXPECT_DOUBLE_EQ(HolderClearanceHeight(holder, shaft, L, o, t, definition), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace machining_base_test
