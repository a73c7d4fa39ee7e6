// The linking plan over raster passes on a plate, stage by stage: set-up (the evaluator and its set-up stage),
// refurbish, order, box set and link, for 1,000, 10,000 and 100,000 frags in rows of ten. Each figure is a
// counter in milliseconds; the last run also gives its total over the first run's as `ratio` (aim: at most
// 150 for a hundred times the frags). A link stage that cannot run yet is reported in the label and left out.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "BenchDatabase.h"
#include "Database/EntityDatabase.h"
#include "Database/TessBoundaryCollection.h"
#include "Database/TessCollection.h"
#include "Entry/KernelEntry.h"
#include "Machining/Toolpaths/FragAdjacency.h"
#include "Machining/Toolpaths/FragCreation.h"
#include "Machining/Toolpaths/ToolpathGeometry.h"
#include "Machining/Toolpaths/ToolpathKinds.h"
#include "Plans/Linking/GeneralLinkerEvaluator.h"
#include "PlanFramework/PlanBase.h"
#include "Runtime/Exceptions.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/ThreadDatabase.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Entities/TessBoundary.h"
#include "Tessellation/TessellationClasses.h"
#include "Tessellation/Entities/TriangulatedSurface.h"
#include "Runtime/Ids.h"

namespace {

constexpr int kPerRow = 10;
constexpr float kRowStep = 0.5f;
constexpr float kWidth = 30.0f;

// A failed creation throws instead of returning an empty key, so callers use the result unchecked.
CEntityKey Create(CEntityDatabase& db, std::int32_t type) {
  CEntityKey key;
  if (!db.CreateEntity(type, key))
    ThrowAtSourceLocation("bench\\GeneralLinkerBench", __LINE__, MessageId::BadInputData);
  return key;
}

// Values go in as expression text, as a plan's parameters take them; the write holder lasts only
// for this call.
void Set(CEntityDatabase& db, CEntityKey plan, ParameterId id, const char16_t* text) {
  CEntityHolderW<CPlanBase> p(&db, plan, true);
  p->SetDefaultExpression(id, text);
}

// A plan of the type whose output is a new collection of the type holding the member.
CEntityKey PlanWithOutput(CEntityDatabase& db, std::int32_t type, ParameterId output, std::int32_t collectionType,
                          CEntityKey member) {
  // The holder creates the collection and fills in its key. The inner scope ends that write access
  // before the plan is given the key.
  CEntityKey collection;
  {
    CEntityHolderW<CEntityCollection> c(&db, collection, collectionType);
    c->Add(member);
  }
  const CEntityKey plan = Create(db, type);
  CEntityHolderW<CPlanBase> p(&db, plan, true);
  // The finished collection is attached as the plan's output, so the plan supplies its data
  // without ever being evaluated here.
  p->AddExistingOutput(output, collection);
  return plan;
}

// A flat plate at z = 0 under the rows, as a tessellation plan's output.
CEntityKey PlateSurfaces(CEntityDatabase& db, float height) {
  CEntityKey surface;
  {
    CEntityHolderW<CTriangulatedSurface> s(&db, surface, TriangulatedSurfaceType::Plain);
    // One row of cells for each 10 mm of height: 1,000 frags give a height of 50 and 5 rows,
    // 100,000 give 5,000 and 500 rows. The minimum of 1 keeps the division by ny below valid for
    // heights under 10.
    const int nx = 10, ny = std::max(1, static_cast<int>(height / 10.0f));
    // The points overhang the rows by 10 on each side, x from -10 to 40, and are stored row after
    // row, nx + 1 = 11 to a row.
    for (int j = 0; j <= ny; ++j)
      for (int i = 0; i <= nx; ++i)
        s->points.push_back({-10.0f + (kWidth + 20.0f) * i / nx, -10.0f + (height + 20.0f) * j / ny, 0.0f});
    // Each row of cells is one strip of 22 words, alternating lower and upper points, which makes
    // 20 triangles. Only the first word carries the strip flag.
    for (int j = 0; j < ny; ++j) {
      CTessStrip strip;
      for (int i = 0; i <= nx; ++i) {
        // The point above lies one row of 11 further on: for j = 1 and i = 2, lower is 13 and
        // upper is 24.
        const int lower = j * (nx + 1) + i, upper = lower + nx + 1;
        strip.words.push_back(StripWord::Make(lower, i == 0 ? StripWord::kStrip : 0));
        strip.words.push_back(StripWord::Make(upper));
      }
      s->strips.push_back(strip);
    }
    s->RecomputeBoxes();
  }
  return PlanWithOutput(db, 5156, ParameterId::Tessellations, CollectionType::Surface, surface);
}

// A bounding-box plan whose boundary is the rectangle around the rows.
CEntityKey Boundaries(CEntityDatabase& db, float height) {
  // The rectangle lies 5 outside the rows and 5 inside the plate's edge, so the passes are within
  // the boundary and the boundary is over the surface.
  CBox3f box;
  box.AddPoint(CVector3f(-5.0f, -5.0f, 0.0f));
  box.AddPoint(CVector3f(kWidth + 5.0f, height + 5.0f, 0.0f));
  return PlanWithOutput(db, 5157, ParameterId::Boundaries, CollectionType::Boundary, BoundaryFromBox(&db, box, false));
}

// Raster rows of ten passes each (one toolpath per row), their adjacency row after row.
CEntityKey RasterPasses(CEntityDatabase& db, int frags) {
  // The division drops a remainder, so the frag count should be a multiple of ten: 1,000 frags
  // give 100 rows.
  const int rows = frags / kPerRow;
  CEntityKey collection;
  {
    CEntityHolderW<CMachiningPassesCollection> c(&db, collection, CollectionType::MachiningPasses);
  }
  CEntityKey adjacencyKey;
  {
    CEntityHolderW<CFragAdjacency> adjacency(&db, adjacencyKey, CFragAdjacency::kTypeNumber);
    // Neighbouring rows are paired in a chain, 99 pairs for 100 rows. The numbers are the row
    // indices that the toolpaths carry in toolpathValue.
    for (int k = 1; k < rows; ++k) adjacency->AddPair(k - 1, k);
  }
  // The list gathers the frags of every row, and the collection is filled from it once, after the
  // last row.
  EntityList all(false);
  for (int k = 0; k < rows; ++k) {
    // The point store is new for each row, so the indices in its polylines start again at 0.
    MsArray store;
    std::vector<GridC> polylines;
    const float y = static_cast<float>(k) * kRowStep;
    for (int i = 0; i < kPerRow; ++i) {
      GridC polyline(25);
      const float x = static_cast<float>(i) * 3.0f;
      store.Append(CVector3f{x, y, 0.0f});
      // The grid value refers to the point just appended, so each append to the store must come
      // before its index is taken.
      polyline.Append(GridVal::Make(store.Count() - 1, 0, 0));
      store.Append(CVector3f{x + 2.5f, y, 0.0f});
      polyline.Append(GridVal::Make(store.Count() - 1, 0, 0));
      polylines.push_back(std::move(polyline));
    }
    // Views are taken only when all the polylines are in place, because a growing vector moves its
    // elements.
    std::vector<CGridCView> views;
    for (const GridC& p : polylines) views.push_back(p.View());
    CEntityKey key;
    {
      // The toolpath is written and its holder released before it is opened for reading to create
      // the frags.
      CEntityHolderW<CTessToolpath> toolpath(&db, key, ToolpathType::Mill);
      SetToolpathGeometry(*toolpath.get(), store.View(), views.data(), static_cast<int>(views.size()), CEntityKey());
      toolpath->toolpathValue = k;
    }
    const CTypedDtbObjectPtrR<CTessToolpath> toolpath(&db, key, true);
    CreateFrags(*toolpath.get(), all, false, false);
  }
  {
    CEntityHolderW<CMachiningPassesCollection> c(&db, collection, true);
    for (const CEntityKey& key : all) c->Add(key);
    // The adjacency reaches the linker through this key on the passes collection; it is no plan
    // input of its own.
    c->associatedKey1 = adjacencyKey;
  }
  const CEntityKey plan = Create(db, 5124);
  CEntityHolderW<CPlanBase> p(&db, plan, true);
  p->AddExistingOutput(ParameterId::MachiningPasses, collection);
  return plan;
}

double Milliseconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
}

