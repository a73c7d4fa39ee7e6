// The RAW, TRI, DMT and TTR readers as the database loader sees them: the file type it detects for each
// file, and what a registered load hands over (the surfaces and the reader's own properties object).

#include <gtest/gtest.h>

#include "MeshReaderTestSupport.h"
#include "Formats/Mesh/DMTFileProperties.h"
#include "Entry/MeshDatabaseReaders.h"
#include "Formats/Mesh/RAWFileProperties.h"
#include "Formats/Mesh/TRIFileProperties.h"
#include "Formats/Mesh/TTRFileProperties.h"
#include "Plans/Loading/DatabaseFileType.h"
#include "Plans/Loading/DatabasePlans.h"

using namespace mesh_testing;

namespace {

// Exercises the mesh readers through the database loader's registration instead of their own
// classes. One test writes small files and checks the type detected from their content; the others
// use Load, which finds the reader by type, asks it to recognise the file and only then loads it.
// They check that each format returns its own kind of properties object, and that a reader given
// another format's file adds nothing to the database.
class MeshDatabaseReadersTest : public MeshReaderTest {
protected:
  // GoogleTest builds a new fixture for each test, so both registrations run again every time and
  // have to tolerate being repeated in one process.
  MeshDatabaseReadersTest() {
    RegisterDatabasePlans();
    RegisterMeshDatabaseReaders();
  }

  // Loads through the registration; the properties the loader would hand to the database.
  std::shared_ptr<CInputFileProperties> Load(int type, const CString& path, EntityList& keys) {
    const CDatabaseFileReader reader = FindDatabaseFileReader(type);
    // ASSERT_TRUE cannot be used in a function that returns a value, so the failure is recorded
    // here and the next line guards the call.
    EXPECT_TRUE(reader.load);
    // Null stands for three outcomes: no registered reader, a file not recognised, or a failed
    // load. Only the first also fails the test by itself.
    if (!reader.load || !reader.recognise(path)) return nullptr;
    std::shared_ptr<CInputFileProperties> properties;
    if (!reader.load(*db, path, false, keys, progress_, properties)) return nullptr;
    return properties;
  }
};

// A DMT header: title, byte-order word, precision, block count and two spare words.
std::string DMTHeaderOnly(const std::string& title, bool bigEndian, std::uint16_t order = 1000) {
  std::string bytes = title;
  bytes.push_back('\0');
  // Swaps the two bytes, so 1000 (0x03E8) becomes 0xE803. The append below copies memory as it
  // stands, so on a little-endian machine the file then holds 03 E8, the big-endian form.
  const std::uint16_t stored = bigEndian ? static_cast<std::uint16_t>((order >> 8) | (order << 8)) : order;
  bytes.append(reinterpret_cast<const char*>(&stored), 2);
  // Zeroes the four remaining 4-byte words. The block count is therefore 0, and the header alone
  // makes a complete file.
  bytes.append(16, '\0');
  return bytes;
}

// The smallest TTR body with a triangle in it; a body is needed because the 120 header bytes alone
// are not recognised.
const Model kOneTriangle{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}};

