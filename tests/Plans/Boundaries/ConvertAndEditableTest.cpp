// Convert to boundary: a closed frag of four moves at Z 25 becomes a closed boundary at Z 0, surfaces are
// skipped, and the rotation follows the input plan or turns the geometry back by the plan's own. The editable
// plan streams what its collection holds; its version-1 records move the members into a new editable
// collection. Every plan's record reads back, and an unknown class version is refused with 8012.

#include <gtest/gtest.h>

#include <cstring>
#include <numbers>

#include "../MemoryArchive.h"
#include "BoundaryPlanFixture.h"
#include "Database/EntityFactory.h"
#include "Machining/Toolpaths/FragCreation.h"
#include "Plans/Boundaries/CombinedBoundariesPlan.h"
#include "Plans/Boundaries/ConvertToBoundaryPlan.h"
#include "Plans/Boundaries/EditableBoundariesPlan.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"

namespace {

using namespace boundary_test;

// Tests here build an input frag, wrap it in a convert plan, run the plan, then look at the
// streamed curves or at the points stored behind the output. The run has to come first, as both
// views read the output collection.
class ConvertPlanTest : public BoundaryPlanTest {
protected:
  // A closed square of four moves at height z, as a boundary's frag.
  CEntityKey SquareAt(double z) {
    // Makes the boundary entity by hand, then lets CreateFrags derive the frag from it. The inner
    // scope ends the write access before the same key is opened for reading as a toolpath.
    CEntityKey key = Create(CTessBoundary::kTypeNumber);
    {
      CEntityHolderW<CTessBoundary> boundary(&db, key, true);
      for (const CVector3f& p : {CVector3f(0, 0, float(z)), CVector3f(0, 10, float(z)), CVector3f(10, 10, float(z)),
                                 CVector3f(10, 0, float(z))})
        boundary->points.Append(p);
      // Indices into the four points just stored. Repeating index 0 at the end closes the square
      // without storing a fifth point.
      const CGridVal words[] = {GridVal::Make(0), GridVal::Make(1), GridVal::Make(2), GridVal::Make(3), GridVal::Make(0)};
      boundary->polylines.emplace_back(CGridValSpan{words, 5});
    }
    EntityList frags(false);
    const CTypedDtbObjectPtrR<CTessToolpath> toolpath(&db, key, true);
    CreateFrags(*toolpath.get(), frags, false, false);
    return frags[0];
  }
  // The points of the boundary behind the output's first frag, as stored (before entry turns them into the
  // collection's frame).
  std::vector<CVector3f> StoredPoints(CEntityKey plan) {
    // Follows output member, frag and sourceKey to the boundary. The output needs at least one
    // member, so callers assert the member count first.
    CEntityKey source;
    {
      CEntityHolderR<CToolpathFrag> frag(&db, MembersOfOutput(plan)[0], true);
      source = frag->sourceKey;
    }
    const CTypedDtbObjectPtrR<CTessBoundary> boundary(&db, source, true);
    std::vector<CVector3f> points;
    for (int i = 0; i < boundary->points.Count(); ++i) points.push_back(boundary->points.Get(i));
    return points;
  }
  // Returns the plan before it has run, which leaves tests room to set parameters on it.
  CEntityKey Convert(CEntityKey source) {
    return MakePlan(CConvertToBoundaryPlan::kTypeNumber, ParameterId::Tessellations, source);
  }
};

TEST_F(ConvertPlanTest, ClosedFragAtHeightBecomesAClosedBoundaryAtZeroNamedToolpath) {
  const CEntityKey plan = Convert(Publishing({SquareAt(25)}));
  ASSERT_TRUE(Run(plan));
  const StreamedResult result = Stream(plan);
  ASSERT_EQ(result.curves.size(), 1u);
  const auto& pieces = result.curves[0].pieces;
  // Four corners and the return to the first one make five pieces.
  ASSERT_EQ(pieces.size(), 5u);
  const double expected[5][2] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_NEAR(pieces[i].x, expected[i][0], 1e-6);
    EXPECT_NEAR(pieces[i].y, expected[i][1], 1e-6);
    // Compared exactly, unlike x and y: flattening has to put 0 in place of the height 25, not
    // something close to it.
    EXPECT_EQ(pieces[i].z, 0.0);
  }
  EXPECT_EQ(Names(plan), std::vector<std::string>{"Toolpath"});
}

