#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <unistd.h>

#include "ArchiveFixtureBuilder.h"
#include "CollectionTestSupport.h"
#include "Database/Archive/EntityArchiveFile.h"
#include "Database/EntityAttributes.h"
#include "Database/SourceEntity.h"
#include "Database/TessBoundaryCollection.h"
#include "Files/MemoryMappedFile.h"
#include "Runtime/FileException.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"

using namespace collection_testing;

namespace {

constexpr double kFixedClock = 46001.25;

CArchiveWriterOptions FixedOptions() {
  CArchiveWriterOptions options;
  options.created = kFixedClock;
  options.computerName = CString();
  return options;
}

// Writes the keys recursively, in order; returns the writer's key-to-index map.
std::map<CEntityKey, std::int32_t> WriteArchive(CEntityDatabase& database, const std::vector<CEntityKey>& keys,
                                               const std::filesystem::path& path, int level,
                                               const CArchiveWriterOptions& options = FixedOptions()) {
  CMemoryMappedFile file = CMemoryMappedFile::ConstructForWriting(CString::FromUtf8(path.string()), 0);
  EntityArchiveFile archive(&database, &file, level, options);
  EXPECT_TRUE(archive.Open());
  for (CEntityKey key : keys) archive.WriteEntities(key, true);
  return archive.WrittenIndexes();
}

struct LoadOutcome {
  bool opened = false;
  int openFailure = 0;
  int loadError = 0;
  CArchiveLoadReport report;
  std::map<std::int32_t, CEntityKey> keys;
  ArchiveHeaderRecord header;
};

LoadOutcome LoadArchive(CEntityDatabase* database, const std::filesystem::path& path, bool otherProduct = false,
                        const std::function<void(EntityArchiveFile&)>& beforeLoad = {},
                        CMemoryMappedFile::ReadPattern pattern = CMemoryMappedFile::ReadPattern::Whole) {
  LoadOutcome outcome;
  CMemoryMappedFile file = CMemoryMappedFile::ConstructForReading(CString::FromUtf8(path.string()), pattern);
  EntityArchiveFile archive(database, &file);
  outcome.opened = archive.Open(otherProduct);
  outcome.openFailure = archive.OpenFailure();
  if (outcome.opened) {
    if (beforeLoad) beforeLoad(archive);
    try {
      archive.LoadAll();
    } catch (const CEntityArchiveException& error) {
      outcome.loadError = error.MessageId();
    }
  }
  outcome.report = archive.LoadReport();
  outcome.keys = archive.LoadedKeys();
  outcome.header = archive.Properties().header;
  return outcome;
}

// An entity's record with its references turned into archive indexes, for comparing two databases.
class CIndexedRecord : public CMemoryArchive {
public:
  explicit CIndexedRecord(std::function<std::int32_t(CEntityKey)> indexOf) : indexOf_(std::move(indexOf)) {}
  EntityArchive& WriteEntityReference(CEntityKey key) override { return WriteInt(indexOf_(key)); }

private:
  std::function<std::int32_t(CEntityKey)> indexOf_;
};

std::vector<std::uint8_t> RecordOf(CEntityDatabase& database, CEntityKey key,
                                   const std::function<std::int32_t(CEntityKey)>& indexOf) {
  CIndexedRecord record(indexOf);
  CDtbObjectPtrR<CEntityBase> entity = database.OpenForRead(key, true);
  if (!entity) return {};
  record.WriteInt(entity->GetTypeNumber());
  entity->Write(record);
  return record.bytes;
}

class EntityArchiveFileTest : public CollectionTestBase, public ::testing::Test {
protected:
  std::unique_ptr<CEntityDatabase> FreshDatabase() { return std::make_unique<CEntityDatabase>(QuietOptions(folder)); }

