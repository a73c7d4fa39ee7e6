/*
 * Builds the stock as a grid of heights at the crossings of a boundary weave. Nodes inside the
 * stock start at the top and are lowered by dropping each toolpath set's cutter on them, row by
 * row on several threads. Afterwards, on one thread, the edges between neighbouring nodes are
 * sampled more finely where the edge rules ask for it, and cells that need extra data receive an
 * index. Node carving and edge sampling share one point routine, so they agree on heights, normals
 * and tool groups. The weave outlives the grid set-up because edge sampling asks it whether a
 * point lies inside the stock.
 */
#include "Plans/StockModel/EvaStockModelPlan.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "Database/EntityDatabase.h"
#include "Machining/CutterQueries/ToolBoxDropQuery.h"
#include "PlanFramework/PlanProgress.h"
#include "Runtime/Ids.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/LogSink.h"
#include "Runtime/MachineThreads.h"
#include "Runtime/NumericHelpers.h"
#include "Runtime/ProgressScope.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/StockModel/StockModel.h"

namespace {

// Marks stock that no tool has lowered yet. Points outside the stock region carry
// `kStockUncutToolId` instead, which makes carving pass them over.
constexpr std::uint8_t kUncutGroup = 0;

void SetUp(CStockEdgeSample& s, float z, std::uint8_t group) {
  s.z = s.z2 = z;
  s.normal[0] = 128, s.normal[1] = 128, s.normal[2] = 255;
  s.flags = group;
}

CStockEdgeSample FromNode(const CStockNode& n) {
  CStockEdgeSample s;
  s.z = n.z, s.z2 = n.z2;
  for (int k = 0; k < 3; ++k) s.normal[k] = n.normal[k];
  s.flags = n.flags;
  return s;
}

// Only the tool id bits of the flags are replaced; the node's other flag bits survive.
void ToNode(const CStockEdgeSample& s, CStockNode& n) {
  n.z = s.z, n.z2 = s.z2;
  for (int k = 0; k < 3; ++k) n.normal[k] = s.normal[k];
  n.flags = static_cast<std::uint8_t>((n.flags & ~kStockToolIdMask) | (s.flags & kStockToolIdMask));
}

CPackedNormal PackUnit(const CVector3d& n) {
  double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  // A zero vector is divided by 1 rather than by 0, so it packs as three zero components.
  if (length == 0.0) length = 1.0;
  return {CPackedNormal::PackComponent(n.x / length), CPackedNormal::PackComponent(n.y / length),
          CPackedNormal::PackComponent(n.z / length)};
}

}  // namespace

EvaStockModelPlan::EvaStockModelPlan(CEntityDatabase* database, const CEntityKey& key, const CPlanRecord* record)
    : EvaStockModelPlanBase(database, key, record) {}

EvaStockModelPlan::~EvaStockModelPlan() = default;

bool EvaStockModelPlan::Execute(CPlanProgress* progress) {
  {
    CProgressScope stage = CProgressScope::ConstructStage(*progress, MessageId::SetUpStage, 0.05f);
    if (!PrepareToolpathSets(stage)) return false;
  }
  if (!HasStockRegion()) return true;

  CEntityDatabase* database = GetDatabase();
  const float resolution = static_cast<float>(ReadReal(ParameterId::MachWeaveResolution));
  weave.ConstructOverBox(*boundaryEvaluator, 0.0f, resolution);
  weave.FillFromToolBoxSet(*boundaryEvaluator, 0.0f, 0, false, nullptr);

  CEntityHolderW<CStockModel> model(database, modelKey, CStockModel::kTypeNumber);
  // The model stays marked unfinished until all stages are through, including when one of them
  // throws.
  model->finished = false;
  InitialiseGrid(*model);
  {
    CProgressScope stage = CProgressScope::ConstructStage(*progress, MessageId::SetUpStage, 0.5f);
    CarveCells(*model, stage);
  }
  {
    CProgressScope stage = CProgressScope::ConstructStage(*progress, MessageId::SetUpStage, 0.95f);
    Sharpen(*model, stage);
  }
  model->toolRotation = CRotationAngles(aRotation, bRotation, cRotation);
  {
    CProgressScope stage = CProgressScope::ConstructStage(*progress, MessageId::SetUpStage, 1.0f);
    model->ChooseDiagonals(stage);
    model->ComputeBlockBoxes();
  }
  model->finished = true;
  // The write holder is released before the database is told of the change and the key is listed
  // as output.
  model.Release();
  database->MarkEntityChanged(modelKey);
  AddKeyToOutputCollection(ParameterId::Tessellations, modelKey);
  return true;
}

