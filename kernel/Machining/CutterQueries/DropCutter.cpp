#include "Machining/CutterQueries/DropCutter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

#include "Machining/BoxSets/BoxSetCutterModel.h"
#include "Machining/CutterQueries/CellRingWalk.h"
#include "Machining/CutterQueries/DropReachTable.h"
#include "Runtime/MachineThreads.h"
#include "Machining/BoxSets/EvaBoxSet.h"
#include "Tessellation/Evaluators/EvaStockModel.h"
#include "Tessellation/Evaluators/SurfaceFeeding.h"

namespace {

constexpr std::uint32_t kStampMask = 0x0FFFFFFFu;

// The set's own marks: its stamp counter and the stamp bits of its areas' edge words.
class CSetStamps {
public:
  explicit CSetStamps(EvaBoxSet& set) : set_(set) {}
  void Next() { set_.NextQueryStamp(); }
  void NextStock(EvaStockModel& stock) { stock.NextCellStamp(); }
  void MarkStockCell(EvaStockModel& stock, std::int64_t cell) {
    auto& heights = stock.CellHeightTable();
    if (static_cast<std::size_t>(cell) < heights.size()) heights[static_cast<std::size_t>(cell)].stamp = stock.CurrentStamp();
  }
  bool Visit(const CAreaEdge& record) {
    std::uint32_t& word = record.area->EdgeWord(record.area->EdgeIndex(&record));
    const std::uint32_t stamp = static_cast<std::uint32_t>(set_.QueryStamp());
    if ((word & kStampMask) == stamp) return false;
    word = (word & ~kStampMask) | stamp;
    return true;
  }

private:
  EvaBoxSet& set_;
};

double Square(double v) { return v * v; }

// The highest the underside stands above the tip within the cutter's reach: the table's highest point.
double HighestUnderside(const CCutterShape& cutter) {
  double h = 0.0;
  for (const CVector2d& p : cutter.profileTable) h = std::max(h, p.y);
  return h;
}

// Every surface offered to the query whole: vertices, triangles and edges, or an area's edge records and facets.
struct CDropAllAreasProcessor {
  CDropCutterQuery& query;
  bool Accept(const CBox3f& box) const { return query.BoxCanRaise(box); }
  void OnVertex(const CVector3f& v, int) { query.DropOnVertex(v, false, false); }
  void OnTriangle(const CVector3f& a, const CVector3f& b, const CVector3f& c, int, int) {
    query.DropOnFacet(a, b, c, false);
  }
  void OnEdge(const CVector3f& a, const CVector3f& b, bool, int) { query.DropOnEdge(a, b, false); }
  void OnElementEdge(const CAreaEdge& record) { query.DropOnEdgeRecord(record, false); }
  void OnElementFacet(const CAreaEdgeView& view) { query.DropAtAreaEdge(view, false); }
};

// The ring walk of one drop. `Stamps` marks the facets and edges already handled in this drop. The own cell's
// moved facets come from `model` when it serves the query's cutter; a model that does not serve it leaves the
// walk to every reachable cell's plain facets.
template <class Stamps>
class CDropWalk {
public:
  CDropWalk(CDropCutterQuery& query, const EvaBoxSet& set, Stamps& stamps, const CBoxSetCutterModel* model = nullptr,
            const CDropReachTable* table = nullptr)
      : q_(query), set_(set), grid_(set.Grid()), stamps_(stamps), table_(table), bulge_(query.cutter->bulgeDepth),
        top_(set.Grid().box.zmax), reach2_(Square(query.cutter->profileTable.back().x)),
        highest_(HighestUnderside(*query.cutter)), model_(model && model->Serves(*query.cutter, query.smoothing) ? model : nullptr),
        facetWalk_(model ? !model_ : query.alwaysFacets) {}

