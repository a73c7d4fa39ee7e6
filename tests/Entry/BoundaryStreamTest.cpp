// The returned plan's output, streamed from the toolpath frags in its collection: a boundary plan's frags as
// curves (one per piece of each boundary polyline), arcs with their plane normals, the collection's rotation;
// a linking plan's frags as one chain with its move counts, horizontal and rapid-break marks; and the outputs
// that cannot be streamed.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Database/EntityDatabase.h"
#include "Database/TessBoundaryCollection.h"
#include "abi/EntryAbi.h"
#include "Entry/KernelEntry.h"
#include "Entry/ResultStream.h"
#include "Machining/Toolpaths/FragCreation.h"
#include "Machining/Toolpaths/ToolpathKinds.h"
#include "Geometry/GridVal.h"
#include "Plans/Tessellation/BoundariesPlan.h"
#include "PlanFramework/EvaPlan.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Messages.h"
#include "Runtime/ThreadDatabase.h"
#include "Tessellation/Entities/TessBoundary.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "tests/support/TempFolder.h"
#include "KernelDatabaseTest.h"
#include "Runtime/Ids.h"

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
  } else if (code == CallbackCode::ToolpathHeader) {
    const auto* header = static_cast<const ToolpathHeaderPayload*>(payload);
    line += " " + std::to_string(header->lineCount) + " " + std::to_string(header->arcCount);
  } else if (code == CallbackCode::Point || code == CallbackCode::Arc) {
    const int doubles = code == CallbackCode::Point ? 3 : 13;
    std::int32_t feedType;
    std::memcpy(&feedType, static_cast<const char*>(payload) + 8 * doubles, sizeof feedType);
    line += Doubles(payload, doubles) + " " + std::to_string(feedType);
  }
  lines.push_back(line);
}

using Words = std::vector<CGridVal>;
constexpr CGridVal V(int index, int kind = 0, int marker = 0) { return GridVal::Make(index, kind, marker); }

class BoundaryStreamTest : public KernelDatabaseTest {
protected:
  BoundaryStreamTest() { lines.clear(); }

  // A toolpath of the type holding the polylines, cut into its frags.
  std::vector<CEntityKey> Frags(const std::vector<CVector3f>& points, const std::vector<Words>& polylines,
                                std::int32_t type = CTessBoundary::kTypeNumber, bool planar = false) {
    const CEntityKey key = Create(type);
    {
      CEntityHolderW<CTessToolpath> toolpath(&db, key, true);
      toolpath->points.planar = planar;
      if (planar) toolpath->points.offset = points.front().z;
      for (const CVector3f& p : points) toolpath->points.Append(p);
      for (const Words& words : polylines)
        toolpath->polylines.emplace_back(CGridValSpan{words.data(), static_cast<std::int32_t>(words.size())});
    }
    EntityList frags(false);
    const CTypedDtbObjectPtrR<CTessToolpath> toolpath(&db, key, true);
    CreateFrags(*toolpath.get(), frags, false, false);
    return frags.Elements();
  }
  std::vector<CEntityKey> Boundary(const std::vector<CVector3f>& points, const std::vector<Words>& polylines) {
    return Frags(points, polylines);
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
    boundaries.SetInputKey(ParameterId::BoundariesIn, collection);
    EXPECT_TRUE(boundaries.CreateOutputs(evaluator));
    db.ReleaseEntity(plan);
    return plan;
  }

