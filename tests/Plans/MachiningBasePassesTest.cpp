// The pass output of the machining bases: the fragment adjacency pairs, the source plan of edited passes, the
// tool comparison with it, and finishing the passes into the primary output.

#include "MachiningBaseFixture.h"
#include "Machining/FragCreation.h"

namespace machining_base_test {
namespace {

// Drives the pass bookkeeping and finishing steps of the machining evaluators against an in-memory
// database. A test sets parameters on a plan entity, builds an evaluator on its key, feeds it pass
// keys, then reads the results back through the plan's output at index 0 or the evaluator's
// adjacency. The fixture's plan has its trim switches and shaft profile turned off, so passes
// reach the output untrimmed unless a test turns a switch back on. Switches set on the plan have
// to be in place before the evaluator is constructed.
class MachiningBasePasses : public MachiningBaseTest {
protected:
  MachiningBasePasses() {
    // Has to come before any Create(kMetaPlan), which the source-plan tests use.
    RegisterEntityClass(kMetaPlan, [](std::int32_t t) -> CEntityBase* { return new CSourcedPlan(t); });
    plan = MachiningPlan(5124);
    for (std::int32_t id : {ids::EnableTrimToSurfaces, ids::EnableTrimToBoundaries, ids::EnableTrimToZRange,
                            ids::ShaftProfileEnable})
      Set(plan, id, u"false");
  }

  // A toolpath entity carrying a pass index.
  CEntityKey Toolpath(std::int32_t index) {
    CEntityKey key;
    CEntityHolderW<CTessBoundary> toolpath(&db, key, CTessBoundary::kTypeNumber);
    toolpath->toolpathValue = index;
    return key;
  }

  // Returns a copy, so a list taken before a later AddPass or AddPassPrecedence does not change
  // with it.
  std::vector<CFragAdjacency::PassPair> Pairs(TestMachiningPlan& eva) { return eva.fragAdjacency->pairs; }

