/*
 * Checks how point stores encode points and how they pass through an archive. A plain store keeps
 * three floats a point; a planar one keeps two and rebuilds the third coordinate from its
 * direction and offset. The record tests write such stores, read them back, and make sure that a
 * bad record raises an error and leaves the target as it was.
 */
#include <gtest/gtest.h>

#include "Geometry/MemoryArchive.h"
#include "Geometry/Polylines/PointStore.h"
#include "Runtime/Exceptions.h"

namespace {

TEST(PointStore, EncodingsReadBackAsStored) {
  MsArray plain;
  plain.Append({1, 2, 3});
  EXPECT_EQ(plain.Count(), 1);
  EXPECT_EQ(plain.Get(0), CVector3f(1, 2, 3));
  EXPECT_EQ(plain.Get2d(0), CVector2f(1, 2));

  MsArray horizontal;
  horizontal.planar = true;
  horizontal.offset = 10;
  horizontal.Append({1, 2, 3});
  // The height 3 is dropped on Append; reading puts the plane's offset, 10, in its place.
  EXPECT_EQ(horizontal.values, (std::vector<float>{1, 2}));
  EXPECT_EQ(horizontal.Get(0), CVector3f(1, 2, 10));

  MsArray vertical;
  vertical.planar = true;
  vertical.dirX = 0;
  vertical.dirY = 1;
  vertical.offset = 5;
  vertical.values = {7, 4};
  // In a vertical plane the pair means distance along the direction, then height. Along (0, 1) the
  // 7 becomes y and the 4 becomes z, while the offset 5 points to the left of the direction and
  // gives x = -5.
  EXPECT_EQ(vertical.Get(0), CVector3f(-5, 7, 4));
  vertical.Append({-5, 9, 2});
  EXPECT_EQ(vertical.Count(), 2);
  EXPECT_EQ(vertical.Get(1), CVector3f(-5, 9, 2));
  vertical.RemoveLast();
  EXPECT_EQ(vertical.Count(), 1);
}

TEST(PointStore, ViewReadsLikeTheStore) {
  WorkMsArray store;
  store.planar = true;
  store.dirX = 0.6;
  store.dirY = 0.8;
  store.offset = -2;
  store.Append({3, 4, 1});
  const CMsArrayView view = store.View();
  EXPECT_EQ(view.Get(0), store.Get(0));
  EXPECT_EQ(WorkMsArray::Get2d(view, 0), store.Get2d(0));
  EXPECT_EQ(CMsArrayView{}.values, nullptr);
}

TEST(PointStoreRecord, RoundTripOfPlanarAndPlainStores) {
  for (bool planar : {false, true}) {
    MsArray s;
    s.planar = planar;
    s.dirX = planar ? 1.0 : 0.0;
    s.offset = planar ? 2.5 : 0.0;
    s.Append({1.5f, -2, 3});
    s.Append({4, 5, 6});
    CMemoryGeometryArchive a;
    a << s;
    // A bool takes four bytes, like an int. The plain store has 6 floats and makes 60 bytes; the
    // planar one has 4 floats and a further 24 bytes, and makes 76.
    EXPECT_EQ(a.Bytes().size(), 4u + 4 + 24 + (planar ? 24 : 0) + 4 + 4 * s.values.size());
    MsArray back;
    a >> back;
    EXPECT_EQ(back.planar, planar);
    EXPECT_EQ(back.dirX, s.dirX);
    EXPECT_EQ(back.offset, s.offset);
    EXPECT_EQ(back.values, s.values);
  }
}

TEST(PointStoreRecord, PlainRecordLeavesDirectionAndOffset) {
  MsArray s;
  s.Append({1, 2, 3});
  CMemoryGeometryArchive a;
  a << s;
  MsArray target;
  target.dirX = 0.5;
  target.dirY = 0.25;
  target.offset = 7;
  a >> target;
  EXPECT_EQ(target.dirX, 0.5);
  EXPECT_EQ(target.dirY, 0.25);
  EXPECT_EQ(target.offset, 7);
  EXPECT_EQ(target.Get(0), CVector3f(1, 2, 3));
}

TEST(PointStoreRecord, BadRecordsRaiseTheReadError) {
  struct Case {
    const char* name;
    int version;
    std::int32_t floatCount;
    int floatsPresent;
  };
  // The last case claims 1 << 30 floats where only two follow, so the count has to be checked
  // against the bytes that are left.
  const Case cases[] = {{"version 2", 2, 0, 0}, {"negative count", 1, -3, 0}, {"count beyond the stream", 1, 1 << 30, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CMemoryGeometryArchive a;
    a.WriteInt(c.version).WriteBool(false).WriteDouble(0).WriteDouble(0).WriteDouble(0).WriteInt(c.floatCount);
    for (int i = 0; i < c.floatsPresent; ++i) a.WriteFloat(1);
    MsArray s;
    s.Append({1, 2, 3});
    try {
      a >> s;
      ADD_FAILURE() << "no error";
    } catch (const CEntityArchiveException& e) {
      EXPECT_EQ(e.MessageId(), ToInt(MessageId::ArchiveNewerVersion));
    }
    // The point appended before the read is still there, so nothing may reach the store until the
    // record has passed its checks.
    EXPECT_EQ(s.Count(), 1);
  }
}

}  // namespace
