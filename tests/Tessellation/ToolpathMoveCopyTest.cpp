// Toolpaths and boundaries filled from a walk of moves through a work plane: points, arc centres and their
// senses, linearised arcs, closure, the planar store of boundaries and the boundary's own flag.

#include <gtest/gtest.h>

#include <cmath>
#include <typeinfo>

#include "Database/DatabaseTestSupport.h"
#include "Database/EntityAttributesHolder.h"
#include "Database/EntityFactory.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Entities/TessBoundary.h"
#include "Tessellation/TessellationClasses.h"
#include "Tessellation/Entities/ToolpathMoveSource.h"
#include "Tessellation/Entities/WorkPlane.h"
#include "TessTestSupport.h"

using testing_support::TestDatabase;

namespace {

// Hand-made moves are put in a ListedMoves, which CopyFromMoves or CopyBoundaryFrom walks once
// while sending the geometry through a work plane stored in the test database. The fixture's Copy
// creates the entities and runs the copy, and Read flattens the resulting polyline into a Copied
// for comparison. Tests that need the target entity itself, for its attributes, point count or
// flag, make the call directly. Entity classes have to be registered before any entity is created,
// which SetUp takes care of.
FragMove Line(const CVector3d& a, const CVector3d& b) {
  FragMove m;
  m.start = m.rawStart = a;
  m.end = m.rawEnd = b;
  // A move that ends where it starts is marked invalid, and the copy takes no points from it.
  m.valid = !(a == b);
  return m;
}

FragMove ArcMove(const CVector3d& a, const CVector3d& centre, const CVector3d& b, double radius) {
  FragMove m = Line(a, b);
  m.straight = false;
  m.centre = centre;
  m.radius = radius;
  return m;
}

// The radius is measured in XY alone, from the centre to the end: centre (10, 5) and end (10, 10)
// give 5. The start is not checked against it, so callers must pass points that agree.
FragMove PlanarArc(const CVector3d& a, const CVector3d& centre, const CVector3d& b, bool clockwise) {
  FragMove m = ArcMove(a, centre, b, std::hypot(b.x - centre.x, b.y - centre.y));
  m.planarArc = true;
  m.clockwise = clockwise;
  return m;
}

// Uses the full 3D distance, because the end may differ from the centre in Z: centre (5, 0, 0) and
// end (5, 0, 5) give 5. For a level half circle, direction true passes above the centre and false
// below it.
FragMove VerticalArc(const CVector3d& a, const CVector3d& centre, const CVector3d& b, bool direction) {
  const CVector3d r = b - centre;
  FragMove m = ArcMove(a, centre, b, std::sqrt(r.Dot(r)));
  m.verticalArc = true;
  m.verticalDirection = direction;
  return m;
}

// The moves of a list, walked once.
class ListedMoves : public CToolpathMoveSource {
public:
  explicit ListedMoves(std::vector<FragMove> list, bool returnsToStart = false)
      : moves_(std::move(list)), returnsToStart_(returnsToStart) {}
  // Valid before the first Next, so the list must hold at least one move.
  const FragMove& CurrentMove() const override { return moves_[at_]; }
  // Stays on the last move when it returns false. With two moves the first call steps to the
  // second and the next one ends the walk. There is no way back to the start, so each copy needs a
  // new ListedMoves.
  bool Next() override {
    if (at_ + 1 >= moves_.size()) return false;
    ++at_;
    return true;
  }
  CMsArrayView PointStore() const override { return store.View(); }
  bool ReturnsToStart() const override { return returnsToStart_; }

