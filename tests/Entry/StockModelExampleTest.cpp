// The stock left by a raster finishing run, computed through `entry` and archived, against this test's own
// brute force: the streamed toolpath sampled every 0.02 mm with the ball's lower surface at each node's radial
// distance. A second run machines the rest with a smaller ball on that stock and stays above both the stock
// and the part.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "Database/EntityCollection.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Machining/Toolpaths/EvaToolpathFrag.h"
#include "Machining/Toolpaths/ToolpathMoveIterator.h"
#include "Database/EntityDatabase.h"
#include "Entry/KernelEntry.h"
#include "Plans/Loading/DatabaseLoaderPlan.h"
#include "Plans/Loading/DatabasePlans.h"
#include "Runtime/ThreadDatabase.h"
#include "Templates/DtbObjectPtr.h"
#include "Tessellation/StockModel/StockModel.h"
#include "tests/Entry/StreamedEvents.h"
#include "tests/Machining/DropCutterOracle.h"
#include "tests/support/TempFolder.h"

namespace {

using streamed::Event;
const std::filesystem::path kSource = MILLROOK_SOURCE_DIR;
constexpr double kBall = 5.0;
constexpr double kRestBall = 1.5;
constexpr double kTop = 55.0;  // the stepped block's top: the stock's default upper limit
constexpr double kBottom = 0.0;
// The rest plan's tolerance (StepMachTolerance): the rest tool drops on the stock and on the part the stock was
// cut over, so no vertex of it lies deeper in the part than that.
constexpr double kRestTolerance = 0.02;

std::string Model() { return (kSource / "examples" / "stepped_block.stl").string(); }

// Loader, top surfaces, tessellation, bounding box, raster passes with a 10 mm ball 2 mm apart and their
// linking plan, then the stock model of the linked toolpath archived once it is computed; `tail` ends it.
std::string StockMacro(const std::filesystem::path& archive, const std::string& stockSettings, const std::string& tail,
                       int stockPlan = 5141) {
  return "entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)\n{\n"
         "bool bDisplayDialogs = false;\n"
         "entity ekPlan0 = CreatePlan(5153, [s: ], [e: ], [s: \"FileName\"], [s: \"\\\"" + Model() +
         "\\\"\"], bDisplayDialogs);\n"
         "entity ekPlan1 = CreatePlan(5155, [s: \"Entities\"], [e: ekPlan0], [s: ], [s: ], bDisplayDialogs);\n"
         "entity ekPlan2 = CreatePlan(5156, [s: \"Geometry\"], [e: ekPlan1], [s: ], [s: ], bDisplayDialogs);\n"
         "entity ekPlan3 = CreatePlan(5157, [s: \"Surfaces\"], [e: ekPlan2], [s: \"XMin\", \"XMax\", \"YMin\", "
         "\"YMax\"], [s: \"0.0000\", \"100.0000\", \"0.0000\", \"60.0000\"], bDisplayDialogs);\n"
         "entity ekPlan4 = CreatePlan(5124, [s: \"ConstraintBoundaries\", \"Surfaces\"], [e: ekPlan3, ekPlan2], "
         "[s: \"ToolCornerRadius\", \"PosZLo\", \"PosZHi\", \"RasterAngle\", \"MachStepover\", \"ToolBodyLength\", "
         "\"ToolFluteLength\", \"ToolShankDiameter\", \"ToolCutterDiameter\", \"ToolThickness\"], "
         "[s: \"5.0000\", \"-1.0000\", \"60.0000\", \"0\", \"2.0000\", \"100\", \"55\", \"10.0000\", \"10.0000\", "
         "\"0.0000\"], bDisplayDialogs);\n"
         "entity ekPlan5 = CreatePlan(5163, [s: \"MachiningPasses\"], [e: ekPlan4], [s: \"LinkSafeZ\", "
         "\"LinkZClearance\", \"LinkVerticalLeadInRadius\", \"LinkRetractStyle\", \"LinkRampHeightOffset\", "
         "\"LinkDirectionStyle\"], [s: \"60.0000\", \"60.0000\", \"3.0000\", \"2\", \"60.0000\", \"1\"], "
         "bDisplayDialogs);\n"
         "entity ekPlans = CreateCollection([e: ekPlan5]);\n"
         "entity ekPlan6 = CreatePlan(5175, [s: \"CollectionOfPlansIn\"], [e: ekPlans], [s: ], [s: ], "
         "bDisplayDialogs);\n"
         "entity ekPlan7 = CreatePlan(" + std::to_string(stockPlan) + ", [s: \"ConstraintBoundaries\", \"MachiningPassesIn\"], [e: ekPlan3, "
         "ekPlan6], " + stockSettings + ", bDisplayDialogs);\n"
         "entity ekPlan8 = CreatePlan(5161, [s: \"ArchiverBlockingPlans\", \"Entities\"], [e: ekPlan7, "
         "GetPlanOutputByIndex(ekPlan7, 0)], [s: \"FileName\"], [s: \"\\\"" + archive.string() +
         "\\\"\"], bDisplayDialogs);\n" + tail + "\n}\n";
}

const char* kStockSettings = "[s: \"MachWeaveResolution\"], [s: \"1.0\"]";
// The rest tool rides on the triangulated stock: cusps between the passes turn the normal by some 20 degrees,
// and sharpening them keeps the facets on the scallops.
const char* kFineStockSettings =
    "[s: \"MachWeaveResolution\", \"StockModelMaxNormalChange\"], [s: \"0.25\", \"5\"]";

// A raster plan with a 3 mm ball on the stock model, and its linking plan, returned.
const char* kRestTail =
    "entity ekPlan9 = CreatePlan(5124, [s: \"ConstraintBoundaries\", \"Surfaces\"], [e: ekPlan3, ekPlan7], "
    "[s: \"ToolCornerRadius\", \"PosZLo\", \"PosZHi\", \"RasterAngle\", \"MachStepover\", \"ToolBodyLength\", "
    "\"ToolFluteLength\", \"ToolShankDiameter\", \"ToolCutterDiameter\", \"ToolThickness\"], "
    "[s: \"1.5000\", \"-1.0000\", \"60.0000\", \"90\", \"1.0000\", \"100\", \"55\", \"3.0000\", \"3.0000\", "
    "\"0.0000\"], bDisplayDialogs);\n"
    "entity ekPlan10 = CreatePlan(5163, [s: \"MachiningPasses\"], [e: ekPlan9], [s: \"LinkSafeZ\", "
    "\"LinkZClearance\", \"LinkVerticalLeadInRadius\", \"LinkRetractStyle\", \"LinkRampHeightOffset\", "
    "\"LinkDirectionStyle\"], [s: \"60.0000\", \"60.0000\", \"1.0000\", \"2\", \"60.0000\", \"1\"], "
    "bDisplayDialogs);\n"
    "return [e: ekPlan10];";

// The same rest plan given the stock and the part together, as one plan of plans.
std::string RestTogetherTail() {
  std::string tail = kRestTail;
  const std::string surfaces = "[e: ekPlan3, ekPlan7]";
  tail.replace(tail.find(surfaces), surfaces.size(), "[e: ekPlan3, ekBoth]");
  return "entity ekBoth = CreatePlan(5175, [s: \"CollectionOfPlansIn\"], [e: CreateCollection([e: ekPlan7, ekPlan2])], "
         "[s: ], [s: ], bDisplayDialogs);\n" + tail;
}


// The lowest height the ball's underside reaches over a point: every streamed move sampled every 0.02 mm, the
// best sample of each move then narrowed down along the move, where the ball's side is too steep for the step.
class SweptBall {
public:
  SweptBall(const std::vector<Event>& events, double radius) : radius_(radius) {
    CVector3d last;
    bool have = false;
    for (const Event& e : events) {
      if (e.code != CallbackCode::Point && e.code != CallbackCode::Arc) {
        if (e.code == CallbackCode::ToolpathEnd) have = false;
        continue;
      }
      if (e.code == CallbackCode::Arc) ++arcs, arcEnds.push_back(e.point), arcEnds.push_back(e.start);
      const CVector3d from = e.code == CallbackCode::Arc ? e.start : (have ? last : e.point);
      AddMove(from, e.point);
      last = e.point;
      have = true;
    }
  }