// Column fibres give the x coordinates and row fibres the y coordinates, with one node per
// crossing. The weave must have at least one fibre in each family, since the first and last
// coordinates are read directly.
void EvaStockModelPlan::InitialiseGrid(CStockModel& model) {
  const CWeaveFibreSet& columns = weave.families[0];
  const CWeaveFibreSet& rows = weave.families[1];
  const int nx = columns.count, ny = rows.count;
  model.xs.resize(static_cast<std::size_t>(nx));
  model.ys.resize(static_cast<std::size_t>(ny));
  for (int i = 0; i < nx; ++i) model.xs[static_cast<std::size_t>(i)] = columns.GetFibreCoordinate(i);
  for (int j = 0; j < ny; ++j) model.ys[static_cast<std::size_t>(j)] = rows.GetFibreCoordinate(j);

  const double s = ReadReal(ParameterId::StockModelDrawBlockSize);
  // An extent of 100 with block size 30 gives floor(3.33) + 1 = 4 blocks. The limits are then
  // spread evenly over the node indices, so 11 columns get 0, 3, 5, 8, 10; the last limit is the
  // last node.
  const int gx = static_cast<int>(std::floor((model.xs.back() - model.xs.front()) / s)) + 1;
  const int gy = static_cast<int>(std::floor((model.ys.back() - model.ys.front()) / s)) + 1;
  model.blockColumns.assign(static_cast<std::size_t>(gx) + 1, 0);
  model.blockRows.assign(static_cast<std::size_t>(gy) + 1, 0);
  for (int k = 0; k <= gx; ++k)
    model.blockColumns[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(std::floor((nx - 1.0) * k / gx + 0.5));
  for (int k = 0; k <= gy; ++k)
    model.blockRows[static_cast<std::size_t>(k)] = static_cast<std::int32_t>(std::floor((ny - 1.0) * k / gy + 0.5));
  model.blockBoxes.assign(static_cast<std::size_t>(gx) * static_cast<std::size_t>(gy), CBox3f());

  model.nodes.assign(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny), CStockNode());
  for (int j = 0; j < ny; ++j) {
    const auto& intervals = rows[j].intervals;
    // The interval index only moves forward along a row, which relies on the intervals being
    // sorted by x. Both ends count as inside: for an interval from 2 to 5, nodes at x = 2 and x =
    // 5 are in the stock.
    std::size_t k = 0;
    for (int i = 0; i < nx; ++i) {
      const float x = model.xs[static_cast<std::size_t>(i)];
      while (k < intervals.size() && intervals[k].hi < x) ++k;
      const bool inside = k < intervals.size() && intervals[k].lo <= x;
      CStockEdgeSample s;
      SetUp(s, inside ? zHigh : zLow, inside ? kUncutGroup : kStockUncutToolId);
      CStockNode& n = model.Node(i, j);
      ToNode(s, n);
      // Writes the whole flag byte, where `ToNode` sets just the tool id bits.
      n.flags = s.flags;
      n.complexIndex = -1;
    }
  }
  model.box = CBox3f();
  model.box.AddPoint({model.xs.front(), model.ys.front(), zHigh});
  model.box.AddPoint({model.xs.back(), model.ys.back(), zHigh});
  // Kept in a member because the edge rules in `Sharpen` need it after carving.
  normalThreshold = PackedNormalChangeThreshold(ReadAngle(ParameterId::StockModelMaxNormalChange));
}

