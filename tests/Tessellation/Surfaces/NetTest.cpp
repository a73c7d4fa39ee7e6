// Surface nets: the iso-line tracer's common front, budget and doubling; the net's grid values, node
// numbering, lines and flag; and the net entity's records.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "ClosedFormSurfaces.h"
#include "Database/Archive/EntityGeometryArchive.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/Entities/TessArchive.h"
#include "Tessellation/Entities/TessSimpleNet.h"
#include "Tessellation/Evaluators/CurveTessellation.h"
#include "Tessellation/Surfaces/TessNet.h"
#include "Tessellation/Surfaces/tracktrace.h"
#include "Tessellation/TessellationClasses.h"
#include "../TessTestSupport.h"

using namespace surface_testing;

namespace {

CTessTolerances Tolerances(double tolerance, double maxSegment = -1) {
  CTessTolerances t;
  t.Set(tolerance, maxSegment, 0.0, 0.5, 0.5, -1, 0.3, 0.4, -1, -1);
  return t;
}

struct Trace {
  CNetPoints points;
  std::vector<CBoxedVertexList> lines;
  bool finished = false;
};

Trace TraceAlongV(EvaSurface& surface, std::vector<double> fixed, CInterval interval, double maxStep, int budget,
                  const CTessTolerances& tolerances) {
  Trace t;
  t.lines.resize(fixed.size());
  CIsoLineTrace trace;
  trace.interval = interval;
  trace.maxStep = maxStep;
  trace.minStep = 1e-9;
  trace.budget = budget;
  t.finished = TraceIsoLines(t.points, t.lines, surface, fixed, trace, tolerances);
  return t;
}

}  // namespace

TEST(IsoLineTrace, EqualEndsEmitNothing) {
  auto plane = Plane();
  const Trace t = TraceAlongV(*plane, {0.0, 1.0}, {0.5, 0.5}, 1.0, 10, Tolerances(0.01));
  EXPECT_TRUE(t.finished);
  EXPECT_EQ(t.points.parameters.size(), 0u);
}

TEST(IsoLineTrace, BudgetOfOneStopsAtOnceAndZeroSetsNoLimit) {
  auto sphere = SpherePatch();
  struct Case {
    int budget;
    bool finished;
    bool emits;
  };
  for (const Case& c : {Case{1, false, false}, Case{0, true, true}, Case{-3, true, true}}) {
    const Trace t = TraceAlongV(*sphere, {0.3}, {0, kPi / 3}, 10, c.budget, Tolerances(0.001));
    EXPECT_EQ(t.finished, c.finished) << c.budget;
    EXPECT_EQ(!t.points.parameters.empty(), c.emits) << c.budget;
  }
}

TEST(IsoLineTrace, PlaneDoublesFromTheFirstFrontToTheEnd) {
  std::set<double> evaluated;
  ClosedFormSurface plane({0, 1}, {0, 1}, [&](double u, double v) {
    evaluated.insert(v);
    return CVector3d(u, v, 0);
  });
  const Trace t = TraceAlongV(plane, {0.5}, {0, 1}, 1.0, 100, Tolerances(0.01));
  EXPECT_TRUE(t.finished);
  EXPECT_EQ(t.points.parameters.size(), 0u);
  const double first = 0.19840000569820404;
  for (double v : {first, 2 * first, 4 * first, 1.0}) EXPECT_EQ(evaluated.count(v), 1u) << v;

  // The step limit is tested on the current step, so the first doubling is still taken.
  const Trace limited = TraceAlongV(plane, {0.5}, {0, 1}, 0.22, 100, Tolerances(0.01));
  ASSERT_FALSE(limited.points.parameters.empty());
  EXPECT_EQ(limited.points.parameters.front().y, 2 * first);
}