  // Public so that a test can set the planar flag and offset before the walk.
  MsArray store;

private:
  std::vector<FragMove> moves_;
  std::size_t at_ = 0;
  bool returnsToStart_;
};

constexpr std::int32_t kToolpathType = 5076;

// Holds plain values, so the result outlives the entity holder that Copy closes on return.
struct Copied {
  std::vector<CVector3f> points;  // of the vertices, in order
  std::vector<int> kinds;
  bool closed = false;
  bool planar = false;
  int tag = 0;
  CBox3f box;
};

class ToolpathMoveCopyTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterTessellationEntityClasses();
    // A plain toolpath kind, registered by the toolpath subsystem in the kernel.
    RegisterEntityClass(kToolpathType, [](std::int32_t t) -> CEntityBase* { return new CTessToolpath(t); });
  }

  // Steps come in groups of five: kind, then a, b, c, d. As used here, kind 0 turns by d degrees
  // about the axis (a, b, c), 1 moves, 2 scales and 3 mirrors; {1, 1, 2, 3, 0} moves by (1, 2, 3).
  // An empty list leaves the geometry as it is.
  CEntityKey WorkPlane(const std::vector<double>& steps) { return tess_testing::CreateWorkPlane(db.get(), steps); }

  CEntityKey Source(std::int32_t type = CTessBoundary::kTypeNumber) {
    CEntityKey key;
    { CEntityHolderW<CTessToolpath> source(db.get(), key, type); }
    // Opened after the source's own holder has closed. The name is what the closing test looks for
    // on the copy.
    CEntityAttributesHolderW attributes(db.get(), key, true);
    attributes->SetName(u"Pocket");
    return key;
  }

  static Copied Read(const CTessToolpath& target) {
    Copied c;
    EXPECT_EQ(target.polylines.size(), 1u);
    const GridC& p = target.polylines.at(0);
    for (int k = 0; k < p.count; ++k) {
      // A vertex word packs an index into the point store together with a kind; kind 0 is an
      // ordinary point and the others mark arc centres.
      const CGridVal w = p.GetVertex(k);
      c.points.push_back(target.points.Get(GridVal::Index(w)));
      c.kinds.push_back(GridVal::Kind(w));
    }
    c.closed = p.closed;
    c.planar = target.points.planar;
    c.tag = p.tag;
    c.box = target.box;
    return c;
  }

  Copied Copy(ListedMoves& moves, CEntityKey workPlane, CEntityKey source = CEntityKey(),
              const CQuaternion* before = nullptr, const CQuaternion* after = nullptr) {
    // A null source key means the test does not care about the source, so a new boundary is made.
    // The target is a plain toolpath either way.
    if (source.IsNull()) source = Source();
    CEntityKey key;
    CEntityHolderW<CTessToolpath> target(db.get(), key, kToolpathType);
    const CTypedDtbObjectPtrR<CTessToolpath> from(db.get(), source, true);
    target->CopyFromMoves(moves, *from, workPlane, 0.001, 0.001, before, after);
    return Read(*target);
  }

  TestDatabase db;
};

// A zero-length move before and inside the walk, a line, a clockwise planar half circle, a vertical half
// circle, then a last line.
std::vector<FragMove> MixedWalk() {
  return {Line({0, 0, 0}, {0, 0, 0}),
          Line({0, 0, 0}, {10, 0, 0}),
          PlanarArc({10, 0, 0}, {10, 5, 0}, {10, 10, 0}, true),
          Line({10, 10, 0}, {10, 10, 0}),
          VerticalArc({10, 10, 0}, {15, 10, 0}, {20, 10, 0}, true),
          Line({20, 10, 0}, {20, 20, 0})};
}

TEST_F(ToolpathMoveCopyTest, EveryValidMoveGivesItsPointsAndArcCentres) {
  ListedMoves moves(MixedWalk());
  const Copied c = Copy(moves, WorkPlane({1, 1, 2, 3, 0}));
  // The first valid move gives its start, each line then adds its end, and each arc its centre and
  // end: 1 + 1 + 2 + 2 + 1 = 7 points. The first centre, (10, 5, 0), arrives as (11, 7, 3).
  EXPECT_EQ(c.points, (std::vector<CVector3f>{
                          {1, 2, 3}, {11, 2, 3}, {11, 7, 3}, {11, 12, 3}, {16, 12, 3}, {21, 12, 3}, {21, 22, 3}}));
  EXPECT_EQ(c.kinds, (std::vector<int>{0, 0, 4, 0, 6, 0, 0}));
  EXPECT_EQ(c.tag, 25);
  EXPECT_FALSE(c.closed);
  EXPECT_EQ(c.box.xmin, 1.0f);
  EXPECT_EQ(c.box.ymax, 22.0f);
}

