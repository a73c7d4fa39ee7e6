// The fragment linker's driver and output: the values it derives at set-up, the safe height, the run state,
// the skip rules with their reports, the level carried over skipped fragments, the batch hand-over of emitted
// keys, trimming and the marking of linked fragments.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "Machining/BoxSets/EvaBoxSet.h"
#include "Machining/FragLinkerProbe.h"
#include "Machining/Linking/FragLinker.h"
#include "Machining/Linking/LeadBuilder.h"
#include "Machining/Linking/LinkMovementConnect.h"
#include "Runtime/Exceptions.h"
#include "Runtime/NumericHelpers.h"
#include "Runtime/ProgressScope.h"
#include "Machining/ToolpathTestSupport.h"

using namespace toolpath_testing;

namespace {

// The linking plan as the linker sees it, filled by hand.
class TestHost : public FragLinkerHost {
public:
  // One cutter answers both cutter queries, so the plan cutter and the link cutter are the same
  // shape in these tests.
  explicit TestHost(CEntityDatabase* database) : database_(database), cutter_(3.0, 3.0) {}
  CEntityDatabase* Database() const override { return database_; }
  const CCutterShape& PlanCutter() const override { return cutter_; }
  const CCutterShape& LinkCutter() const override { return cutter_; }
  // Both drops return the location unchanged: the host never lifts a cutter off a surface, so
  // heights in the results come from the linker's own values.
  CCutterLocation DropPlanCutter(const CCutterLocation& from) const override { return from; }
  CCutterLocation DropLinkCutterOnSurfaces(const CCutterLocation& from) const override { return from; }
  double SurfaceRampTangentFactor() const override { return 0.0; }

  // The query is const in the interface but has to leave a trace, hence the mutable field: a test
  // reads back the rotation the linker asked with.
  double SurfacesTopZ(const CRotationAngles& rotation) const override {
    lastRotation = rotation;
    return surfacesTop;
  }
  // Each call is kept in two forms: its size in batches, which shows where one hand-over ends and
  // the next begins, and its keys appended to output, which runs on across calls.
  void TrimPassesToBoundaries(const EntityList& keys, CProgressScope&) override {
    batches.push_back(keys.GetCount());
    for (const CEntityKey k : keys) output.push_back(k);
  }
  void AddInaccessiblePass(CEntityKey key) override { inaccessible.push_back(key); }
  // The boundary point is placed relative to the queried point, so a test sets it ahead of or
  // behind a fragment's end through extensionOffset, without building a boundary.
  CVector2d NearestExtensionBoundaryPoint(const CVector2d& p) const override { return p + extensionOffset; }
  bool IsNearTrimBoundary(const CVector2d&) const override { return nearTrim; }

  double surfacesTop = 0.0;
  mutable CRotationAngles lastRotation;
  std::vector<int> batches;
  std::vector<CEntityKey> output;
  std::vector<CEntityKey> inaccessible;
  CVector2d extensionOffset{10.0, 0.0};
  bool nearTrim = false;

private:
  CEntityDatabase* database_;
  CCutterShape cutter_;
};

// Fixture that owns the host, the step criteria and the linker built from them. Members are
// destroyed in reverse order of declaration, so the linker goes before the criteria and the host
// it was given. The model stays null in all tests of this fixture.
class Linker : public ToolpathTest {
protected:
  void SetUp() override {
    ToolpathTest::SetUp();
    // Has to follow the base set-up, since the host is built from Db().
    host = std::make_unique<TestHost>(Db());
  }
  // Settings that the linker derives from at set-up must be in the host before this call. A second
  // call destroys the earlier linker and its criteria, so a reference returned before must not be
  // used after it.
  FragLinker& Make() {
    criteria = std::make_unique<CStepCriteria>(0.05, 0.01, 1.0, -1.0, -1.0, host->PlanCutter());
    linker = std::make_unique<FragLinker>(host.get(), Db(), model, *criteria);
    return *linker;
  }
  // One open frag per straight line, each its own toolpath.
  EntityList Lines(int count, std::int32_t type = ToolpathType::Mill, double z = 0.0) {
    EntityList keys(false);
    for (int i = 0; i < count; ++i) {
      // Line i runs from (0, i) to (10, i), so each fragment is 10 long and the lines differ in y.
      // The lengths and the box expected further down rest on this.
      const EntityList frags = CutIntoFrags(MakeToolpath({{{V(0, i, z), V(10, i, z)}, false}}, type));
      keys.Append(frags[0]);
    }
    return keys;
  }