  // Infinity where the ball reaches nowhere over the point.
  double LowestAt(double x, double y) const {
    double best = std::numeric_limits<double>::infinity();
    const auto it = bins_.find(Key(Cell(x), Cell(y)));
    if (it == bins_.end()) return best;
    for (const std::size_t k : it->second) best = std::min(best, MoveLowest(moves_[k], x, y));
    return best;
  }

  // The stock height there: the lowest reach clamped to the stock's Z range; the top where nothing reaches.
  double StockAt(double x, double y) const { return std::clamp(LowestAt(x, y), kBottom, kTop); }

  // A curved move is streamed as its two ends: points within the ball's reach of one are left unjudged.
  bool NearArc(double x, double y) const {
    for (const CVector3d& p : arcEnds)
      if (std::hypot(p.x - x, p.y - y) < radius_ + 3.5) return true;
    return false;
  }

  int arcs = 0;
  std::vector<CVector3d> arcEnds;

private:
  struct Move {
    CVector3d a, b;
  };
  static long long Key(long long i, long long j) { return i * 1000003LL + j; }
  long long Cell(double v) const { return static_cast<long long>(std::floor(v / radius_)); }
  void AddMove(const CVector3d& a, const CVector3d& b) {
    moves_.push_back({a, b});
    const long long i0 = Cell(std::min(a.x, b.x) - radius_), i1 = Cell(std::max(a.x, b.x) + radius_);
    const long long j0 = Cell(std::min(a.y, b.y) - radius_), j1 = Cell(std::max(a.y, b.y) + radius_);
    for (long long i = i0; i <= i1; ++i)
      for (long long j = j0; j <= j1; ++j) bins_[Key(i, j)].push_back(moves_.size() - 1);
  }
  double At(const Move& m, double t, double x, double y) const {
    const CVector3d p = m.a + (m.b - m.a) * t;
    const double d2 = (p.x - x) * (p.x - x) + (p.y - y) * (p.y - y);
    if (d2 > radius_ * radius_) return std::numeric_limits<double>::infinity();
    return p.z + radius_ - std::sqrt(radius_ * radius_ - d2);
  }
  double MoveLowest(const Move& m, double x, double y) const {
    const CVector3d d = m.b - m.a;
    const int n = std::max(1, static_cast<int>(std::ceil(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z) / 0.02)));
    int bestK = 0;
    double best = std::numeric_limits<double>::infinity();
    for (int k = 0; k <= n; ++k) {
      const double v = At(m, static_cast<double>(k) / n, x, y);
      if (v < best) best = v, bestK = k;
    }
    if (!std::isfinite(best)) return best;
    double lo = std::max(0.0, (bestK - 1.0) / n), hi = std::min(1.0, (bestK + 1.0) / n);
    for (int step = 0; step < 60; ++step) {
      const double u = lo + (hi - lo) * 0.381966, w = hi - (hi - lo) * 0.381966;
      if (At(m, u, x, y) < At(m, w, x, y)) hi = w; else lo = u;
    }
    return std::min(best, At(m, 0.5 * (lo + hi), x, y));
  }
  double radius_;
  std::vector<Move> moves_;
  std::unordered_map<long long, std::vector<std::size_t>> bins_;
};

