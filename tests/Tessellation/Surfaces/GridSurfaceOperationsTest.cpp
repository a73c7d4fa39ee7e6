// What the grid surfaces answer: points at parameters (and where no patch holds one), projections onto the
// grid kept apart by their windows, the deviation of present cells and of trim strips, the keys a trimmed
// surface depends on and reaches through its net, the broken trimmed record, and the clean-up of parameter
// loops.

#include <gtest/gtest.h>

#include <cmath>

#include "ClosedFormSurfaces.h"
#include "NetFixtures.h"
#include "Runtime/Exceptions.h"
#include "Tessellation/Entities/ParameterLoopCleaning.h"
#include "Tessellation/Entities/TessCurves.h"
#include "Tessellation/Entities/TessGridSurface.h"
#include "Tessellation/TessellationClasses.h"
#include "../TessTestSupport.h"

using namespace surface_testing;

namespace {

// A grid of nu x nv nodes at the given parameters, vertices from the function, every cell present.
template <class Surface>
void FillGrid(CTessUntrimmedSurface& s, const std::vector<double>& u, const std::vector<double>& v, Surface point) {
  CTessGridPatch patch;
  patch.nu = static_cast<int>(u.size());
  patch.nv = static_cast<int>(v.size());
  std::vector<CVector3f> points;
  std::vector<CVector2d> uv;
  for (double y : v)
    for (double x : u) {
      patch.words.push_back(GridWord::Make(static_cast<int>(points.size())));
      points.push_back(ToVector3f(point(x, y)));
      uv.push_back({x, y});
    }
  s.AssignGrid(points, uv, {patch}, {u.front(), u.back()}, {v.front(), v.back()}, CEntityKey(), false);
}

}  // namespace

TEST(GridSurfaceQueries, PointAtParameterInterpolatesClampsAndReportsMisses) {
  CTessUntrimmedSurface s;
  FillGrid(s, {0, 1, 2}, {0, 1, 2}, [](double u, double v) { return CVector3d(u, v, u * v); });
  bool found = false;
  const CVector3f node = s.PointAtParameter(1, 1, &found);
  EXPECT_TRUE(found);
  EXPECT_EQ(node.z, 1.0f);
  // Outside the parameter box: the clamped parameter.
  const CVector3f clamped = s.PointAtParameter(5, -1, &found);
  EXPECT_EQ(clamped.x, 2.0f);
  EXPECT_EQ(clamped.y, 0.0f);
  // On the diagonal of the cell (0, 0)-(1, 1): halfway to the upper corner at height 1.
  EXPECT_NEAR(s.PointAtParameter(0.5, 0.5).z, 0.5, 1e-6);
  // Inside the parameter box but in no patch.
  s.uMax = 4;
  const CVector3f missed = s.PointAtParameter(3, 1, &found);
  EXPECT_FALSE(found);
  EXPECT_EQ(missed.x, -1.0f);
  EXPECT_EQ(missed.y, -2.0f);
  EXPECT_EQ(missed.z, -3.0f);
}

TEST(GridSurfaceQueries, ProjectionsFindDistinctPositionsOutsideEarlierWindows) {
  // A full circle: the nodes at u = 0 and u = 2π coincide.
  std::vector<double> u;
  for (int i = 0; i <= 8; ++i) u.push_back(i * kPi / 4);
  CTessUntrimmedSurface s;
  FillGrid(s, u, {0, 1}, [](double a, double z) {
    return CVector3d(std::round(1e6 * 10 * std::cos(a)) / 1e6, std::round(1e6 * 10 * std::sin(a)) / 1e6, z);
  });
  std::vector<CProjectionSample> samples(2);
  s.RefineProjections(samples, {10, 0, 0}, 2 * kPi / 7, 1.0 / 7);
  EXPECT_EQ(samples[0].u, 0.0);
  EXPECT_DOUBLE_EQ(samples[1].u, 2 * kPi);
  // A point beside an edge's interior: 0 < t < 1.
  std::vector<CProjectionSample> one(1);
  s.RefineProjections(one, {10, 0, 0.25f}, 1, 1);
  EXPECT_EQ(one[0].u, 0.0);
  EXPECT_DOUBLE_EQ(one[0].v, 0.25);
}