  CEntityKey PrimaryOutput() {
    // The plan's read holder is released on return, before the caller opens the output itself.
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
  // A pair holds two pass indices, with -1 marking a side that is still open. Pass 0 therefore
  // enters as {0, -1} and {-1, 0}.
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
  // The later pass stands first in a pair. Precedence a before c turns the open {2, -1} into {2,
  // 0}. When b before c follows, no {2, -1} is left to fill, so {2, 1} is appended at the end. The
  // {-1, n} pairs stay open throughout, and the order of the list is part of what is compared.
  EXPECT_EQ(Pairs(eva), (PairList{{0, -1}, {-1, 0}, {1, -1}, {-1, 1}, {2, 0}, {-1, 2}, {2, 1}}));
}

TEST_F(MachiningBasePasses, SourcePlanOfEditedPasses) {
  TestMachiningPlan eva(&db, plan, nullptr);
  const CEntityKey raster = MachiningPlan(5124);
  // A plan that makes its own passes ends the search at once and is its own source.
  EXPECT_EQ(eva.FindPassesSourcePlan(raster), raster);

  const CEntityKey edit = MachiningPlan(5142);
  Edit(edit, [&](CPlanBase& p) { p.SetInputKey(ids::MachiningPassesIn, raster); });
  EXPECT_EQ(eva.FindPassesSourcePlan(edit), raster);

  const CEntityKey meta = Create(kMetaPlan);
  Edit(meta, [&](CPlanBase& p) { p.SetInputKey(ids::SourcePlan, raster); });
  // A Meta Plan over a pass-making plan is itself the answer, not the plan it points to. It is
  // passed through when its source is an edit plan, as the last case shows.
  EXPECT_EQ(eva.FindPassesSourcePlan(meta), meta);

  // A Meta Plan over an edit plan leads on to the edit plan's source.
  const CEntityKey metaOfEdit = Create(kMetaPlan);
  Edit(metaOfEdit, [&](CPlanBase& p) { p.SetInputKey(ids::SourcePlan, edit); });
  EXPECT_EQ(eva.FindPassesSourcePlan(metaOfEdit), raster);
}

// Both links a search can follow are closed into a two-plan loop: MachiningPassesIn between edit
// plans and SourcePlan between Meta Plans. The search has to notice the repeat and throw, since
// following the links would never end. The message is looked for inside the failure text, which
// may hold more around it.
TEST_F(MachiningBasePasses, ACycleOfSourcesIsBadInput) {
  TestMachiningPlan eva(&db, plan, nullptr);
  const CEntityKey first = MachiningPlan(5142), second = MachiningPlan(5142);
  Edit(first, [&](CPlanBase& p) { p.SetInputKey(ids::MachiningPassesIn, second); });
  Edit(second, [&](CPlanBase& p) { p.SetInputKey(ids::MachiningPassesIn, first); });
  EXPECT_NE(FailureText([&] { eva.FindPassesSourcePlan(first); }).Find(LoadResourceString(8017)), -1);

  const CEntityKey meta = Create(kMetaPlan), other = Create(kMetaPlan);
  Edit(meta, [&](CPlanBase& p) { p.SetInputKey(ids::SourcePlan, other); });
  Edit(other, [&](CPlanBase& p) { p.SetInputKey(ids::SourcePlan, meta); });
  EXPECT_NE(FailureText([&] { eva.FindPassesSourcePlan(meta); }).Find(LoadResourceString(8017)), -1);
}

TEST_F(MachiningBasePasses, ToolAndHolderAgainstTheSource) {
  struct Case {
    std::int32_t id;
    const char16_t* value;
    bool toolDiffers, holderDiffers;
  };
  // The row with id 0 changes nothing and is the control: two plans with default tools must
  // compare equal. The holder thickness counts as a difference of the tool, while the holder
  // definition counts as one of the holder alone.
  const Case cases[] = {{0, nullptr, false, false},
                        {ids::ToolCornerRadius, u"1.5", true, false},
                        {ids::ToolTaperAngle, u"3", true, false},
                        {ids::ToolCRotation, u"15", true, false},
                        {ids::ToolHolderThickness, u"0.5", true, false},
                        {ids::ToolHolderDefinition, u"[r: 30.0, 5.0]", false, true}};
  TestMachiningPlan eva(&db, plan, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // A fresh source and edit plan per row keep one row's value from leaking into the next. The
    // value is set on the source while the edit plan keeps its defaults, so the two disagree in
    // that one parameter.
    const CEntityKey raster = MachiningPlan(5124);
    if (c.value) Set(raster, c.id, c.value);
    const CEntityKey edit = MachiningPlan(5142);
    Edit(edit, [&](CPlanBase& p) { p.SetInputKey(ids::MachiningPassesIn, raster); });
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
  // The box grows to (8, 8) before its second use, so the two passes differ in extent.
  box.AddPoint(CVector3f(8, 8, 1));
  const CEntityKey second = BoundaryFromBox(&db, box, false);
  EntityList passes;
  passes.Append(first);
  passes.Append(second);
  CProgressScope silent = CProgressScope::ConstructSilent();
  eva.TrimPassesToBoundaries(passes, silent);
  const CEntityHolderR<CMachiningPassesCollection> output(&db, PrimaryOutput(), true);
  EXPECT_EQ(output->members.GetCount(), 2);
  // The same keys come out as went in: with trimming off, passes are handed over as they are, not
  // copied.
  EXPECT_TRUE(output->members.Contains(first));
  EXPECT_TRUE(output->members.Contains(second));
}

// The plan does have a ConstraintBoundaries input from MachiningPlan, but the evaluator is merely
// constructed before the call, and that input alone does not satisfy the trim.
TEST_F(MachiningBasePasses, TrimmingToBoundariesWithoutBoundariesIsRefused) {
  Set(plan, ids::EnableTrimToBoundaries, u"true");
  TestMachiningPlan eva(&db, plan, nullptr);
  EntityList passes;
  passes.Append(BoundaryFromBox(&db, boundaryBox, false));
  CProgressScope silent = CProgressScope::ConstructSilent();
  EXPECT_EQ(FailureText([&] { eva.TrimPassesToBoundaries(passes, silent); }), LoadResourceString(8032));
  const CEntityHolderR<CMachiningPassesCollection> output(&db, PrimaryOutput(), true);
  // The refusal comes before any pass is stored, so a failed trim leaves the output empty.
  EXPECT_EQ(output->members.GetCount(), 0);
}

TEST_F(MachiningBasePasses, CoreRoughingReversesPassesWithoutHorizontalProfiles) {
  const CEntityKey core = MachiningPlan(5216);
  // The switches turned off in the fixture belong to its own plan, so this new plan needs them
  // turned off again.
  for (std::int32_t id : {ids::EnableTrimToSurfaces, ids::EnableTrimToBoundaries, ids::EnableTrimToZRange,
                          ids::ShaftProfileEnable})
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
  // Stops the test here on a wrong count, because the next line indexes the first member.
  ASSERT_EQ(collection->members.GetCount(), 1);
  const CEntityKey reversed = collection->members[0];
  // Reversal yields a new entity with the flag flipped and leaves the input pass as it was. Both
  // share one sourceKey, so the reversed pass still refers to the same source.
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
    for (std::int32_t id : {ids::EnableTrimToSurfaces, ids::EnableTrimToBoundaries, ids::ShaftProfileEnable})
      Set(ranged, id, u"false");
    Set(ranged, ids::EnableTrimToZRange, u"true");
    Set(ranged, ids::PosZLo, c.lo);
    Set(ranged, ids::PosZHi, c.hi);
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

TEST_F(MachiningBasePasses, SurfaceTrimmingIsRefusedByName) {
  TestMachiningPlan eva(&db, plan, nullptr);
  // Set after construction: the trimmer set-up itself needs the weave.
  eva.OverrideParameter(ids::EnableTrimToSurfaces, u"true");
  eva.OverrideParameter(ids::TrimToSurfaceSimultanious, u"false");
  // The list stays empty on purpose of the check: the refusal depends on the switches and not on
  // there being a pass to trim.
  EntityList passes;
  CProgressScope silent = CProgressScope::ConstructSilent();
  EXPECT_EQ(FailureText([&] { eva.FinishPasses(passes, nullptr, silent); }),
            FormatResourceString(62240, CString(u"SurfaceTrimmer::TrimPasses"), CString(u"the surface trimming plans")));
}

}  // namespace
}  // namespace machining_base_test
