/*
 * Checks that a knot vector survives being written to an in-memory archive and read back, and that
 * a malformed record is refused with the expected message id.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Evaluator/Nurbs/KnotVectorArchive.h"
#include "Runtime/Exceptions.h"
#include "support/MemoryEntityArchive.h"

namespace {

using MemoryArchive = MemoryEntityArchive;

// Gives the message id of the refusal, or 0 when the read succeeds, so a bad record that is
// accepted fails the comparison in the caller.
int ArchiveError(MemoryArchive& archive) {
  try {
    CKnotVector knots;
    ReadKnotVector(archive, knots);
  } catch (const CEntityArchiveException& e) {
    return e.MessageId();
  }
  return 0;
}

TEST(KnotVectorArchive, RoundTripsItsRecord) {
  const CKnotVector knots({0, 0, 0.5, 1, 1}, -1);
  MemoryArchive archive;
  WriteKnotVector(archive, knots);
  // Three 4-byte integers (version, first index, count) and then five 8-byte knots make 52 bytes.
  ASSERT_EQ(archive.bytes.size(), 12u + 5 * 8);
  int version = 0;
  std::memcpy(&version, archive.bytes.data(), 4);
  EXPECT_EQ(version, 1);
  CKnotVector read;
  ReadKnotVector(archive, read);
  EXPECT_EQ(read, knots);
}

TEST(KnotVectorArchive, RefusesOtherVersionsAndBadCounts) {
  struct Case {
    const char* name;
    std::int32_t version, first, count;
    int doubles;
    int error;
  };
  const Case cases[] = {
      {"newer version", 2, 0, 1, 1, 8012},
      {"negative count", 1, 0, -1, 0, 8012},
      {"count beyond the bytes", 1, -2, 1000000000, 2, 8009},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryArchive archive;
    archive.WriteInt(c.version).WriteInt(c.first).WriteInt(c.count);
    for (int i = 0; i < c.doubles; ++i) archive.WriteDouble(i);
    EXPECT_EQ(ArchiveError(archive), c.error);
  }
}

}  // namespace