  CEntityKey Collection(const std::vector<CEntityKey>& members, double a = 0, double b = 0, double c = 0,
                        std::int32_t type = CollectionType::Boundary) {
    const CEntityKey key = Create(type);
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

std::string MessageOf(const std::function<void()>& run) {
  try {
    run();
  } catch (const CException& failure) {
    return failure.Text().ToUtf8();
  }
  return "no exception";
}

struct PieceCase {
  const char* name;
  std::vector<CVector3f> points;
  Words words;
  Transcript expected;
};

class BoundaryPieces : public BoundaryStreamTest, public ::testing::WithParamInterface<PieceCase> {};

TEST_P(BoundaryPieces, StreamAsCurvesWithTheirStartPoints) {
  const PieceCase& c = GetParam();
  EXPECT_EQ(Stream(Collection(Boundary(c.points, {c.words}))), c.expected);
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
        // A centre in last place has no end vertex: the frag ends before it.
        PieceCase{"CentreInLastPlaceEndsTheCurve",
                  {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}},
                  {V(0), V(1), V(2, GridVal::kClockwiseCentre)},
                  {"800", "900 0 0 0", "900 1 0 0", "1100"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Damaged polylines are refused when they are cut: nothing past the store is read.
TEST_F(BoundaryStreamTest, VertexPastTheStoreIsRefusedWhenCut) {
  EXPECT_NE(MessageOf([&] { Boundary({{0, 0, 0}, {1, 0, 0}}, {{V(0), V(1), V(7), V(0)}}); })
                .find(LoadResourceString(MessageId::BadInputData).ToUtf8()),
            std::string::npos);
}

TEST_F(BoundaryStreamTest, EveryMemberAndPolylineIsACurveInCollectionOrder) {
  std::vector<CEntityKey> members = Boundary({{5, 5, 0}, {6, 5, 0}}, {{V(0), V(1)}});
  for (CEntityKey k : Boundary({{0, 0, 0}, {1, 0, 0}, {9, 9, 0}, {8, 9, 0}}, {{V(0), V(1)}, {V(2), V(3)}}))
    members.push_back(k);
  EXPECT_EQ(Stream(Collection(members)),
            (Transcript{"800", "900 5 5 0", "900 6 5 0", "1100", "800", "900 0 0 0", "900 1 0 0", "1100", "800",
                        "900 9 9 0", "900 8 9 0", "1100"}));
}

TEST_F(BoundaryStreamTest, CollectionRotationTurnsPointsCentresAndNormalsButNotRadii) {
  const double quarter = std::acos(-1.0) / 2;
  const std::vector<CEntityKey> arc = Boundary({{2, 1, 0}, {1, 1, 0}, {0, 1, 0}, {0, 3, 0}},
                                               {{V(0), V(1, GridVal::kCounterClockwiseCentre), V(2), V(3)}});
  // A quarter turn about X takes y to z and z to -y.
  EXPECT_EQ(Stream(Collection(arc, quarter, 0, 0)),
            (Transcript{"800", "1000 1 0 1 1 0 -1 0 2 0 1 0 0 1", "900 0 0 3", "1100"}));
}

TEST_F(BoundaryStreamTest, EmptyOutputGivesNoOutputStatusWithThePlanType) {
  EXPECT_EQ(Stream(Collection({})), (Transcript{"100 5159 106"}));
}

TEST_F(BoundaryStreamTest, UnstreamableOutputsFailWithTheirMessageAndSendNothing) {
  const CEntityKey notAFrag = Create(CollectionType::Boundary);
  const CEntityKey plainCollection = Create(CollectionType::Entity);
  for (const bool boundaries : {true, false})
    EXPECT_NE(MessageOf([&] {
                Stream(Collection({notAFrag}), boundaries);
              }).find(LoadResourceString(MessageId::EntityWrongTypeInEvaluator).ToUtf8()),
              std::string::npos);
  EXPECT_NE(MessageOf([&] {
              Stream(plainCollection);
            }).find(LoadResourceString(MessageId::RecordNotOfTheExpectedType).ToUtf8()),
            std::string::npos);
  EXPECT_TRUE(lines.empty());
}

// A hand-built linked toolpath: a rapid in, a horizontal cut with an arc, a rapid break, a ramp and a cut.
class LinkedToolpathStream : public BoundaryStreamTest {
protected:
  std::vector<CEntityKey> Linked() {
    std::vector<CEntityKey> members;
    const auto add = [&](const std::vector<CEntityKey>& frags) { members.insert(members.end(), frags.begin(), frags.end()); };
    add(Frags({{0, 0, 10}, {0, 0, 1}}, {{V(0), V(1)}}, ToolpathType::Rapid));
    add(Frags({{0, 0, 1}, {4, 0, 1}, {4, 2, 1}, {4, 4, 1}}, {{V(0), V(1), V(2, GridVal::kCounterClockwiseCentre), V(3)}},
              ToolpathType::Mill, true));
    add(Frags({{4, 4, 1}, {4, 4, 10}, {9, 9, 10}}, {{V(0), V(1), V(2)}}, ToolpathType::RapidBreak));
    add(Frags({{9, 9, 10}, {9, 9, 0}}, {{V(0), V(1)}}, ToolpathType::RampDown));
    add(Frags({{9, 9, 0}, {9, 9, 0}, {12, 9, 0}}, {{V(0), V(1), V(2)}}, ToolpathType::Mill));
    return members;
  }
};

TEST_F(LinkedToolpathStream, CountsTheMovesThenSendsOneChain) {
  EXPECT_EQ(Stream(Collection(Linked(), 0, 0, 0, CollectionType::Toolpath), false),
            (Transcript{"300 6 1", "400 0 0 10 0", "400 0 0 1 0", "600", "400 4 0 1 2",
                        "500 4 2 1 2 0 0 1 4 0 1 4 4 1 2", "400 4 4 10 0", "400 9 9 10 0", "1200", "400 9 9 10 1",
                        "400 9 9 0 1", "400 12 9 0 2", "700"}));
}

TEST_F(LinkedToolpathStream, ANonzeroReplyToTheHeaderStopsTheStream) {
  const CEntityKey plan = PlanPublishing(Collection(Linked(), 0, 0, 0, CollectionType::Toolpath));
  StreamPlanResults(db, plan, false, [](int code, void* payload) {
    lines.push_back(std::to_string(code));
    if (code == CallbackCode::ToolpathHeader) static_cast<ToolpathHeaderPayload*>(payload)->reply = 1;
  });
  EXPECT_EQ(lines, (Transcript{"300"}));
}

}  // namespace

namespace {

// A linking plan whose passes had no frags links to an empty toolpath: the header says so and the stream ends.
TEST_F(LinkedToolpathStream, AnEmptyToolpathSendsZeroCountsThenTheEnd) {
  EXPECT_EQ(Stream(Collection({}, 0, 0, 0, CollectionType::Toolpath), false), (Transcript{"300 0 0", "700"}));
}

}  // namespace
