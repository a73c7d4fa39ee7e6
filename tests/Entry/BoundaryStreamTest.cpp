// The returned boundary plan's output, streamed from the boundary entities in its collection: one curve per
// piece of each polyline, arcs with their plane normals, the collection's rotation, and the runs that cannot
// be streamed.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Database/EntityDatabase.h"
#include "Database/TessBoundaryCollection.h"
#include "Entry/CallbackPayloads.h"
#include "Entry/KernelEntry.h"
#include "Entry/ResultStream.h"
#include "Geometry/GridVal.h"
#include "Plans/BoundariesPlan.h"
#include "Plans/EvaPlan.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Messages.h"
#include "Runtime/ThreadDatabase.h"
#include "Tessellation/TessBoundary.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "tests/support/TempFolder.h"
#include "KernelDatabaseTest.h"

namespace {

std::vector<std::string> lines;

std::string Doubles(const void* payload, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    double value;
    std::memcpy(&value, static_cast<const char*>(payload) + 8 * i, sizeof value);
    // Rotated values carry rounding of the order of 1e-16; -0 prints as 0.
    if (std::fabs(value) < 1e-12) value = 0.0;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, " %.10g", value);
    text += buffer;
  }
  return text;
}

void Transcribe(int code, void* payload) {
  std::string line = std::to_string(code);
  if (code == CallbackCode::Status) {
    line += StatusFields(payload);
  } else if (code == CallbackCode::BoundaryPoint) {
    line += Doubles(payload, 3);
  } else if (code == CallbackCode::BoundaryArc) {
    line += Doubles(payload, 13);
  }
  lines.push_back(line);
}

using Words = std::vector<CGridVal>;
constexpr CGridVal V(int index, int kind = 0, int marker = 0) { return GridVal::Make(index, kind, marker); }

class BoundaryStreamTest : public KernelDatabaseTest {
protected:
  BoundaryStreamTest() { lines.clear(); }

  CEntityKey Boundary(const std::vector<CVector3f>& points, const std::vector<Words>& polylines) {
    const CEntityKey key = Create(CTessBoundary::kTypeNumber);
    CEntityHolderW<CTessBoundary> boundary(&db, key, true);
    for (const CVector3f& p : points) boundary->points.Append(p);
    for (const Words& words : polylines)
      boundary->polylines.emplace_back(CGridValSpan{words.data(), static_cast<std::int32_t>(words.size())});
    return key;
  }

  // A plain boundaries plan publishes the collection it is given as its first output.
  CEntityKey PlanPublishing(CEntityKey collection) {
    const CEntityKey plan = Create(CBoundariesPlan::kTypeNumber);
    // The evaluator CreateOutputs is given only reads the plan's declarations; one on another plan of the type
    // does not wait for the write access held here.
    const CEntityKey helper = Create(CBoundariesPlan::kTypeNumber);
    EvaPlan evaluator(&db, helper);
    CEntityBase* entity = db.AcquireEntity(plan, AccessMode::Write, true);
    auto& boundaries = dynamic_cast<CPlanBase&>(*entity);
    boundaries.SetInputKey(BoundaryPlanIds::BoundariesIn, collection);
    EXPECT_TRUE(boundaries.CreateOutputs(evaluator));
    db.ReleaseEntity(plan);
    return plan;
  }

  CEntityKey Collection(const std::vector<CEntityKey>& members, double a = 0, double b = 0, double c = 0) {
    const CEntityKey key = Create(CollectionType::Boundary);
    CEntityHolderW<CTessBoundaryCollection> collection(&db, key, true);
    for (const CEntityKey member : members) collection->Add(member);
    collection->toolData = CToolpathToolData::Unset(a, b, c);
    return key;
  }

  std::vector<std::string> Stream(CEntityKey collection, bool boundaries = true) {
    StreamPlanResults(db, PlanPublishing(collection), boundaries, Transcribe);
    return lines;
  }
};

using Transcript = std::vector<std::string>;

struct PieceCase {
  const char* name;
  std::vector<CVector3f> points;
  Words words;
  Transcript expected;
};

class BoundaryPieces : public BoundaryStreamTest, public ::testing::WithParamInterface<PieceCase> {};

