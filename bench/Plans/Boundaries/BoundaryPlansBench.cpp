// Region operations of the combined boundaries plans (union, intersection, subtraction, offset) on random
// discs and squares in a 100 x 100 mm box at two weave resolutions, beside Clipper on the same shapes as
// polygons; and the convex hull of a million points beside Boost.Geometry's. "ratio" is the peer's time over
// ours (aimed at 0.5 or more); "area" and "peerArea" compare the results, "areaDiff" is their difference in per
// cent of the peer's.

#include <benchmark/benchmark.h>

#include <boost/geometry.hpp>
#include <boost/geometry/geometries/multi_point.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <polyclipping/clipper.hpp>

#include <cmath>
#include <memory>
#include <random>

#include "../../PeerComparison.h"
#include "../BenchDatabase.h"
#include "Database/TessBoundaryCollection.h"
#include "Entry/KernelEntry.h"
#include "Geometry/Box3f.h"
#include "Geometry/Curves/Arc2d.h"
#include "Plans/Boundaries/ConvexHull.h"
#include "Plans/Tessellation/BoundariesPlan.h"
#include "PlanFramework/EvaPlan.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "Runtime/ThreadDatabase.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Entities/TessBoundary.h"
#include "Machining/Toolpaths/ToolpathFrag.h"
#include "Runtime/Ids.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kScale = 1000.0;  // Clipper's integer unit: a micrometre

// For a disc `size` is the radius, for a square half the side, so either one fills the box from
// centre - size to centre + size.
struct Shape {
  bool disc;
  double x, y, size;
};

// The seed is fixed, so a smaller count gives the first shapes of a larger one. Centres stay
// within 0 to 100, but a shape may reach past the box by up to its size.
std::vector<Shape> RandomShapes(int count) {
  std::mt19937 random(42);
  std::uniform_real_distribution<double> at(0.0, 100.0), size(0.5, 4.0);
  std::vector<Shape> shapes;
  for (int i = 0; i < count; ++i) shapes.push_back({i % 2 == 0, at(random), at(random), size(random)});
  return shapes;
}