TEST(IsoLineTrace, LinesOfDifferentCurvatureShareTheirTracedValues) {
  // The line at u = 0 is straight, the one at u = 1 bends.
  ClosedFormSurface surface({0, 1}, {0, 1}, [](double u, double v) { return CVector3d(u, 10 * v, 5 * u * v * v); });
  const Trace t = TraceAlongV(surface, {0.0, 1.0}, {0, 1}, 1.0, 1000, Tolerances(0.001));
  ASSERT_EQ(t.lines.size(), 2u);
  ASSERT_EQ(t.lines[0].words.size(), t.lines[1].words.size());
  ASSERT_GT(t.lines[0].words.size(), 3u);
  for (std::size_t k = 0; k < t.lines[0].words.size(); ++k) {
    const CVector2d a = t.points.parameters[GridVal::Index(t.lines[0].words[k])];
    const CVector2d b = t.points.parameters[GridVal::Index(t.lines[1].words[k])];
    EXPECT_EQ(a.y, b.y);
  }
}

class SimpleNetTest : public ::testing::Test {
protected:
  void SetUp() override { RegisterTessellationEntityClasses(); }

  CEntityKey Net(EvaSurface& surface, int boundaryCount = 0, int budget = 1000, double tolerance = 0.01) {
    CSimpleNetSettings settings;
    settings.minParameterStep = 1e-7;
    settings.boundaryCount = boundaryCount;
    settings.maxNodesPerPatch = budget;
    return CreateSimpleNet(db.get(), surface, Tolerances(tolerance), settings);
  }
  // The u values of the grid (the nodes of the first constant-v line) and the v values.
  static std::vector<double> GridU(const CTessSimpleNet& net) {
    std::vector<double> u;
    for (CGridVal w : net.constantVLines.front().words)
      if (GridVal::Kind(w) == 1) u.push_back(net.parameterPairs[GridVal::Index(w)].x);
    return u;
  }

  LoggedDatabase db;
};

TEST_F(SimpleNetTest, UnitBreaksGiveFourValuesPerDirection) {
  auto plane = Plane();
  CTypedDtbObjectPtrR<CTessSimpleNet> net(db.get(), Net(*plane), true);
  ASSERT_EQ(net->constantULines.size(), 4u);
  ASSERT_EQ(net->constantVLines.size(), 4u);
  EXPECT_EQ(net->parameterPairs.size(), 16u);
  const std::vector<double> u = GridU(*net);
  ASSERT_EQ(u.size(), 4u);
  EXPECT_EQ(u[1], 1.0 / 3);
  EXPECT_EQ(u[2], 2.0 / 3);
  // Node (i, j) is point i * nV + j; every line starts and ends at a node.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      const CVector2d uv = net->parameterPairs[static_cast<std::size_t>(i * 4 + j)];
      EXPECT_EQ(uv.x, u[static_cast<std::size_t>(i)]);
      EXPECT_EQ(uv.y, u[static_cast<std::size_t>(j)]);
    }
  EXPECT_EQ(net->constantULines[2].tag, 3);
  EXPECT_EQ(net->constantVLines[2].tag, 4);
  EXPECT_EQ(net->constantULines[2].words.front(), static_cast<CGridVal>(8 | 0x1000000));
  EXPECT_FALSE(net->inexact);
}

TEST_F(SimpleNetTest, ManyBoundariesSubdivideFinerAndLimitTheStep) {
  auto plane = Plane();
  CTypedDtbObjectPtrR<CTessSimpleNet> eleven(db.get(), Net(*plane, 11), true);
  EXPECT_EQ(eleven->constantULines.size(), 10u);
  EXPECT_EQ(eleven->parameterPairs.size(), 100u);
  // Past 100 boundaries each interval's step is a fifth of it, so even a plane gets traced points.
  CTypedDtbObjectPtrR<CTessSimpleNet> many(db.get(), Net(*plane, 101), true);
  EXPECT_GT(many->parameterPairs.size(), 100u);
  EXPECT_EQ(GridVal::Kind(many->constantULines[0].words[1]), 0);
}

TEST_F(SimpleNetTest, FirstTracedPointFollowsTheGridNodes) {
  auto sphere = SpherePatch();
  CTypedDtbObjectPtrR<CTessSimpleNet> net(db.get(), Net(*sphere), true);
  // Every cycle gives each line its point in line order.
  for (int line = 0; line < 2; ++line) {
    const std::vector<CGridVal>& words = net->constantULines.at(static_cast<std::size_t>(line)).words;
    ASSERT_GT(words.size(), 2u);
    EXPECT_EQ(GridVal::Index(words[1]), 16 + line);
    EXPECT_EQ(GridVal::Kind(words[1]), 0);
  }
}

