/*
 * Checks reading and writing of STL models, both in memory and through files. Reading first
 * decides between text and binary by the bytes, then yields a mesh with one normal per vertex
 * worked out from the triangles, or nothing at all when the data is malformed. Writing gives the
 * binary form, optionally moving each vertex through a function and splitting the work over
 * threads without changing a byte. Many tests build their input by damaging a good file in one
 * place, or write a form and read it back to compare.
 */
#include "geometry/StlFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <thread>

#include <QFile>

#include "support/ModelFixtures.h"
#include "support/TestFolders.h"
#include "tests/support/FifoReader.h"

namespace {

// The first triangle runs counterclockwise seen from above, so its normal is +Z; the second, at Z
// = 5, is wound the other way and gives -Z.
const TAffineVectorList kTwoTriangles = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {0, 0, 5}, {0, 10, 5}, {10, 0, 5}};

// Lays out 80 bytes of header, 4 of count, then 50 per facet: 12 for the normal, 36 for three
// vertices and 2 left zero. The count is passed separately so that a test can make it disagree
// with the facets present.
QByteArray Binary(const TAffineVectorList& triangles, std::uint32_t count, const QByteArray& header = {}) {
  QByteArray data(84, '\0');
  std::memcpy(data.data(), header.constData(), std::min<std::size_t>(80, static_cast<std::size_t>(header.size())));
  std::memcpy(data.data() + 80, &count, 4);
  for (std::size_t k = 0; k + 2 < triangles.size(); k += 3) {
    QByteArray facet(50, '\0');
    const float normal[3] = {9, 9, 9};  // never used: normals come from the vertices
    std::memcpy(facet.data(), normal, 12);
    // Copies three vertices at once, which relies on TVector3f being exactly three packed floats:
    // 3 * 12 = 36 bytes.
    std::memcpy(facet.data() + 12, &triangles[k], 36);
    data += facet;
  }
  return data;
}

TEST(StlRead, TextFileGivesItsTrianglesWithNormalsFromTheVertices) {
  const std::optional<TMeshObject> mesh = ReadStl(TextStl(kTwoTriangles));
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh->Vertices, kTwoTriangles);
  const TAffineVectorList normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
  EXPECT_EQ(mesh->Normals, normals);
}

TEST(StlRead, BinaryFileIgnoresTheNormalsInTheFile) {
  const std::optional<TMeshObject> mesh = ReadStl(Binary(kTwoTriangles, 2));
  ASSERT_TRUE(mesh);
  EXPECT_EQ(mesh->Vertices, kTwoTriangles);
  EXPECT_EQ(mesh->Normals[0], (TVector3f{0, 0, 1}));
}

