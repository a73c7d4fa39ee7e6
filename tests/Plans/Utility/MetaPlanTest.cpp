// The meta plan's edge cases: a source plan of three outputs whose middle one holds four members; positions
// and a delta plan's output select members that are added, removed or kept alone.

#include <gtest/gtest.h>

#include "Database/TessBoundaryCollection.h"
#include "Plans/Tessellation/BoundariesPlan.h"
#include "Plans/Utility/MetaPlan.h"
#include "Plans/Utility/UtilityPlanDialogs.h"
#include "Runtime/Ids.h"
#include "UtilityPlanFixture.h"

namespace {

using namespace utility_test;


// Both plans are built in the constructor. Their members are different entities, so a result shows
// which plan a member came from.
class MetaPlanTest : public UtilityPlanTest {
protected:
  MetaPlanTest() {
    source = SourceWithMembers(4, members);
    delta = SourceWithMembers(2, deltaMembers);
  }

  // Appends the new members to made in the order they enter the middle output, so made[i] is the
  // member at position i. The other two outputs stay empty.
  CEntityKey SourceWithMembers(int count, std::vector<CEntityKey>& made) {
    const CEntityKey plan = Create(plan_test::kBarePlanType);
    Edit(plan, [&](CPlanBase& p) {
      EXPECT_TRUE(p.AddOutput(ParameterId::Geometry, CollectionType::Entity));
      EXPECT_TRUE(p.AddOutput(ParameterId::Entities, CollectionType::Entity));
      EXPECT_TRUE(p.AddOutput(ParameterId::Surfaces, CollectionType::Entity));
    });
    // Opened after Edit has added the outputs, because OutputOf needs the collection to exist.
    CEntityHolderW<CEntityCollection> b(&db, OutputOf(plan, ParameterId::Entities), true);
    for (int i = 0; i < count; ++i) {
      // The members are empty collections themselves; the tests compare their keys and not their
      // content.
      made.push_back(Create(CollectionType::Entity));
      b->Add(made.back());
    }
    return plan;
  }

  CEntityKey Meta(const std::vector<std::pair<CString, CString>>& parameters, CEntityKey deltaPlan = {}) {
    std::vector<std::pair<CString, CEntityKey>> inputs = {{u"SourcePlan", source}};
    // A null key leaves the DeltaPlan input out altogether instead of connecting it to nothing.
    if (!deltaPlan.IsNull()) inputs.push_back({u"DeltaPlan", deltaPlan});
    return CreateLikeMacro(CMetaPlan::kTypeNumber, inputs, parameters);
  }

