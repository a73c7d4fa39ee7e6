/*
 * Checks how a vertex list is streamed through an in-memory archive: version, word count, packed
 * words, tag, then a box record. Version 1 words are converted on reading, while version 2 words
 * arrive unchanged. Malformed records must raise the archive exception, and indices are checked
 * against the store in a separate call.
 */
#include <gtest/gtest.h>

#include "Geometry/Polylines/BoxedVertexList.h"
#include "Geometry/MemoryArchive.h"
#include "Runtime/Exceptions.h"

namespace {

using GridVal::Make;

TEST(BoxedVertexList, VersionOneWordsAreRewritten) {
  struct Case {
    CGridVal before, after;
  };
  // The rewritten words have a second argument of 1, 3, 9 or 11, that is bit 0 set and bit 2
  // clear; the others must survive even in version 1.
  const Case cases[] = {
      {Make(7, 1, 4), 0x40000007u}, {Make(7, 3, 1), 0x20000007u}, {Make(7, 3, 0), 7u},
      {Make(7, 9, 8), 0x20000007u}, {Make(7, 11, 4), 0x40000007u}, {Make(7, 5, 4), Make(7, 5, 4)},
      {Make(7, 2, 1), Make(7, 2, 1)}, {Make(7, 0, 2), Make(7, 0, 2)}, {Make(7, 7, 1), Make(7, 7, 1)},
  };
  for (int version : {1, 2}) {
    CMemoryGeometryArchive a;
    a.WriteInt(version).WriteInt(static_cast<std::int32_t>(std::size(cases)));
    for (const auto& c : cases) a.WriteInt(static_cast<std::int32_t>(c.before));
    a.WriteInt(12);
    WriteBoxRecord(a, CBox3f({0, 0, 0}, {1, 2, 3}));
    CBoxedVertexList list;
    a >> list;
    ASSERT_EQ(list.words.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i)
      EXPECT_EQ(list.words[i], version == 1 ? cases[i].after : cases[i].before) << i;
    EXPECT_EQ(list.tag, 12);
    EXPECT_EQ(list.box.count, 2);
    EXPECT_EQ(list.box.zmax, 3.0f);
  }
}

TEST(BoxedVertexList, RoundTrip) {
  CBoxedVertexList list;
  list.words = {3, Make(4, 4), 5, 3};
  list.tag = -4;
  list.box.AddPoint({1, 1, 1});
  CMemoryGeometryArchive a;
  a << list;
  // Version and count, four words, the tag, two box integers and six limits make 15 values of 4
  // bytes, 60 in all.
  EXPECT_EQ(a.Bytes().size(), 4u * (2 + 4 + 1 + 2 + 6));
  CBoxedVertexList back;
  a >> back;
  EXPECT_EQ(back.words, list.words);
  EXPECT_EQ(back.tag, -4);
  EXPECT_EQ(back.box.count, 1);
}

TEST(BoxedVertexList, BadRecordsRaiseTheReadError) {
  struct Case {
    const char* name;
    int version, count, boxVersion;
  };
  // A count of 1 << 29 words means 2^31 bytes, which no longer fits a signed 32-bit size.
  const Case cases[] = {{"version 3", 3, 0, 2}, {"negative count", 2, -1, 2}, {"count beyond the stream", 2, 1 << 29, 2},
                        {"box version 3", 2, 0, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CMemoryGeometryArchive a;
    a.WriteInt(c.version).WriteInt(c.count).WriteInt(0).WriteInt(c.boxVersion);
    // These seven zeros complete the box record, so the stream is otherwise whole and only the
    // field under test is wrong.
    for (int i = 0; i < 7; ++i) a.WriteInt(0);
    CBoxedVertexList list;
    list.words = {1, 2};
    try {
      a >> list;
      ADD_FAILURE() << "no error";
    } catch (const CEntityArchiveException& e) {
      EXPECT_EQ(e.MessageId(), ToInt(MessageId::ArchiveNewerVersion));
    }
    // A failed read must not have cleared or resized the caller's list.
    EXPECT_EQ(list.words.size(), 2u);
  }
  CBoxedVertexList list;
  list.words = {0, 9, 0};
  // The largest index is 9, so a store of 10 is just big enough and one of 9 is not.
  EXPECT_NO_THROW(CheckVertexListAgainstStore(list, 10));
  EXPECT_THROW(CheckVertexListAgainstStore(list, 9), CEntityArchiveException);
}

}  // namespace