  // Loads the archive through both ways of opening its file; every point entity in `expected` comes back with
  // exactly its points, and `alsoCheck` (original key, loaded database, loaded key) looks at more of it.
  void ExpectPointsLoadBothWays(
      const std::filesystem::path& path, const std::map<CEntityKey, std::int32_t>& written,
      const std::map<CEntityKey, const std::vector<CVector3f>*>& expected,
      const std::function<void(CEntityKey, CEntityDatabase&, CEntityKey)>& alsoCheck = {}) {
    for (const auto pattern : {CMemoryMappedFile::ReadPattern::Whole, CMemoryMappedFile::ReadPattern::Pieces}) {
      SCOPED_TRACE(pattern == CMemoryMappedFile::ReadPattern::Whole ? "whole" : "pieces");
      auto loaded = FreshDatabase();
      const LoadOutcome outcome = LoadArchive(loaded.get(), path, false, {}, pattern);
      ASSERT_TRUE(outcome.opened);
      EXPECT_EQ(outcome.loadError, 0);
      EXPECT_FALSE(outcome.report.IsDamaged());
      for (const auto& [key, points] : expected) {
        const CEntityKey copyKey = outcome.keys.at(written.at(key));
        CDtbObjectPtrR<CEntityBase> copy = loaded->OpenForRead(copyKey, true);
        ASSERT_TRUE(copy);
        const auto& read = dynamic_cast<const CPointsEntity&>(*copy).points;
        ASSERT_EQ(read.size(), points->size());
        EXPECT_EQ(std::memcmp(read.data(), points->data(), read.size() * sizeof(CVector3f)), 0);
        if (alsoCheck) alsoCheck(key, *loaded, copyKey);
      }
    }
  }
};

TEST_F(EntityArchiveFileTest, EmptyArchiveHasTheFixedLayout) {
  // Without a database the project settings are all empty.
  const auto path = folder / "empty.kra";
  {
    CMemoryMappedFile file = CMemoryMappedFile::ConstructForWriting(CString::FromUtf8(path.string()), 0);
    EntityArchiveFile archive(nullptr, &file, 6, FixedOptions());
    ASSERT_TRUE(archive.Open());
  }
  const std::string bytes = ReadFileBytes(path);
  ASSERT_EQ(bytes.size(), 130u);
  EXPECT_EQ(bytes.substr(0, 16), std::string("KESTRUM Archive", 16));
  EXPECT_EQ(GetInt(bytes, 16), 4);
  EXPECT_EQ(GetInt(bytes, 20), 118);  // directory position
  EXPECT_EQ(GetInt(bytes, 24), 8);    // directory body: version and count
  EXPECT_EQ(GetInt(bytes, 28), 82);   // properties record
  EXPECT_EQ(static_cast<std::uint32_t>(GetInt(bytes, 32)), ArchiveCrc::Of(bytes.data() + 36, 82));
  EXPECT_EQ(static_cast<std::uint32_t>(GetInt(bytes, 118)), ArchiveCrc::Of(bytes.data() + 122, 8));
  EXPECT_EQ(GetInt(bytes, 122), 2);
  EXPECT_EQ(GetInt(bytes, 126), 0);
  // The computer name is an empty string: its count alone stands in the record.
  EXPECT_EQ(GetInt(bytes, 36 + 16), 0);

  const LoadOutcome loaded = LoadArchive(database.get(), path);
  EXPECT_TRUE(loaded.opened);
  EXPECT_EQ(loaded.header.created, kFixedClock);
  EXPECT_EQ(loaded.header.writerVersion, CString(u"1,0,0,0"));
}

// ---- round trip ----

struct RoundTripDatabase {
  std::vector<CEntityKey> roots;
};

RoundTripDatabase FillRoundTripDatabase(CEntityDatabase& database) {
  RoundTripDatabase made;
  database.SetProjectDirectory(u"/jobs/mould/");
  database.SetProjectEngineer(u"A. Fräser");
  database.SetTapeNumberOffset(40);
  database.SetSparkGap(0.05);
  database.RaiseInstanceCounts({{5124, 3}, {5140, 1}});

  const CEntityKey source = CreateSourceEntity(&database, u"/cad/part.igs", u"PART", u"rev B", 25.4f);
  const CEntityKey p1 = MakePoints(database, {{0, 0, 0}, {1, 2, 3}});
  const CEntityKey p2 = MakePoints(database, {{-1, 5, 2}});
  const CEntityKey p3 = MakePoints(database, {{4, 4, -4}, {2, 2, 2}, {3, 1, 0}});
  // p2 gets attributes of its own; the others share their type's.
  CEntityKey privateAttributes;
  EXPECT_TRUE(database.CreateEntity(2, privateAttributes));
  {
    CDtbObjectPtrW<CEntityBase> attributes = database.OpenForWrite(privateAttributes, true);
    auto* own = dynamic_cast<CEntityAttributes*>(attributes.get());
    own->SetName(u"datum surface");
    own->SetLevel(12);
    own->SetDescribedType(kPointsType);
  }
  database.SetAttributesKey(p2, privateAttributes);

  const CEntityKey sorted = MakeEntity<CEntityCollection>(database, 5106, [&](CEntityCollection& c) {
    c.SortUnique();
    c.AddAll(EntityList(false, {p3, p1, p3, p2}));
  });
  const CEntityKey unsorted = MakeEntity<CEntityCollection>(database, 5106, [&](CEntityCollection& c) {
    c.AddAll(EntityList(false, {p3, p1, p3, source}));
  });
  CEntityKey cycleA = MakeEntity<CEntityCollection>(database, 5106, [&](CEntityCollection&) {});
  const CEntityKey cycleB = MakeEntity<CEntityCollection>(database, 5106, [&](CEntityCollection& c) { c.Add(cycleA); });
  MakeEntity<CEntityCollection>(database, 5106, [&](CEntityCollection&) {});
  {
    CDtbObjectPtrW<CEntityBase> a = database.OpenForWrite(cycleA, true);
    dynamic_cast<CEntityCollection*>(a.get())->Add(cycleB);
  }
  const CEntityKey plans = MakeEntity<CPlanCollection>(database, 5109, [&](CPlanCollection& c) { c.Add(cycleA); });
  const CEntityKey tess = MakeEntity<CTessCollection>(database, 5107, [&](CTessCollection& c) {
    c.AddAll(EntityList(false, {p1, p3}));
  });
  const CEntityKey surfaces = MakeEntity<CTessSurfaceCollection>(database, 5093, [&](CTessSurfaceCollection& c) {
    c.rotationA = 0.5;
    c.rotationC = -0.25;
    c.Add(p2);
  });
  RealList feedrates;
  feedrates.Append(1500.0);
  feedrates.Append(250.5);
  const CToolpathToolData tool(1.0, 10.0, 0.1, 5.0, 30.0, 12.0, 1, 60.0, 0.0, 0.3, 0.0, feedrates, 0.2, 0.1, 2.5);
  const CEntityKey boundary = MakeEntity<CTessBoundaryCollection>(database, 5103, [&](CTessBoundaryCollection& c) {
    c.toolData = CToolpathToolData::Unset(0.1, 0.2, 0.3);
    c.Add(p1);
  });
  const CEntityKey passes = MakeEntity<CMachiningPassesCollection>(database, 5108, [&](CMachiningPassesCollection& c) {
    c.toolData = tool;
    c.associatedKey1 = boundary;
    c.associatedKey2 = source;
    c.Add(p3);
  });
  const CEntityKey toolpath = MakeEntity<CTessToolpathCollection>(database, 5104, [&](CTessToolpathCollection& c) {
    c.toolData = tool;
    c.toolData.SetShaftProfile(feedrates);
    c.associatedKey1 = passes;
    c.associatedKey2 = p2;
    c.cuttingData = CToolpathCuttingData(7, 0.5, 12000.0, 1, 2, 9000.0, 300.0, 400.0, 1200.0, feedrates);
    c.AddAll(EntityList(false, {p2, p1}));
  });
  const CEntityKey editable = MakeEntity<CEditableBoundaryCollection>(database, 5116, [&](CEditableBoundaryCollection& c) {
    c.toolData = tool;
    c.Add(p2);
  });
  const CEntityKey holes = MakeEntity<CHoleDataCollection>(database, 5058, [&](CHoleDataCollection& c) { c.Add(p1); });
  made.roots = {sorted, unsorted, plans, tess, surfaces, toolpath, editable, holes, source};
  return made;
}

class ArchiveRoundTripTest : public EntityArchiveFileTest, public ::testing::WithParamInterface<int> {};

TEST_P(ArchiveRoundTripTest, LoadsEveryEntityAndWritesTheSameBytesAgain) {
  const RoundTripDatabase made = FillRoundTripDatabase(*database);
  const auto firstPath = folder / "first.kra";
  const std::map<CEntityKey, std::int32_t> written = WriteArchive(*database, made.roots, firstPath, GetParam());

  auto loaded = FreshDatabase();
  const LoadOutcome outcome = LoadArchive(loaded.get(), firstPath);
  ASSERT_TRUE(outcome.opened);
  EXPECT_EQ(outcome.loadError, 0);
  EXPECT_FALSE(outcome.report.IsDamaged());
  EXPECT_EQ(outcome.header.projectEngineer, CString(u"A. Fräser"));
  EXPECT_EQ(outcome.header.projectTapeNumberOffset, 40);
  EXPECT_EQ(outcome.header.planInstanceCounters, database->PlanInstanceCounters());

  std::map<CEntityKey, std::int32_t> loadedIndex;
  for (const auto& [index, key] : outcome.keys)
    if (!key.IsNull()) loadedIndex[key] = index;
  auto originalIndexOf = [&](CEntityKey key) { return key.IsNull() ? 0 : written.at(key); };
  auto loadedIndexOf = [&](CEntityKey key) { return key.IsNull() ? 0 : loadedIndex.at(key); };
  for (const auto& [original, index] : written) {
    if (original.IsNull()) continue;
    SCOPED_TRACE(index);
    ASSERT_TRUE(outcome.keys.contains(index));
    const CEntityKey copy = outcome.keys.at(index);
    ASSERT_FALSE(copy.IsNull());
    EXPECT_EQ(RecordOf(*loaded, copy, loadedIndexOf), RecordOf(*database, original, originalIndexOf));
    // Own attributes come back as the copy's own; shared ones as the type's shared attributes.
    const CEntityKey attributes = database->GetAttributesKey(original);
    const std::int32_t type = database->GetEntityTypeNumber(original);
    if (type == 2) continue;
    if (attributes != database->GetTypeAttributes(type)) {
      EXPECT_EQ(loaded->GetAttributesKey(copy), outcome.keys.at(written.at(attributes)));
    } else {
      EXPECT_EQ(loaded->GetAttributesKey(copy), loaded->GetTypeAttributes(type));
    }
  }

  std::vector<CEntityKey> loadedRoots;
  for (CEntityKey root : made.roots) loadedRoots.push_back(outcome.keys.at(written.at(root)));
  // What the loader takes over from the properties record.
  loaded->SetProjectDirectory(outcome.header.projectDirectory);
  loaded->SetProjectPrefix(outcome.header.projectPrefix);
  loaded->SetProjectEngineer(outcome.header.projectEngineer);
  loaded->SetProjectTapeDirectory(outcome.header.projectTapeDirectory);
  loaded->SetTapeNumberOffset(outcome.header.projectTapeNumberOffset);
  loaded->SetSparkGap(outcome.header.sparkGap);
  loaded->SetProjectComment(outcome.header.projectComment);
  loaded->SetPlanDefaultsProfileName(outcome.header.planDefaultsProfileName);
  loaded->RaiseInstanceCounts(outcome.header.planInstanceCounters);
  const auto secondPath = folder / "second.kra";
  WriteArchive(*loaded, loadedRoots, secondPath, GetParam());
  EXPECT_EQ(ReadFileBytes(secondPath), ReadFileBytes(firstPath));
}

INSTANTIATE_TEST_SUITE_P(Levels, ArchiveRoundTripTest, ::testing::Values(0, 6, 9));

// Records are read from a copy of their own up to a size and in place beyond it; a large record referenced
// from a small one, beside another small one, loads the same either way and however the file was opened.
TEST_F(EntityArchiveFileTest, RecordsTooLargeToCopyLoadInPlaceBesideCopiedOnes) {
  std::vector<CVector3f> many;
  std::uint32_t noise = 12345;
  for (int i = 0; i < 600000; ++i) {
    noise = noise * 1664525u + 1013904223u;
    many.push_back({static_cast<float>(noise % 100003), static_cast<float>(i), static_cast<float>(noise >> 7)});
  }
  const std::vector<CVector3f> few = {{1, 2, 3}, {4, 5, 6}};
  const CEntityKey large = MakePoints(*database, many);
  const CEntityKey small = MakePoints(*database, few);
  const CEntityKey collection = MakeEntity<CEntityCollection>(*database, 5106, [&](CEntityCollection& c) {
    c.AddAll(EntityList(false, {small, large, small}));
  });
  const std::map<CEntityKey, const std::vector<CVector3f>*> expected = {{large, &many}, {small, &few}};
  for (const int level : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "level " << level);
    const auto path = folder / ("large" + std::to_string(level) + ".kra");
    const std::map<CEntityKey, std::int32_t> written = WriteArchive(*database, {collection}, path, level);
    ASSERT_GT(std::filesystem::file_size(path), 4u << 20);
    ASSERT_NO_FATAL_FAILURE(ExpectPointsLoadBothWays(path, written, expected));
  }
}