TEST_F(MeshDatabaseReadersTest, DetectsEachFormatByItsContent) {
  struct Case {
    const char* name;
    std::string bytes;
    int expected;
  };
  const Case cases[] = {
      {"DMT", DMTHeaderOnly("machining triangles", false), DatabaseFileType::DMT},
      {"DMT big-endian, CR LF in the title", DMTHeaderOnly("line one\r\nline two", true), DatabaseFileType::DMT},
      {"DMT longest title", DMTHeaderOnly(std::string(81, 'd'), false), DatabaseFileType::DMT},
      {"DMT title too long", DMTHeaderOnly(std::string(82, 'd'), false), DatabaseFileType::NotLoadable},
      {"DMT control character in the title", DMTHeaderOnly("tab\there", false), DatabaseFileType::NotLoadable},
      {"DMT byte-order word", DMTHeaderOnly("part", false, 1001), DatabaseFileType::NotLoadable},
      {"TTR", TTRFileBytes("ttr model", kOneTriangle), DatabaseFileType::TTR},
      {"TTR reserved word set", TTRFileBytes("ttr model", kOneTriangle, kFromModel, 3), DatabaseFileType::NotLoadable},
      {"TTR header only", TTRFileBytes("ttr model", kOneTriangle).substr(0, 120), DatabaseFileType::NotLoadable},
      {"TRI", "Two patches\n*2 @1 @2\n1\npatch one\nnothing\n0 0 3 1 0\n", DatabaseFileType::TRI},
      {"TRI without surfaces", "Empty\n*0\n", DatabaseFileType::TRI},
      {"TRI entry outside the count", "Two patches\n*2 @1 @3\n", DatabaseFileType::NotLoadable},
      {"TRI negative count", "Broken\n*-1\n", DatabaseFileType::NotLoadable},
      {"RAW", "part\n0 0 0 1 0 0 0 1 0\n", DatabaseFileType::RAW},
      // Nine numbers after a name line are a RAW file; eight are not.
      {"RAW with eight numbers", "part\n0 0 0 1 0 0 0 1\n", DatabaseFileType::NotLoadable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every row is written under the same name, so the extension cannot steer detection.
    // NotLoadable means that no other format claimed the file either.
    EXPECT_EQ(DetectDatabaseFileType(db.get(), Write("part.mesh", c.bytes)), c.expected);
  }
}

TEST_F(MeshDatabaseReadersTest, ALoadHandsOverTheReadersProperties) {
  {
    EntityList keys(false);
    const auto properties = Load(DatabaseFileType::DMT, Write("a.dmt", DMTFileBytes("dmt title", true, true, {{Square()}})), keys);
    // The cast of a null pointer is null, so the assertion below catches a failed load as well as
    // a properties object of the wrong type.
    const auto* dmt = dynamic_cast<const DMTFileProperties*>(properties.get());
    ASSERT_NE(dmt, nullptr);
    EXPECT_EQ(dmt->title.ToUtf8(), "dmt title");
    EXPECT_FALSE(dmt->littleEndian);
    EXPECT_TRUE(dmt->doubleReals);
    EXPECT_EQ(dmt->blockCount, 1);
    EXPECT_EQ(keys.GetCount(), 1);
  }
  {
    EntityList keys(false);
    const auto properties = Load(DatabaseFileType::TTR, Write("a.ttr", TTRFileBytes("ttr title", SteppedGrid(2, 1, 1))), keys);
    const auto* ttr = dynamic_cast<const TTRFileProperties*>(properties.get());
    ASSERT_NE(ttr, nullptr);
    EXPECT_EQ(ttr->title.ToUtf8(), "ttr title");
    // The grid's 8 triangles all go into one surface, hence a single key.
    EXPECT_EQ(ttr->triangleCount, 8);
    EXPECT_EQ(keys.GetCount(), 1);
  }
  {
    EntityList keys(false);
    const auto properties = Load(DatabaseFileType::TRI, Write("a.tri", TRIText("tri title", {Square(), Square(1)})), keys);
    const auto* tri = dynamic_cast<const TRIFileProperties*>(properties.get());
    ASSERT_NE(tri, nullptr);
    EXPECT_EQ(tri->title.ToUtf8(), "tri title");
    EXPECT_EQ(tri->surfaceCount, 2);
    // TRI gives one surface for each patch, and RAW below one for each named solid, so here the
    // keys follow the number of parts.
    EXPECT_EQ(keys.GetCount(), 2);
  }
  {
    EntityList keys(false);
    const auto properties =
        Load(DatabaseFileType::RAW, Write("a.raw", RAWText({{"one", Square()}, {"two", SteppedGrid(2, 1, 1)}})), keys);
    const auto* raw = dynamic_cast<const RAWFileProperties*>(properties.get());
    ASSERT_NE(raw, nullptr);
    ASSERT_EQ(raw->solids.size(), 2u);
    EXPECT_EQ(raw->solids[0].name.ToUtf8(), "one");
    EXPECT_EQ(raw->solids[0].triangles, 2);
    EXPECT_EQ(raw->solids[1].name.ToUtf8(), "two");
    EXPECT_EQ(raw->solids[1].triangles, 8);
    EXPECT_EQ(keys.GetCount(), 2);
  }
}

// A file of another format is neither recognised nor loaded by a mesh reader, and leaves nothing behind.
TEST_F(MeshDatabaseReadersTest, ReadersRefuseEachOthersFiles) {
  // Files and types are listed in the same order, so equal indices mean a reader with its own
  // format. Skipping those leaves 12 mismatched pairs.
  const std::string files[] = {DMTFileBytes("d", false, false, {{Square()}}), TTRFileBytes("t", Square()),
                               TRIText("t", {Square()}), RAWText({{"r", Square()}})};
  const int types[] = {DatabaseFileType::DMT, DatabaseFileType::TTR, DatabaseFileType::TRI, DatabaseFileType::RAW};
  for (int f = 0; f < 4; ++f)
    for (int r = 0; r < 4; ++r) {
      if (f == r) continue;
      SCOPED_TRACE(std::to_string(f) + " read as " + std::to_string(r));
      EntityList keys(false);
      EXPECT_EQ(Load(types[r], Write("other.mesh", files[f]), keys), nullptr);
      // Zero can be demanded outright, without a count taken beforehand, because no load in this
      // test is meant to succeed. Anything left by one pair would also fail the pairs after it.
      EXPECT_EQ(RawSurfacesInDatabase(), 0);
    }
}

}  // namespace