// Each file in the table is either read with the expected triangle count or refused as a whole.
TEST(StlRead, AcceptedAndRefusedFiles) {
  const QByteArray good = TextStl(kTwoTriangles);
  QByteArray noFacetEnd = good;
  // Replacing by position removes just the first match, so one damaged facet has to refuse the
  // whole file although the other is sound. The number is the length of the removed text and must
  // change with it.
  noFacetEnd.replace(noFacetEnd.indexOf("  endfacet\n"), 11, "");
  QByteArray noSolidEnd = good;
  noSolidEnd.chop(QByteArray("endsolid part\n").size());
  QByteArray badNumber = good;
  badNumber.replace("vertex 10 0 0", "vertex 1o 0 0");
  QByteArray noLoop = good;
  noLoop.replace(noLoop.indexOf("    outer loop\n"), 15, "");
  QByteArray badNormal = good;
  badNormal.replace(badNormal.indexOf("facet normal 0 0 1"), 18, "facet normal 0 0");
  QByteArray oneWordNormal = good;
  oneWordNormal.replace("facet normal 0 0 1", "facetnormal 0 0 1");
  QByteArray commas = good;
  commas.replace("vertex 10 0 0", "vertex 10,0,  0");
  QByteArray fourVertexItems = good;
  fourVertexItems.replace("vertex 10 0 0", "vertex 10 0 0 0");
  QByteArray crlf = good;
  crlf.replace("\n", "\r\n");
  // Bytes of control characters inside the header: binary although the header reads "solid".
  QByteArray solidHeader = Binary(kTwoTriangles, 2, "solid binary part\x01");
  // A binary count above the facets present refuses the file, while one below it reads that many
  // and ignores the rest: two facets with a count of 1 give 1. The huge count would need about 215
  // GB of facets from a file of 84 + 2 * 50 = 184 bytes.
  const struct {
    const char* name;
    QByteArray data;
    int triangles;  // -1: refused
  } cases[] = {
      {"text", good, 2},
      {"part name in any case", TextStl(kTwoTriangles, "  SoLiD My Part"), 2},
      {"CR LF lines", crlf, 2},
      {"commas between numbers", commas, 2},
      {"one-word facet start", oneWordNormal, 2},
      {"first line not solid", TextStl(kTwoTriangles, "model"), -1},
      {"facet end missing", noFacetEnd, -1},
      {"solid end missing", noSolidEnd, -1},
      {"number that does not parse", badNumber, -1},
      {"loop start missing", noLoop, -1},
      {"normal of two numbers", badNormal, -1},
      {"vertex of four numbers", fourVertexItems, -1},
      {"solid without facets", "solid x\nendsolid x\n", -1},
      {"empty file", "", -1},
      {"binary with a solid header", solidHeader, 2},
      {"binary count past the data", Binary(kTwoTriangles, 3), -1},
      {"binary count huge", Binary(kTwoTriangles, 0xFFFFFFFFu), -1},
      {"binary with bytes after the facets", Binary(kTwoTriangles, 1), 1},
      {"binary shorter than its header", QByteArray("\x01\x02\x03", 3), -1},
      {"binary not-a-number vertex", Binary({{0, 0, 0}, {NAN, 0, 0}, {0, 1, 0}}, 1), -1},
  };
  for (const auto& c : cases) {
    const std::optional<TMeshObject> mesh = ReadStl(c.data);
    if (c.triangles < 0) {
      EXPECT_FALSE(mesh) << c.name;
    } else {
      // An assertion, not an expectation: the lines below dereference the mesh and must not run
      // when it is empty.
      ASSERT_TRUE(mesh) << c.name;
      EXPECT_EQ(mesh->TriangleCount(), c.triangles) << c.name;
      EXPECT_EQ(mesh->Normals.size(), mesh->Vertices.size()) << c.name;
    }
  }
}

// Another program cuts the file short while it loads: the read is refused or whole, and never faults.
TEST(StlRead, AFileCutShortWhileItLoadsIsRefusedNotAFault) {
  TestHome home;
  TAffineVectorList many;
  for (int k = 0; k < 200000; ++k) many.insert(many.end(), kTwoTriangles.begin(), kTwoTriangles.begin() + 3);
  const QByteArray whole = Binary(many, 200000);
  const QString path = home.Path("shrinking.stl");
  // The cut comes 0, 200, 400, 600 and 800 microseconds after the thread starts, to hit different
  // stages of the load. Each round writes the file whole again first.
  for (int round = 0; round < 5; ++round) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(whole), whole.size());
    file.close();
    std::thread cutter([&] {
      std::this_thread::sleep_for(std::chrono::microseconds(200 * round));
      // Leaves exactly 1000 whole facets of the 200000, while the count in the header stays as it
      // was.
      QFile::resize(path, 84 + 50 * 1000);
    });
    const std::optional<TMeshObject> mesh = ReadStlFile(path);
    // The join must come before the round ends: the thread uses round and path by reference, and
    // destroying an unjoined thread ends the program.
    cutter.join();
    if (mesh) {
      EXPECT_TRUE(mesh->TriangleCount() == 200000 || mesh->TriangleCount() == 1000) << round;
    }
  }
}