// Records are read ahead in stretches that grow while records follow each other, one stretch per nesting depth.
// Records of every size around the stretch lengths, at three depths, some reached out of file order through
// attributes of their own, load with exactly the points they were written with.
TEST_F(EntityArchiveFileTest, RecordsReadAheadLoadExactlyAtEveryDepthAndSize) {
  // Points per record: a record holds 12 bytes a point and about 40 more.
  const int sizes[] = {1, 1300, 1362, 1363, 1364, 2, 2730, 5460, 10920, 21840, 21841, 5, 43000, 3, 700, 90000, 1, 1};
  std::map<CEntityKey, std::vector<CVector3f>> expected;
  std::uint32_t noise = 777;
  auto makePoints = [&](int count) {
    std::vector<CVector3f> points;
    for (int i = 0; i < count; ++i) {
      noise = noise * 1664525u + 1013904223u;
      points.push_back({static_cast<float>(noise % 9973), static_cast<float>(i), static_cast<float>(noise >> 9)});
    }
    const CEntityKey key = MakePoints(*database, points);
    expected[key] = std::move(points);
    return key;
  };
  std::vector<CEntityKey> outer, inner;
  for (std::size_t i = 0; i < std::size(sizes); ++i) {
    const CEntityKey key = makePoints(sizes[i]);
    (i % 2 ? outer : inner).push_back(key);
    if (i % 5 == 0) {
      // Its own attributes are written after every record of its depth, and load in the middle of them.
      CEntityKey attributes;
      ASSERT_TRUE(database->CreateEntity(2, attributes));
      database->SetAttributesKey(key, attributes);
    }
  }
  const CEntityKey nested = MakeEntity<CEntityCollection>(*database, 5106, [&](CEntityCollection& c) {
    for (CEntityKey key : inner) c.Add(key);
  });
  outer.insert(outer.begin() + 3, nested);
  const CEntityKey root = MakeEntity<CEntityCollection>(*database, 5106, [&](CEntityCollection& c) {
    for (CEntityKey key : outer) c.Add(key);
  });
  std::map<CEntityKey, const std::vector<CVector3f>*> expectedPoints;
  for (const auto& [key, points] : expected) expectedPoints[key] = &points;
  for (const int level : {0, 6}) {
    SCOPED_TRACE(testing::Message() << "level " << level);
    const auto path = folder / ("ahead" + std::to_string(level) + ".kra");
    const std::map<CEntityKey, std::int32_t> written = WriteArchive(*database, {root}, path, level);
    const auto sameAttributeKind = [&](CEntityKey key, CEntityDatabase& loaded, CEntityKey copy) {
      const bool ownAttributes = database->GetAttributesKey(key) != database->GetTypeAttributes(kPointsType);
      EXPECT_EQ(loaded.GetAttributesKey(copy) != loaded.GetTypeAttributes(kPointsType), ownAttributes);
    };
    ASSERT_NO_FATAL_FAILURE(ExpectPointsLoadBothWays(path, written, expectedPoints, sameAttributeKind));
  }
}