// The stock model in an archive, read back by the loader in a database of this test's own.
class LoadedStock {
public:
  explicit LoadedStock(const std::filesystem::path& archive) : db_(Options()) {
    RegisterKernelClasses();
    SetThreadDatabase(&db_);
    CEntityKey loader;
    EXPECT_TRUE(db_.CreateEntity(CDatabaseLoaderPlan::kTypeNumber, loader));
    {
      CDtbObjectPtrW<CDatabaseLoaderPlan> plan(db_.AcquireEntity(loader, AccessMode::Write, true));
      plan->SetDefaultExpression(ParameterId::FileName, u"\"" + CString::FromUtf8(archive.string()) + u"\"");
      EXPECT_TRUE(plan->AddOutput(ParameterId::Geometry, 5106));
    }
    EvaDatabaseLoaderPlan evaluator(&db_, loader);
    EXPECT_TRUE(evaluator.Run(nullptr));
    CEntityKey geometry;
    {
      CDtbObjectPtrR<CDatabaseLoaderPlan> plan(db_.AcquireEntity(loader, AccessMode::Read, true));
      geometry = plan->GetOutputKey(ParameterId::Geometry);
    }
    Find(geometry, 0);
  }
  ~LoadedStock() { SetThreadDatabase(nullptr); }