// Totals outlive a single run, keyed by frag count, so that a later run can be compared with the
// one of 1,000.
std::map<std::int64_t, double> totals;

void LinkingStages(benchmark::State& state) {
  RegisterKernelClasses();
  const int n = static_cast<int>(state.range(0));
  CEntityDatabase db(QuietOptions());
  // The thread's database is a local of this function, so the pointer is cleared again before the
  // function returns.
  SetThreadDatabase(&db);
  const CEntityKey surfaces = PlateSurfaces(db, static_cast<float>(n / kPerRow) * kRowStep);
  const CEntityKey passes = RasterPasses(db, n);
  const CEntityKey boundaries = Boundaries(db, static_cast<float>(n / kPerRow) * kRowStep);
  const CEntityKey linking = Create(db, 5163);
  {
    CEntityHolderW<CPlanBase> p(&db, linking, true);
    p->SetInputKey(ParameterId::MachiningPasses, passes);
    p->SetInputKey(ParameterId::Surfaces, surfaces);
    p->AddOutput(ParameterId::Toolpath, CollectionType::Toolpath);
  }
  {
    // The boundaries are set on the passes plan only; the linking plan has just the passes and the
    // surfaces as inputs.
    CEntityHolderW<CPlanBase> p(&db, passes, true);
    p->SetInputKey(ParameterId::Surfaces, surfaces);
    p->SetInputKey(ParameterId::ConstraintBoundaries, boundaries);
  }
  // Both plans get the same tool, a ball end: the corner radius of 3 is half the diameter of 6.
  for (const CEntityKey plan : {passes, linking}) {
    Set(db, plan, ParameterId::ToolCornerRadius, u"3");
    Set(db, plan, ParameterId::ToolCutterDiameter, u"6");
  }
  for (const auto& [id, text] : {std::pair{ParameterId::LinkStartX, u"0"}, {ParameterId::LinkStartY, u"0"}, {ParameterId::LinkSafeZ, u"10"}, {ParameterId::LinkZClearance, u"10"}})
    Set(db, linking, id, text);

  // The link time stays at -1 if its stage throws. The total then counts it as 0 and covers the
  // other four stages.
  double setup = 0, refurbish = 0, order = 0, boxSet = 0, link = -1;
  std::int64_t linked = 0;
  for (auto _ : state) {
    CProgressScope silent = CProgressScope::ConstructSilent();
    auto t = std::chrono::steady_clock::now();
    // The evaluator is constructed after the clock starts, so its construction counts as set-up.
    // All stages run on this one object, in this order.
    EvaGeneralLinkerPlan linker(&db, linking, nullptr);
    linker.SetupStage(silent);
    setup = Milliseconds(t);
    t = std::chrono::steady_clock::now();
    linker.RefurbishStage(silent);
    refurbish = Milliseconds(t);
    t = std::chrono::steady_clock::now();
    linker.OrderStage(silent);
    order = Milliseconds(t);
    t = std::chrono::steady_clock::now();
    linker.BuildLinkBoxSet(silent);
    boxSet = Milliseconds(t);
    t = std::chrono::steady_clock::now();
    // Only a CException is turned into a label; the figures of the earlier stages are still
    // reported.
    try {
      linker.LinkStage(silent);
      link = Milliseconds(t);
    } catch (const CException& e) {
      state.SetLabel("link: " + e.Text().ToUtf8());
    }
    linked = linker.Frags().GetCount();
  }
  SetThreadDatabase(nullptr);
  const double total = setup + refurbish + order + boxSet + std::max(link, 0.0);
  totals[n] = total;
  state.counters["setup_ms"] = setup;
  state.counters["refurbish_ms"] = refurbish;
  state.counters["order_ms"] = order;
  state.counters["boxset_ms"] = boxSet;
  state.counters["link_ms"] = link;
  state.counters["total_ms"] = total;
  state.counters["frags"] = static_cast<double>(linked);
  // The ratio is left out when the run of 1,000 was filtered away. Totals of 200 ms and 24,000 ms
  // would give 120.
  if (totals.count(1000) && n != 1000) state.counters["ratio"] = total / totals[1000];
}

// The smallest count is registered first because the ratio needs its total. With one iteration,
// the counters are that single pass's times, not averages.
BENCHMARK(LinkingStages)->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