TEST_F(EntityArchiveFileTest, EntityDeletedBeforeWritingLoadsAsNull) {
  const CEntityKey gone = MakePoints(*database, {{1, 1, 1}});
  const CEntityKey collection = MakeEntity<CEntityCollection>(*database, 5106, [&](CEntityCollection& c) {
    c.Add(gone);
  });
  database->DeleteEntity(gone);
  const auto path = folder / "vanished.kra";
  WriteArchive(*database, {collection}, path, 6);
  auto loaded = FreshDatabase();
  const LoadOutcome outcome = LoadArchive(loaded.get(), path);
  ASSERT_TRUE(outcome.opened);
  EXPECT_FALSE(outcome.report.IsDamaged());
  CDtbObjectPtrR<CEntityBase> copy = loaded->OpenForRead(outcome.keys.at(1), true);
  const auto* copied = dynamic_cast<const CEntityCollection*>(copy.get());
  ASSERT_NE(copied, nullptr);
  const auto* members = &copied->members;
  ASSERT_EQ(members->GetCount(), 1);
  EXPECT_TRUE((*members)[0].IsNull());
}

TEST_F(EntityArchiveFileTest, WriterRefusesToPassThe32BitPositions) {
  std::vector<CVector3f> many(1000, CVector3f{1, 2, 3});
  const CEntityKey big = MakePoints(*database, many);
  CArchiveWriterOptions options = FixedOptions();
  options.maxFileSize = 4000;
  const auto path = folder / "limit.kra";
  CMemoryMappedFile file = CMemoryMappedFile::ConstructForWriting(CString::FromUtf8(path.string()), 0);
  EntityArchiveFile archive(database.get(), &file, 0, options);
  ASSERT_TRUE(archive.Open());
  EXPECT_THROW(archive.WriteEntities(big, true), CFileException);
  EXPECT_FALSE(archive.IsOpen());
}

