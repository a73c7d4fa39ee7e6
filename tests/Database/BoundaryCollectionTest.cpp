/*
 * Tests the tool data record and the boundary and toolpath collections that carry it, mostly by
 * writing records into a memory archive and reading them back. Old layouts are written by hand,
 * field by field, so the readers are checked against fixed layouts and not only against the
 * current Write. Tests that need entities use the fixture, which creates them in a real database
 * and keeps them open for writing. Refused records are checked by the message id of the exception.
 */
#include <gtest/gtest.h>

#include <numbers>

#include "CollectionTestSupport.h"
#include "Database/TessBoundaryCollection.h"
#include "Runtime/Ids.h"

using namespace collection_testing;

namespace {

class BoundaryCollectionTest : public CollectionTestBase, public ::testing::Test {
protected:
  // Creates an entity and returns a reference to it that stays usable for the whole test, because
  // held_ keeps its write handle. T must match the class registered for the type, as the cast
  // result is used directly. Being a member of the derived class, held_ is destroyed before the
  // base destructor closes the database.
  template <class T>
  T& Collection(std::int32_t type) {
    CEntityKey key;
    EXPECT_TRUE(database->CreateEntity(type, key));
    held_.push_back(database->OpenForWrite(key, true));
    return *dynamic_cast<T*>(held_.back().get());
  }
  std::vector<CDtbObjectPtrW<CEntityBase>> held_;
};

CToolpathToolData Tool(double cornerRadius, double shaftRadius) {
  return CToolpathToolData(cornerRadius, 2 * shaftRadius, 0.0, shaftRadius, 20.0, 10.0, 0, 50.0, 0.1, 0.2, 0.3,
                           RealList(), 0.5, 0.25, 3.0);
}

TEST(ToolpathToolDataTest, KindFollowsTheCornerRadius) {
  struct Case {
    double corner, shaft;
    std::int32_t kind;
  };
  // The kind is not passed in but follows from the two radii: a corner of 0 gives 1, a corner
  // equal to the shaft radius gives 3, and 1.0 against 5.0, in between, gives 2.
  for (const Case& c : {Case{0.0, 5.0, 1}, Case{5.0, 5.0, 3}, Case{1.0, 5.0, 2}}) {
    const CToolpathToolData tool = Tool(c.corner, c.shaft);
    EXPECT_EQ(tool.kind, c.kind);
    EXPECT_TRUE(tool.HasKind());
    EXPECT_FALSE(tool.IsUnset());
  }
  EXPECT_FALSE(CToolpathToolData().HasKind());
}

TEST(ToolpathToolDataTest, UnsetRecordKnowsOnlyItsFrame) {
  const CToolpathToolData tool = CToolpathToolData::Unset(std::numbers::pi / 2, 0.0, 0.0);
  EXPECT_TRUE(tool.IsUnset());
  EXPECT_EQ(tool.shankStep, 999);
  EXPECT_EQ(tool.cutterDiameter, -1.0);
  EXPECT_EQ(tool.shaftRadius, 0.0);
  CTessBoundaryCollection boundary;
  boundary.toolData = tool;
  EXPECT_EQ(boundary.GetRotationA(), std::numbers::pi / 2);
}

TEST(ToolpathToolDataTest, NewBoundaryHasNoToolAndNoFrame) {
  CTessBoundaryCollection boundary;
  // Angles written into a default record do not count: the getters still answer 0. A record made
  // by Unset, as in the test above, does hand out its angle.
  boundary.toolData.rotationA = 1.0;
  boundary.toolData.rotationC = 2.0;
  EXPECT_EQ(boundary.GetRotationA(), 0.0);
  EXPECT_EQ(boundary.GetRotationC(), 0.0);
}

TEST(ToolpathToolDataTest, RecordKeepsEveryValue) {
  CToolpathToolData written = Tool(1.0, 5.0);
  // A default list is unsorted, so a sorted one is used here to show that the flag survives. The
  // shaft profile is appended as 3.0, 1.0 to show that an unsorted list keeps its order.
  written.fluteBodyState = RealList(true);
  written.fluteBodyState.Append(0.5);
  written.shaftProfile.Append(3.0);
  written.shaftProfile.Append(1.0);
  CMemoryArchive archive;
  written.Write(archive);
  archive.Rewind();
  CToolpathToolData read;
  read.Read(archive);
  EXPECT_TRUE(archive.AtEnd());
  EXPECT_EQ(read.kind, written.kind);
  EXPECT_EQ(read.thicknessXY, 0.5);
  EXPECT_EQ(read.thicknessZ, 0.25);
  EXPECT_EQ(read.rotationC, 0.3);
  EXPECT_TRUE(read.fluteBodyState.IsSorted());
  EXPECT_EQ(read.shaftProfile.Elements(), written.shaftProfile.Elements());
}

// Writes the fields shared by the old records up to the two lists.
void WriteOldTool(CMemoryArchive& archive, std::int32_t version, double shaftRadius, double shankDiameter,
                  std::int32_t kind, int thicknesses) {
  archive.WriteInt(version);
  archive.WriteDouble(0.0).WriteDouble(2 * shaftRadius).WriteDouble(0.0);
  archive.WriteDouble(shaftRadius).WriteDouble(20.0).WriteDouble(shankDiameter);
  // Version 1 has no shank step and stores two doubles where later versions store three rotation
  // angles. The -1 is the stored shank step.
  if (version >= 2) archive.WriteInt(-1);
  archive.WriteDouble(50.0);
  if (version >= 2) archive.WriteDouble(0.1).WriteDouble(0.2).WriteDouble(0.3);
  else archive.WriteDouble(0.0).WriteDouble(0.0);
  // Two empty lists, each a sorted flag followed by a count of 0.
  archive.WriteBool(false).WriteInt(0).WriteBool(false).WriteInt(0);
  for (int i = 0; i < thicknesses; ++i) archive.WriteDouble(0.75 + i);
  archive.WriteDouble(4.0).WriteInt(kind);
  archive.Rewind();
}

TEST(ToolpathToolDataTest, FirstRecordComputesTheShankStep) {
  struct Case {
    double shankDiameter;
    std::int32_t kind, shankStep;
  };
  // The step compares the shank diameter with twice the shaft radius, here 10: equal gives 0, 12
  // gives 1 and 8 gives -1. Kind 4 gives 999 whatever the diameters say.
  for (const Case& c : {Case{10.0, 1, 0}, Case{12.0, 1, 1}, Case{8.0, 1, -1}, Case{8.0, 4, 999}}) {
    CMemoryArchive archive;
    WriteOldTool(archive, 1, 5.0, c.shankDiameter, c.kind, 1);
    CToolpathToolData read;
    read.Read(archive);
    EXPECT_EQ(read.shankStep, c.shankStep) << c.shankDiameter;
    EXPECT_EQ(read.thicknessXY, read.thicknessZ);
    EXPECT_EQ(read.holderThickness, 4.0);
  }
}

TEST(ToolpathToolDataTest, OlderAndNewerWritersStoreOneThickness) {
  CMemoryArchive second;
  // A shank diameter of 10 equals twice the radius and would compute to step 0, so the -1 expected
  // below can only come from the record.
  WriteOldTool(second, 2, 5.0, 10.0, 2, 1);
  CToolpathToolData read;
  read.Read(second);
  EXPECT_EQ(read.thicknessXY, 0.75);
  EXPECT_EQ(read.thicknessZ, 0.75);
  EXPECT_EQ(read.shankStep, -1);
  EXPECT_EQ(read.rotationB, 0.2);

  CMemoryArchive newer;
  WriteOldTool(newer, 3, 5.0, 10.0, 2, 1);
  // The archive is marked failed before the read, and the single thickness must still fill
  // thicknessZ and leave the archive exactly at its end.
  newer.SetFailed();
  CToolpathToolData fromNewer;
  fromNewer.Read(newer);
  EXPECT_TRUE(newer.AtEnd());
  EXPECT_EQ(fromNewer.thicknessZ, 0.75);
  EXPECT_EQ(fromNewer.kind, 2);

  CMemoryArchive unknown;
  unknown.WriteInt(4);
  unknown.Rewind();
  EXPECT_EQ(ArchiveErrorOf([&] { fromNewer.Read(unknown); }), 8012);
}

TEST_F(BoundaryCollectionTest, FirstBoundaryRecordSplitsWholeBoundariesIntoFragments) {
  const CEntityKey f1 = MakeEntity<CFragmentStandIn>(*database, kFragmentType, [](auto&) {});
  const CEntityKey f2 = MakeEntity<CFragmentStandIn>(*database, kFragmentType, [](auto&) {});
  const CEntityKey f3 = MakeEntity<CFragmentStandIn>(*database, kFragmentType, [](auto&) {});
  const CEntityKey whole1 = MakeEntity<CWholeBoundary>(*database, kWholeBoundaryType, [&](CWholeBoundary& b) {
    b.fragments = {f1, f2};
  });
  const CEntityKey whole2 = MakeEntity<CWholeBoundary>(*database, kWholeBoundaryType, [&](CWholeBoundary& b) {
    b.fragments = {f3};
  });
  // The tool data stands after the member list in this layout. It is written as unset so that
  // lastToolUnset, false until then, shows what the split was told about the tool.
  auto writeVersionOne = [&](CMemoryArchive& archive) {
    CTessCollection inner;
    inner.members.Append(whole1);
    inner.members.Append(whole2);
    archive.WriteInt(1);
    inner.Write(archive);
    CToolpathToolData::Unset(0, 0, 0).Write(archive);
    archive.Rewind();
  };
  CMemoryArchive archive;
  writeVersionOne(archive);
  auto& boundary = Collection<CTessBoundaryCollection>(CollectionType::Boundary);
  boundary.Read(archive);
  EXPECT_EQ(boundary.members.Elements(), (std::vector<CEntityKey>{f1, f2, f3}));
  EXPECT_TRUE(services->lastToolUnset);

  // Only the plain boundary kind holds whole boundaries in its first record.
  CMemoryArchive editable;
  // The editable kind puts its own number in front of a complete boundary record, so this archive
  // begins with two ones.
  editable.WriteInt(1);
  writeVersionOne(editable);
  editable.Rewind();
  auto& kept = Collection<CEditableBoundaryCollection>(CollectionType::EditableBoundary);
  kept.Read(editable);
  EXPECT_EQ(kept.members.Elements(), (std::vector<CEntityKey>{whole1, whole2}));
}

TEST_F(BoundaryCollectionTest, CopyDataFromTakesToolAndKeysButNotCuttingData) {
  auto& source = Collection<CTessToolpathCollection>(CollectionType::Toolpath);
  source.toolData = Tool(1.0, 4.0);
  source.associatedKey1 = 11;
  source.associatedKey2 = 12;
  source.cuttingData.toolNumber = 3;
  auto& target = Collection<CTessToolpathCollection>(CollectionType::Toolpath);
  target.CopyDataFrom(source);
  EXPECT_EQ(target.toolData.shaftRadius, 4.0);
  EXPECT_EQ(target.associatedKey2, CEntityKey(12));
  // The target keeps its default of -1 although the source has tool number 3.
  EXPECT_EQ(target.cuttingData.toolNumber, -1);
  auto& boundary = Collection<CTessBoundaryCollection>(CollectionType::Boundary);
  boundary.CopyDataFrom(source);
  EXPECT_EQ(boundary.toolData.kind, 2);
}

TEST_F(BoundaryCollectionTest, ToolpathRecordHoldsTheSecondKeyTwice) {
  auto& written = Collection<CTessToolpathCollection>(CollectionType::Toolpath);
  written.toolData = Tool(0.0, 3.0);
  written.associatedKey1 = 21;
  written.associatedKey2 = 22;
  RealList feedrates;
  feedrates.Append(800.0);
  written.cuttingData = CToolpathCuttingData(4, 1.5, 9999.9, 1, 3, 5000, 200, 300, 1000, feedrates);
  // Keys go in as 9, 8 and must come back in that order: SortUnique leaves a toolpath unsorted,
  // since the order of its members is kept.
  written.members.Append(CEntityKey(9));
  written.members.Append(CEntityKey(8));
  written.SortUnique();
  EXPECT_FALSE(written.IsSorted());
  CMemoryArchive archive;
  written.Write(archive);
  archive.Rewind();
  auto& read = Collection<CTessToolpathCollection>(CollectionType::Toolpath);
  read.Read(archive);
  EXPECT_TRUE(archive.AtEnd());
  EXPECT_EQ(read.associatedKey1, CEntityKey(21));
  EXPECT_EQ(read.associatedKey2, CEntityKey(22));
  EXPECT_EQ(read.members.Elements(), written.members.Elements());
  EXPECT_EQ(read.cuttingData.feedrates.Elements(), feedrates.Elements());
  // The integer query cuts 9999.9 down and does not round it.
  EXPECT_EQ(read.GetCuttingParameterInt(ParameterId::ToolpathSpindleSpeed), 9999);
  EXPECT_EQ(read.GetCuttingParameterInt(ParameterId::ToolpathCoolant), 3);
  EXPECT_EQ(read.GetCuttingParameterReal(ParameterId::FeedrateCutting), 1000.0);
  EXPECT_EQ(read.GetCuttingParameterReal(ParameterId::ToolShaftRadius), 3.0);
  // The twice-written key sits right after the passes record: count its occurrences.
  int occurrences = 0;
  // Looks only at offsets divisible by 4. No other value set in this test is 22, so a further
  // match would mean the key was written again.
  for (std::size_t at = 0; at + 4 <= archive.bytes.size(); at += 4)
    occurrences += GetIntAt(archive.bytes, at) == 22 ? 1 : 0;
  EXPECT_EQ(occurrences, 2);
}

TEST_F(BoundaryCollectionTest, ToolpathRecordVersions) {
  auto& read = Collection<CTessToolpathCollection>(CollectionType::Toolpath);
  struct Case {
    std::int32_t version;
    std::int32_t cuttingVersion;
    int error;
  };
  // Version 2 is a boundary and one key, version 3 adds the passes record and two more keys, and
  // version 4 adds the cutting data with a version of its own. Versions 1 and 5 are refused, and
  // so is version 4 when its cutting data claims version 3.
  for (const Case& c : {Case{1, 0, 8007}, Case{2, 0, 0}, Case{3, 0, 0}, Case{4, 1, 0}, Case{4, 3, 8012},
                        Case{5, 0, 8012}}) {
    SCOPED_TRACE(c.version);
    CTessBoundaryCollection boundary;
    boundary.toolData = Tool(1.0, 2.0);
    CMemoryArchive archive;
    archive.WriteInt(c.version);
    if (c.version >= 3) archive.WriteInt(1);  // passes record
    boundary.Write(archive);
    // The second key is stored twice, here as 32 and then 33. The different values show that the
    // later one wins.
    if (c.version >= 3) archive.WriteInt(31).WriteInt(32);
    archive.WriteInt(33);
    if (c.version == 4) {
      archive.WriteInt(c.cuttingVersion).WriteInt(6).WriteDouble(0).WriteDouble(500).WriteInt(0).WriteInt(1);
      archive.WriteDouble(1).WriteDouble(2).WriteDouble(3).WriteDouble(4);
    }
    archive.Rewind();
    // The same collection is read into for every case. This leftover entry must be gone after
    // version 4, whose cutting data here has no feedrate list.
    read.cuttingData.feedrates.Append(1.0);
    EXPECT_EQ(ArchiveErrorOf([&] { read.Read(archive); }), c.error);
    if (c.error) continue;
    EXPECT_TRUE(archive.AtEnd());
    EXPECT_EQ(read.associatedKey2, CEntityKey(33));
    EXPECT_EQ(read.toolData.shaftRadius, 2.0);
    if (c.version == 4) {
      EXPECT_EQ(read.cuttingData.toolNumber, 6);
      EXPECT_TRUE(read.cuttingData.feedrates.IsEmpty());
    }
  }
}

TEST_F(BoundaryCollectionTest, QueriesWithoutCuttingOrToolDataGiveZero) {
  auto& toolpath = Collection<CTessToolpathCollection>(CollectionType::Toolpath);
  // The tool number is still -1, which marks the cutting data as absent, so the values set here
  // must not show. The shaft radius is hidden likewise, because the tool data has no kind.
  toolpath.cuttingData.spindleSpeed = 5000;
  toolpath.cuttingData.feedrateRapid = 7000;
  toolpath.cuttingData.feedrates.Append(5.0);
  toolpath.toolData.shaftRadius = 3.0;
  EXPECT_EQ(toolpath.GetCuttingParameterInt(ParameterId::ToolpathToolNumber), 0);
  EXPECT_EQ(toolpath.GetCuttingParameterInt(ParameterId::ToolpathSpindleSpeed), 0);
  EXPECT_EQ(toolpath.GetCuttingParameterReal(ParameterId::FeedrateRapid), 0.0);
  EXPECT_EQ(toolpath.GetCuttingParameterReal(ParameterId::ToolShaftRadius), 0.0);
  RealList list;
  list.Append(42.0);
  toolpath.GetCuttingParameterRealList(ParameterId::ToolpathFeedrates, list);
  EXPECT_EQ(list.Elements(), std::vector<double>{42.0});
  // Tool number 0 counts as present, so the other values now come through. The list query replaces
  // the 42.0 it left alone before, and an unknown parameter id gives 0.
  toolpath.cuttingData.toolNumber = 0;
  EXPECT_EQ(toolpath.GetCuttingParameterInt(ParameterId::ToolpathToolNumber), 0);
  EXPECT_EQ(toolpath.GetCuttingParameterReal(ParameterId::FeedrateRapid), 7000.0);
  EXPECT_EQ(toolpath.GetCuttingParameterInt(ParameterId{1234}), 0);
  toolpath.GetCuttingParameterRealList(ParameterId::ToolpathFeedrates, list);
  EXPECT_EQ(list.Elements(), std::vector<double>{5.0});
}

TEST_F(BoundaryCollectionTest, CuttingMetricsSumLengthsPerFragmentIndex) {
  auto fragment = [&](int index, double length) {
    return MakeEntity<CFragmentStandIn>(*database, kFragmentType, [&](CFragmentStandIn& f) {
      f.index = index;
      f.length = length;
    });
  };
  auto& toolpath = Collection<CTessToolpathCollection>(CollectionType::Toolpath);
  toolpath.members.Append(fragment(2, 1.0));
  toolpath.members.Append(fragment(0, 4.0));
  toolpath.members.Append(fragment(2, 3.0));
  RealList unsorted;
  toolpath.GetCuttingMetrics(unsorted);
  // Index 2 sums to 1 + 3 = 4 and index 0 has 4. Index 1 has no fragment and gets no entry, not
  // even a zero. The sorted list below drops duplicates, so the two equal sums become one.
  EXPECT_EQ(unsorted.Elements(), (std::vector<double>{4.0, 4.0}));
  RealList sorted(true);
  toolpath.GetCuttingMetrics(sorted);
  EXPECT_EQ(sorted.Elements(), std::vector<double>{4.0});

  toolpath.members.Append(MakePoints(*database, {{0, 0, 0}}));
  RealList failing;
  EXPECT_EQ(ArchiveErrorOf([&] { toolpath.GetCuttingMetrics(failing); }), 8015);
}

}  // namespace
