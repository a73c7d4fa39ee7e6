#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "CollectionTestSupport.h"
#include "Database/SourceEntity.h"
#include "Database/TessCollection.h"

using namespace collection_testing;

namespace {

class TessCollectionTest : public CollectionTestBase, public ::testing::Test {
protected:
  // A new tessellation collection of the type, held for writing for the test's lifetime.
  template <class T = CTessCollection>
  T& Collection(std::int32_t type = CollectionType::Tess) {
    CEntityKey key;
    EXPECT_TRUE(database->CreateEntity(type, key));
    held_.push_back(database->OpenForWrite(key, true));
    return *dynamic_cast<T*>(held_.back().get());
  }

  CBox3f BoxOf(std::vector<CVector3f> points) {
    CBox3f box;
    for (const CVector3f& p : points) box.AddPoint(p);
    return box;
  }

  std::vector<CDtbObjectPtrW<CEntityBase>> held_;
};

TEST_F(TessCollectionTest, EmptyCollectionAndNonGeometryMembersHaveTheEmptyBox) {
  CTessCollection& collection = Collection();
  EXPECT_EQ(collection.Box(), CBox3f());
  collection.Add(CreateSourceEntity(database.get(), u"a.igs", u"", u"", 1.0f));
  EXPECT_EQ(collection.Box(), CBox3f());
  EXPECT_EQ(collection.members.GetCount(), 1);
}

TEST_F(TessCollectionTest, ListChangesKeepTheBoxOfTheMembers) {
  const std::vector<CVector3f> first{{0, 0, 0}, {1, 2, 3}}, second{{-4, 1, 1}};
  const CEntityKey a = MakePoints(*database, first), b = MakePoints(*database, second);
  CBox3f both = BoxOf(first);
  both.AddBox(BoxOf(second));

  CTessCollection& collection = Collection();
  collection.Add(a);
  EXPECT_EQ(collection.Box(), BoxOf(first));
  // A member added twice is listed twice; its extent stays, its points count again.
  collection.Add(a);
  EXPECT_EQ(collection.members.GetCount(), 2);
  EXPECT_EQ(collection.Box().count, 4);
  EXPECT_EQ(collection.Box().xmax, 1.0f);
  collection.AddAll(EntityList(false, {b}));
  EXPECT_EQ(collection.Box().xmin, -4.0f);
  collection.Remove(a);
  EXPECT_EQ(collection.Box(), BoxOf(second));
  collection.AddAll(EntityList(false, {a}));
  collection.Subtract(EntityList(false, {b}));
  EXPECT_EQ(collection.Box(), BoxOf(first));
  collection.AddAll(EntityList(false, {b}));
  collection.Intersect(EntityList(true, {a, b}));
  EXPECT_EQ(collection.Box(), both);
  collection.IntersectKey(b);
  EXPECT_EQ(collection.Box(), BoxOf(second));
  collection.Remove(b);
  EXPECT_EQ(collection.Box(), CBox3f());
  collection.AddAll(EntityList(false, {a, b}));
  collection.Clear();
  EXPECT_EQ(collection.Box(), CBox3f());
}

TEST_F(TessCollectionTest, MemberThatNamesNoEntityIsAnError) {
  CTessCollection& collection = Collection();
  EXPECT_EQ(ArchiveErrorOf([&] { collection.Add(CEntityKey(4242)); }), 8018);
  EXPECT_EQ(collection.members.GetCount(), 1);
}

TEST_F(TessCollectionTest, BoxInOtherFramesIsMeasuredAndCachedWhileTheCollectionChanges) {
  CTessCollection& collection = Collection();
  EXPECT_EQ(collection.GetBoxInFrame(0.0, 0.0, 1.0), CBox3f());
  collection.AddAll(EntityList(false, {MakePoints(*database, {{0, 0, 0}, {1, 2, 3}})}));
  EXPECT_EQ(collection.GetBoxInFrame(0.0, 0.0, 0.0), collection.Box());
  EXPECT_EQ(collection.CachedFrameCount(), 0u);

  const CBox3f turned = collection.GetBoxInFrame(0.0, 0.0, std::numbers::pi / 2);
  EXPECT_EQ(turned.count, 6);
  // A quarter turn about Z swaps the widths along X and Y.
  EXPECT_NEAR(turned.xmax - turned.xmin, 2.0, 1e-6);
  EXPECT_NEAR(turned.ymax - turned.ymin, 1.0, 1e-6);
  EXPECT_NEAR(turned.zmin, 0.0, 1e-6);
  EXPECT_NEAR(turned.zmax, 3.0, 1e-6);
  EXPECT_EQ(collection.CachedFrameCount(), 0u);

  database->MarkEntityChanged(collection.Key());
  EXPECT_EQ(collection.GetBoxInFrame(0.0, 0.0, std::numbers::pi / 2), turned);
  EXPECT_EQ(collection.CachedFrameCount(), 1u);
  collection.Remove(CEntityKey(999));
  EXPECT_EQ(collection.CachedFrameCount(), 0u);
}

TEST_F(TessCollectionTest, MemberWithoutTessellationFailsTheFrameBox) {
  CTessCollection& collection = Collection();
  collection.Add(CreateSourceEntity(database.get(), u"a.igs", u"", u"", 1.0f));
  EXPECT_EQ(ArchiveErrorOf([&] { collection.GetBoxInFrame(1.0, 0.0, 0.0); }), 8015);
}

TEST_F(TessCollectionTest, RecordKeepsTheStoredBox) {
  CTessCollection& written = Collection();
  written.AddAll(EntityList(false, {MakePoints(*database, {{1, 1, 1}, {2, 3, 4}})}));
  CMemoryArchive archive;
  written.Write(archive);
  archive.Rewind();
  CTessCollection read;
  read.Read(archive);
  EXPECT_EQ(read.Box(), written.Box());
  EXPECT_EQ(read.members.Elements(), written.members.Elements());
  EXPECT_TRUE(archive.AtEnd());
}

TEST_F(TessCollectionTest, PlainKindsWrapTheRecordAndNoteTheyWereRead) {
  for (std::int32_t type : {5058, 5098, 5099, 5092, 5091}) {
    SCOPED_TRACE(type);
    auto& written = Collection<CPlainTessCollection>(type);
    written.Add(MakePoints(*database, {{1, 1, 1}}));
    EXPECT_FALSE(written.IsChanged());
    CMemoryArchive archive;
    written.Write(archive);
    archive.Rewind();
    auto& read = Collection<CPlainTessCollection>(type);
    read.Read(archive);
    EXPECT_EQ(read.IsChanged(), type != 5091);
    EXPECT_EQ(read.Box(), written.Box());
    archive.Rewind();
    archive.bytes[0] = 2;
    EXPECT_EQ(ArchiveErrorOf([&] { read.Read(archive); }), 8012);
  }
}

TEST_F(TessCollectionTest, SurfaceCollectionKeepsItsAngles) {
  auto& written = Collection<CTessSurfaceCollection>(CollectionType::Surface);
  written.rotationA = 0.25;
  written.rotationC = -1.5;
  CMemoryArchive archive;
  written.Write(archive);
  archive.Rewind();
  auto& read = Collection<CTessSurfaceCollection>(CollectionType::Surface);
  read.Read(archive);
  EXPECT_EQ(read.GetRotationA(), 0.25);
  EXPECT_EQ(read.GetRotationB(), 0.0);
  EXPECT_EQ(read.GetRotationC(), -1.5);
}

// A version 2 surface record: the tessellation collection record without angles.
void WriteSurfaceVersionTwo(CMemoryArchive& archive, std::vector<CEntityKey> members) {
  CTessCollection inner;
  for (CEntityKey key : members) inner.members.Append(key);
  archive.WriteInt(2);
  inner.Write(archive);
  archive.Rewind();
}

TEST_F(TessCollectionTest, OldSurfaceRecordTakesTheAnglesOfItsOnlyStockModel) {
  const CEntityKey stock = MakeEntity<CStockModelStandIn>(*database, kStockModelType, [](CStockModelStandIn& s) {
    s.angles = CRotationAngles(0.1, 0.2, 0.3);
  });
  const CEntityKey points = MakePoints(*database, {{0, 0, 0}});
  struct Case {
    std::vector<CEntityKey> members;
    CRotationAngles expected;
  };
  for (const Case& c : {Case{{stock}, {0.1, 0.2, 0.3}}, Case{{stock, points}, {}}, Case{{points}, {}}}) {
    CMemoryArchive archive;
    WriteSurfaceVersionTwo(archive, c.members);
    auto& read = Collection<CTessSurfaceCollection>(CollectionType::Surface);
    read.rotationB = 9.0;
    read.Read(archive);
    EXPECT_EQ(CRotationAngles(read.rotationA, read.rotationB, read.rotationC), c.expected);
  }
}

TEST_F(TessCollectionTest, FirstSurfaceRecordIsLoadedUnsortedWithItsBoxComputedAgain) {
  const std::vector<CVector3f> points{{1, 2, 3}, {-1, 0, 5}};
  const CEntityKey member = MakePoints(*database, points);
  CMemoryArchive archive;
  archive.WriteInt(1).WriteInt(1).WriteInt(3);  // surface version, old tessellation base, entity base
  archive.WriteBool(true).WriteInt(2).WriteInt(member.Value()).WriteInt(member.Value());
  archive.WriteInt(2).WriteInt(99).WriteFloat(-50).WriteFloat(50).WriteFloat(-50).WriteFloat(50);
  archive.WriteFloat(-50).WriteFloat(50);
  archive.Rewind();
  auto& read = Collection<CTessSurfaceCollection>(CollectionType::Surface);
  read.Read(archive);
  EXPECT_FALSE(read.IsSorted());
  EXPECT_EQ(read.members.GetCount(), 2);
  CBox3f expected = BoxOf(points);
  expected.AddBox(BoxOf(points));
  EXPECT_EQ(read.Box(), expected);
  EXPECT_EQ(read.GetRotationA(), 0.0);
  EXPECT_TRUE(archive.AtEnd());
}

TEST_F(TessCollectionTest, UnknownSurfaceVersionsAreRefused) {
  for (std::int32_t version : {0, 4}) {
    CMemoryArchive archive;
    archive.WriteInt(version);
    archive.Rewind();
    auto& read = Collection<CTessSurfaceCollection>(CollectionType::Surface);
    EXPECT_EQ(ArchiveErrorOf([&] { read.Read(archive); }), 8012);
  }
}

}  // namespace