TEST_F(EntityArchiveFileTest, LevelOutsideZlibsRangeFailsOpen) {
  const auto path = folder / "level.kra";
  CMemoryMappedFile file = CMemoryMappedFile::ConstructForWriting(CString::FromUtf8(path.string()), 0);
  EntityArchiveFile archive(database.get(), &file, 12, FixedOptions());
  EXPECT_FALSE(archive.Open());
}

// ---- damaged and foreign files ----

std::string PointsPayload(std::int32_t attributesIndex = 0, bool withAttributes = true) {
  CByteWriter w;
  w.Int(1).Int(3).Int(1).Float(1).Float(2).Float(3);
  if (withAttributes) w.Int(attributesIndex);
  return w.bytes;
}

std::string CollectionPayload(std::vector<std::int32_t> members, bool withAttributes = true,
                              std::optional<std::int32_t> count = std::nullopt) {
  CByteWriter w;
  w.Int(2).Int(3).Int(0).Int(count.value_or(static_cast<std::int32_t>(members.size())));
  for (std::int32_t member : members) w.Int(member);
  if (withAttributes) w.Int(0);
  return w.bytes;
}

CArchiveFixture CleanFixture() {
  CArchiveFixture fixture;
  fixture.records = {{1, 5106, CollectionPayload({2, 3})}, {2, kPointsType, PointsPayload()},
                     {3, kPointsType, PointsPayload()}};
  return fixture;
}

struct DamageCase {
  const char* name;
  std::function<void(CArchiveFixture&)> change;
  bool opens;
  int openFailure;
  int loadError;
  int modified;
  int failed;
  int retired;
  // How many of the three usual records (1 collection, 2 and 3 points) end with an entity.
  int loadedEntities;
  int unreferencedVanished = 0;
};

std::size_t RecordOffset(const std::string& file, std::size_t directoryPosition, int entry) {
  std::int64_t offset = 0;
  std::memcpy(&offset, file.data() + directoryPosition + 12 + 28 * entry + 4, 8);
  return static_cast<std::size_t>(offset);
}

void RefreshDirectoryCrc(std::string& file, std::size_t directoryPosition) {
  const std::int32_t length = GetInt(file, 24);
  PutInt(file, directoryPosition,
         static_cast<std::int32_t>(ArchiveCrc::Of(file.data() + directoryPosition + 4, length)));
}

// Overwrites `bytes` bytes at `field` of directory entry `entry` with `value`, keeping the directory's checksum
// right: the damage of a crafted file, not of a broken disk.
std::function<void(std::string&, std::size_t)> BlankEntryField(int entry, std::size_t field, std::size_t bytes,
                                                                std::int64_t value = 0) {
  return [=](std::string& b, std::size_t d) {
    std::memcpy(b.data() + d + 12 + 28 * entry + field, &value, bytes);
    RefreshDirectoryCrc(b, d);
  };
}