// Lowers one sample by the toolpath sets in turn, each starting from the height the previous ones
// left. A set takes the point over only when it goes strictly lower, so the earlier set wins a
// tie. From height 50, sets reaching 30, 40 and 20 leave 20 with the third set's group and normal.
void EvaStockModelPlan::UpdatePoint(double x, double y, float floor, CStockEdgeSample& stock, bool shared,
                                    std::int64_t& drops, std::vector<CVector3d>* seeds) const {
  double z = stock.z, top = stock.z2;
  CVector3d normal(0.0, 0.0, 1.0);
  int best = -1;
  for (std::size_t k = 0; k < toolpathSets.size(); ++k) {
    ToolBoxSet& set = *toolpathSets[k];
    const CCutterShape& cutter = set.cutter;
    CToolBoxDropQuery query(CVector2d(x, y), z, &cutter, set.arcTolerance);
    // A tool position that lowered the neighbouring node lies on the toolpath: its height here is one the sweep
    // reaches, so every element that cannot go below it is passed over from the start.
    if (seeds && !std::isnan((*seeds)[k].z)) query.DropOnSegment((*seeds)[k], (*seeds)[k], cutter);
    if (shared)
      QueryBuiltToolBoxSetNearToolShared(query, set);
    else
      QueryToolBoxSetNearTool(query, set);
    ++drops;
    // Must come before z is lowered, as it tests whether this set improved on the height so far.
    // NaN marks a set that did not, so the next node starts that set without a seed.
    if (seeds) (*seeds)[k] = query.bestHeight < z ? query.contactPoint : CVector3d(0.0, 0.0, std::nan(""));
    if (query.bestHeight < z) {
      z = query.bestHeight;
      normal = query.contactNormal;
      best = static_cast<int>(k);
      // The upper height falls to the top of the cutting part at the contact: with a top of 50, a
      // contact at 30 and a cutting part 12 high it becomes 42. Sets that don't lower the point
      // leave it alone.
      top = std::min(top, query.contactPoint.z + CuttingTop(cutter).y);
    }
    // A cut below the floor is levelled to it with an upward normal, and the upper height is kept
    // from lying under it. The set stays recorded as the one that cut, until a later set also
    // reaches below the floor and replaces it.
    if (floor > z) {
      z = floor;
      normal = CVector3d(0.0, 0.0, 1.0);
      if (top < floor) top = floor;
    }
  }
  // When no set lowered the point, the sample keeps its heights, normal and group.
  if (best < 0) return;
  stock.z = static_cast<float>(z);
  stock.z2 = static_cast<float>(top);
  stock.flags = static_cast<std::uint8_t>((stock.flags & ~kStockToolIdMask) |
                                          (groupNumbers[static_cast<std::size_t>(best)] & kStockToolIdMask));
  const CPackedNormal packed = PackUnit(normal);
  stock.normal[0] = packed.x, stock.normal[1] = packed.y, stock.normal[2] = packed.z;
}

// Evaluates a point between nodes from the untouched stock height, without seeds. It adds to the
// member drop count with no locking, so it must not run while other threads do; `Sharpen` calls it
// after the carving threads have been joined.
CStockEdgeSample EvaStockModelPlan::EvaluatePoint(double x, double y, bool inside) {
  CStockEdgeSample s;
  if (!inside) {
    SetUp(s, zLow, kStockUncutToolId);
    return s;
  }
  SetUp(s, zHigh, kUncutGroup);
  UpdatePoint(x, y, zLow, s, false, drops);
  return s;
}

void EvaStockModelPlan::CarveCells(CStockModel& model, CProgressScope& progress) {
  const int nx = model.NodeColumns(), ny = model.NodeRows();
  bool built = true;
  for (const EvaluatorHolder<ToolBoxSet>& set : toolpathSets) built = built && set->built;
  const int cores = MachineThreads();
  // A single set that is not built yet restricts carving to this thread, which then uses the
  // non-shared query. Otherwise there are no more threads than rows: 8 cores and 5 rows give 5.
  // The inner `max` keeps the upper limit of the clamp at 1 or more for an empty grid.
  const int threads = built ? std::clamp(carvingThreads > 0 ? carvingThreads : cores, 1, std::max(ny, 1)) : 1;
  // Rows are handed out one at a time; each node is written by the thread that carves its row only.
  std::atomic<int> nextRow{0};
  std::atomic<bool> stop{false};
  std::vector<std::int64_t> counts(static_cast<std::size_t>(threads), 0);
  const auto carveRow = [&](int j, std::int64_t& count) {
    // Seeds pass from node to node along a row and start empty in each row, so the result of a row
    // does not depend on which thread took the previous one. They may cross a gap of outside
    // nodes, being tool positions rather than node positions.
    std::vector<CVector3d> seeds(toolpathSets.size(), CVector3d(0.0, 0.0, std::nan("")));
    for (int i = 0; i < nx; ++i) {
      CStockNode& n = model.Node(i, j);
      if (n.ToolId() == kStockUncutToolId) continue;
      CStockEdgeSample s = FromNode(n);
      UpdatePoint(model.xs[static_cast<std::size_t>(i)], model.ys[static_cast<std::size_t>(j)], zLow, s, built,
                  count, &seeds);
      ToNode(s, n);
    }
  };
  const auto carve = [&](int worker) {
    // The atomic increment gives each row number to one thread. `stop` is checked between rows, so
    // a worker finishes the row it is on.
    for (int j = nextRow++; j < ny && !stop; j = nextRow++) carveRow(j, counts[static_cast<std::size_t>(worker)]);
  };
  std::vector<std::thread> workers;
  for (int w = 1; w < threads; ++w) workers.emplace_back(carve, w);
  try {
    // This thread reports the progress (and meets a cancellation) between the rows it carves itself.
    for (int j = nextRow++; j < ny; j = nextRow++) {
      carveRow(j, counts[0]);
      // Threads that find no work still advance the counter past ny, hence the `min`. Rows count
      // when handed out, so the value can run ahead of the rows completed.
      progress.SetProgress(static_cast<float>(std::min(nextRow.load(), ny)) / static_cast<float>(ny));
    }
  } catch (...) {
    // The workers use this function's locals by reference, and destroying a joinable `std::thread`
    // ends the program, so they are stopped and joined before the exception goes on.
    stop = true;
    for (std::thread& t : workers) t.join();
    throw;
  }
  for (std::thread& t : workers) t.join();
  // Each thread counted in its own slot; adding up after the joins spares the member a lock.
  for (const std::int64_t c : counts) drops += c;
  progress.SetProgress(1.0f);
}