  std::unique_ptr<TestHost> host;
  std::shared_ptr<EvaBoxSet> model;
  std::unique_ptr<CStepCriteria> criteria;
  std::unique_ptr<FragLinker> linker;
  CProgressScope progress = CProgressScope::ConstructSilent();
};

}  // namespace

TEST_F(Linker, SetUpDerivesClearancesAndRampOffsetByPassKind) {
  struct Case {
    std::int32_t passKind;
    float linkClearance, profileLinkClearance, rampStartOffset;
  };
  // The four inputs have different values, so the expected 0.8 can be followed: 0.5 + 0.1 + 0.2,
  // the surface clearance, the thinning tolerance and the tool thickness. Core roughing and area
  // clearance expect 3.0 more for profiles, while the ramp start offset also applies to waterline
  // passes.
  host->link.rampHeightOffset = 1.0f;
  host->link.linkMinThinningTolerance = 0.1f;
  host->link.linkClearSurfaceBy = 0.5;
  host->linker.toolThicknessZ = 0.2;
  host->linker.passesStepdown = 2.0;
  for (const Case& c : std::vector<Case>{{LinkPassKind::CoreRoughing, 0.8f, 3.8f, 3.0f},
                                         {LinkPassKind::AreaClearance, 0.8f, 3.8f, 3.0f},
                                         {LinkPassKind::HorizontalArea, 0.8f, 0.8f, 0.0f},
                                         {LinkPassKind::Waterline, 0.8f, 0.8f, 3.0f},
                                         {LinkPassKind::Raster, 0.8f, 0.8f, 0.0f}}) {
    host->passKind = c.passKind;
    // A new linker is needed for each pass kind, because the clearances are derived when it is set
    // up.
    const FragLinker& l = Make();
    // The comparison is exact in float, so a sum rounded differently from 0.8f would already fail.
    EXPECT_EQ(l.Context().LinkClearance(), c.linkClearance) << c.passKind;
    EXPECT_EQ(l.Context().ProfileLinkClearance(), c.profileLinkClearance) << c.passKind;
    EXPECT_EQ(l.Context().RampStartOffset(), c.rampStartOffset) << c.passKind;
    EXPECT_EQ(l.Context().ToolThicknessZ(), 0.2f);
    EXPECT_EQ(l.Output().BatchLimit(), 1000);
  }
}

TEST_F(Linker, ThinningParametersComeFromTheThinTolerances) {
  host->linker.thinCurveTolerance = 0.01;
  host->linker.thinAngleTolerance = 0.0;
  // The angle tolerance is given in degrees and stored as its cosine: 0 gives 1.0 here, and 60
  // gives 0.5 below.
  EXPECT_EQ(Make().Context().ThinningParameters().cosAngleTolerance, 1.0);
  EXPECT_EQ(linker->Context().ThinningParameters().thinningMode, 1);
  EXPECT_EQ(linker->Context().ThinningParameters().thinCurveTolerance, 0.01);
  host->linker.thinAngleTolerance = 60.0;
  EXPECT_NEAR(Make().Context().ThinningParameters().cosAngleTolerance, 0.5, 1e-15);
  // The plain parameters keep mode 0 although thin tolerances are set, so builders set up with
  // them differ from those using the thinning parameters.
  EXPECT_EQ(linker->Context().PlainBuilderParameters().thinningMode, 0);
}

TEST_F(Linker, SafeHeightIsRaisedToTheSurfacesTopPlusClearance) {
  struct Case {
    double zClearance, top;
    double safeZ;
  };
  host->link.linkClearSurfaceBy = 0.5;
  // The result is the larger of the clearance height and the surfaces' top plus 0.5. With a top of
  // 10 the limit is 10.5: 20 stays, 5 is raised to 10.5, and 10.5 lies exactly on the limit.
  for (const Case& c : std::vector<Case>{{20.0, 10.0, 20.0}, {5.0, 10.0, 10.5}, {10.5, 10.0, 10.5}}) {
    host->linker.linkZClearance = c.zClearance;
    host->surfacesTop = c.top;
    FragLinker& l = Make();
    FragLinkerProbe::Context(l).ComputeSafeZ();
    EXPECT_EQ(l.Context().SafeZ(), c.safeZ) << c.zClearance;
  }
  // The rotation is changed after the linker was made and still reaches the host, so ComputeSafeZ
  // reads it at the time of the call. It is passed on in radians: 90 degrees become pi / 2.
  host->linker.toolARotation = 90.0;
  FragLinkerProbe::Context(*linker).ComputeSafeZ();
  EXPECT_NEAR(host->lastRotation.a, kPi / 2.0, 1e-15);
}