TEST(GridSurfaceQueries, DeviationOfACylinderGridIsItsSagitta) {
  const double r = 10, theta = kPi / 8;
  std::vector<double> u;
  for (int i = 0; i <= 4; ++i) u.push_back(i * theta);
  auto cylinder = CylinderQuarter(r, 10);
  CTessUntrimmedSurface s;
  FillGrid(s, u, {0, 5, 10}, [&](double a, double z) { return cylinder->Exact(a, z); });
  int count = -1;
  const double d = s.MeasureDeviation(*cylinder, 0.01, &count);
  EXPECT_NEAR(d, r * (1 - std::cos(theta / 2)), 1e-5);
  EXPECT_GT(count, 0);
  // A cell with a missing node contributes nothing: with every node but one missing, nothing is measured.
  for (std::uint32_t& w : s.patches[0].words) w &= ~0x0F000000u;
  s.patches[0].words[0] |= 0x01000000u;
  EXPECT_EQ(s.MeasureDeviation(*cylinder, 0.01, &count), 0.0);
}

TEST(GridSurfaceQueries, TrimmedDeviationMeasuresPresentCellsAndStrips) {
  const double r = 10, theta = kPi / 8;
  auto cylinder = CylinderQuarter(r, 10);
  CTessTrimmedSurface s;
  std::vector<CVector3f> points;
  std::vector<CVector2d> uv;
  for (double a : {0.0, theta})
    for (double z : {0.0, 10.0}) {
      points.push_back(ToVector3f(cylinder->Exact(a, z)));
      uv.push_back({a, z});
    }
  CTessStrip triangles, strip;
  triangles.words = {StripWord::Make(0, StripWord::kTriangles), 2, 3};
  strip.words = {StripWord::Make(0, StripWord::kStrip), 2, 1, 3};
  for (const CTessStrip& one : {triangles, strip}) {
    CTessTrimmedSurface t;
    t.Assign(points, uv, {}, {one}, CEntityKey());
    EXPECT_NEAR(t.MeasureDeviation(*cylinder, 0.001, nullptr), r * (1 - std::cos(theta / 2)), 1e-4);
  }
  // A grid cell whose state is cut (5) is left to the strips.
  CTessGridPatch patch;
  patch.nu = patch.nv = 2;
  patch.words = {GridWord::Make(0, 5), GridWord::Make(2), GridWord::Make(1), GridWord::Make(3)};
  s.Assign(points, uv, {patch}, {}, CEntityKey());
  EXPECT_EQ(s.MeasureDeviation(*cylinder, 0.001, nullptr), 0.0);
}

TEST(GridSurfaceQueries, ComputeNormalsRunsOnlyWhileTheyAreNotValid) {
  CTessUntrimmedSurface s;
  FillGrid(s, {0, 1}, {0, 1}, [](double u, double v) { return CVector3d(u, v, 0); });
  s.normals = {CVector3f{9, 9, 9}};
  s.normalsValid = true;
  s.ComputeNormals(0);
  EXPECT_EQ(s.normals.size(), 1u);
}

TEST(TrimmedSurfaceKeys, PCurvesAreDependenciesAndTheNetGivesTheSource) {
  CTessTrimmedSurface s;
  s.exteriorPCurveKey = CEntityKey(30);
  s.interiorPCurveKeys = EntityList(false, {CEntityKey(10), CEntityKey(20)});
  s.netKey = CEntityKey(99);
  EntityList sorted(true, {CEntityKey(5), CEntityKey(20)});
  s.AddDependencyKeys(sorted);
  EXPECT_EQ(sorted.Elements(), (std::vector<CEntityKey>{CEntityKey(5), CEntityKey(10), CEntityKey(20), CEntityKey(30)}));
  EntityList plain(false, {CEntityKey(20)});
  s.AddDependencyKeys(plain);
  EXPECT_EQ(plain.Elements(), (std::vector<CEntityKey>{CEntityKey(20), CEntityKey(30), CEntityKey(10), CEntityKey(20)}));

  RegisterTessellationEntityClasses();
  LoggedDatabase db;
  const CEntityKey net = MakeHandNet(db.get(), FullNet({0, 1}, {0, 1}));
  {
    CEntityHolderW<CTessSimpleNet> w(db.get(), net, true);
    w->sourceKey = CEntityKey(77);
  }
  CEntityKey key;
  {
    CEntityHolderW<CTessTrimmedSurface> t(db.get(), key, TessGridSurfaceType::Trimmed);
    t->netKey = net;
  }
  CTypedDtbObjectPtrR<CTessTrimmedSurface> t(db.get(), key, true);
  EXPECT_EQ(t->GetSourceKey(), CEntityKey(77));
  CEntityKey orphan;
  { CEntityHolderW<CTessTrimmedSurface> o(db.get(), orphan, TessGridSurfaceType::Trimmed); }
  CTypedDtbObjectPtrR<CTessTrimmedSurface> o(db.get(), orphan, true);
  try {
    o->GetSourceKey();
    ADD_FAILURE() << "a surface without net gave a source";
  } catch (const CExceptionSourceLocation& e) {
    EXPECT_EQ(e.MessageId(), 8018);
  }
}