TEST_F(ConvertPlanTest, SurfacesOnlyGiveAnEmptyOutputAndSucceed) {
  // An input with nothing to convert is not a failure: the run reports success and the output
  // collection has 0 members.
  const CEntityKey plan = Convert(Publishing({Create(5045), Create(5034)}));
  EXPECT_TRUE(Run(plan));
  EXPECT_EQ(MembersOfOutput(plan).GetCount(), 0);
}

TEST_F(ConvertPlanTest, OwnRotationTurnsTheGeometryBack) {
  const CEntityKey plan = Convert(Publishing({SquareAt(25)}));
  Set(plan, {{ParameterId::DisplayARotation, u"90"}});
  ASSERT_TRUE(Run(plan));
  ASSERT_EQ(MembersOfOutput(plan).GetCount(), 1);
  // A quarter turn about X takes the square's height into Y; flattened, it lies on the line |y| = 25.
  for (const CVector3f& p : StoredPoints(plan)) {
    // Turning (0, 10, 25) by a quarter about X swaps the two coordinates up to sign: y becomes 25
    // or -25, and the old y of 10 goes into z, where flattening drops it. fabs leaves the
    // direction of the turn open.
    EXPECT_NEAR(std::fabs(p.y), 25.0, 1e-4);
    EXPECT_EQ(p.z, 0.0f);
  }
}

TEST_F(ConvertPlanTest, InputRotationKeepsTheGeometryAndIsRecorded) {
  const CEntityKey source = Publishing({SquareAt(25)});
  // The angle is set on the source plan, not on the convert plan, which is merely told to take
  // over its input's rotation.
  Set(source, {{ParameterId::DisplayARotation, u"90"}});
  const CEntityKey plan = Convert(source);
  Set(plan, {{ParameterId::UseInputToolRotation, u"true"}});
  ASSERT_TRUE(Run(plan));
  ASSERT_EQ(MembersOfOutput(plan).GetCount(), 1);
  const std::vector<CVector3f> points = StoredPoints(plan);
  const float expected[4][2] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
  // Four, not five: the closing corner is a repeated index in the polyline, not another stored
  // point.
  ASSERT_EQ(points.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    // Exact comparison holds because no rotation has touched the coordinates; a turn and its
    // inverse would leave rounding behind.
    EXPECT_EQ(points[i].x, expected[i][0]);
    EXPECT_EQ(points[i].y, expected[i][1]);
  }
  CEntityHolderR<CTessBoundaryCollection> output(&db, OutputOf(plan), true);
  // The parameter is given in degrees and recorded in radians, so 90 reads back as pi / 2.
  EXPECT_NEAR(output->toolData.rotationA, std::numbers::pi / 2, 1e-9);
}

class EditablePlanTest : public BoundaryPlanTest {};

TEST_F(EditablePlanTest, EmptyCollectionRunsAndStreamsNoBoundary) {
  const CEntityKey plan = MakePlan(CEditableBoundariesPlan::kTypeNumber);
  // Checked before the run: the editable collection exists as soon as the plan is made.
  EXPECT_EQ(db.GetEntityTypeNumber(OutputOf(plan)), CollectionType::EditableBoundary);
  EXPECT_TRUE(Run(plan));
  EXPECT_TRUE(Stream(plan).curves.empty());
}

TEST_F(EditablePlanTest, PlainPlanOverThreeFragsStreamsThree) {
  const CEntityKey plan = Publishing({Rectangle(0, 0, 1, 1), Rectangle(2, 0, 3, 1), Disc(9, 9, 1)});
  EXPECT_TRUE(Run(plan));
  EXPECT_EQ(Stream(plan).curves.size(), 3u);
}

TEST_F(EditablePlanTest, EditedMembersStream) {
  const CEntityKey plan = MakePlan(CEditableBoundariesPlan::kTypeNumber);
  {
    // Edits the plan's own output directly. The holder's scope ends before the run, and the run
    // has to keep this member, or the area of 4 x 4 = 16 below would be missing.
    CEntityHolderW<CTessBoundaryCollection> collection(&db, OutputOf(plan), true);
    collection->Add(Rectangle(0, 0, 4, 4));
  }
  EXPECT_TRUE(Run(plan));
  const StreamedResult result = Stream(plan);
  ASSERT_EQ(result.curves.size(), 1u);
  EXPECT_NEAR(result.curves[0].Area(), 16.0, 1e-4);
}