  bool Run() {
    stamps_.Next();
    bool outside = !set_.Built();
    if (!outside) {
      c0_ = grid_.ColumnOf(q_.x);
      r0_ = grid_.RowOf(q_.y);
      outside = c0_ < 0 || c0_ >= grid_.columns || r0_ < 0 || r0_ >= grid_.rows;
      if (!outside && !facetWalk_) {
        CAreaEdgeView view;
        const std::int64_t cell = grid_.CellOf(c0_, r0_);
        for (const CBoxCellEntry& e : model_ ? model_->CellOffsetFacets(cell) : set_.CellOffsetFacets(cell)) {
          if (!(Level(0.0) < e.height)) break;
          if (!stamps_.Visit(*e.record)) continue;
          view.Init(*e.record);
          q_.DropAtAreaEdge(view, false);
        }
      }
    }
    if (!outside) {
      const bool beyondCorner = q_.cutter->HasProfileBeyondCorner();
      doVertices_ = !q_.smoothing || beyondCorner;
      doFacets_ = facetWalk_ || beyondCorner;
      if ((doVertices_ || doFacets_) && !(Level(q_.ReachHeight(0.0)) > top_)) Rings(false);
      if (!(Level(q_.ReachHeight(0.0)) > top_)) {
        stamps_.Next();  // facets and edges are named by the same records
        Rings(true);
      }
    }
    StockPass();
    if (outside || flags_ != 0) DropCutterOnAllAreas(q_, const_cast<EvaBoxSet&>(set_));
    // Stock that earlier toolpaths left stands on the part: the cutter rests on it where it stands higher.
    if (CAttachedStockModel* stock = set_.AttachedStock()) stock->Drop(q_);
    return flags_ != 0;
  }

private:
  // The height the cutter's lowest point would stand at over a cell whose reach height is h.
  double Level(double h) const { return h + q_.z - bulge_; }

  // A cell's squared plan distance from the axis to its nearest point and, once asked for, the cutter's
  // underside height there.
  struct CCellReach {
    double d2 = 0.0;
    double h = std::numeric_limits<double>::quiet_NaN();
  };
  double Height(CCellReach& r) const {
    if (std::isnan(r.h)) r.h = q_.cutter->HeightAtRadiusSquared(r.d2);
    return r.h;
  }

  // The reach of the cell at offset (dc, dr); false when it cannot be reached, beyond the cutter or with the
  // cutter's underside there above the grid. The height is only computed when the cutter could stand that high.
  bool Reach(std::int32_t dc, std::int32_t dr, CCellReach& r) const {
    auto bound = [](const std::vector<double>& b, std::int32_t i) {
      return b[static_cast<std::size_t>(std::clamp<std::int32_t>(i, 0, static_cast<std::int32_t>(b.size()) - 1))];
    };
    const double dx = dc > 0 ? bound(grid_.xBounds, c0_ + dc) - q_.x : dc < 0 ? q_.x - bound(grid_.xBounds, c0_ + dc + 1) : 0.0;
    const double dy = dr > 0 ? bound(grid_.yBounds, r0_ + dr) - q_.y : dr < 0 ? q_.y - bound(grid_.yBounds, r0_ + dr + 1) : 0.0;
    r = CCellReach{dx * dx + dy * dy};
    if (r.d2 > reach2_) return false;
    return !(Level(highest_) > top_) || !(Level(Height(r)) > top_);
  }