TEST_F(Linker, RunOfGeneralPassesFillsOnlyTheOrderAndTheSources) {
  host->passKind = LinkPassKind::Raster;
  const EntityList keys = Lines(3, ToolpathType::Mill, 2.0);
  FragLinker& l = Make();
  l.Run(keys, nullptr);
  // The order of the caller's list is kept, whereas the source toolpaths are collected in a sorted
  // list of their own.
  EXPECT_EQ(l.Chain().orderedFrags.Elements(), keys.Elements());
  EXPECT_EQ(l.Context().SourceToolpaths().GetCount(), 3);
  EXPECT_TRUE(l.Context().SourceToolpaths().IsSorted());
  // All three lines lie at z = 2 and the last one at y = 2, which gives both box limits.
  EXPECT_EQ(l.Context().SourceBox().zmin, 2.0f);
  EXPECT_EQ(l.Context().SourceBox().ymax, 2.0f);
  // Raster passes are not grouped by source, so there is no pending work to count down either.
  EXPECT_TRUE(l.Chain().fragGroups.empty());
  EXPECT_TRUE(l.Chain().pendingGroups.empty());
}

TEST_F(Linker, RunOfAreaPassesGroupsFragmentsBySourceInOrder) {
  host->passKind = LinkPassKind::HorizontalArea;
  const CEntityKey toolpath =
      MakeToolpath({{{V(0, 0), V(1, 0), Break(2, 0), V(3, 0), Break(4, 0), V(5, 0)}, false}}, ToolpathType::Mill);
  const EntityList frags = CutIntoFrags(toolpath);
  ASSERT_GE(frags.GetCount(), 2);
  EntityList ordered(false);
  // The fragments are handed over back to front, so a group that fell back to creation order would
  // not match.
  for (int i = frags.GetCount() - 1; i >= 0; --i) ordered.Append(frags[i]);
  FragLinker& l = Make();
  l.Run(ordered, nullptr);
  // All fragments were cut from one toolpath, so they share a single group.
  ASSERT_EQ(l.Chain().fragGroups.size(), 1u);
  EXPECT_EQ(l.Chain().fragGroups.begin()->second.Elements(), ordered.Elements());
  // Marking removes from the working copy only; the last one marks the source fully linked.
  for (int i = 0; i < ordered.GetCount(); ++i) {
    auto frag = Evaluator(ordered[i]);
    // Marking needs the evaluator and not just the key. With n fragments the pending count runs n
    // - 1, n - 2, down to 0, and the source joins fullyLinkedSources at that last step.
    l.MarkFragLinked(*frag);
    EXPECT_EQ(l.Chain().pendingGroups.begin()->second.Keys().GetCount(), ordered.GetCount() - i - 1);
    EXPECT_EQ(l.Chain().fullyLinkedSources.GetCount(), i + 1 == ordered.GetCount() ? 1 : 0);
  }
  EXPECT_EQ(l.Chain().fragGroups.begin()->second.GetCount(), ordered.GetCount());
  EXPECT_EQ(l.Chain().linkedFrags.Elements(), ordered.Elements());
}

TEST_F(Linker, PendingGroupKeepsOrderAcrossRemovals) {
  PendingFragGroup g;
  // The key 3 goes in twice, yet one Remove(3) leaves no 3 behind and the others keep their order:
  // 5, 9, 7.
  for (const int k : {5, 3, 9, 3, 7}) g.Add(k);
  EXPECT_FALSE(g.Remove(3));
  EXPECT_EQ(g.Keys().Elements(), (std::vector<CEntityKey>{5, 9, 7}));
  // A key that is not in the group changes nothing and returns false. The result is true for the
  // removal that empties the group, here that of 7.
  EXPECT_FALSE(g.Remove(42));
  EXPECT_FALSE(g.Remove(5));
  EXPECT_FALSE(g.Remove(9));
  EXPECT_TRUE(g.Remove(7));
  EXPECT_TRUE(g.IsEmpty());
}