const DamageCase kDamageCases[] = {
    {"Clean", [](auto&) {}, true, 0, 0, 0, 0, 0, 3},
    {"FlippedRecordByte",
     [](auto& f) { f.damage = [](std::string& b, std::size_t d) { b[RecordOffset(b, d, 1) + 3] ^= 0x40; }; },
     true, 0, 0, 1, 0, 0, 2},
    {"StoredIndexDisagrees", [](auto& f) { f.records[2].storedIndex = 7; }, true, 0, 0, 1, 0, 0, 2},
    {"BadPropertiesChecksum", [](auto& f) { f.damage = [](std::string& b, std::size_t) { b[40] ^= 1; }; },
     false, 8011, 0, 0, 0, 0, 0},
    {"BadDirectoryChecksum", [](auto& f) { f.damage = [](std::string& b, std::size_t d) { b[d + 9] ^= 1; }; },
     false, 8011, 0, 0, 0, 0, 0},
    {"Truncated", [](auto& f) { f.damage = [](std::string& b, std::size_t) { b.resize(b.size() - 10); }; },
     false, 8009, 0, 0, 0, 0, 0},
    {"ShorterThanTheIdentification", [](auto& f) { f.damage = [](std::string& b, std::size_t) { b.resize(15); }; },
     false, 0, 0, 0, 0, 0, 0},
    {"IdentificationWithoutItsZero", [](auto& f) { f.identification.back() = 'X'; }, false, 0, 0, 0, 0, 0, 0},
    {"NewerFormatVersion", [](auto& f) { f.formatVersion = 5; }, false, 8012, 0, 0, 0, 0, 0},
    {"NegativeDirectoryPosition",
     [](auto& f) { f.damage = [](std::string& b, std::size_t) { PutInt(b, 20, -8); }; }, false, 8010, 0, 0, 0, 0, 0},
    {"DirectoryPastTheEnd",
     [](auto& f) { f.damage = [](std::string& b, std::size_t) { PutInt(b, 24, 0x7ffffff0); }; },
     false, 8009, 0, 0, 0, 0, 0},
    {"HugePropertiesLength",
     [](auto& f) { f.damage = [](std::string& b, std::size_t) { PutInt(b, 28, 0x7ffffff0); }; },
     false, 8009, 0, 0, 0, 0, 0},
    {"DirectoryInsideTheProperties",
     [](auto& f) { f.damage = [](std::string& b, std::size_t) { PutInt(b, 20, 40); }; }, false, 8010, 0, 0, 0, 0, 0},
    {"UnknownPropertiesVersion", [](auto& f) { f.propertiesVersion = 9; }, false, 8012, 0, 0, 0, 0, 0},
    {"UnknownDirectoryVersion", [](auto& f) { f.directoryVersion = 3; }, false, 8012, 0, 0, 0, 0, 0},
    {"HugeDirectoryCount",
     [](auto& f) {
       f.damage = [](std::string& b, std::size_t d) {
         PutInt(b, d + 8, 0x10000000);
         RefreshDirectoryCrc(b, d);
       };
     },
     false, 8009, 0, 0, 0, 0, 0},
    {"NegativeDirectoryCount",
     [](auto& f) {
       f.damage = [](std::string& b, std::size_t d) {
         PutInt(b, d + 8, -3);
         RefreshDirectoryCrc(b, d);
       };
     },
     false, 8010, 0, 0, 0, 0, 0},
    {"RecordPastTheEnd",
     [](auto& f) {
       f.damage = [](std::string& b, std::size_t d) {
         const std::int64_t length = 1 << 20;
         std::memcpy(b.data() + d + 12 + 28 * 2 + 12, &length, 8);
         RefreshDirectoryCrc(b, d);
       };
     },
     true, 0, 8009, 0, 1, 0, 1},
    {"DanglingIndex", [](auto& f) { f.records[0].payload = CollectionPayload({2, 9}); }, true, 0, 0, 0, 1, 0, 2},
    {"UnknownType", [](auto& f) { f.records[1].type = 7777; }, true, 0, 0, 0, 1, 0, 2},
    {"UncreatableType", [](auto& f) { f.records[2].type = 5146; }, true, 0, 8013, 0, 1, 0, 1},
    {"RetiredType", [](auto& f) { f.records[2].type = 5080; }, true, 0, 0, 0, 0, 1, 2},
    {"VanishedEntity", [](auto& f) { f.records[2].vanished = true; }, true, 0, 0, 0, 0, 0, 2},
    // The writer leaves the vanished-entity entry only where a record referred to the entity.
    {"VanishedEntityNobodyRefersTo",
     [](auto& f) {
       f.records[0].payload = CollectionPayload({2});
       f.records[2].vanished = true;
     },
     true, 0, 0, 0, 0, 0, 2, 1},
    {"EntryWithoutAnOffset", [](auto& f) { f.damage = BlankEntryField(1, 4, 8); }, false, 8012, 0, 0, 0, 0, 0},
    {"EntryWithANegativeLength", [](auto& f) { f.damage = BlankEntryField(2, 12, 8, -1); }, false, 8012, 0, 0, 0, 0, 0},
    {"EntryWithAZeroLength", [](auto& f) { f.damage = BlankEntryField(0, 12, 8); }, false, 8012, 0, 0, 0, 0, 0},
    {"NegativeMemberCount", [](auto& f) { f.records[0].payload = CollectionPayload({2}, true, -5); },
     true, 0, 0, 0, 1, 0, 2},
    {"HugeMemberCount", [](auto& f) { f.records[0].payload = CollectionPayload({2}, true, 0x7fffffff); },
     true, 0, 0, 0, 1, 0, 2},
    {"RecordCutShort", [](auto& f) { f.records[1].payload = PointsPayload().substr(0, 10); }, true, 0, 0, 0, 1, 0, 2},
};