  void Visit(std::int64_t cell, CCellReach& reach, bool edges) {
    // Every list of the cell stands at most at its top height (edges only when facet lists are kept): when the
    // cutter stands there already, no element of the cell raises it.
    if ((!edges || grid_.facetListFlag) && !(Level(0.0) < double(set_.TopHeight(cell)))) return;
    const double h = Height(reach);
    if (edges) {
      for (const CBoxCellEntry& e : set_.CellEdges(cell)) {
        if (!(Level(h) < e.height)) break;
        // An edge the ball clears stays cleared as the ball only rises: it needs no mark, and its drop (the
        // record's vertices included) would raise nothing.
        if (q_.BallClearsEdge(*e.record->lo, *e.record->hi)) continue;
        if (stamps_.Visit(*e.record)) q_.DropOnEdgeRecord(*e.record, false);
      }
      return;
    }
    if (doVertices_) {
      for (const CVector3f* v : set_.CellVertices(cell)) {
        if (!(Level(h) < v->z)) break;
        q_.DropOnVertex(*v, q_.smoothing, false);
      }
    }
    if (doFacets_) {
      CAreaEdgeView view;
      for (const CBoxCellEntry& e : set_.CellFacets(cell)) {
        if (!(Level(h) < e.height)) break;
        if (!stamps_.Visit(*e.record)) continue;
        view.Init(*e.record);
        q_.DropAtAreaEdge(view, !facetWalk_);
      }
    }
  }

  // How far the run goes on from a visited cell: over the cells its skip span says are too low.
  std::int32_t Step(std::int64_t cell, CCellReach& reach, int direction) const {
    if (!set_.HasSkipSpans()) return 1;
    const double limit = double(set_.TopHeight(cell)) + set_.SkipMargin();
    // The highest underside first: the height itself is only worked out when the cutter could stand above.
    if (!(Level(highest_) > limit) || !(Level(Height(reach)) > limit)) return 1;
    return std::max<std::int32_t>(1, set_.SkipSpan(cell)[static_cast<std::size_t>(direction)]);
  }

  // The walk's view of a cell for the ring walk.
  struct CRingPolicy {
    using Cell = CCellReach;
    CDropWalk& walk;
    const bool edges;
    bool Reach(std::int32_t dc, std::int32_t dr, CCellReach& reach) const { return walk.Reach(dc, dr, reach); }
    void Visit(std::int64_t cell, CCellReach& reach) const { walk.Visit(cell, reach, edges); }
    std::int32_t Step(std::int64_t cell, CCellReach& reach, int direction) const {
      return walk.Step(cell, reach, direction);
    }
  };

  // The stock models' own grids, walked after the surfaces in rings about the cell under the axis: a cell the
  // cutter can reach and whose top it stands below is dropped on. Leaving a stock grid sets no flag; a point
  // beyond one, or a stock turned by angles of its own (its grid is not the plan's), sends the drop to every
  // surface and ends the pass.
  struct CStockRingPolicy {
    using Cell = double;
    CDropWalk& walk;
    EvaStockModel& stock;
    std::int32_t c0, r0;
    bool Reach(std::int32_t dc, std::int32_t dr, double& h) const {
      const CStockGridDescription& g = stock.Grid();
      h = walk.q_.ReachHeight(CellRingDistanceSquared(g, c0, r0, dc, dr, walk.q_.x, walk.q_.y));
      return h != -1.0 && !(walk.Level(h) > double(g.box.zmax));
    }
    void Visit(std::int64_t cell, double& h) const { walk.VisitStockCell(stock, cell, h); }
    std::int32_t Step(std::int64_t, double&, int) const { return 1; }
  };

  void VisitStockCell(EvaStockModel& stock, std::int64_t cell, double h) {
    const CStockGridDescription& g = stock.Grid();
    const auto& heights = stock.CellHeightTable();
    const bool known = static_cast<std::size_t>(cell) < heights.size();
    if (!known || !(Level(h) > double(heights[static_cast<std::size_t>(cell)].zmax))) {
      const int col = static_cast<int>(cell % g.columns), row = static_cast<int>(cell / g.columns);
      DropCutterOnStockCell(q_, stock, col + 1, row + 1);
    }
    stamps_.MarkStockCell(stock, cell);
  }

