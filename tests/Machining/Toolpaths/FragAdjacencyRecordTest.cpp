// The frag adjacency record: its exact bytes, the refusal of other class versions and of damaged pair lists.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Database/EntityFactory.h"
#include "Machining/Toolpaths/FragAdjacency.h"
#include "Machining/ToolpathClasses.h"
#include "Runtime/Exceptions.h"
#include "Tessellation/TessellationClasses.h"
#include "support/MemoryEntityArchive.h"

namespace {

// Copies each value as four bytes in the machine's own byte order, with no padding, so a record
// can be written down as a list of integers.
std::vector<std::uint8_t> Ints(std::initializer_list<std::int32_t> values) {
  std::vector<std::uint8_t> bytes;
  for (const std::int32_t v : values) {
    std::uint8_t b[4];
    std::memcpy(b, &v, 4);
    bytes.insert(bytes.end(), b, b + 4);
  }
  return bytes;
}

// Gives the message id of the archive exception, or 0 when the record is read without one.
// Exceptions of other types are not caught and fail the test.
int ReadErrorOf(const std::vector<std::uint8_t>& bytes) {
  CFragAdjacency adjacency;
  MemoryEntityArchive in(bytes);
  try {
    adjacency.Read(in);
  } catch (const CEntityArchiveException& e) {
    return e.MessageId();
  }
  return 0;
}

}  // namespace

TEST(FragAdjacencyRecord, WritesVersionBaseCountAndPairsInStoredOrder) {
  CFragAdjacency adjacency;
  adjacency.AddPair(0, 1);
  adjacency.AddPair(3, -1);
  adjacency.AddPair(0, 1);
  MemoryEntityArchive out;
  adjacency.Write(out);
  // After version 2 and base value 3 comes the pair count 3, then six numbers. The repeated pair
  // and the -1 are kept as they were added.
  EXPECT_EQ(out.bytes, Ints({2, 3, 3, 0, 1, 3, -1, 0, 1}));

  CFragAdjacency read;
  MemoryEntityArchive in = out.Reader();
  read.Read(in);
  EXPECT_EQ(in.Left(), 0u);
  EXPECT_EQ(read.pairs, adjacency.pairs);
}

TEST(FragAdjacencyRecord, FactoryMakesTheEntityForItsType) {
  // The factory finds a class by its registered type number, so registration has to come before
  // CreateEntityObject.
  RegisterTessellationEntityClasses();
  RegisterToolpathClasses();
  std::unique_ptr<CEntityBase> made(CreateEntityObject(CFragAdjacency::kTypeNumber));
  ASSERT_NE(dynamic_cast<CFragAdjacency*>(made.get()), nullptr);
  EXPECT_EQ(made->GetTypeNumber(), 9012);
}

TEST(FragAdjacencyRecord, RefusesWhatItCannotUse) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    int message;
  };
  // Both older and newer versions, and a negative count, give ArchiveNewerVersion. The huge count
  // would need about 17 GB for its pairs; it must end in ArchiveTooShort, not in an allocation
  // failure, which ReadErrorOf would let through.
  const Case cases[] = {
      {"older class version", Ints({1, 3, 0}), ToInt(MessageId::ArchiveNewerVersion)},
      {"newer class version", Ints({3, 3, 0}), ToInt(MessageId::ArchiveNewerVersion)},
      {"negative pair count", Ints({2, 3, -1}), ToInt(MessageId::ArchiveNewerVersion)},
      {"count beyond the pairs held", Ints({2, 3, 2, 0, 1}), ToInt(MessageId::ArchiveTooShort)},
      {"huge count", Ints({2, 3, 0x7fffffff, 0, 1}), ToInt(MessageId::ArchiveTooShort)},
      {"half a pair", Ints({2, 3, 1, 0}), ToInt(MessageId::ArchiveTooShort)},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadErrorOf(c.bytes), c.message) << c.what;
}

TEST(FragAdjacencyRecord, EmptyListReadsBack) {
  CFragAdjacency read;
  // Put in beforehand to show that Read replaces the pairs already held instead of adding to them.
  read.AddPair(5, 6);
  MemoryEntityArchive in(Ints({2, 3, 0}));
  read.Read(in);
  EXPECT_TRUE(read.pairs.empty());
}
