// The archive writer's bytes are fixed: a database of every record shape (tiny records, strings, own attributes,
// a vanished entity, records written value by value and in one block, records far larger than any buffer or
// compression window) written at each kind of level must give the stored files byte for byte.
// MILLROOK_WRITE_GOLDEN=1 rewrites the stored files instead of comparing.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "CollectionTestSupport.h"
#include "Database/Archive/EntityArchiveFile.h"
#include "Database/EntityCollection.h"
#include "Database/SourceEntity.h"
#include "Files/MemoryMappedFile.h"

using namespace collection_testing;

namespace {

constexpr std::int32_t kBlockCloudType = 7321;

// Values written with one byte call, as large geometry does.
class CBlockCloud : public CEntityBase {
public:
  CBlockCloud() : CEntityBase(kBlockCloudType) {}
  void Write(EntityArchive& archive) const override {
    WriteEntityKey(archive, 1);
    WriteBase(archive);
    archive.WriteInt(static_cast<std::int32_t>(values.size()));
    archive.WriteBytes(values.data(), values.size() * sizeof(float));
  }
  void Read(EntityArchive& archive) override {
    CEntityKey version;
    ReadEntityKey(archive, version);
    ReadBase(archive);
    values.resize(static_cast<std::size_t>(archive.ReadInt()));
    archive.ReadBytes(values.data(), values.size() * sizeof(float));
  }
  std::vector<float> values;
};

std::vector<CVector3f> GridPoints(int count, float step) {
  std::vector<CVector3f> points;
  for (int i = 0; i < count; ++i)
    points.push_back({static_cast<float>(i % 97) * step, static_cast<float>(i / 97) * step, static_cast<float>(i % 13)});
  return points;
}

// Mixed values: compressible in parts, with a stretch of noise that no level shrinks.
std::vector<float> CloudValues(int count, std::uint32_t seed) {
  std::vector<float> values;
  std::uint32_t state = seed;
  for (int i = 0; i < count; ++i) {
    state = state * 1664525u + 1013904223u;
    values.push_back(i % 1000 < 700 ? static_cast<float>(i % 211) * 0.5f : static_cast<float>(state >> 8));
  }
  return values;
}

class ArchiveGoldenBytesTest : public CollectionTestBase, public ::testing::TestWithParam<int> {
protected:
  ArchiveGoldenBytesTest() {
    RegisterEntityClass(kBlockCloudType, [](std::int32_t) -> CEntityBase* { return new CBlockCloud(); });
  }

  std::vector<CEntityKey> FillDatabase() {
    database->SetProjectDirectory(u"/jobs/golden/");
    database->SetProjectComment(u"bytes that never change");
    // Fields that default to the machine, the user and the working folder are fixed, so every checkout and
    // user writes the same bytes.
    database->SetProjectPrefix(u"GOLD");
    database->SetProjectEngineer(u"golden");
    database->SetProjectTapeDirectory(u"/jobs/golden/tapes/");
    database->RaiseInstanceCounts({{5124, 2}});
    const CEntityKey source = CreateSourceEntity(database.get(), u"/cad/golden.stl", u"GOLDEN", u"rev A", 1.0f);
    const CEntityKey tiny = MakePoints(*database, {{1, 2, 3}});
    const CEntityKey gone = MakePoints(*database, {{9, 9, 9}});
    // Value by value: one compressor call per coordinate.
    const CEntityKey medium = MakePoints(*database, GridPoints(9000, 0.25f));
    const auto cloud = [&](int count, std::uint32_t seed) {
      return MakeEntity<CBlockCloud>(*database, kBlockCloudType,
                                     [&](CBlockCloud& c) { c.values = CloudValues(count, seed); });
    };
    // Below, near and well above the output buffer and the compression window.
    const CEntityKey small = cloud(3000, 1);
    const CEntityKey window = cloud(9000, 2);
    const CEntityKey large = cloud(90000, 3);
    CEntityKey attributes;
    EXPECT_TRUE(database->CreateEntity(2, attributes));
    database->SetAttributesKey(medium, attributes);
    const CEntityKey members = MakeEntity<CEntityCollection>(*database, 5106, [&](CEntityCollection& c) {
      c.AddAll(EntityList(false, {tiny, gone, medium, small, large, source}));
    });
    const CEntityKey more = MakeEntity<CEntityCollection>(*database, 5106, [&](CEntityCollection& c) {
      c.AddAll(EntityList(false, {window, tiny, members}));
    });
    database->DeleteEntity(gone);
    return {members, more};
  }
};

TEST_P(ArchiveGoldenBytesTest, WriterGivesTheStoredBytes) {
  const std::vector<CEntityKey> roots = FillDatabase();
  const auto path = folder / "written.kra";
  {
    CMemoryMappedFile file = CMemoryMappedFile::ConstructForWriting(CString::FromUtf8(path.string()), 0);
    CArchiveWriterOptions options;
    options.created = 46100.5;
    options.computerName = CString(u"MILL-01");
    EntityArchiveFile archive(database.get(), &file, GetParam(), options);
    ASSERT_TRUE(archive.Open());
    for (CEntityKey root : roots) ASSERT_TRUE(archive.WriteEntities(root, true));
  }
  const std::string written = ReadFileBytes(path);
  const auto golden = TestDataFolder() / "archives" / ("golden-level" + std::to_string(GetParam()) + ".kra");
  if (const char* rewrite = std::getenv("MILLROOK_WRITE_GOLDEN"); rewrite && std::string(rewrite) == "1") {
    std::ofstream(golden, std::ios::binary) << written;
    GTEST_SKIP() << "rewrote " << golden;
  }
  const std::string expected = ReadFileBytes(golden);
  ASSERT_EQ(written.size(), expected.size());
  std::size_t first = 0;
  while (first < written.size() && written[first] == expected[first]) ++first;
  EXPECT_EQ(first, written.size()) << "first differing byte at " << first;
}

// Stored blocks (0), the fast and the lazy matchers (1, 6) and the slowest (9) each cut blocks their own way.
INSTANTIATE_TEST_SUITE_P(Levels, ArchiveGoldenBytesTest, ::testing::Values(0, 1, 6, 9));

}  // namespace