  void StockPass() {
    for (EvaTessArea* area : set_.SpooledAreas()) {
      auto* stock = dynamic_cast<EvaStockModel*>(area);
      if (!stock) continue;
      stamps_.NextStock(*stock);
      const CStockGridDescription& g = stock->Grid();
      const double xr[2] = {g.xLo, g.xHi}, yr[2] = {g.yLo, g.yHi};
      const std::int32_t c0 = g.columns > 0 ? FindGridCell(g.xBounds.data(), xr, g.columns, q_.x) : -1;
      const std::int32_t r0 = g.rows > 0 ? FindGridCell(g.yBounds.data(), yr, g.rows, q_.y) : -1;
      if (!stock->StockRotation().IsIdentity() || c0 < 0 || c0 >= g.columns || r0 < 0 || r0 >= g.rows) {
        flags_ |= DropWalkFlag::kOutside;
        return;
      }
      double own = q_.ReachHeight(0.0);
      VisitStockCell(*stock, c0 + static_cast<std::int64_t>(r0) * g.columns, own);
      CStockRingPolicy policy{*this, *stock, c0, r0};
      WalkCellRings(g, c0, r0, policy);
    }
  }

  void Rings(bool edges) {
    CCellReach own{0.0, 0.0};
    Visit(grid_.CellOf(c0_, r0_), own, edges);
    if (table_ && table_->Covers(c0_, r0_)) {
      TableRings(edges);
      return;
    }
    CRingPolicy policy{*this, edges};
    flags_ |= WalkCellRings(grid_, c0_, r0_, policy);
  }

  // The rings through the reach table: a cell is passed over when Visit would offer nothing there at the height
  // reached so far, judged from the lowest underside over the cell (the height only rises); the rest are reached
  // and visited as the ring walk does, in its order. The cells are sifted a block at a time without branching.
  void TableRings(bool edges) {
    const float CDropReachTable::Heads::*head = edges ? &CDropReachTable::Heads::edge
                                                : !doFacets_ ? &CDropReachTable::Heads::vertex
                                                : !doVertices_ ? &CDropReachTable::Heads::facet
                                                               : &CDropReachTable::Heads::vertexOrFacet;
    const bool topBounds = !edges || grid_.facetListFlag;
    const std::vector<CDropReachTable::Offset>& offsets = table_->Offsets();
    const std::int64_t own = grid_.CellOf(c0_, r0_);
    constexpr std::size_t kBlock = 64;
    std::uint32_t kept[kBlock];
    for (std::size_t first = 0; first < offsets.size(); first += kBlock) {
      const std::size_t end = std::min(offsets.size(), first + kBlock);
      const double z = q_.z;
      const double level0 = Level(0.0);
      std::size_t n = 0;
      for (std::size_t i = first; i < end; ++i) {
        const CDropReachTable::Offset& o = offsets[i];
        const CDropReachTable::Heads& heads = table_->HeadsOf(own + o.cellStep);
        const bool high = (!topBounds || level0 < double(heads.top)) & (o.underside + z - bulge_ < double(heads.*head));
        kept[n] = static_cast<std::uint32_t>(i);
        n += high;
      }
      for (std::size_t k = 0; k < n; ++k) {
        const CDropReachTable::Offset& o = offsets[kept[k]];
        CCellReach reach;
        if (!Reach(o.dc, o.dr, reach)) continue;
        Visit(own + o.cellStep, reach, edges);
      }
    }
  }

  CDropCutterQuery& q_;
  const EvaBoxSet& set_;
  const BoxSetGrid& grid_;
  Stamps& stamps_;
  const CDropReachTable* const table_;
  const double bulge_;
  const double top_;
  const double reach2_;   // the squared radius of the cutter's last table point
  const double highest_;  // the cutter's highest underside within its reach
  const CBoxSetCutterModel* const model_;
  const bool facetWalk_;
  std::int32_t c0_ = 0, r0_ = 0;
  bool doVertices_ = false, doFacets_ = false;
  std::uint32_t flags_ = 0;
};

}  // namespace

bool DropCutter(CDropCutterQuery& query, EvaBoxSet& set) { return DropCutterOnBoxSet(query, set); }