TEST_P(BoundaryPieces, StreamAsCurvesWithTheirStartPoints) {
  const PieceCase& c = GetParam();
  EXPECT_EQ(Stream(Collection({Boundary(c.points, {c.words})})), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Polylines, BoundaryPieces,
    ::testing::Values(
        PieceCase{"ClosedTriangle",
                  {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}},
                  {V(0), V(1), V(2), V(0)},
                  {"800", "900 0 0 0", "900 4 0 0", "900 4 3 0", "900 0 0 0", "1100"}},
        // A repeated vertex is a move of no length; it sends nothing.
        PieceCase{"RepeatedVertexIsSkipped",
                  {{0, 0, 0}, {1, 0, 0}},
                  {V(0), V(1), V(1), V(0)},
                  {"800", "900 0 0 0", "900 1 0 0", "900 0 0 0", "1100"}},
        PieceCase{"ClockwiseArcBetweenLines",
                  {{0, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}},
                  {V(0), V(1), V(2, GridVal::kClockwiseCentre), V(3)},
                  {"800", "900 0 0 0", "900 2 0 0", "1000 3 0 0 1 0 0 -1 2 0 0 4 0 0", "1100"}},
        PieceCase{"AnticlockwiseArcFirst",
                  {{1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 2, 0}},
                  {V(0), V(1, GridVal::kCounterClockwiseCentre), V(2), V(3)},
                  {"800", "1000 0 0 0 1 0 0 1 1 0 0 0 1 0", "900 0 2 0", "1100"}},
        // A full circle starts and ends at one point: it sends nothing.
        PieceCase{"FullCircleIsSkipped",
                  {{1, 0, 0}, {0, 0, 0}},
                  {V(0), V(1, GridVal::kClockwiseCentre), V(0)},
                  {"800", "1100"}},
        // A half circle in the plane y = 0: the cross product of its radii vanishes, the plane still has a normal.
        PieceCase{"VerticalHalfCircle",
                  {{1, 0, 0}, {0, 0, 0}, {-1, 0, 0}},
                  {V(0), V(1, GridVal::kVerticalCentreFlagSet), V(2)},
                  {"800", "1000 0 0 0 1 0 -1 0 1 0 0 -1 0 0", "1100"}},
        PieceCase{"VerticalQuarterArcLowerSide",
                  {{0, 1, 0}, {0, 0, 0}, {0, 0, 1}},
                  {V(0), V(1, GridVal::kVerticalCentreFlagClear), V(2)},
                  {"800", "1000 0 0 0 1 -1 0 0 0 1 0 0 0 1", "1100"}},
        // A break vertex begins a new curve, which carries its own start point.
        PieceCase{"BreakStartsANewCurve",
                  {{0, 0, 0}, {1, 0, 0}, {5, 0, 0}, {6, 0, 0}},
                  {V(0), V(1), V(2, 0, 4), V(3)},
                  {"800", "900 0 0 0", "900 1 0 0", "1100", "800", "900 5 0 0", "900 6 0 0", "1100"}},
        // Damaged polylines end where they stop making sense; nothing past them is read.
        PieceCase{"CentreInLastPlaceEndsTheCurve",
                  {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}},
                  {V(0), V(1), V(2, GridVal::kClockwiseCentre)},
                  {"800", "900 0 0 0", "900 1 0 0", "1100"}},
        PieceCase{"VertexPastTheStoreEndsTheCurve",
                  {{0, 0, 0}, {1, 0, 0}},
                  {V(0), V(1), V(7), V(0)},
                  {"800", "900 0 0 0", "900 1 0 0", "1100"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoundaryStreamTest, EveryMemberAndPolylineIsACurveInCollectionOrder) {
  const CEntityKey first = Boundary({{0, 0, 0}, {1, 0, 0}, {9, 9, 0}, {8, 9, 0}}, {{V(0), V(1)}, {V(2), V(3)}});
  const CEntityKey second = Boundary({{5, 5, 0}, {6, 5, 0}}, {{V(0), V(1)}});
  EXPECT_EQ(Stream(Collection({second, first})),
            (Transcript{"800", "900 5 5 0", "900 6 5 0", "1100", "800", "900 0 0 0", "900 1 0 0", "1100", "800",
                        "900 9 9 0", "900 8 9 0", "1100"}));
}

TEST_F(BoundaryStreamTest, CollectionRotationTurnsPointsCentresAndNormalsButNotRadii) {
  const double quarter = std::acos(-1.0) / 2;
  const CEntityKey arc = Boundary({{2, 1, 0}, {1, 1, 0}, {0, 1, 0}, {0, 3, 0}},
                                  {{V(0), V(1, GridVal::kCounterClockwiseCentre), V(2), V(3)}});
  // A quarter turn about X takes y to z and z to -y.
  EXPECT_EQ(Stream(Collection({arc}, quarter, 0, 0)),
            (Transcript{"800", "1000 1 0 1 1 0 -1 0 2 0 1 0 0 1", "900 0 0 3", "1100"}));
}

TEST_F(BoundaryStreamTest, EmptyOutputGivesNoOutputStatusWithThePlanType) {
  EXPECT_EQ(Stream(Collection({})), (Transcript{"100 5159 106"}));
}

std::string MessageOf(const std::function<void()>& run) {
  try {
    run();
  } catch (const CException& failure) {
    return failure.Text().ToUtf8();
  }
  return "no exception";
}

TEST_F(BoundaryStreamTest, UnstreamableOutputsFailWithTheirMessageAndSendNothing) {
  const CEntityKey boundary = Boundary({{0, 0, 0}, {1, 0, 0}}, {{V(0), V(1)}});
  const CEntityKey notABoundary = Create(CollectionType::Boundary);
  const CEntityKey plainCollection = Create(CollectionType::Entity);
  EXPECT_NE(MessageOf([&] { Stream(Collection({notABoundary})); }).find(LoadResourceString(8015).ToUtf8()),
            std::string::npos);
  EXPECT_NE(MessageOf([&] { Stream(plainCollection); }).find(LoadResourceString(8026).ToUtf8()), std::string::npos);
  EXPECT_NE(MessageOf([&] { Stream(Collection({boundary}), false); }).find("linked toolpath cannot be streamed"),
            std::string::npos);
  EXPECT_TRUE(lines.empty());
}

}  // namespace