// Each node looks after the edges to its left and lower neighbours, so an edge is sampled once, by
// the node at its far end. Nodes with samples on either edge get an entry in the complex cell
// list. A second pass gives indices to cells that are split but have no such entry.
void EvaStockModelPlan::Sharpen(CStockModel& model, CProgressScope& progress) {
  const CStockEdgeRules rules{ReadReal(ParameterId::StockModelHorizontalStep),
                              static_cast<float>(ReadReal(ParameterId::StockModelVerticalStep)),
                              static_cast<float>(ReadReal(ParameterId::StockModelVerticalShaftStep)), normalThreshold};
  const int nx = model.NodeColumns(), ny = model.NodeRows();
  std::vector<CStockComplexCell> complex;
  std::vector<CStockEdgeSample> xEdge, yEdge;
  for (int j = 0; j < ny; ++j) {
    const float y = model.ys[static_cast<std::size_t>(j)];
    for (int i = 0; i < nx; ++i) {
      const float x = model.xs[static_cast<std::size_t>(i)];
      const CStockEdgeSample c = FromNode(model.Node(i, j));
      if (i > 0) {
        const float x0 = model.xs[static_cast<std::size_t>(i - 1)];
        // An edge along x lies on row j, so that row's fibre tells whether a sample is inside the
        // stock; edges along y use the column fibre in the same way.
        const CWeaveFibre& fibre = weave.families[1][j];
        samples += SampleStockEdge(
            FromNode(model.Node(i - 1, j)), c, x - x0, rules,
            [&](std::uint16_t t) {
              const float px = StockLerp(x0, x, t);
              return EvaluatePoint(px, y, fibre.CoversPoint(px));
            },
            xEdge);
      }
      if (j > 0) {
        const float y0 = model.ys[static_cast<std::size_t>(j - 1)];
        const CWeaveFibre& fibre = weave.families[0][i];
        samples += SampleStockEdge(
            FromNode(model.Node(i, j - 1)), c, y - y0, rules,
            [&](std::uint16_t t) {
              const float py = StockLerp(y0, y, t);
              return EvaluatePoint(x, py, fibre.CoversPoint(py));
            },
            yEdge);
      }
      if (!xEdge.empty() || !yEdge.empty()) {
        // Taken before the entry is added, so the index is the position the new cell will have.
        model.Node(i, j).complexIndex = static_cast<std::int32_t>(complex.size());
        CStockComplexCell& cell = complex.emplace_back();
        // Swapping hands the samples to the cell and leaves the working lists empty. The first
        // column and first row depend on that, because no sampling call refills the list for the
        // edge they lack.
        cell.xEdge.swap(xEdge);
        cell.yEdge.swap(yEdge);
      }
    }
    progress.SetProgress(static_cast<float>(j + 1) / static_cast<float>(ny));
  }
  const std::int32_t complexCount = static_cast<std::int32_t>(complex.size());
  model.complexCells = std::move(complex);
  // Split cells are numbered on from the complex ones without entries in `complexCells`: with 40
  // complex and 3 split cells they get 40, 41 and 42, and the index count becomes 43. An index at
  // or above the list's size therefore means split only.
  std::int32_t split = complexCount;
  CStockGridCell cell;
  // Starts at 1 because the cell of node (i, j) reaches back to i - 1 and j - 1.
  for (int j = 1; j < ny; ++j)
    for (int i = 1; i < nx; ++i) {
      cell.Set(i - 1, i, j - 1, j, model);
      CStockNode& n = model.Node(i, j);
      // A node that already has a complex entry keeps it, even when its cell is split as well.
      if (cell.IsSplit() && n.complexIndex == -1) n.complexIndex = split++;
    }
  model.complexIndexCount = split;
  CLogFilePtr(LogSeverity::Information | LogSeverity::DiagnosticFlag, GetDatabase())
      .AppendText(u"Total cells: ")
      .AppendUnsigned(static_cast<unsigned>(nx) * static_cast<unsigned>(ny))
      .AppendText(u"  Complex cells: ")
      .AppendInt(complexCount - 1)
      .AppendText(u"  Split Cells ")
      .AppendInt(split)
      .AppendText(u"  Sharpen samples: ")
      .AppendLong(samples);
}