bool DropCutterOnBoxSet(CDropCutterQuery& query, EvaBoxSet& set) {
  CSetStamps stamps(set);
  return CDropWalk<CSetStamps>(query, set, stamps).Run();
}

bool DropCutterOnBoxSet(CDropCutterQuery& query, EvaBoxSet& set, const CDropReachTable& table,
                        const CBoxSetCutterModel* model) {
  CSetStamps stamps(set);
  return CDropWalk<CSetStamps>(query, set, stamps, model, table.Cutter() == query.cutter ? &table : nullptr).Run();
}

bool DropCutterOnBoxSet(CDropCutterQuery& query, const EvaBoxSet& set, CDropVisitStamps& stamps) {
  return CDropWalk<CDropVisitStamps>(query, set, stamps).Run();
}

bool DropCutterOnBoxSet(CDropCutterQuery& query, EvaBoxSet& set, const CBoxSetCutterModel& model) {
  CSetStamps stamps(set);
  return CDropWalk<CSetStamps>(query, set, stamps, &model).Run();
}

bool DropCutterOnBoxSet(CDropCutterQuery& query, const EvaBoxSet& set, const CBoxSetCutterModel& model,
                        CDropVisitStamps& stamps) {
  return CDropWalk<CDropVisitStamps>(query, set, stamps, &model).Run();
}

void DropCutterOnStockCell(CDropCutterQuery& query, const EvaStockModel& stock, int col, int row) {
  CDropAllAreasProcessor processor{query};
  FeedStockCell(processor, stock, col, row, false);
}

bool DropCutterOnAllAreas(CDropCutterQuery& query, EvaBoxSet& set) {
  CDropAllAreasProcessor processor{query};
  return FeedEveryMemberWhole(set, processor);
}

CDropVisitStamps::CDropVisitStamps(const EvaBoxSet& set) {
  for (int i = 0; i < set.AreaCount(); ++i) {
    const EvaTessArea* area = set.Area(i);
    areas_.push_back(area);
    words_.emplace_back(area->Edges().size(), 0u);
  }
}

void CDropVisitStamps::Next() {
  if (++stamp_ <= kStampMask) return;
  stamp_ = 1;
  for (auto& words : words_) std::fill(words.begin(), words.end(), 0u);
}

bool CDropVisitStamps::Visit(const CAreaEdge& record) {
  ++visits;
  if (lastArea_ >= areas_.size() || areas_[lastArea_] != record.area) {
    lastArea_ = static_cast<std::size_t>(std::find(areas_.begin(), areas_.end(), record.area) - areas_.begin());
    if (lastArea_ == areas_.size()) return true;  // an area the set does not list: never marked
  }
  std::uint32_t& word = words_[lastArea_][record.area->EdgeIndex(&record)];
  if (word == stamp_) return false;
  word = stamp_;
  return true;
}

void DropCutterBatch(const EvaBoxSet& set, const CCutterShape& cutter, double start, std::span<const CDropPoint> points,
                     std::span<double> heights, int threads, std::vector<bool>* raised,
                     const CBoxSetCutterModel* model) {
  if (threads <= 0) threads = MachineThreads();
  std::vector<char> lifted(points.size(), 0);
  constexpr std::size_t kBlock = 256;
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    CDropVisitStamps stamps(set);
    for (std::size_t first = next.fetch_add(kBlock); first < points.size(); first = next.fetch_add(kBlock)) {
      const std::size_t end = std::min(points.size(), first + kBlock);
      for (std::size_t i = first; i < end; ++i) {
        CDropCutterQuery query(points[i].x, points[i].y, start, cutter);
        CDropWalk<CDropVisitStamps>(query, set, stamps, model).Run();
        heights[i] = query.z;
        lifted[i] = query.z > start;
      }
    }
  };
  if (threads == 1) {
    work();
  } else {
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) workers.emplace_back(work);
    for (std::thread& w : workers) w.join();
  }
  if (raised) raised->assign(lifted.begin(), lifted.end());
}