TEST_F(Linker, AKeyOfZeroOnlyReplacesThePreviousRecord) {
  FragLinker& l = Make();
  LinkRecord r(3);
  r.Height = 7.0;
  // A null key carries no fragment: the record is stored for the next link, but nothing becomes
  // pending and nothing is marked as linked.
  l.AddFrag(CEntityKey(), r, progress);
  EXPECT_EQ(l.Chain().previousRecord.Kind, 3);
  EXPECT_EQ(l.Chain().previousRecord.Height, 7.0);
  EXPECT_TRUE(l.Chain().pendingFrag.IsNull());
  EXPECT_FALSE(l.Chain().previousLinked);
  EXPECT_TRUE(l.Chain().linkedFrags.IsEmpty());
}

TEST_F(Linker, SmallWaterlineProfilesAreSkippedAndReported) {
  host->passKind = LinkPassKind::Waterline;
  host->linker.minProfileDiameter = 5.0;
  // A closed square of side 2 has a profile far below the minimum.
  const EntityList frags = CutIntoFrags(MakeToolpath(
      {{{V(0, 0, 1), V(2, 0, 1), V(2, 2, 1), V(0, 2, 1), V(0, 0, 1)}, true}}, ToolpathType::Waterline));
  FragLinker& l = Make();
  l.Run(frags, nullptr);
  // Set by hand to true so that the check below proves the skip clears it. The level likewise
  // starts at 11, so that taking over the record's exit marker 12 can be seen.
  FragLinkerProbe::Chain(l).previousLinked = true;
  FragLinkerProbe::Chain(l).currentLevel = 11;
  LinkRecord r(1);
  r.ExitMarker = 12;
  l.AddFrag(frags[0], r, progress);
  EXPECT_EQ(host->inaccessible, std::vector<CEntityKey>{frags[0]});
  // A skipped fragment still counts as linked, besides being reported to the host as inaccessible.
  EXPECT_EQ(l.Chain().linkedFrags.GetCount(), 1);
  EXPECT_FALSE(l.Chain().previousLinked);
  EXPECT_EQ(l.Chain().currentLevel, CEntityKey(12));  // the level of the first skipped record
  EXPECT_TRUE(l.Chain().pendingFrag.IsNull());
}

TEST_F(Linker, RampKindsIntoAnOpenFirstFragmentStartThePlainChain) {
  // Kind 5 and horizontal areas with a ramp height offset ask for a ramp entry, which an open frag does
  // not take: its chain starts as any other.
  for (const bool horizontalArea : {false, true}) {
    SCOPED_TRACE(horizontalArea);
    // The host outlives each round of the loop, so keys from the first round would otherwise
    // satisfy the search in the second.
    host->output.clear();
    host->passKind = horizontalArea ? LinkPassKind::HorizontalArea : LinkPassKind::Raster;
    host->link.rampHeightOffset = horizontalArea ? 1.0f : 0.0f;
    const EntityList keys = Lines(1);
    FragLinker& l = Make();
    l.Run(keys, nullptr);
    l.AddFrag(keys[0], LinkRecord(horizontalArea ? 1 : 5), progress);
    EXPECT_EQ(l.Chain().pendingFrag, keys[0]);
    // The added fragment is held as pending until the chain is finished, and only then has to be
    // found in the output. The search lets other keys stand before or after it.
    l.FinishChain(LinkRecord(2), false, progress);
    EXPECT_NE(std::find(host->output.begin(), host->output.end(), keys[0]), host->output.end());
  }
}

TEST_F(Linker, The1001stEmittedKeyTriggersAHandOver) {
  host->passKind = LinkPassKind::Raster;
  const EntityList keys = Lines(1);
  FragLinker& l = Make();
  // One key is spooled again and again, which works because the output does not drop duplicates. A
  // thousand keys just reach the limit, and the hand-over comes when the count exceeds it.
  for (int i = 0; i < 1000; ++i) FragLinkerProbe::Output(l).SpoolFrag(keys[0], progress);
  EXPECT_TRUE(host->batches.empty());
  EXPECT_EQ(l.Output().Count(), 1000);
  FragLinkerProbe::Output(l).SpoolFrag(keys[0], progress);
  EXPECT_EQ(host->batches, std::vector<int>{1001});
  EXPECT_EQ(l.Output().Count(), 0);
  FragLinkerProbe::Output(l).SpoolFrag(keys[0], progress);
  FragLinkerProbe::Output(l).SpoolFrag(CEntityKey(), progress);  // a key of 0 is emitted as nothing
  // Finishing hands over what is left below the limit: the one key spooled after the full batch,
  // since the null key added nothing.
  l.FinishChain(LinkRecord(2), false, progress);
  EXPECT_EQ(host->batches, (std::vector<int>{1001, 1}));
  // The length runs on across hand-overs: 1001 + 1 fragments of length 10 make 10020.
  EXPECT_NEAR(l.Output().EmittedLength(), 1002 * 10.0, 1e-6);
}

