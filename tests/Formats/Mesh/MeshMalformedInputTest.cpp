// Every prefix and every single flipped byte of a small file of each mesh format: the reader either refuses it
// (not recognised, or a load that returns false and leaves nothing in the database) or loads surfaces whose
// triangles stay within their points, and records only the number and vertex-count errors.

#include <gtest/gtest.h>

#include <set>

#include "MeshReaderTestSupport.h"
#include "Formats/Mesh/DMTFile.h"
#include "Formats/Mesh/RAWFile.h"
#include "Formats/Mesh/TRIFile.h"
#include "Formats/Mesh/TTRFile.h"

using namespace mesh_testing;

namespace {

// These texts are matched whole. The vertex-count error carries a varying part after its opening
// words, so Check matches that one by its prefix instead of listing it here.
const std::set<std::string> kAllowedErrors = {"Invalid character found whilst reading an integer number.",
                                              "Invalid character found whilst reading a real number."};

class MeshMalformedInputTest : public MeshReaderTest {
protected:
  // Runs one damaged file through recognition and then through a load, and checks that the outcome
  // is consistent, whichever it is. Nothing states which bytes ought to be refused, so a reader
  // may change its mind about a file without breaking the test.
  template <class Reader, class Test>
  void Check(const std::string& bytes, Test isFile, const char* what) {
    SCOPED_TRACE(std::string(what) + " of " + std::to_string(bytes.size()) + " bytes");
    const CString path = Write("bad.mesh", bytes);
    bool recognised = false;
    {
      Reader file(path);
      file.SetCollectErrors(false);
      recognised = (file.*isFile)();
    }
    // The load gets a newly opened reader, so neither the cursor nor any state left by the
    // recognition pass can influence it.
    Reader file(path);
    file.SetCollectErrors(true);
    // One database serves all the files of a test and keeps the surfaces of earlier successful
    // loads, so the count is compared with this starting value and not with zero. After a refusal
    // keys is empty, and the same comparison then shows that nothing was left behind.
    const int before = RawSurfacesInDatabase();
    EntityList keys(false);
    const bool loaded = recognised && file.Load(db.get(), keys, progress_);
    if (!loaded) {
      EXPECT_EQ(keys.GetCount(), 0);
    }
    EXPECT_EQ(RawSurfacesInDatabase(), before + keys.GetCount());
    for (const StoredMesh& mesh : Meshes(keys))
      for (const Triangle& t : mesh.triangles)
        for (std::int32_t i : t) {
          EXPECT_GE(i, 0);
          EXPECT_LT(static_cast<std::size_t>(i), mesh.points.size());
        }
    for (const std::string& error : ErrorTexts(file))
      EXPECT_TRUE(kAllowedErrors.count(error) || error.rfind("Invalid number of vertices (", 0) == 0) << error;
  }

  template <class Reader, class Test>
  void EveryPrefixAndFlip(const std::string& bytes, Test isFile) {
    // Length 0 is the empty file; the loop stops one byte short of the whole file.
    for (std::size_t length = 0; length < bytes.size(); ++length)
      Check<Reader>(bytes.substr(0, length), isFile, "prefix");
    // The masks change the lowest bit, the highest bit and all bits: the digit '0' (0x30) becomes
    // '1' (0x31), then 0xB0, then 0xCF.
    for (std::size_t at = 0; at < bytes.size(); ++at)
      for (const unsigned char mask : {0x01, 0x80, 0xFF}) {
        std::string flipped = bytes;
        flipped[at] = static_cast<char>(flipped[at] ^ mask);
        Check<Reader>(flipped, isFile, ("flip at " + std::to_string(at)).c_str());
      }
  }
};

const Model kTwoTriangles{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0.5}, {0, 1, 0.5}}, {{0, 1, 2}, {0, 2, 3}}};

TEST_F(MeshMalformedInputTest, DMT) {
  // Little-endian floats in two blocks, then big-endian doubles in one, so damage also falls on a
  // block that follows another and on both widths of real.
  EveryPrefixAndFlip<CDMTFile>(DMTFileBytes("dmt", false, false, {{kTwoTriangles}, {Square(2)}}), &CDMTFile::IsDMTFile);
  EveryPrefixAndFlip<CDMTFile>(DMTFileBytes("dmt", true, true, {{kTwoTriangles}}), &CDMTFile::IsDMTFile);
}

TEST_F(MeshMalformedInputTest, TTR) {
  EveryPrefixAndFlip<CTTRFile>(TTRFileBytes("ttr", kTwoTriangles), &CTTRFile::IsTTRFile);
}

TEST_F(MeshMalformedInputTest, TRI) {
  EveryPrefixAndFlip<CTRIFile>(TRIText("tri", {kTwoTriangles, Square(1)}), &CTRIFile::IsTRIFile);
}

TEST_F(MeshMalformedInputTest, RAW) {
  EveryPrefixAndFlip<CRAWFile>(RAWText({{"one", kTwoTriangles}, {"two", Square(1)}}), &CRAWFile::IsRAWFile);
}

}  // namespace