TEST_F(ToolpathMoveCopyTest, ArcCentreKindsFollowTheOrientationOfTheWorkPlane) {
  struct Case {
    const char* name;
    std::vector<double> steps;
    bool clockwise;
    int planarKind, verticalKind;
  };
  // Kinds 4 and 5 are clockwise and counter-clockwise planar arcs, 6 and 7 the two senses of
  // vertical ones. Mirroring X reverses the sense in XY, so 4 becomes 5, but up stays up and 6
  // remains. Scaling by -1 on every axis is a half turn in XY, which keeps 4, while Z is reversed
  // and 6 becomes 7.
  const Case cases[] = {
      {"identity", {}, true, 4, 6},
      {"counter-clockwise source", {}, false, 5, 6},
      {"rotation about Z", {0, 0, 0, 1, 90}, true, 4, 6},
      {"vertical mirror", {3, 1, 0, 0, 0}, true, 5, 6},
      {"negative uniform scale: XY turns half round, Z turns over", {2, -1, -1, -1, 0}, true, 4, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ListedMoves moves({PlanarArc({0, 0, 0}, {5, 0, 0}, {10, 0, 0}, c.clockwise),
                       VerticalArc({10, 0, 0}, {15, 0, 0}, {20, 0, 0}, true)});
    const Copied copied = Copy(moves, WorkPlane(c.steps));
    EXPECT_EQ(copied.kinds, (std::vector<int>{0, c.planarKind, 0, c.verticalKind, 0}));
  }
}

TEST_F(ToolpathMoveCopyTest, ArcsTheWorkPlaneBendsBecomeChords) {
  struct Case {
    const char* name;
    FragMove arc;
    std::vector<double> steps;
    // Distance of a copied point from the transformed arc's centre line, which must be the radius.
    double (*radiusOf)(const CVector3f&);
    bool inXZPlane;
    // The radius alone cannot tell an arc from its other half, so this catches one that runs the
    // wrong way round. With 0 the product below is 0 and the check passes for any point.
    float side = 0;  // the sign of z every point must have (0: either)
  };
  const Case cases[] = {
      {"planar arc under a scaling along Z", PlanarArc({0, 0, 0}, {5, 0, 0}, {10, 0, 0}, true), {2, 1, 1, 2, 0},
       [](const CVector3f& p) { return std::hypot(p.x - 5.0, p.y); }, false},
      {"planar arc under a rotation about X", PlanarArc({0, 0, 0}, {5, 0, 0}, {10, 0, 0}, true), {0, 1, 0, 0, 90},
       [](const CVector3f& p) { return std::hypot(p.x - 5.0, p.z); }, true},
      {"vertical arc under a scaling along Z", VerticalArc({0, 0, 0}, {5, 0, 0}, {5, 0, 5}, true), {2, 1, 1, 2, 0},
       [](const CVector3f& p) { return std::hypot(p.x - 5.0, p.z / 2.0); }, true},
      {"vertical upper half circle", VerticalArc({0, 0, 0}, {5, 0, 0}, {10, 0, 0}, true), {2, 1, 1, 2, 0},
       [](const CVector3f& p) { return std::hypot(p.x - 5.0, p.z / 2.0); }, true, 1},
      {"vertical lower half circle", VerticalArc({0, 0, 0}, {5, 0, 0}, {10, 0, 0}, false), {2, 1, 1, 2, 0},
       [](const CVector3f& p) { return std::hypot(p.x - 5.0, p.z / 2.0); }, true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ListedMoves moves({c.arc});
    const Copied copied = Copy(moves, WorkPlane(c.steps));
    // An arc kept as an arc would give three vertices: start, centre and end.
    ASSERT_GT(copied.points.size(), 10u);
    for (int kind : copied.kinds) EXPECT_EQ(kind, 0);
    for (const CVector3f& p : copied.points) {
      EXPECT_NEAR(c.radiusOf(p), 5.0, 1e-4);
      EXPECT_GE(p.z * c.side, 0.0f);
      if (c.inXZPlane) {
        EXPECT_NEAR(p.y, 0.0f, 1e-5);
      }
    }
  }
}

TEST_F(ToolpathMoveCopyTest, WalkBackToTheStartClosesThePolyline) {
  ListedMoves moves({Line({0, 0, 0}, {0, 4, 0}), Line({0, 4, 0}, {4, 4, 0}), Line({4, 4, 0}, {0, 0, 0})}, true);
  CEntityKey key;
  CEntityHolderW<CTessToolpath> target(db.get(), key, kToolpathType);
  const CEntityKey source = Source();
  const CTypedDtbObjectPtrR<CTessToolpath> from(db.get(), source, true);
  target->CopyFromMoves(moves, *from, WorkPlane({}), 0.001, 0.001, nullptr, nullptr);
  // Three stored points serve four vertices, because the closing vertex refers to a point already
  // stored.
  EXPECT_EQ(target->points.Count(), 3);
  const Copied c = Read(*target);
  EXPECT_TRUE(c.closed);
  EXPECT_EQ(c.points.size(), 4u);
  EXPECT_EQ(c.points.back(), (CVector3f{0, 0, 0}));
  // The copy takes the source's attributes.
  CEntityAttributesHolderR attributes(db.get(), key, true);
  EXPECT_EQ(attributes->GetName().str(), u"Pocket");
}

TEST_F(ToolpathMoveCopyTest, OnlyBoundariesKeepAPlanarStore) {
  struct Case {
    const char* name;
    std::int32_t sourceType;
    bool planar;
  };
  const Case cases[] = {{"boundary", CTessBoundary::kTypeNumber, true}, {"toolpath", kToolpathType, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ListedMoves moves({Line({0, 0, 2}, {3, 4, 2})});
    // Flag and offset agree with the line, which lies at z = 2; the points must read back with
    // that height whether or not the copy stays planar.
    moves.store.planar = true;
    moves.store.offset = 2;
    const Copied copied = Copy(moves, WorkPlane({}), Source(c.sourceType));
    EXPECT_EQ(copied.planar, c.planar);
    EXPECT_EQ(copied.points, (std::vector<CVector3f>{{0, 0, 2}, {3, 4, 2}}));
  }
}

TEST_F(ToolpathMoveCopyTest, RotationsApplyAroundTheWorkPlane) {
  // A quarter turn about Z: p goes from (1, 0, 0) to (0, 1, 0), and the work plane's lift by 1
  // makes it (0, 1, 1).
  const CQuaternion quarter(CVector3d(0, 0, 1), std::acos(0.0));
  const CQuaternion identity;
  const CVector3d p(1, 0, 0), q(2, 0, 0);
  struct Case {
    const char* name;
    const CQuaternion* before;
    const CQuaternion* after;
    CVector3d expected;  // image of p
  };
  const Case cases[] = {
      {"none", nullptr, nullptr, p + CVector3d(0, 0, 1)},
      {"identities", &identity, &identity, p + CVector3d(0, 0, 1)},
      {"before", &quarter, nullptr, quarter.Rotate(p) + CVector3d(0, 0, 1)},
      {"after", nullptr, &quarter, quarter.Rotate(p + CVector3d(0, 0, 1))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ListedMoves moves({Line(p, q)});
    const Copied copied = Copy(moves, WorkPlane({1, 0, 0, 1, 0}), CEntityKey(), c.before, c.after);
    EXPECT_EQ(copied.points.front(), ToVector3f(c.expected));
  }
}

TEST_F(ToolpathMoveCopyTest, WalkWithoutValidMovesGivesAnEmptyPolyline) {
  ListedMoves moves({Line({1, 1, 1}, {1, 1, 1}), Line({1, 1, 1}, {1, 1, 1})}, true);
  const Copied c = Copy(moves, WorkPlane({}));
  EXPECT_TRUE(c.points.empty());
  // The source says it returns to the start, but a polyline without vertices must not be marked
  // closed.
  EXPECT_FALSE(c.closed);
  EXPECT_EQ(c.box.count, 0);
}

TEST_F(ToolpathMoveCopyTest, MissingWorkPlaneIsATypedReferenceError) {
  ListedMoves moves({Line({0, 0, 0}, {1, 0, 0})});
  try {
    // A null work plane key is an error and does not stand for identity; WorkPlane({}) does that.
    Copy(moves, CEntityKey());
    ADD_FAILURE() << "copied without a work plane";
  } catch (const CExceptionSourceLocation& e) {
    EXPECT_EQ(e.MessageId(), 8018);
  }
}

TEST_F(ToolpathMoveCopyTest, BoundaryCopyTakesTheSourcesFlag) {
  const CEntityKey source = Source();
  {
    CEntityHolderW<CTessBoundary> s(db.get(), source, true);
    // Differs from the value a new boundary has, so finding false on the target proves that it was
    // copied.
    s->perpendicular = false;
  }
  const CEntityKey workPlane = WorkPlane({});
  CEntityKey key;
  CEntityHolderW<CTessBoundary> target(db.get(), key, CTessBoundary::kTypeNumber);
  {
    ListedMoves moves({Line({0, 0, 0}, {1, 0, 0})});
    const CTypedDtbObjectPtrR<CTessBoundary> from(db.get(), source, true);
    target->CopyBoundaryFrom(moves, *from, workPlane, 0.001, 0.001, nullptr, nullptr);
    EXPECT_FALSE(target->IsPerpendicular());
    EXPECT_EQ(target->points.Count(), 2);
  }
  // A toolpath is not a boundary: refused before anything is copied.
  const CEntityKey toolpath = Source(kToolpathType);
  CEntityKey otherKey;
  CEntityHolderW<CTessBoundary> other(db.get(), otherKey, CTessBoundary::kTypeNumber);
  ListedMoves moves({Line({0, 0, 0}, {1, 0, 0})});
  const CTypedDtbObjectPtrR<CTessToolpath> from(db.get(), toolpath, true);
  // The source arrives as a CTessToolpath reference, so its real class is only found out at run
  // time, inside the call.
  EXPECT_THROW(other->CopyBoundaryFrom(moves, *from, workPlane, 0.001, 0.001, nullptr, nullptr), std::bad_cast);
  EXPECT_TRUE(other->polylines.empty());
  EXPECT_TRUE(other->IsPerpendicular());
}

}  // namespace