TEST_F(Linker, RapidFragmentsAreEmittedWithoutCountingTheirLength) {
  const EntityList rapid = Lines(1, ToolpathType::Rapid);
  const EntityList mill = Lines(1, ToolpathType::Mill);
  FragLinker& l = Make();
  FragLinkerProbe::Output(l).SpoolFrag(rapid[0], progress);
  // The rapid fragment is in the key list all the same; just its length is left out. The length of
  // a pending fragment follows the same rule.
  EXPECT_EQ(l.Output().EmittedLength(), 0.0);
  EXPECT_EQ(l.Output().Keys().GetCount(), 1);
  FragLinkerProbe::Chain(l).pendingFrag = rapid[0];
  EXPECT_EQ(l.PendingFragLength(), 0.0);
  FragLinkerProbe::Chain(l).pendingFrag = mill[0];
  EXPECT_NEAR(l.PendingFragLength(), 10.0, 1e-12);
}

TEST_F(Linker, TrimmingMovesOneEndByTheDistanceWhateverItsSign) {
  const EntityList keys = Lines(1);
  FragLinker& l = Make();
  for (const double d : {2.5, -2.5}) {
    // The trimmed fragment gets a new key and keys[0] stays as it was, so every trim in the loop
    // starts again from the full length of 10. The last argument selects the end to move: false
    // gives 10 - 2.5 = 7.5 at the end, true gives 2.5 at the start.
    const CEntityKey end = FragLinkerProbe::Output(l).TrimFrag(keys[0], d, false);
    EXPECT_NE(end, keys[0]);
    EXPECT_NEAR(Frag(end)->GetEndPoint().x, 7.5, 1e-12);
    EXPECT_EQ(Frag(end)->GetStartPoint().x, 0.0);
    const CEntityKey start = FragLinkerProbe::Output(l).TrimFrag(keys[0], d, true);
    EXPECT_NEAR(Frag(start)->GetStartPoint().x, 2.5, 1e-12);
    EXPECT_EQ(Frag(start)->GetEndPoint().x, 10.0);
  }
  const EntityList closed = CutIntoFrags(MakeToolpath({{{V(0, 0), V(2, 0), V(2, 2), V(0, 0)}, true}}));
  ASSERT_TRUE(Frag(closed[0])->closed);
  // A closed fragment has no free end to move, so its own key comes back.
  EXPECT_EQ(FragLinkerProbe::Output(l).TrimFrag(closed[0], 1.0, false), closed[0]);
}

TEST_F(Linker, ToolpathTopIsItsFirstVertexPlusTheOffset) {
  const CEntityKey toolpath = MakeToolpath({{{V(0, 0, 4.5), V(10, 0, 1)}, false}});
  FragLinker& l = Make();
  // The first vertex counts, not the last: 4.5 + 0.25 = 4.75, and the vertex at z = 1 plays no
  // part.
  EXPECT_EQ(l.Context().GetToolpathTopZ(toolpath.Value(), 0.25f), 4.75);
  EXPECT_EQ(l.Context().GetLinkToolBoxSet(), nullptr);
}

