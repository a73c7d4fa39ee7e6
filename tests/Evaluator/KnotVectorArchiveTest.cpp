#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Evaluator/KnotVectorArchive.h"
#include "Runtime/Exceptions.h"

namespace {

// Bytes in memory; a read past the end is the archive's too-short error.
class MemoryArchive : public EntityArchive {
public:
  MemoryArchive() : EntityArchive(nullptr, true) {}
  bool WriteEntities(CEntityKey, bool) override { return false; }
  EntityArchive& WriteEntityReference(CEntityKey key) override { return WriteInt(key.Value()); }
  EntityArchive& ReadString(CString&) override { return *this; }
  EntityArchive& ReadEntityReference(CEntityKey& key) override {
    key = CEntityKey(ReadInt());
    return *this;
  }
  EntityArchive& WriteBytes(const void* bytes, std::size_t count) override {
    const auto* b = static_cast<const unsigned char*>(bytes);
    data.insert(data.end(), b, b + count);
    return *this;
  }
  EntityArchive& ReadBytes(void* bytes, std::size_t count) override {
    if (count > data.size() - position) ThrowArchiveException(MessageId::ArchiveTooShort);
    std::memcpy(bytes, data.data() + position, count);
    position += count;
    return *this;
  }

  std::vector<unsigned char> data;
  std::size_t position = 0;
};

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
  ASSERT_EQ(archive.data.size(), 12u + 5 * 8);
  int version = 0;
  std::memcpy(&version, archive.data.data(), 4);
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
