// A face of toolkit entities written into an archive file with everything it references and loaded into a
// second database: every record comes back, and the loaded face evaluates where the original does.

#include <map>

#include "Database/Archive/EntityArchiveFile.h"
#include "Evaluator/EvaTrimmedSurface.h"
#include "Files/MemoryMappedFile.h"
#include "GAXOModel.h"

using namespace gaxo_testing;

namespace {

class GAXOArchiveFileTest : public GAXOModel {};

TEST_F(GAXOArchiveFileTest, AFaceAndAllItReferencesLoadBackAndEvaluateAlike) {
  // Parallel to the z axis at distance 5, so turning it about that axis gives a cylinder of radius
  // 5.
  const CEntityKey revolutionLine = Line({5, 0, 0}, {5, 0, 10}, true);
  const CEntityKey axis = Make<CGAXOAxis1Placement>([](auto& p) { p.axis = {0, 0, 1}; });
  const CEntityKey revolution = Make<CGAXOSurfaceOfRevolution>([&](auto& s) {
    s.sweptCurve = revolutionLine;
    s.axisPosition = axis;
    // A plain number to look for after loading, beside the references.
    s.blankStatus = 2;
  });
  std::vector<CEntityKey> segments;
  const std::vector<CVector3d> corners = {{1, 0.5, 0}, {9, 0.5, 0}, {9, 2, 0}, {1, 2, 0}};
  // The modulo leads the last line back to corner 0, which closes the rectangle.
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const CEntityKey line = Line(corners[i], corners[(i + 1) % corners.size()]);
    segments.push_back(Make<CGAXOCompositeCurveSegment>([&](auto& s) { s.parentCurve = line; }));
  }
  const CEntityKey boundary = Make<CGAXOOuterBoundaryCurve>([&](auto& b) { b.Set(4, segments, 0); });
  const CEntityKey face = Make<CGAXOCurveBoundedSurface>([&](auto& f) {
    f.basisSurface = revolution;
    f.boundaryCount = 1;
    f.boundaries = {boundary};
  });

  const std::string path = (db.folder.path() / "face.dtb").string();
  std::map<CEntityKey, std::int32_t> indexes;
  {
    // The enclosing block destroys the archive and then the file it points to, so the file is
    // finished before it is opened again for reading.
    CMemoryMappedFile file = CMemoryMappedFile::ConstructForWriting(CString::FromUtf8(path), 0);
    EntityArchiveFile archive(db.get(), &file, 6, CArchiveWriterOptions());
    ASSERT_TRUE(archive.Open());
    ASSERT_TRUE(archive.WriteEntities(face, true));
    indexes = archive.WrittenIndexes();
  }
  // The face, its surface with curve and axis, the boundary, and its segments with their lines.
  std::vector<CEntityKey> written = {face, revolution, revolutionLine, axis, boundary};
  written.insert(written.end(), segments.begin(), segments.end());
  for (const CEntityKey key : written) EXPECT_TRUE(indexes.count(key)) << key.Value();

  testing_support::TestDatabase loaded;
  std::map<std::int32_t, CEntityKey> keys;
  {
    // Limited to this block, so that the original face is later evaluated without the second
    // database being current.
    CThreadDatabaseScope loadedScope(loaded.get());
    CMemoryMappedFile file = CMemoryMappedFile::ConstructForReading(CString::FromUtf8(path));
    EntityArchiveFile archive(loaded.get(), &file);
    ASSERT_TRUE(archive.Open());
    archive.LoadAll();
    keys = archive.LoadedKeys();
  }
  // Keys need not agree between the databases. The way from an original key to its loaded one goes
  // through the archive index, and at() throws if either step is missing.
  const CEntityKey loadedFace = keys.at(indexes.at(face));
  {
    CTypedDtbObjectPtrR<CGAXOSurfaceOfRevolution> surface(loaded.get(), keys.at(indexes.at(revolution)), true);
    EXPECT_EQ(surface->blankStatus, 2);
    EXPECT_EQ(surface->axisPosition, keys.at(indexes.at(axis)));
  }
  // Has to come before loadedScope, which makes the other database the thread's current one.
  auto original = Evaluator<EvaTrimmedSurface>(face);
  CThreadDatabaseScope loadedScope(loaded.get());
  EvaluatorHolder<EvaSurface> none;
  EvaluatorHolder<EvaTrimmedSurface> copy;
  copy.Assign(CreateGeometryEvaluator(loaded.get(), loadedFace, CEntityKey(), 0, 0, none, -1, CEntityKey()));
  EXPECT_EQ(copy->BaseSurface()->VRange(), original->BaseSurface()->VRange());
  // 41 samples from 0 to 4 in steps of 0.1 run over the boundary's four segments, joints included.
  for (int i = 0; i <= 40; ++i)
    EXPECT_EQ(copy->OuterBoundary()->PointAt(i / 10.0), original->OuterBoundary()->PointAt(i / 10.0)) << i;
}

}  // namespace