TEST_F(SimpleNetTest, SingleVValueTracesOnlyAlongU) {
  auto sphere = SpherePatch();
  sphere->vBreaks = {0.5};
  CTypedDtbObjectPtrR<CTessSimpleNet> net(db.get(), Net(*sphere), true);
  ASSERT_EQ(net->constantVLines.size(), 1u);
  for (const CBoxedVertexList& line : net->constantULines) EXPECT_EQ(line.words.size(), 1u);
  EXPECT_GT(net->constantVLines[0].words.size(), 4u);
}

TEST_F(SimpleNetTest, ManyBreakPointsInBothDirectionsGiveThirtyValues) {
  auto values = [](int n) {
    std::vector<double> v;
    for (int i = 0; i < n; ++i) v.push_back(static_cast<double>(i) / (n - 1));
    return v;
  };
  auto plane = Plane();
  plane->uBreaks = values(121);
  plane->vBreaks = values(121);
  CTypedDtbObjectPtrR<CTessSimpleNet> coarse(db.get(), Net(*plane), true);
  EXPECT_EQ(coarse->constantULines.size(), 30u);
  EXPECT_EQ(coarse->constantVLines.size(), 30u);
  plane->vBreaks = values(120);
  CTypedDtbObjectPtrR<CTessSimpleNet> kept(db.get(), Net(*plane), true);
  EXPECT_EQ(kept->constantULines.size(), 121u);
  EXPECT_EQ(kept->constantVLines.size(), 120u);
}

TEST_F(SimpleNetTest, SurfaceWithoutBreakPointsUsesItsRangeEnds) {
  auto plane = Plane();
  plane->uBreaks.clear();
  CTypedDtbObjectPtrR<CTessSimpleNet> net(db.get(), Net(*plane), true);
  EXPECT_EQ(GridU(*net), (std::vector<double>{0, 1.0 / 3, 2.0 / 3, 1}));
}

TEST_F(SimpleNetTest, ExhaustedBudgetFlagsTheNetWithOneWarning) {
  auto sphere = SpherePatch();
  CTypedDtbObjectPtrR<CTessSimpleNet> net(db.get(), Net(*sphere, 0, 2, 0.0001), true);
  EXPECT_TRUE(net->inexact);
  EXPECT_EQ(db.CountContaining("Could not create net tessellation of"), 1);
  EXPECT_EQ(net->constantULines.size(), 4u);
}

TEST(SubdivideParameterSequence, InterpolatesAndCopiesEqualValues) {
  std::vector<double> v{0, 3, 3};
  SubdivideParameterSequence(v, 3);
  EXPECT_EQ(v, (std::vector<double>{0, 1, 2, 3, 3, 3, 3}));
  std::vector<double> one{5};
  SubdivideParameterSequence(one, 9);
  EXPECT_EQ(one, std::vector<double>{5});
  std::vector<double> kept{0, 1};
  SubdivideParameterSequence(kept, 1);
  EXPECT_EQ(kept, (std::vector<double>{0, 1}));
}

namespace {

void FillSampleNet(CTessSimpleNet& net) {
  MsArray store;
  for (int i = 0; i < 4; ++i) store.Append({static_cast<float>(i), static_cast<float>(i * i), 1.0f});
  std::vector<CVector2d> uv{{0, 0}, {0, 1}, {1, 0}, {1, 1}};
  std::vector<CBoxedVertexList> u(2), v(2);
  u[0].words = {0x1000000, 0x1000001};
  u[1].words = {0x1000002, 0x1000003};
  v[0].words = {0x1000000, 0x1000002};
  v[1].words = {0x1000001};  // a single node adds nothing to the box
  for (auto& l : u) l.tag = 3;
  for (auto& l : v) l.tag = 4;
  net.Assign(store.View(), uv.data(), uv.size(), u.data(), u.size(), v.data(), v.size(), CEntityKey(5), true);
}

}  // namespace