TEST_F(EditablePlanTest, VersionOneRecordMovesTheMembersIntoANewEditableCollection) {
  const CEntityKey old = Collection({Rectangle(0, 0, 1, 1), Rectangle(5, 5, 6, 6)});
  {
    CEntityHolderW<CTessBoundaryCollection> collection(&db, old, true);
    // A rotation other than zero, so that the comparison after reading can tell a copied value
    // from a default one.
    collection->toolData = CToolpathToolData::Unset(0.5, 0, 0);
  }
  {
    CEntityAttributesHolderW attributes(&db, old, true);
    attributes->SetName(u"Hand made");
  }
  // A plan object outside the database; it serves to produce a record whose output is a plain
  // boundary collection.
  CEditableBoundariesPlan written;
  written.AddExistingOutput(ParameterId::Boundaries, old);
  PlanMemoryArchive archive;
  written.Write(archive);
  const std::int32_t one = 1;
  // The class version is the first four bytes of the record. Overwriting it with 1 sends the rest
  // of the same bytes through the version-1 path of Read.
  std::memcpy(archive.data.data(), &one, 4);
  MemoryEntityArchive reader(archive.data, &db);
  CEditableBoundariesPlan read;
  read.Read(reader);
  const CEntityKey replacement = read.GetOutputKey(ParameterId::Boundaries);
  ASSERT_NE(replacement, old);
  EXPECT_EQ(db.GetEntityTypeNumber(replacement), CollectionType::EditableBoundary);
  // The old collection stays in the database with its type unchanged; the replacement is an entity
  // of its own.
  EXPECT_EQ(db.GetEntityTypeNumber(old), CollectionType::Boundary);
  CEntityHolderR<CTessBoundaryCollection> now(&db, replacement, true);
  CEntityHolderR<CTessBoundaryCollection> before(&db, old, true);
  // The lists hold the same keys, so both collections refer to the same frags and no frag is
  // duplicated.
  EXPECT_EQ(now->members.Elements(), before->members.Elements());
  EXPECT_EQ(now->toolData.rotationA, 0.5);
  // Equal keys mean that the two collections share one attributes entity, and with it the name.
  EXPECT_EQ(db.GetAttributesKey(replacement), db.GetAttributesKey(old));

  // Version 2 keeps the stored key.
  PlanMemoryArchive current;
  // Writes the already converted plan, now with its current version. Another conversion on reading
  // would show up as a different key.
  read.Write(current);
  MemoryEntityArchive again(current.data, &db);
  CEditableBoundariesPlan second;
  second.Read(again);
  EXPECT_EQ(second.GetOutputKey(ParameterId::Boundaries), replacement);
}

// Each plan's record reads back into a plan of its type; the class version it does not know is refused.
TEST_F(BoundaryPlanTest, RecordsReadBackAndRefuseUnknownVersions) {
  // The second number is a version the class does not know. For 5160 it is 3, since that class
  // also accepts 2.
  const struct {
    std::int32_t type;
    std::int32_t unknownVersion;
  } cases[] = {{5168, 2}, {5169, 2}, {5160, 3}, {5181, 2}, {5182, 2}, {5183, 2}, {5184, 2}};
  for (const auto& c : cases) {
    const CEntityKey plan = Create(c.type);
    PlanMemoryArchive archive;
    {
      CEntityHolderR<CPlanBase> p(&db, plan, true);
      p->Write(archive);
    }
    std::unique_ptr<CEntityBase> fresh(CreateEntityObject(c.type));
    ASSERT_TRUE(fresh) << c.type;
    MemoryEntityArchive reader(archive.data, &db);
    fresh->Read(reader);
    // Read has to consume exactly what Write produced; a field missing on one side leaves bytes
    // over or runs past the end.
    EXPECT_TRUE(reader.AtEnd()) << c.type;
    // Reuses the buffer once the good read is finished, so the two attempts differ in nothing but
    // the version.
    std::memcpy(archive.data.data(), &c.unknownVersion, 4);
    MemoryEntityArchive bad(archive.data, &db);
    std::unique_ptr<CEntityBase> refused(CreateEntityObject(c.type));
    try {
      refused->Read(bad);
      // Reached when Read accepts the record, which is the failure this loop looks for.
      ADD_FAILURE() << c.type;
    } catch (const CException& e) {
      EXPECT_NE(e.Text().ToUtf8().find("newer version"), std::string::npos) << c.type;
    }
  }
}

}  // namespace