// Discs and squares both run anticlockwise, so overlapping windings add up under the non-zero
// rule; opposite directions would cancel there.
ClipperLib::Paths ShapePaths(const std::vector<Shape>& shapes) {
  ClipperLib::Paths paths;
  for (const Shape& s : shapes) {
    ClipperLib::Path path;
    if (s.disc) {
      // A chord may stand off the circle by 0.005 mm at most: r(1 - cos(pi / n)) = 0.005. A radius
      // of 4 gives 62.8, so 63 sides; a radius of 0.5 gives 22.2, so 23.
      const int n = std::max(8, int(std::ceil(kPi / std::acos(1.0 - 0.005 / s.size))));
      for (int k = 0; k < n; ++k)
        path.emplace_back(ClipperLib::cInt((s.x + s.size * std::cos(2 * kPi * k / n)) * kScale),
                          ClipperLib::cInt((s.y + s.size * std::sin(2 * kPi * k / n)) * kScale));
    } else {
      for (const auto& [dx, dy] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
        path.emplace_back(ClipperLib::cInt((s.x + dx * s.size) * kScale), ClipperLib::cInt((s.y + dy * s.size) * kScale));
    }
    paths.push_back(path);
  }
  return paths;
}

// Clipper's areas are signed and its holes run against their outer contours, so the plain sum
// takes the holes off.
double PathsArea(const ClipperLib::Paths& paths) {
  double area = 0;
  for (const auto& p : paths) area += ClipperLib::Area(p);
  return std::fabs(area) / (kScale * kScale);
}

ClipperLib::Paths PeerOperation(int operation, const ClipperLib::Paths& input) {
  ClipperLib::Paths result;
  ClipperLib::Clipper clipper;
  if (operation == 0) {
    clipper.AddPaths(input, ClipperLib::ptSubject, true);
    clipper.Execute(ClipperLib::ctUnion, result, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  } else if (operation == 1) {
    // The area inside every shape.
    result = {input.front()};
    // Shapes are folded in one at a time, because Clipper intersects the subject with the clip
    // paths as a whole. The input must hold at least one shape; an empty result cannot grow again,
    // so the loop ends there.
    for (std::size_t i = 1; i < input.size() && !result.empty(); ++i) {
      ClipperLib::Clipper step;
      step.AddPaths(result, ClipperLib::ptSubject, true);
      step.AddPath(input[i], ClipperLib::ptClip, true);
      ClipperLib::Paths next;
      step.Execute(ClipperLib::ctIntersection, next, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
      result.swap(next);
    }
  } else {
    clipper.AddPaths(input, ClipperLib::ptSubject, true);
    // Even-odd keeps what an odd number of shapes cover: an overlap of two drops out, an overlap
    // of three is filled again.
    clipper.Execute(ClipperLib::ctUnion, result, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    if (operation == 3) {
      // The first argument limits mitred joins and does nothing for round ones; the second lets
      // arcs deviate by 5 units, the 0.005 mm also used in ShapePaths.
      ClipperLib::ClipperOffset offset(2.0, 0.005 * kScale);
      offset.AddPaths(result, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
      ClipperLib::Paths grown;
      offset.Execute(grown, 1.0 * kScale);
      result.swap(grown);
    }
  }
  return result;
}

// Keeps its database current on this thread for as long as it lives. MakePlan makes a plan, Set
// adjusts it, the caller runs it, and only then has OutputArea something to measure.
class BoundaryBenchDatabase {
public:
  BoundaryBenchDatabase() : db(QuietOptions()) {
    RegisterKernelClasses();
    SetThreadDatabase(&db);
  }
  ~BoundaryBenchDatabase() { SetThreadDatabase(nullptr); }

  CEntityKey Create(std::int32_t type) {
    CEntityKey key;
    (void)db.CreateEntity(type, key);
    return key;
  }
  // A plain boundaries plan publishing the shapes as boundaries.
  CEntityKey Publishing(const std::vector<Shape>& shapes) {
    const CEntityKey collection = Create(CollectionType::Boundary);
    for (const Shape& s : shapes) {
      CBox3f box;
      box.AddPoint(CVector3f(float(s.x - s.size), float(s.y - s.size), 0.0f));
      box.AddPoint(CVector3f(float(s.x + s.size), float(s.y + s.size), 0.0f));
      const CEntityKey frag = BoundaryFromBox(&db, box, s.disc);
      CEntityHolderW<CTessBoundaryCollection> c(&db, collection, true);
      c->Add(frag);
    }
    return MakePlan(CBoundariesPlan::kTypeNumber, ParameterId::BoundariesIn, collection);
  }
  // CreateOutputs wants an evaluator, so a second plan entity is made just to build one; each call
  // adds two plans to the database. The plan comes back not yet run.
  CEntityKey MakePlan(std::int32_t type, ParameterId inputId, CEntityKey input) {
    const CEntityKey plan = Create(type);
    const CEntityKey helper = Create(CBoundariesPlan::kTypeNumber);
    EvaPlan helperEvaluator(&db, helper);
    CEntityBase* entity = db.AcquireEntity(plan, AccessMode::Write, true);
    auto& p = dynamic_cast<CPlanBase&>(*entity);
    p.SetInputKey(inputId, input);
    p.CreateOutputs(helperEvaluator);
    db.ReleaseEntity(plan);
    return plan;
  }
  void Set(CEntityKey plan, ParameterId id, const CString& text) {
    CEntityBase* entity = db.AcquireEntity(plan, AccessMode::Write, true);
    dynamic_cast<CPlanBase&>(*entity).SetDefaultExpression(id, text);
    db.ReleaseEntity(plan);
  }
  // The area of the plan's boundaries by the shoelace formula over their stored vertices, each arc with the
  // segment between it and its chord.
  double OutputArea(CEntityKey plan) {
    // The way to the geometry goes by keys: first output, collection members, each member's
    // source, then that boundary's polylines. Each holder is closed before the next step opens
    // another entity.
    CEntityKey output;
    {
      CEntityHolderR<CPlanBase> p(&db, plan, true);
      output = p->GetOutputKeyAt(0);
    }
    EntityList members;
    {
      CEntityHolderR<CTessBoundaryCollection> c(&db, output, true);
      members = c->members;
    }
    double area = 0;
    for (CEntityKey frag : members) {
      CEntityKey source;
      {
        CEntityHolderR<CToolpathFrag> f(&db, frag, true);
        source = f->sourceKey;
      }
      const CTypedDtbObjectPtrR<CTessBoundary> boundary(&db, source, true);
      for (const GridC& polyline : boundary->polylines) {
        CGridCCursor cursor(polyline);
        const auto at = [&](int j) {
          const CVector2f p = boundary->points.Get2d(GridVal::Index(cursor.GetVertex(j)));
          return CVector2d(p.x, p.y);
        };
        // No closing edge is added, so a loop counts in full only if its last vertex lies on its
        // first.
        for (int j = 0; j + 1 < cursor.Count(); ++j) {
          // An arc is stored as start, centre, end: a centre at j + 1 makes the edge run from j to
          // j + 2, and the bound keeps that lookup inside the polyline.
          const CGridVal w = cursor.GetVertex(j + 1);
          const bool arc = GridVal::IsPlanarArcCentre(w) && j + 2 < cursor.Count();
          const CVector2d a = at(j), b = at(arc ? j + 2 : j + 1);
          area += 0.5 * (a.x * b.y - b.x * a.y);
          if (!arc) continue;
          const bool clockwise = GridVal::Kind(w) == GridVal::kClockwiseCentre;
          const CArc2d curve(a, at(j + 1), b, clockwise);
          // A full circle has a equal to b and a sweep of 0, taken here as 2 pi. The chord then
          // adds nothing and the segment is the whole disc, 12.57 for a radius of 2.
          const double sweep = curve.Sweep() == 0.0 ? 2 * kPi : curve.Sweep();
          const double segment = 0.5 * curve.radius * curve.radius * (sweep - std::sin(sweep));
          // Seen along the chord, an anticlockwise arc bulges to the right and adds to the signed
          // area; a clockwise one bulges to the left and takes from it.
          area += clockwise ? -segment : segment;
          // Skips the centre, so that the next edge starts at the arc's end.
          ++j;
        }
      }
    }
    return std::fabs(area);
  }

  CEntityDatabase db;
};

void RegionOperation(benchmark::State& state) {
  const int operation = int(state.range(0));
  const int count = int(state.range(1));
  const double resolution = state.range(2) / 100.0;
  // Indexed by the operation number, so the order must match the branches of PeerOperation.
  static const std::int32_t kTypes[] = {5182, 5183, 5184, 5181};
  BoundaryBenchDatabase bench;
  const std::vector<Shape> shapes = RandomShapes(count);
  const CEntityKey source = bench.Publishing(shapes);
  const ClipperLib::Paths paths = ShapePaths(shapes);
  ClipperLib::Paths peerResult;
  CEntityKey plan;
  // A small call takes a millisecond or so: the time is that of `calls` runs, so that the clock and the first
  // call's cold caches do not make the figure.
  const int batch = count <= 100 ? 20 : 1;
  CompareWithPeer(
      state,
      [&] {
        // Every call gets a new plan, so none meets the outputs of an earlier run; making it is
        // part of the work compared. The last plan made is the one OutputArea reads below.
        plan = bench.MakePlan(kTypes[operation], ParameterId::BoundariesIn, source);
        bench.Set(plan, ParameterId::MachWeaveResolution, FormatRealConstant(resolution));
        std::unique_ptr<EvaPlan> evaluator = CreatePlanEvaluator(&bench.db, plan);
        benchmark::DoNotOptimize(evaluator->Run(nullptr));
      },
      [&] { peerResult = PeerOperation(operation, paths); }, batch);
  // The ratio this pass aims at for every size, beside the measured one.
  state.counters["aimRatio"] = 0.5;
  state.counters["calls"] = batch;
  // An intersection may leave nothing. With a peer area of 0, areaDiff carries our own area
  // instead of a percentage, so 0 still means agreement.
  const double area = bench.OutputArea(plan), peerArea = PathsArea(peerResult);
  state.counters["area"] = area;
  state.counters["peerArea"] = peerArea;
  // In per cent of the peer's area.
  state.counters["areaDiff"] = peerArea > 0.0 ? 100.0 * (area - peerArea) / peerArea : area;
}

void ConvexHullOfPoints(benchmark::State& state) {
  const int count = int(state.range(0));
  std::mt19937 random(7);
  std::normal_distribution<double> at(0.0, 30.0);
  std::vector<CVector2d> points;
  namespace bg = boost::geometry;
  using BoostPoint = bg::model::d2::point_xy<double>;
  bg::model::multi_point<BoostPoint> peerPoints;
  for (int i = 0; i < count; ++i) {
    points.emplace_back(at(random), at(random));
    // Copied from our point, not drawn again, so that both hulls get the same input.
    peerPoints.emplace_back(points.back().x, points.back().y);
  }
  std::size_t corners = 0, peerCorners = 0;
  CompareWithPeer(
      state,
      [&] {
        CConvexHull2d hull;
        hull.Build(points.data(), static_cast<std::int32_t>(points.size()));
        corners = hull.order.size();
      },
      [&] {
        bg::model::polygon<BoostPoint> hull;
        bg::convex_hull(peerPoints, hull);
        // Boost's ring is closed and repeats its first point at the end: a triangle holds 4 points
        // but has 3 corners.
        peerCorners = hull.outer().size() - 1;
      });
  state.counters["corners"] = double(corners);
  state.counters["peerCorners"] = double(peerCorners);
}

}  // namespace

// operation (0 union, 1 intersect, 2 subtract, 3 offset), shape count, resolution in hundredths of a mm.
BENCHMARK(RegionOperation)
    ->ArgsProduct({{0, 1, 2, 3}, {5, 100, 1000, 10000}, {10, 2}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
// Unlike RegionOperation this fixes no iteration count, so the library chooses it from the
// manually reported time.
BENCHMARK(ConvexHullOfPoints)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);