TEST_F(Linker, CoreRoughingEndsAndTheirExtensionPaths) {
  host->passKind = LinkPassKind::CoreRoughing;
  const EntityList keys = Lines(1);
  FragLinker& l = Make();
  auto frag = Evaluator(keys[0]);
  EXPECT_TRUE(l.Leads().IsCoreRoughingTrimEnd(*frag, false));
  // Once the passes are trimmed or retyped, an end counts only when the host reports it near the
  // trim boundary. A ramp-down fragment is refused even then.
  host->passesTrimmedOrRetyped = true;
  EXPECT_FALSE(l.Leads().IsCoreRoughingTrimEnd(*frag, false));
  host->nearTrim = true;
  EXPECT_TRUE(l.Leads().IsCoreRoughingTrimEnd(*frag, true));
  const EntityList ramp = Lines(1, ToolpathType::RampDown);
  auto rampFrag = Evaluator(ramp[0]);
  EXPECT_FALSE(l.Leads().IsCoreRoughingTrimEnd(*rampFrag, true));

  struct Case {
    const char* name;
    CVector2d offset;
    double r;
    int code;
  };
  host->link.linkMinSmoothingAngle = kPi / 6.0;
  // The path starts at the origin along +x. A boundary point ahead, or a radius of 0, gives code
  // 1. A point behind gives code 3, an arc followed by a tangent straight. The point (-0.2, 0.05)
  // is 1.96 from (0, 2), so it lies inside the circle of radius 2 that touches the path there; no
  // tangent exists and code 2 results.
  for (const Case& c : std::vector<Case>{{"Ahead", {10, 0}, 2.0, 1},
                                         {"NoRadius", {-10, 0}, 0.0, 1},
                                         {"Behind", {-10, 0.5}, 2.0, 3},
                                         {"InsideTheCircle", {-0.2, 0.05}, 2.0, 2}}) {
    host->extensionOffset = c.offset;
    CVector2d E, T, X, C;
    bool side = false;
    const CVector2d P(0, 0), D(1, 0);
    EXPECT_EQ(l.Leads().CoreRoughingExtensionPath(P, D, c.r, E, T, X, side, C), c.code) << c.name;
    if (c.code == 3) {
      EXPECT_NEAR(std::sqrt((T - C).Dot(T - C)), c.r, 1e-9) << c.name;
      EXPECT_NEAR((T - C).Dot(E - T), 0.0, 1e-9) << c.name;  // the straight leaves the circle tangentially
    }
    if (c.code == 2) {
      // The path ends on the arc itself, with no straight after it.
      EXPECT_EQ(E, T) << c.name;
    }
  }
}

TEST_F(Linker, VerticalLinkArcsOf135DegreesOrMoreAreWrittenAsTwoArcs) {
  struct Case {
    const char* name;
    double endAngle;  // degrees from the start radial, in the vertical plane
    bool upward;
    std::size_t arcs;
  };
  FragLinker& l = Make();
  // The angles 134.9 and 150 lie on either side of the limit, and the long arc is tried in both
  // vertical senses.
  for (const Case& c : std::vector<Case>{{"Quarter", 90.0, true, 1},
                                         {"JustUnder135", 134.9, true, 1},
                                         {"Over135Above", 150.0, true, 2},
                                         {"Over135Below", 150.0, false, 2}}) {
    CLinkMovementConnect m(host.get(), nullptr, &l.Context().StepCriteria(), 0, 0.0f, MovementRecordOf(LinkRecord(1)),
                           0.0, -1.0, false);
    const double a = c.endAngle * kPi / 180.0;
    // Start straight below the centre (or above it for a downward arc); the arc turns in the XZ plane.
    const double s = c.upward ? -1.0 : 1.0;
    CSCutLConnect start = CLinkMovementConnect::MakePieceAtPoint({0, 0, s * 2.0});
    CSCutLConnect centre = CLinkMovementConnect::MakePieceAtPoint({0, 0, 0});
    // The turning sense is given twice, in the flags here and in the piece kind when the centre is
    // pushed, and the two have to agree.
    centre.flags = PieceFlag::ArcCentre | (c.upward ? PieceFlag::ArcUpward : 0);
    CSCutLConnect end = CLinkMovementConnect::MakePieceAtPoint({2.0 * std::sin(a), 0, s * 2.0 * std::cos(a)});
    m.PushBack(start, PieceKind::Keep, 0);
    m.PushBack(centre, c.upward ? PieceKind::ArcUp : PieceKind::ArcDown, 0);
    m.PushBack(end, PieceKind::Keep, 0);
    ToolpathBuilder b;
    SetUpLinkerBuilder(b, l.Context().PlainBuilderParameters());
    b.AddPoint(start.Position(), true, 25, false);
    AppendLinkPieces(b, m, m.Begin(), m.Last());
    b.EndProfile();
    std::size_t arcs = 0;
    bool throughApex = false;
    CVector3d last;
    for (const BuilderProfile& p : b.FirstSet())
      for (const BuilderEntry& e : p)
        for (const ToolpathMove& mv : e.moves)
          if (mv.kind == MoveKind::Arc3D) {
            ++arcs;
            last = mv.EndPoint();
            // This point lies diametrically opposite the start. An arc ending exactly there tells
            // the split form from a single arc.
            if (mv.EndPoint() == CVector3d(0, 0, c.upward ? 2.0 : -2.0)) throughApex = true;
          }
    EXPECT_GE(arcs, c.arcs) << c.name;
    EXPECT_EQ(throughApex, c.arcs == 2) << c.name;
    // Equality is exact: the last arc has to finish on the end piece without any rounding gap.
    EXPECT_EQ(last, end.Position()) << c.name;
  }
}
