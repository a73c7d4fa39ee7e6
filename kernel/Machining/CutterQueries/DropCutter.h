#pragma once
// The drop cutter over the machining box set: a ring walk outward from the cell under the tool axis that visits
// only cells the cutter can reach, inside each cell only the elements standing high enough to lift it, and each
// facet and edge once per drop. Where the reach crosses the grid's border, the point lies outside the grid or the
// grid is not built, every surface of the set is offered instead, so the answer never depends on the grid.

#include <cstdint>
#include <span>
#include <vector>

#include "Machining/CutterQueries/DropCutterQuery.h"

class CBoxSetCutterModel;
class EvaBoxSet;

// Flags of the walk: the point outside the grid, a side whose nearest cell lay outside it, a run leaving it.
namespace DropWalkFlag {
constexpr std::uint32_t kOutside = 0x11111;
constexpr std::uint32_t kPlusY = 0x1000, kMinusY = 0x100, kPlusX = 0x10, kMinusX = 0x1;
constexpr std::uint32_t kRunLeft = 0x100000;
}  // namespace DropWalkFlag

// True when the walk reached a grid border and fell back to every surface.
bool DropCutter(CDropCutterQuery& query, EvaBoxSet& set);
bool DropCutterOnBoxSet(CDropCutterQuery& query, EvaBoxSet& set);
// Offers every surface of the set whose box can raise the query; true when any did.
bool DropCutterOnAllAreas(CDropCutterQuery& query, EvaBoxSet& set);

class EvaStockModel;
// Drops the query on the triangles, edges and corners of one cell of the stock's node grid, columns and rows
// counted from 1.
void DropCutterOnStockCell(CDropCutterQuery& query, const EvaStockModel& stock, int col, int row);

// The visit marks of one worker: its own stamp per edge record of every area of a set, so several drops over
// one set can run at once. Built for one set, used on one thread.
class CDropVisitStamps {
public:
  // Stock cells are met once per ring walk anyway; a worker does not write the stock's shared stamps.
  void NextStock(EvaStockModel&) {}
  void MarkStockCell(EvaStockModel&, std::int64_t) {}
  explicit CDropVisitStamps(const EvaBoxSet& set);
  void Next();
  // True the first time a record is asked about since the last Next.
  bool Visit(const CAreaEdge& record);
  void SetStamp(std::uint32_t stamp) { stamp_ = stamp; }

  std::int64_t visits = 0;  // records asked about, for measuring the walk

private:
  std::vector<const void*> areas_;
  std::vector<std::vector<std::uint32_t>> words_;
  std::uint32_t stamp_ = 1;
  std::size_t lastArea_ = 0;
};

// The walk with a worker's own marks: the set's stamps and flag words are only read.
bool DropCutterOnBoxSet(CDropCutterQuery& query, const EvaBoxSet& set, CDropVisitStamps& stamps);
// The walk for a cutter other than the set's own: `model`'s moved facets serve the query when the model was built
// for its cutter, else every reachable cell's facets are walked. The answer equals the facet walk's.
bool DropCutterOnBoxSet(CDropCutterQuery& query, EvaBoxSet& set, const CBoxSetCutterModel& model);
bool DropCutterOnBoxSet(CDropCutterQuery& query, const EvaBoxSet& set, const CBoxSetCutterModel& model,
                        CDropVisitStamps& stamps);
class CDropReachTable;
// The walk through a reach table built over this set for the query's cutter object (any other cutter walks the rings),
// with `model` as above when given; the answer equals the ring walk's.
bool DropCutterOnBoxSet(CDropCutterQuery& query, EvaBoxSet& set, const CDropReachTable& table,
                        const CBoxSetCutterModel* model);

struct CDropPoint {
  double x = 0.0, y = 0.0;
};
// Drops `cutter` from `start` at every point, on `threads` workers (0: every core), each with its own marks;
// the heights equal one thread's. `raised` (when given) tells which points some element lifted; `model` (when
// given) serves a cutter other than the set's own.
void DropCutterBatch(const EvaBoxSet& set, const CCutterShape& cutter, double start, std::span<const CDropPoint> points,
                     std::span<double> heights, int threads, std::vector<bool>* raised = nullptr,
                     const CBoxSetCutterModel* model = nullptr);