class ArchiveDamageTest : public EntityArchiveFileTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(ArchiveDamageTest, HasItsExactOutcome) {
  const DamageCase& c = GetParam();
  CArchiveFixture fixture = CleanFixture();
  c.change(fixture);
  const auto path = folder.Write("damaged.kra", fixture.Build());
  const LoadOutcome outcome = LoadArchive(database.get(), path);
  EXPECT_EQ(outcome.opened, c.opens);
  EXPECT_EQ(outcome.openFailure, c.openFailure);
  EXPECT_EQ(outcome.loadError, c.loadError);
  EXPECT_EQ(outcome.report.modifiedRecords, c.modified);
  EXPECT_EQ(outcome.report.failedEntities, c.failed);
  EXPECT_EQ(outcome.report.retiredRecords, c.retired);
  EXPECT_EQ(outcome.report.unreferencedVanished, c.unreferencedVanished);
  EXPECT_EQ(outcome.report.IsDamaged(), c.modified + c.failed + c.unreferencedVanished > 0);
  int loadedEntities = 0;
  for (std::int32_t index : {1, 2, 3}) {
    const auto found = outcome.keys.find(index);
    if (found != outcome.keys.end() && !found->second.IsNull()) {
      ++loadedEntities;
      EXPECT_NE(database->GetEntityTypeNumber(found->second), 1);
    }
  }
  EXPECT_EQ(loadedEntities, c.loadedEntities);
  // Every record passed over for damage leaves one line in the log.
  EXPECT_EQ(log.Count(LoadResourceString(MessageId::ArchiveModified)), c.modified);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ArchiveDamageTest, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The main program may overwrite an archive while the kernel reads it: the records past the new end are lost,
// and the load says the file is too short instead of faulting.
TEST_F(EntityArchiveFileTest, AnArchiveCutShortWhileItLoadsIsTooShort) {
  CArchiveFixture fixture = CleanFixture();
  // Records big enough to lie on pages of their own.
  for (std::int32_t index = 2; index < 40; ++index) {
    CByteWriter w;
    w.Int(1).Int(3).Int(2000);
    for (int k = 0; k < 6000; ++k) w.Float(static_cast<float>(k * index % 977));
    w.Int(0);
    fixture.records.push_back({index + 10, kPointsType, w.bytes});
  }
  const std::string bytes = fixture.Build();
  const auto path = folder.Write("shrinking.kra", bytes);
  const LoadOutcome outcome = LoadArchive(database.get(), path, false, [&](EntityArchiveFile&) {
    ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(bytes.size() / 3)), 0);
  });
  ASSERT_TRUE(outcome.opened);
  EXPECT_EQ(outcome.loadError, 8009);
}

TEST_F(EntityArchiveFileTest, ReferenceToAMissingIndexAtTheTopLevelIsCorrupt) {
  const auto path = folder.Write("top.kra", CleanFixture().Build());
  CMemoryMappedFile file = CMemoryMappedFile::ConstructForReading(CString::FromUtf8(path.string()));
  EntityArchiveFile archive(database.get(), &file);
  ASSERT_TRUE(archive.Open());
  EXPECT_EQ(ArchiveErrorOf([&] { archive.LoadEntity(99); }), 8010);
  EXPECT_TRUE(archive.LoadEntity(0).IsNull());
}

TEST_F(EntityArchiveFileTest, DeepReferenceChainsAreCutInsteadOfRunningTheStackOut) {
  CArchiveFixture fixture;
  const int depth = kMaxArchiveLoadDepth + 20;
  for (int index = 1; index <= depth; ++index)
    fixture.records.push_back({index, 5106, CollectionPayload(index < depth ? std::vector<std::int32_t>{index + 1}
                                                                             : std::vector<std::int32_t>{})});
  const auto path = folder.Write("deep.kra", fixture.Build());
  const LoadOutcome outcome = LoadArchive(database.get(), path);
  ASSERT_TRUE(outcome.opened);
  EXPECT_EQ(outcome.loadError, 0);
  EXPECT_EQ(outcome.report.failedEntities, 1);
  EXPECT_FALSE(outcome.keys.at(1).IsNull());
}

TEST_F(EntityArchiveFileTest, NewerWriterSkipsTheKindsItDoesNotKnow) {
  CArchiveFixture fixture;
  fixture.identification = CArchiveFixture::OtherProductIdentification();
  fixture.writerVersion = u"5.1.200";
  fixture.records = {{1, 5106, CollectionPayload({2})}, {2, 5091, PointsPayload()}};
  const auto path = folder.Write("newer.pwa", fixture.Build());
  const LoadOutcome outcome =
      LoadArchive(database.get(), path, true, [](EntityArchiveFile& archive) { archive.WarnIfNewerWriter(); });
  ASSERT_TRUE(outcome.opened);
  EXPECT_EQ(outcome.report.skippedNewerRecords, 2);  // once through the reference, once from the directory
  EXPECT_TRUE(outcome.keys.find(2) == outcome.keys.end());
  EXPECT_EQ(log.Count(u"warning: Database file is from PR Version 5.1. All unrecognised entities will be ignored"), 1);
}

struct OtherProductCase {
  std::int32_t version;
  bool recognisedOnly;
  bool opens;
};

class OtherProductArchiveTest : public EntityArchiveFileTest, public ::testing::WithParamInterface<OtherProductCase> {};