  const CStockModel* model = nullptr;
  // The slice frags of a 2D stock model's output, as (x, y, z) polylines.
  std::vector<std::vector<CVector3d>> slices;

private:
  CEntityDatabaseOptions Options() {
    CEntityDatabaseOptions options;
    options.pageFileFolder = folder_.path().string();
    return options;
  }
  void Find(CEntityKey key, int depth) {
    if (model || depth > 3 || key.IsNull()) return;
    if (std::find(seen_.begin(), seen_.end(), key) != seen_.end()) return;
    seen_.push_back(key);
    CEntityBase* entity = db_.AcquireEntity(key, AccessMode::Read, true);
    if (!entity) return;
    if (db_.GetEntityTypeNumber(key) == 5087) {
      db_.ReleaseEntity(key);
      EvaluatorHolder<EvaToolpathFrag> frag;
      frag.Assign(CreateTessEvaluator(&db_, key, CQuaternion(), 0));
      ToolpathMoveIterator it;
      it.Open(*frag.get(), false);
      std::vector<CVector3d>& line = slices.emplace_back();
      do {
        if (!it.move.valid) continue;
        if (line.empty()) line.push_back(it.move.start);
        line.push_back(it.move.end);
      } while (it.Next());
      return;
    }
    if (const auto* stock = dynamic_cast<const CStockModel*>(entity)) {
      model = stock;  // held for reading while the test looks at it
      return;
    }
    EntityList members;
    if (const auto* collection = dynamic_cast<const CEntityCollection*>(entity)) members = collection->members;
    db_.ReleaseEntity(key);
    for (CEntityKey member : members) Find(member, depth + 1);
  }
  TempFolder folder_;
  CEntityDatabase db_;
  std::vector<CEntityKey> seen_;
};

// Even-odd over every loop.
bool InsideLoops(const std::vector<const std::vector<CVector3d>*>& loops, double x, double y) {
  bool inside = false;
  for (const std::vector<CVector3d>* loop : loops)
    for (std::size_t i = 0, j = loop->size() - 1; i < loop->size(); j = i++) {
      const CVector3d& a = (*loop)[i];
      const CVector3d& b = (*loop)[j];
      if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
  return inside;
}

class StockModelExample : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    folder_ = new TempFolder();
    archive_ = folder_->path() / "stock.kra";
    toolpath_ = new std::vector<Event>(streamed::RunMacro(folder_->path(), "temp_Stock", StockMacro(archive_, kStockSettings, World("stock.wrl"))));
    streamed::RunMacro(folder_->path(), "temp_Slices", StockMacro(folder_->path() / "slices.kra", kStockSettings, World("slices.wrl"), 5211));
    rest_ = new std::vector<Event>(streamed::RunMacro(folder_->path(), "temp_Rest", StockMacro(folder_->path() / "rest.kra", kFineStockSettings, kRestTail)));
    restTogether_ = new std::vector<Event>(streamed::RunMacro(
        folder_->path(), "temp_RestTogether", StockMacro(folder_->path() / "together.kra", kFineStockSettings, RestTogetherTail())));
  }
  // A VRML writer plan over the stock plan, uncompressed, and the linking plan returned.
  static std::string World(const char* name) {
    return "entity ekGroup = CreatePlan(5175, [s: \"CollectionOfPlansIn\"], [e: CreateCollection([e: ekPlan7])], "
           "[s: ], [s: ], bDisplayDialogs);\n"
           "entity ekWorld = CreatePlan(5185, [s: \"Entities\"], [e: ekGroup], [s: \"FileName\", \"Compressed\"], "
           "[s: \"\\\"" + (folder_->path() / name).string() + "\\\"\", \"false\"], bDisplayDialogs);\n"
           "return [e: ekPlan5];";
  }
  static void TearDownTestSuite() {
    delete toolpath_;
    delete rest_;
    delete restTogether_;
    delete folder_;
  }
  static TempFolder* folder_;
  static std::filesystem::path archive_;
  static std::vector<Event>* toolpath_;
  static std::vector<Event>* rest_;
  static std::vector<Event>* restTogether_;

  // Every cutting vertex of the run stands on the stock the first toolpath left and on the part.
  static void ExpectAboveTheStockAndThePart(const std::vector<Event>& run);
};
TempFolder* StockModelExample::folder_ = nullptr;
std::filesystem::path StockModelExample::archive_;
std::vector<Event>* StockModelExample::toolpath_ = nullptr;
std::vector<Event>* StockModelExample::rest_ = nullptr;
std::vector<Event>* StockModelExample::restTogether_ = nullptr;