  CEntityKey source, delta;
  std::vector<CEntityKey> members, deltaMembers;
};

TEST_F(MetaPlanTest, OutputIdZeroSharesEveryOutputAndChangesNothing) {
  // No OutputID is given, so its default applies. The keys are compared before Run, which shows
  // that the outputs are shared from creation on.
  const CEntityKey plan = Meta({});
  for (ParameterId id : {ParameterId::Geometry, ParameterId::Entities, ParameterId::Surfaces})
    EXPECT_EQ(OutputOf(plan, id), OutputOf(source, id));
  ASSERT_TRUE(Run(plan));
  EXPECT_EQ(Members(OutputOf(source, ParameterId::Entities)), members);
}

TEST_F(MetaPlanTest, RemovingPositionsZeroAndTwoKeepsTheOthers) {
  const CEntityKey plan = Meta({{u"OutputID", u"6829"}, {u"MetaOperation", u"1"}, {u"MetaIndices", u"[i: 0, 2]"}});
  EXPECT_EQ(OutputOf(plan, ParameterId::Geometry), OutputOf(source, ParameterId::Geometry));
  // The chosen output gets a collection of its own, while the Geometry output above is still the
  // source's.
  EXPECT_NE(OutputOf(plan, ParameterId::Entities), OutputOf(source, ParameterId::Entities));
  ASSERT_TRUE(Run(plan));
  // Positions count from 0 in the original list. Removing one by one with shifting positions would
  // take members 0 and 3 and leave 1 and 2 instead.
  EXPECT_EQ(Members(OutputOf(plan, ParameterId::Entities)), (std::vector<CEntityKey>{members[1], members[3]}));
  EXPECT_EQ(Members(OutputOf(source, ParameterId::Entities)), members);
}

TEST_F(MetaPlanTest, KeepOnlyAnEmptySelectionKeepsTheCollectionData) {
  // A boundaries plan's output: its collection data (the tool rotation) travels to the meta plan's output.
  const CEntityKey boundaries = Create(CollectionType::Boundary);
  {
    CEntityHolderW<CTessBoundaryCollection> c(&db, boundaries, true);
    // A rotation of 0.5 marks the data, so that a collection made afresh without copying it would
    // be noticed.
    c->toolData = CToolpathToolData::Unset(0.5, 0, 0);
    c->Add(members[0]);
  }
  const CEntityKey boundaryPlan = Create(CBoundariesPlan::kTypeNumber);
  Edit(boundaryPlan, [&](CPlanBase& p) { EXPECT_TRUE(p.AddExistingOutput(ParameterId::Boundaries, boundaries)); });
  // Without MetaIndices or a delta plan nothing is selected, so keeping the selection alone
  // empties the list of one member.
  const CEntityKey plan = CreateLikeMacro(CMetaPlan::kTypeNumber, {{u"SourcePlan", boundaryPlan}},
                                          {{u"OutputID", u"6980"}, {u"MetaOperation", u"2"}});
  ASSERT_TRUE(Run(plan));
  const CEntityKey output = OutputOf(plan, ParameterId::Boundaries);
  ASSERT_NE(output, boundaries);
  CEntityHolderR<CTessBoundaryCollection> c(&db, output, true);
  EXPECT_EQ(c->members.GetCount(), 0);
  EXPECT_EQ(c->toolData.rotationA, 0.5);
  CEntityHolderR<CPlanBase> meta(&db, plan, true);
  // The meta plan reports the type of its source plan here, not its own type number.
  EXPECT_EQ(meta->GetPlanType(), CBoundariesPlan::kTypeNumber);
}

TEST_F(MetaPlanTest, DuplicateAndOutOfRangePositionsSelectOnce) {
  // The source has positions 0 to 3. The repeated 3 counts once, while 9 and -1 are passed over
  // without failing the run.
  const CEntityKey plan =
      Meta({{u"OutputID", u"6829"}, {u"MetaOperation", u"2"}, {u"MetaIndices", u"[i: 3, 3, 9, -1]"}});
  ASSERT_TRUE(Run(plan));
  EXPECT_EQ(Members(OutputOf(plan, ParameterId::Entities)), std::vector<CEntityKey>{members[3]});
}

TEST_F(MetaPlanTest, TheDeltaPlansMembersJoinTheSelection) {
  // No MetaOperation is given, and the default adds. The selection is member 1 and the two delta
  // members; member 1 is already present and is not listed twice, so six members result.
  const CEntityKey plan =
      Meta({{u"OutputID", u"6829"}, {u"DeltaPlanOutputID", u"6829"}, {u"MetaIndices", u"[i: 1]"}}, delta);
  ASSERT_TRUE(Run(plan));
  std::vector<CEntityKey> expected = members;
  expected.insert(expected.end(), deltaMembers.begin(), deltaMembers.end());
  EXPECT_EQ(Members(OutputOf(plan, ParameterId::Entities)), expected);
}

TEST_F(MetaPlanTest, RecordReadsBackDialogHasOnePage) {
  const CEntityKey plan = Meta({});
  CMetaPlanDlg dialog(&db, plan);
  EXPECT_EQ(dialog.PageTemplates(), std::vector<std::int32_t>{7251});
}

}  // namespace