TEST(SimpleNetRecords, RoundTripKeepsEveryField) {
  CTessSimpleNet written;
  FillSampleNet(written);
  EXPECT_EQ(written.box.xmax, 3.0f);
  EXPECT_EQ(written.box.ymax, 9.0f);
  CTessSimpleNet read;
  tess_testing::RoundTrip(written, read);
  EXPECT_EQ(read.points.values, written.points.values);
  EXPECT_EQ(read.parameterPairs, written.parameterPairs);
  ASSERT_EQ(read.constantULines.size(), 2u);
  ASSERT_EQ(read.constantVLines.size(), 2u);
  EXPECT_EQ(read.constantULines[1].words, written.constantULines[1].words);
  EXPECT_EQ(read.constantVLines[1].tag, 4);
  EXPECT_EQ(read.box.xmax, written.box.xmax);
  EXPECT_TRUE(read.inexact);
  // Byte-exact: the read net writes the same record.
  tess_testing::MemoryEntityArchive a, b;
  written.Write(a);
  read.Write(b);
  EXPECT_EQ(a.Bytes(), b.Bytes());
}

TEST(SimpleNetRecords, EmptyNetKeepsAnEmptyBox) {
  CTessSimpleNet net;
  net.Assign(MsArray().View(), nullptr, 0, nullptr, 0, nullptr, 0, CEntityKey(), false);
  EXPECT_EQ(net.box.count, 0);
}

TEST(SimpleNetRecords, VersionOneTakesItsPointsFromTheStoreRecord) {
  CTessSimpleNet sample;
  FillSampleNet(sample);
  tess_testing::MemoryEntityArchive out;
  WriteClassVersion(out, 1);
  CTessSimpleNet noPoints;
  WriteTessLinearBase(out, noPoints);
  {
    CEntityGeometryArchive geometry(out);
    geometry << sample.points;
  }
  out.WriteInt(4);
  for (const CVector2d& uv : sample.parameterPairs) out.WriteDouble(uv.x).WriteDouble(uv.y);
  CEntityGeometryArchive geometry(out);
  out.WriteInt(2);
  for (const auto& l : sample.constantULines) geometry << l;
  out.WriteInt(2);
  for (const auto& l : sample.constantVLines) geometry << l;
  CTessSimpleNet read;
  tess_testing::MemoryEntityArchive in = out.Reader();
  read.Read(in);
  EXPECT_EQ(read.points.values, sample.points.values);
  EXPECT_EQ(read.constantVLines[0].words, sample.constantVLines[0].words);
}

TEST(SimpleNetRecords, UnknownVersionsAndCorruptCountsAreRefused) {
  CTessSimpleNet sample;
  FillSampleNet(sample);
  tess_testing::MemoryEntityArchive good;
  sample.Write(good);
  const std::vector<std::uint8_t> bytes = good.Bytes();
  auto refused = [](std::vector<std::uint8_t> b) {
    CTessSimpleNet net;
    tess_testing::ExpectArchiveError(net, tess_testing::MemoryEntityArchive(b));
  };
  std::vector<std::uint8_t> version3 = bytes;
  version3[0] = 3;
  refused(version3);
  // The pair count sits after the linear part; find it by writing a net without pairs and lines.
  CTessSimpleNet bare;
  bare.points = sample.points;
  tess_testing::MemoryEntityArchive bareOut;
  bare.Write(bareOut);
  const std::size_t pairCountAt = bareOut.Bytes().size() - 12;
  for (std::int32_t count : {0x7fffffff, -1, 3}) {
    std::vector<std::uint8_t> b = bytes;
    std::memcpy(&b[pairCountAt], &count, 4);
    refused(b);
  }
  // A huge line count with nothing behind it.
  std::vector<std::uint8_t> lines(bytes.begin(), bytes.begin() + static_cast<long>(pairCountAt + 4 + 4 * 16));
  const std::int32_t huge = 0x7fffffff;
  lines.insert(lines.end(), reinterpret_cast<const std::uint8_t*>(&huge), reinterpret_cast<const std::uint8_t*>(&huge) + 4);
  refused(lines);
  for (std::size_t cut : {std::size_t{3}, bytes.size() / 2, bytes.size() - 1}) {
    CTessSimpleNet net;
    tess_testing::MemoryEntityArchive in(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(cut)));
    EXPECT_THROW(net.Read(in), CEntityArchiveException) << cut;
  }
}