TEST(StlRead, BinaryTestLooksAtTheFirst1024BytesOnly) {
  QByteArray text(2000, 'a');
  EXPECT_FALSE(IsBinaryStl(text));
  text[1500] = '\x01';
  EXPECT_FALSE(IsBinaryStl(text));
  // Index 1023 is the last byte looked at, so a control byte here counts while the one at 1500 did
  // not. Tab, CR and LF are allowed in text, as the last check shows.
  text[1023] = '\x7f';
  EXPECT_TRUE(IsBinaryStl(text));
  EXPECT_FALSE(IsBinaryStl(QByteArray("solid\r\n\t\x0d", 9)));
}

TEST(StlWrite, BinaryHeaderRecordsAndReadBack) {
  TFreeForm form = CuboidForm({0, 0, 0}, {10, 20, 30});
  form.MeshObjects.push_back(Cuboid({-5, -5, -5}, {-1, -1, -1}));
  form.MeshObjects.back().Vertices.push_back({1, 2, 3});  // an incomplete triple is not written
  const QByteArray data = WriteStl(form);
  ASSERT_EQ(data.size(), 84 + 24 * 50);
  EXPECT_EQ(data.left(18), QByteArray("GLScene STL export"));
  EXPECT_EQ(data.mid(18, 62), QByteArray(62, '\0'));
  std::uint32_t count;
  std::memcpy(&count, data.constData() + 80, 4);
  EXPECT_EQ(count, 24u);
  float normal[3];
  std::memcpy(normal, data.constData() + 84, 12);
  // The first facet begins right after the 84 bytes of header and count, with its normal in front
  // of its vertices.
  EXPECT_EQ((TVector3f{normal[0], normal[1], normal[2]}), FaceNormal(form.MeshObjects[0].Vertices[0],
                                                                    form.MeshObjects[0].Vertices[1],
                                                                    form.MeshObjects[0].Vertices[2]));
  EXPECT_EQ(data.mid(84 + 48, 2), QByteArray(2, '\0'));

  TestHome home;
  const QString path = home.Path(QStringLiteral("out.stl"));
  ASSERT_TRUE(WriteStlFile(form, path));
  const std::optional<TMeshObject> back = ReadStlFile(path);
  ASSERT_TRUE(back);
  TAffineVectorList expected = form.Triangles();
  // Exact equality holds because the binary form stores the floats themselves, with no rounding
  // through text.
  EXPECT_EQ(back->Vertices, expected);
  for (std::size_t k = 0; k < expected.size(); k += 3)
    EXPECT_EQ(back->Normals[k], FaceNormal(expected[k], expected[k + 1], expected[k + 2]));
}

// The placed form written in runs on any thread count is, byte for byte, the form moved vertex by vertex and then
// written: over a mesh of several runs, a mesh of face groups (strips and an index past its vertices) and an
// incomplete triple.
TEST(StlWrite, APlacedFormIsTheMovedFormOnEveryThreadCount) {
  TFreeForm form;
  TMeshObject& relief = form.MeshObjects.emplace_back();
  for (int k = 0; k < 3 * 70000; ++k)
    relief.Vertices.push_back({static_cast<float>(k % 997) * 0.1f, static_cast<float>(k % 1009) * 0.07f,
                               std::sin(static_cast<float>(k) * 0.001f)});
  relief.Vertices.push_back({1, 2, 3});
  TMeshObject grouped = Cuboid({-5, -5, -5}, {-1, -1, -1});
  grouped.FaceGroupMode = true;
  grouped.FaceGroups.push_back({TFaceGroup::TMode::Triangles, {0, 1, 2, 3, 4, 5}});
  // Five strip indices make 5 - 2 = 3 triangles, and the size check at the end counts all three,
  // including the one using index 500. No vertex stands behind that index, so moving the vertices
  // cannot change what is written for it, and the placed write must not move it either.
  grouped.FaceGroups.push_back({TFaceGroup::TMode::Strip, {6, 7, 8, 9, 500}, QString()});
  form.MeshObjects.push_back(grouped);
  form.MeshObjects.push_back(Cuboid({1, 1, 1}, {2, 3, 4}));
  // X alone is halved and the other axes are turned, so a slanted face's normal has to come from
  // the placed vertices; placing the old normal would give other bytes.
  const auto place = [](const TVector3f& v) { return TVector3f{v.X * 0.5f + 3.0f, v.Z - 1.0f, -v.Y}; };
  TFreeForm moved = form;
  for (TMeshObject& mesh : moved.MeshObjects)
    for (TVector3f& v : mesh.Vertices) v = place(v);
  // The reference is written on one thread, from vertices already moved.
  setenv("MILLROOK_THREADS", "1", 1);
  const QByteArray expected = WriteStl(moved);
  for (const char* threads : {"1", "2", "3", "8"}) {
    setenv("MILLROOK_THREADS", threads, 1);
    // Compared inside EXPECT_TRUE so that a failure does not print two arrays of 84 + 50 * 70017 =
    // 3500934 bytes.
    EXPECT_TRUE(WriteStl(form, place) == expected) << threads << " threads";
  }
  // The environment belongs to the whole process, so a value left set would carry over to later
  // tests.
  unsetenv("MILLROOK_THREADS");
  EXPECT_EQ(expected.size(), 84 + 50 * (70000 + 2 + 3 + 12));
}