TEST(BrokenTrimmedRecords, RoundTripIsByteExactAndOtherVersionsAreRefused) {
  CTessBadTrimmedSurface written;
  written.Assign({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0}, {1, 0}, {0, 1}}, {},
                 {CTessStrip{{StripWord::Make(0, StripWord::kTriangles), 1, 2}, CBox3f()}}, CEntityKey(3), CEntityKey(4),
                 CEntityKey(5), EntityList(false, {CEntityKey(7)}), true);
  written.regionsValid = -1;
  written.failedCells = 3;
  written.maxRangeExcess = 0.125;
  CTessBadTrimmedSurface read;
  tess_testing::RoundTrip(written, read);
  EXPECT_EQ(read.failedCells, 3);
  EXPECT_EQ(read.regionsValid, -1);
  EXPECT_EQ(read.maxRangeExcess, 0.125);
  EXPECT_TRUE(read.inexact);
  EXPECT_EQ(read.netKey, CEntityKey(4));
  tess_testing::MemoryEntityArchive a, b;
  written.Write(a);
  read.Write(b);
  EXPECT_EQ(a.Bytes(), b.Bytes());
  std::vector<std::uint8_t> version2 = a.Bytes();
  version2[0] = 2;
  CTessBadTrimmedSurface refused;
  tess_testing::ExpectArchiveError(refused, tess_testing::MemoryEntityArchive(version2));
  // A strip count the record cannot hold is refused before anything is sized from it.
  CTessTrimmedSurface plain;
  tess_testing::MemoryEntityArchive trimmed;
  written.CTessTrimmedSurface::Write(trimmed);
  std::vector<std::uint8_t> bytes = trimmed.Bytes();
  CTessTrimmedSurface noStrips;
  tess_testing::MemoryEntityArchive untrimmed;
  WriteTessUntrimmedSurface(untrimmed, written);
  const std::size_t stripCountAt = 4 + untrimmed.Bytes().size();
  const std::int32_t huge = 0x7ffffff0;
  std::memcpy(&bytes[stripCountAt], &huge, 4);
  tess_testing::ExpectArchiveError(plain, tess_testing::MemoryEntityArchive(bytes));
}

TEST(PCurveRecords, SurfaceAndCurveReferencesTravelFromVersionTwo) {
  CTessPCurve written;
  written.surfaceKey = CEntityKey(8);
  written.curveKey = CEntityKey(9);
  CTessPCurve read;
  tess_testing::RoundTrip(written, read);
  EXPECT_EQ(read.surfaceKey, CEntityKey(8));
  EXPECT_EQ(read.curveKey, CEntityKey(9));
  // A version 1 record ends before the references.
  tess_testing::MemoryEntityArchive out;
  written.Write(out);
  std::vector<std::uint8_t> v1(out.Bytes().begin(), out.Bytes().end() - 8);
  v1[0] = 1;
  CTessPCurve old;
  old.surfaceKey = CEntityKey(1);
  tess_testing::MemoryEntityArchive in(v1);
  old.Read(in);
  EXPECT_TRUE(old.surfaceKey.IsNull());
  EXPECT_TRUE(old.curveKey.IsNull());
}

TEST(ParameterLoopCleaning, RepeatsAndTurnBacksGoCollinearInteriorsStay) {
  struct Case {
    std::vector<CVector2d> loop;
    std::vector<CVector2d> cleaned;
  };
  const Case cases[] = {
      {{{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
      {{{0, 0}, {2, 0}, {1, 0}, {1, 1}}, {{0, 0}, {1, 0}, {1, 1}}},
      {{{0, 0}, {0.5, 0}, {1, 0}, {1, 1}}, {{0, 0}, {0.5, 0}, {1, 0}, {1, 1}}},
      {{{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}},
      {{{0, 0}, {0, 0}}, {{0, 0}, {0, 0}}},
  };
  for (const Case& c : cases) {
    std::vector<CGridVal> words;
    for (std::size_t i = 0; i < c.loop.size(); ++i) words.push_back(static_cast<CGridVal>(i));
    RemoveDegenerateParameterVertices(words, c.loop.data());
    std::vector<CVector2d> got;
    for (CGridVal w : words) got.push_back(c.loop[GridVal::Index(w)]);
    EXPECT_EQ(got, c.cleaned);
  }
}
