// Archive records of grid surface tessellations: every field round-trips, and corrupt records (unknown
// versions, patches that do not cover their grid or index missing vertices, parallel arrays of the wrong
// length, negative counts) are refused with the archive error.

#include <gtest/gtest.h>

#include "Database/EntityAttributesHolder.h"
#include "Database/EntityDatabase.h"
#include "Tessellation/Entities/TessGridSurface.h"
#include "Templates/DtbObjectPtr.h"
#include "Tessellation/TessellationClasses.h"
#include "GridSurfaceFixtures.h"
#include "TessTestSupport.h"

using namespace tess_testing;

namespace {


// An untrimmed record by hand: no vertices unless given, one patch of the given shape and words.
ByteFixture UntrimmedRecord(std::int32_t version, int vertices, int normals, int parameters, int nu, int nv,
                            std::vector<std::int32_t> words) {
  ByteFixture f;
  f.Int(version).Int(1).Int(5).TessBase().Int(0).Box(CBox3f()).Int(0).Int(0);
  f.Int(vertices);
  for (int i = 0; i < vertices; ++i) f.Float(i).Float(0).Float(0);
  f.Int(0).Int(normals);
  for (int i = 0; i < normals; ++i) f.Float(0).Float(0).Float(1);
  f.Int(parameters);
  for (int i = 0; i < parameters; ++i) f.Double(i).Double(0);
  f.Double(0).Double(1).Double(0).Double(1);
  f.Int(1).Int(static_cast<std::int32_t>(words.size()));
  for (std::int32_t w : words) f.Int(w);
  f.Box(CBox3f()).Int(nu).Int(nv);
  return f;
}

}  // namespace

TEST(GridSurfaceRecords, TrimmedSurfaceRoundTripsEveryField) {
  CTessTrimmedSurface written;
  FillTrimmedSample(written);
  CTessTrimmedSurface read;
  RoundTrip(written, read);
  EXPECT_EQ(read.vertices, written.vertices);
  EXPECT_EQ(read.normals, written.normals);
  EXPECT_TRUE(read.normalsValid);
  ASSERT_EQ(read.parameters.size(), 5u);
  EXPECT_EQ(read.parameters[4].x, 2.0);
  EXPECT_EQ(read.uMax, 2.0);
  ASSERT_EQ(read.patches.size(), 1u);
  EXPECT_EQ(read.patches[0].words, written.patches[0].words);
  EXPECT_EQ(read.patches[0].box, written.patches[0].box);
  EXPECT_EQ(read.patches[0].nu, 2);
  ASSERT_EQ(read.trimStrips.size(), 1u);
  EXPECT_EQ(read.trimStrips[0].words, written.trimStrips[0].words);
  EXPECT_EQ(read.box, written.box);
  EXPECT_EQ(read.sourceKey, CEntityKey(17));
  EXPECT_EQ(read.netKey, CEntityKey(21));
  EXPECT_EQ(read.exteriorPCurveKey, CEntityKey(22));
  EXPECT_FALSE(read.interiorPCurveKeys.IsSorted());
  EXPECT_EQ(read.interiorPCurveKeys.Elements(), written.interiorPCurveKeys.Elements());
}

// The fill grows the boxes by the present cells and the strip triangles only.
TEST(GridSurfaceRecords, AssignBoxesPresentCellsAndStripTriangles) {
  CTessTrimmedSurface s;
  FillTrimmedSample(s);
  CBox3f cell;
  for (int i = 0; i < 4; ++i) cell.AddPoint(s.vertices[static_cast<std::size_t>(i)]);
  EXPECT_EQ(s.patches[0].box, cell);
  EXPECT_EQ(s.trimStrips[0].box.xmax, 2.0f);
  EXPECT_EQ(s.box.xmax, 2.0f);
  EXPECT_EQ(s.box.zmax, 1.0f);
}

TEST(GridSurfaceRecords, WellFormedHandWrittenRecordReads) {
  CTessUntrimmedSurface s;
  MemoryEntityArchive in = UntrimmedRecord(2, 4, 4, 4, 2, 2, {0, 1, 2, 3}).Archive();
  s.Read(in);
  EXPECT_EQ(in.Left(), 0u);
  EXPECT_EQ(s.vertices.size(), 4u);
  EXPECT_EQ(s.patches[0].nv, 2);
}

