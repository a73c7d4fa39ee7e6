#pragma once
// The pencil net's drops on every core: each worker with its own visit marks, every drop the answer one thread
// dropping them one after another would give. The points the refinement will likely ask for are dropped ahead
// this way and kept by the position asked for.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "Machining/CutterQueries/DropCutter.h"
#include "Machining/Pencil/PencilNetModel.h"

class CPencilNetPlan;

// Pencil drops by the position they were asked for (a drop stands where it was asked for), each kept for a
// band of rows; a known point is one the net holds already, found but never handed out as a drop.
class CPencilPointTable {
public:
  void Put(float x, float y, const CPencilPoint& point, std::int32_t band, bool known);
  // The point at (x, y), its link null; known points only with `withKnown`. False when there is none.
  bool Get(float x, float y, CPencilPoint& point, bool withKnown) const;
  // Forgets the points kept for bands before `band`.
  void ForgetBefore(std::int32_t band);
  // Puts every drop of `other` here, for `band`.
  void Merge(const CPencilPointTable& other, std::int32_t band);
  void Clear();
  // Empties the table, keeping its room.
  void Reset();
  // Room for `count` points in all without growing.
  void Reserve(std::size_t count);
  bool Empty() const { return used_ == 0; }
  std::size_t Used() const { return used_; }

private:
  static constexpr std::uint64_t kEmpty = ~std::uint64_t{0};
  struct CSlot {
    std::uint64_t key = kEmpty;
    CCutterContact contact;
    float z = 0.0f;
    std::int32_t band : 31 = 0;
    std::uint32_t known : 1 = 0;
  };
  const CSlot* Find(std::uint64_t key) const;
  CSlot& Insert(std::uint64_t key);
  void Rehash(std::size_t capacity, std::int32_t keepFrom);
  static std::size_t CapacityFor(std::size_t count);

  std::vector<CSlot> slots_;
  std::size_t used_ = 0;
};

class CPencilNetDrops {
public:
  // Workers for MachineThreads() when the plan offers its model, else none.
  explicit CPencilNetDrops(CPencilNetPlan& plan);
  ~CPencilNetDrops();
  CPencilNetDrops(const CPencilNetDrops&) = delete;
  CPencilNetDrops& operator=(const CPencilNetDrops&) = delete;

  // False when there is one thread to drop on: the callers then drop one point at a time.
  bool Parallel() const { return parts_ > 1; }
  int Parts() const { return parts_; }
  CPencilNetPlan& Plan() { return plan_; }
  // Runs tasks 0 .. count - 1 on the workers, each task once, with the part's own visit marks.
  void InParts(std::size_t count, const std::function<void(std::size_t task, int part, CDropVisitStamps&)>& run);
  // The plan's own cutter's heights, and the pencil cutter's, at many points.
  void ProbeHeights(std::span<const CDropPoint> points, std::span<double> heights);
  void PencilHeights(std::span<const CDropPoint> points, std::span<double> heights);

  // The drops made ahead, and the net's points known to the drops ahead.
  CPencilPointTable& Ahead() { return ahead_; }
  const CPencilPointTable& Ahead() const { return ahead_; }
  // A table for each part's own drops, kept with its room from band to band: a worker's memory stays with it.
  std::vector<CPencilPointTable>& PartTables() { return partTables_; }
  // Makes the net's points (a list linked through `link`) whose x (or y when `alongY`) lies in [lo, hi] known
  // for `band`.
  void KnowNetPoints(const CPencilPoint* list, bool alongY, float lo, float hi, std::int32_t band);
  void ForgetAll();

private:
  CPencilNetPlan& plan_;
  int parts_ = 1;
  std::vector<std::unique_ptr<CDropVisitStamps>> stamps_;
  CPencilPointTable ahead_;
  std::vector<CPencilPointTable> partTables_;
  // The net's points sorted along the rows' axis, taken once.
  std::vector<std::pair<float, const CPencilPoint*>> netPoints_;
};