TEST_P(OtherProductArchiveTest, ReadsVersionsThreeAndFour) {
  const OtherProductCase& c = GetParam();
  CArchiveFixture fixture;
  fixture.identification = CArchiveFixture::OtherProductIdentification();
  fixture.formatVersion = c.version;
  fixture.propertiesVersion = c.version == 3 ? 3 : 4;
  // Attributes references follow the entity data from format version 4 on.
  const bool attributes = c.version == 4;
  fixture.records = {{1, 5106, CollectionPayload({2, 3}, attributes)}, {2, kPointsType, PointsPayload(0, attributes)},
                     {3, kPointsType, PointsPayload(0, attributes)}};
  const auto path = folder.Write("other.pwa", fixture.Build());
  {
    CMemoryMappedFile file = CMemoryMappedFile::ConstructForReading(CString::FromUtf8(path.string()));
    EntityArchiveFile probe(nullptr, &file);
    EXPECT_EQ(probe.IsOtherProductArchive(), c.recognisedOnly);
  }
  {
    // Never read as an own archive.
    EXPECT_FALSE(LoadArchive(database.get(), path, false).opened);
  }
  const LoadOutcome outcome = LoadArchive(database.get(), path, true);
  EXPECT_EQ(outcome.opened, c.opens);
  EXPECT_EQ(outcome.openFailure, 0);
  if (!c.opens) return;
  EXPECT_FALSE(outcome.report.IsDamaged());
  EXPECT_EQ(outcome.header.projectTapeDirectory, CString(c.version == 3 ? u"/projects/a" : u"/tapes"));
  CDtbObjectPtrR<CEntityBase> collection = database->OpenForRead(outcome.keys.at(1), true);
  const auto& members = dynamic_cast<const CEntityCollection*>(collection.get())->members;
  EXPECT_EQ(members.Elements(), (std::vector<CEntityKey>{outcome.keys.at(2), outcome.keys.at(3)}));
}

INSTANTIATE_TEST_SUITE_P(Versions, OtherProductArchiveTest,
                         ::testing::Values(OtherProductCase{1, true, false}, OtherProductCase{2, true, false},
                                           OtherProductCase{3, false, true}, OtherProductCase{4, false, true}),
                         [](const auto& info) { return "Version" + std::to_string(info.param.version); });

TEST_F(EntityArchiveFileTest, DirectoryVersionOneNumbersEntriesInFileOrder) {
  CArchiveFixture fixture = CleanFixture();
  fixture.directoryVersion = 1;
  const auto path = folder.Write("dir1.kra", fixture.Build());
  const LoadOutcome outcome = LoadArchive(database.get(), path);
  ASSERT_TRUE(outcome.opened);
  EXPECT_FALSE(outcome.report.IsDamaged());
  EXPECT_FALSE(outcome.keys.at(3).IsNull());
}

TEST_F(EntityArchiveFileTest, NarrowStringsAreReadInTheWindowsCodePage) {
  CArchiveFixture fixture = CleanFixture();
  fixture.wideStrings = false;
  fixture.propertiesVersion = 3;
  const LoadOutcome outcome = LoadArchive(database.get(), folder.Write("narrow.kra", fixture.Build()));
  ASSERT_TRUE(outcome.opened);
  EXPECT_FALSE(outcome.header.wideStrings);
  EXPECT_EQ(outcome.header.projectEngineer, CString(u"M\u00FCller"));
  EXPECT_EQ(outcome.header.projectTapeDirectory, CString(u"/projects/a"));
  EXPECT_FALSE(outcome.report.IsDamaged());
}

TEST_F(EntityArchiveFileTest, RecordsLieBreadthFirstAndEachEntityOnce) {
  const CEntityKey leaf = MakePoints(*database, {{1, 1, 1}});
  const CEntityKey inner = MakeEntity<CEntityCollection>(*database, 5106, [&](CEntityCollection& c) { c.Add(leaf); });
  const CEntityKey other = MakePoints(*database, {{2, 2, 2}});
  const CEntityKey outer = MakeEntity<CEntityCollection>(*database, 5106, [&](CEntityCollection& c) {
    c.AddAll(EntityList(false, {inner, other, inner}));
  });
  const auto path = folder / "order.kra";
  const auto written = WriteArchive(*database, {outer, inner, leaf, outer}, path, 6);
  EXPECT_EQ(written.at(outer), 1);
  EXPECT_EQ(written.at(inner), 2);
  EXPECT_EQ(written.at(other), 3);
  EXPECT_EQ(written.at(leaf), 4);
  CMemoryMappedFile file = CMemoryMappedFile::ConstructForReading(CString::FromUtf8(path.string()));
  EntityArchiveFile archive(nullptr, &file);
  ASSERT_TRUE(archive.Open());
  const ArchiveDirectory& directory = archive.Properties().directory;
  ASSERT_EQ(directory.size(), 4u);
  std::int64_t previous = 0;
  for (const auto& [index, entry] : directory) {
    EXPECT_GT(entry.offset, previous) << index;
    previous = entry.offset;
  }
}

TEST_F(EntityArchiveFileTest, OwnWriterVersionNeverCountsAsNewer) {
  const auto path = folder.Write("own.kra", CleanFixture().Build());
  CMemoryMappedFile file = CMemoryMappedFile::ConstructForReading(CString::FromUtf8(path.string()));
  EntityArchiveFile archive(database.get(), &file);
  ASSERT_TRUE(archive.Open());
  int major = 0, minor = 0, build = 0;
  EXPECT_FALSE(archive.GetVersion(major, minor, build));
  EXPECT_FALSE(archive.IsVersion4_0());
  archive.WarnIfNewerWriter();
  EXPECT_FALSE(archive.HasFailed());
}

}  // namespace