TEST_F(StockModelExample, EveryNodeAndSampleLiesWhereTheBallReaches) {
  ASSERT_FALSE(toolpath_->empty());
  for (const Event& e : *toolpath_) ASSERT_NE(e.code, CallbackCode::Status) << "the run reported a status";
  ASSERT_TRUE(std::filesystem::exists(archive_));
  LoadedStock loaded(archive_);
  ASSERT_NE(loaded.model, nullptr) << "the archive holds no stock model";
  const CStockModel& m = *loaded.model;
  EXPECT_TRUE(m.finished);
  const SweptBall ball(*toolpath_, kBall);
  int judged = 0, cut = 0;
  for (int j = 0; j < m.NodeRows(); ++j)
    for (int i = 0; i < m.NodeColumns(); ++i) {
      const CStockNode& n = m.Node(i, j);
      const double x = m.xs[static_cast<std::size_t>(i)], y = m.ys[static_cast<std::size_t>(j)];
      const bool inside = x >= 0.0 && x <= 100.0 && y >= 0.0 && y <= 60.0;
      if (!inside) {
        EXPECT_EQ(n.ToolId(), kStockUncutToolId) << "node " << x << ", " << y;
        continue;
      }
      if (ball.NearArc(x, y)) continue;
      ++judged;
      const double lowest = ball.LowestAt(x, y);
      EXPECT_NEAR(n.z, ball.StockAt(x, y), 1e-3) << "node " << x << ", " << y;
      EXPECT_EQ(n.ToolId(), lowest < kTop ? 1 : 0) << "node " << x << ", " << y;
      cut += lowest < kTop;
    }
  EXPECT_GT(judged, 4000);
  EXPECT_GT(cut, judged / 2);
  int samples = 0;
  for (int j = 0; j < m.NodeRows(); ++j)
    for (int i = 0; i < m.NodeColumns(); ++i) {
      const CStockComplexCell* cell = m.ComplexCellOf(m.Node(i, j));
      if (!cell) continue;
      for (const CStockEdgeSample& s : cell->xEdge) {
        const CVector3f p = m.XEdgePoint(i, j, s);
        if (s.ToolId() == kStockUncutToolId || ball.NearArc(p.x, p.y)) continue;
        ++samples;
        EXPECT_NEAR(p.z, ball.StockAt(p.x, p.y), 1e-3) << "sample " << p.x << ", " << p.y;
      }
      for (const CStockEdgeSample& s : cell->yEdge) {
        const CVector3f p = m.YEdgePoint(i, j, s);
        if (s.ToolId() == kStockUncutToolId || ball.NearArc(p.x, p.y)) continue;
        ++samples;
        EXPECT_NEAR(p.z, ball.StockAt(p.x, p.y), 1e-3) << "sample " << p.x << ", " << p.y;
      }
    }
  EXPECT_GT(samples, 0) << "the steps of the block give the stock walls to sharpen";
}

void StockModelExample::ExpectAboveTheStockAndThePart(const std::vector<Event>& run) {
  ASSERT_FALSE(run.empty());
  for (const Event& e : run) ASSERT_NE(e.code, CallbackCode::Status) << "the rest run reported a status";
  const SweptBall stock(*toolpath_, kBall);
  const std::vector<drop_oracle::Triangle> part = drop_oracle::ReadBinaryStl(Model());
  int checked = 0, onPart = 0;
  double deepest = 0.0;
  for (std::size_t k = 0; k < run.size(); ++k) {
    const Event& e = run[k];
    if ((e.code != CallbackCode::Point && e.code != CallbackCode::Arc) || e.feed < 1 || e.feed > 3) continue;
    if (e.point.x < 0.0 || e.point.x > 100.0 || e.point.y < 0.0 || e.point.y > 60.0) continue;
    const std::optional<double> drop =
        drop_oracle::Drop(drop_oracle::Cutter{kRestBall, kRestBall}, e.point.x, e.point.y, part);
    if (drop) {
      ++onPart;
      deepest = std::max(deepest, *drop - e.point.z);
      EXPECT_GE(e.point.z, *drop - kRestTolerance) << "event " << k << " at " << e.point.x << ", " << e.point.y;
    }
    if (stock.NearArc(e.point.x, e.point.y)) continue;
    ++checked;
    EXPECT_GE(e.point.z, stock.StockAt(e.point.x, e.point.y) - 1e-3) << "event " << k << " at " << e.point.x << ", " << e.point.y;
  }
  EXPECT_GT(checked, 100);
  EXPECT_GT(onPart, 100);
  // The vertices are drops: inside the part by rounding at most, the tolerance is the chords'.
  EXPECT_LT(deepest, 1e-3);
}

TEST_F(StockModelExample, RestMachiningOnTheStockStaysAboveTheStockAndThePart) { ExpectAboveTheStockAndThePart(*rest_); }