TEST(GridSurfaceRecords, CorruptRecordsAreRefused) {
  struct Case {
    const char* what;
    ByteFixture record;
  } cases[] = {
      {"version 1", UntrimmedRecord(1, 4, 0, 0, 2, 2, {0, 1, 2, 3})},
      {"version 3", UntrimmedRecord(3, 4, 0, 0, 2, 2, {0, 1, 2, 3})},
      {"fewer words than nodes", UntrimmedRecord(2, 4, 0, 0, 2, 2, {0, 1, 2})},
      {"word past the vertices", UntrimmedRecord(2, 4, 0, 0, 2, 2, {0, 1, 2, 4})},
      {"negative patch size", UntrimmedRecord(2, 4, 0, 0, -2, 2, {0, 1, 2, 3})},
      {"normals not one per vertex", UntrimmedRecord(2, 4, 3, 0, 2, 2, {0, 1, 2, 3})},
      {"parameters not one per vertex", UntrimmedRecord(2, 4, 0, 5, 2, 2, {0, 1, 2, 3})},
      {"negative vertex count", UntrimmedRecord(2, -1, 0, 0, 0, 0, {})},
      // Found by fuzzing: a patch of no width and 10^9 nodes long holds no node, yet its cell loops ran 10^9 times.
      {"no width, a billion long", UntrimmedRecord(2, 4, 0, 0, 1000000000, 0, {0, 1, 2, 3})},
      {"a billion wide, no length", UntrimmedRecord(2, 4, 0, 0, 0, 1000000000, {0, 1, 2, 3})},
      {"one wide, more long than the words", UntrimmedRecord(2, 4, 0, 0, 5, 0, {0, 1, 2, 3})},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTessUntrimmedSurface s;
    ExpectArchiveError(s, c.record.Archive());
  }
}

TEST(GridSurfaceRecords, TrimmedRecordRefusesStripsPastTheVerticesAndOtherVersions) {
  CTessTrimmedSurface sample;
  FillTrimmedSample(sample);
  MemoryEntityArchive out;
  sample.Write(out);
  std::vector<std::uint8_t> badVersion = out.Bytes();
  badVersion[0] = 2;
  CTessTrimmedSurface s;
  ExpectArchiveError(s, MemoryEntityArchive(badVersion));

  CTessTrimmedSurface wide;
  FillTrimmedSample(wide);
  wide.trimStrips[0].words.push_back(StripWord::Make(5));
  MemoryEntityArchive wideOut;
  wide.Write(wideOut);
  CTessTrimmedSurface back;
  ExpectArchiveError(back, wideOut.Reader());
}

TEST(GridSurfaceRecords, TruncatedRecordsRaiseTheArchiveError) {
  CTessTrimmedSurface sample;
  FillTrimmedSample(sample);
  MemoryEntityArchive out;
  sample.Write(out);
  for (std::size_t keep : {std::size_t{3}, out.Bytes().size() / 2, out.Bytes().size() - 1}) {
    std::vector<std::uint8_t> cut(out.Bytes().begin(), out.Bytes().begin() + static_cast<std::ptrdiff_t>(keep));
    CTessTrimmedSurface s;
    MemoryEntityArchive in(cut);
    EXPECT_THROW(s.Read(in), CEntityArchiveException) << keep;
  }
}

// A trimmed tessellation draws its regions in the colours of its attributes: the highest index it can use is
// one less than their count, where any other entity has one colour only.
TEST(GridSurfaceRecords, TrimmedSurfaceUsesAsManyColoursAsItsAttributesHold) {
  RegisterTessellationEntityClasses();
  CEntityDatabase db;
  const auto make = [&](std::int32_t type) {
    CEntityKey key;
    EXPECT_TRUE(db.CreateEntity(type, key));
    return key;
  };
  const CEntityKey trimmed = make(TessGridSurfaceType::Trimmed), untrimmed = make(TessGridSurfaceType::Untrimmed);
  for (const int colours : {3, 1}) {
    {
      CEntityAttributesHolderW attributes(&db, trimmed, true);
      ASSERT_TRUE(attributes);
      EntityList keys(false);
      for (int i = 0; i < colours; ++i) keys.Append(db.NewKey());
      attributes->SetColours(keys);
    }
    const CDtbObjectPtrR<CEntityBase> entity = db.OpenForRead(trimmed, true);
    EXPECT_EQ(entity->GetHighestColourIndex(), colours - 1);
    EXPECT_EQ(dynamic_cast<const CTessTrimmedSurface&>(*entity).AttributeValueCountLess1(), colours - 1);
  }
  EXPECT_EQ(db.OpenForRead(untrimmed, true)->GetHighestColourIndex(), 0);
  // Outside a database it has no attributes to count.
  EXPECT_EQ(CTessTrimmedSurface().AttributeValueCountLess1(), -1);
}