TEST(StlWrite, FacetsThatLookLikeTextStillReadBackAsBinary) {
  // A flat facet at 0 and 10: its bytes (and its zero normal's) are all ones a text file may hold.
  TFreeForm form;
  form.MeshObjects.emplace_back();
  // Two equal corners give a triangle without area, hence the zero normal. The float 10 is stored
  // as the bytes 00 00 20 41, which are zeros, a space and the letter A.
  AddTriangle(form.MeshObjects.back(), {0, 0, 0}, {10, 0, 0}, {10, 0, 0});
  const QByteArray data = WriteStl(form);
  ASSERT_EQ(data.size(), 84 + 50);
  // Covers bytes 18 to 78 only; the header's last byte, 79, is not required to be zero here.
  EXPECT_EQ(data.mid(18, 61), QByteArray(61, '\0'));
  EXPECT_TRUE(IsBinaryStl(data));
  const std::optional<TMeshObject> back = ReadStl(data);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Vertices, form.MeshObjects.back().Vertices);
}

TEST(StlWrite, UnwritablePathFails) {
  EXPECT_FALSE(WriteStlFile(CuboidForm({0, 0, 0}, {1, 1, 1}), QStringLiteral("/nonexistent/folder/x.stl")));
}

// A model saved into a FIFO goes to its reader, and the FIFO stays (it was replaced with a regular file).
TEST(StlWrite, AFifoIsWrittenIntoAndStays) {
  TestHome home;
  const TFreeForm form = CuboidForm({0, 0, 0}, {1, 2, 3});
  const QString path = home.Path(QStringLiteral("model.stl"));
  // The reader has to exist before the write, because opening a FIFO for writing normally blocks
  // until something has it open for reading.
  FifoReader reader(QFile::encodeName(path).toStdString());
  ASSERT_TRUE(reader.IsOpen());
  EXPECT_TRUE(WriteStlFile(form, path));
  const QByteArray expected = WriteStl(form);
  EXPECT_TRUE(reader.Finish() == std::string(expected.constData(), static_cast<std::size_t>(expected.size())));
  struct stat info {};
  // lstat describes the path itself without following a link, so a regular file or a link put in
  // the FIFO's place would show.
  ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST(StlExport, NameMustEndInStl) {
  // Only the end of the name decides, in any case of letters: neither .stl before another ending
  // nor .stl on a folder is enough.
  const struct {
    const char* name;
    bool accepted;
  } cases[] = {{"/a/part.stl", true}, {"/a/part.STL", true}, {"part.Stl", true}, {"/a/part.stl.txt", false},
               {"/a/part", false}, {"/a.stl/part", false}};
  for (const auto& c : cases) EXPECT_EQ(ExportStlNameError(QString::fromLatin1(c.name)).isEmpty(), c.accepted) << c.name;
  EXPECT_EQ(ExportStlNameError(QStringLiteral("/a/part.obj")),
            QStringLiteral("Filename \"/a/part.obj\" Invalid.\nMust be ?????????.STL"));
}

}  // namespace