TEST_F(StockModelExample, RestMachiningGivenTheStockAndThePartTogetherStaysAboveBoth) {
  ExpectAboveTheStockAndThePart(*restTogether_);
}

TEST_F(StockModelExample, SlicesOutlineTheRegionClearedAtEachLevel) {
  const std::filesystem::path archive = folder_->path() / "slices.kra";
  ASSERT_TRUE(std::filesystem::exists(archive));
  LoadedStock loaded(archive);
  ASSERT_FALSE(loaded.slices.empty());
  std::map<double, std::vector<const std::vector<CVector3d>*>> byHeight;
  for (const std::vector<CVector3d>& line : loaded.slices) {
    ASSERT_GE(line.size(), 4u);
    EXPECT_NEAR(line.front().x, line.back().x, 1e-4);
    EXPECT_NEAR(line.front().y, line.back().y, 1e-4);
    for (const CVector3d& p : line) EXPECT_EQ(p.z, line.front().z);
    byHeight[line.front().z].push_back(&line);
  }
  // Each slice holds the region cleared at the level below it, no more than the maximum step (1.4) down: the
  // best of the candidate heights must match within the perimeter times the resolution. The block's flat at 40
  // is a level; at the flat at 20 the ball's tip clears nothing, so the slice of the level above it is empty and
  // the lowest slice lies two steps up.
  const SweptBall ball(*toolpath_, kBall);
  constexpr double kCell = 0.5;
  std::vector<double> lowest;
  for (double x = kCell / 2; x < 100.0; x += kCell)
    for (double y = kCell / 2; y < 60.0; y += kCell) lowest.push_back(ball.LowestAt(x, y));
  std::vector<double> matched;
  for (const auto& [z, loops] : byHeight) {
    double perimeter = 0.0;
    for (const auto* loop : loops)
      for (std::size_t i = 1; i < loop->size(); ++i)
        perimeter += std::hypot((*loop)[i].x - (*loop)[i - 1].x, (*loop)[i].y - (*loop)[i - 1].y);
    std::vector<bool> inside;
    for (double x = kCell / 2; x < 100.0; x += kCell)
      for (double y = kCell / 2; y < 60.0; y += kCell) inside.push_back(InsideLoops(loops, x, y));
    double bestArea = std::numeric_limits<double>::infinity(), bestLevel = 0.0;
    for (int step = 1; step <= 140; ++step) {
      const double h = z - 0.01 * step;
      double area = 0.0;
      for (std::size_t k = 0; k < lowest.size(); ++k) area += (inside[k] != (lowest[k] <= h)) ? kCell * kCell : 0.0;
      if (area < bestArea) bestArea = area, bestLevel = h;
    }
    EXPECT_LE(bestArea, perimeter * 1.0 + 1.0) << "slice at " << z;
    matched.push_back(bestLevel);
  }
  const auto near = [&](double level) {
    return std::any_of(matched.begin(), matched.end(), [&](double m) { return std::fabs(m - level) < 0.02; });
  };
  EXPECT_TRUE(near(40.0));
  EXPECT_GT(byHeight.begin()->first, 20.0);
  EXPECT_LE(byHeight.begin()->first, 20.0 + 2 * 1.4 + 1e-3);
}


TEST_F(StockModelExample, VRMLWriterDrawsTheStockAsSmoothFacesAndTheSlicesAsLines) {
  const std::string stock = streamed::ReadText(folder_->path() / "stock.wrl");
  ASSERT_EQ(stock.rfind("#VRML V2.0 utf8\n", 0), 0u);
  EXPECT_EQ(streamed::Count(stock, "geometry IndexedFaceSet {"), 1);
  EXPECT_EQ(streamed::Count(stock, "creaseAngle 2.0"), 1) << "the stock is drawn smooth";
  EXPECT_GT(streamed::Count(stock, ", -1,\n"), 2 * 90 * 50) << "two triangles for each grid cell at least";
  const std::string slices = streamed::ReadText(folder_->path() / "slices.wrl");
  ASSERT_EQ(slices.rfind("#VRML V2.0 utf8\n", 0), 0u);
  EXPECT_EQ(streamed::Count(slices, "geometry IndexedFaceSet {"), 0);
  LoadedStock loaded(folder_->path() / "slices.kra");
  EXPECT_EQ(streamed::Count(slices, "geometry IndexedLineSet {"), static_cast<int>(loaded.slices.size()));
}

}  // namespace
