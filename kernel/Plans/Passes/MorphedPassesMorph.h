#pragma once
// Passes morphed over the patches of the drive boundary graph: patches sharing whole perpendicular sides are
// glued into chains, chains are grouped into connected components and ordered, and every chain is filled with
// passes of constant v from its side 2 to its side 3, morphing from the shape of side 0 (its first passes)
// to that of side 1 (its last passes), never more than the stepover apart. Each pass records which passes it
// follows and precedes.

#include <cstdint>
#include <functional>
#include <vector>

#include "Machining/Passes/GridPassLayout.h"
#include "Plans/Passes/MorphedPassesGraph.h"

struct MorphPassSettings {
  double stepover = 1.0;
  double spiralLinearisationTolerance = 0.01;
  double thinSegmentLengthMin = 0.0005;
  double longestSegment = 10.0;
};

// The longest pass segment as set: values that are not positive (or not numbers) count as 10.
double MorphLongestSegment(double parameter);

struct MorphChain {
  std::vector<int> patches;  // the patch after patch k lies across its side 3
  std::vector<int> predecessors, successors;
  std::vector<int> beforeStart, beforePasses, afterEnd, afterPasses;
  std::vector<int> firstPasses;
  int firstInteriorPass = -1;
  int lastInteriorPass = -1;
  std::vector<int> lastPasses;
  MorphPassSettings settings;
};

struct MorphComponent {
  std::vector<int> chains;  // as found
  std::vector<int> order;   // as their passes are made
  // Chains whose predecessors are all placed first; when none is, the one with the fewest unplaced ones.
  void OrderChains(const std::vector<MorphChain>& all);
};

// Pass kinds: 3 along side 0, 2 interior, 1 along side 1.
struct MorphPassRecord {
  int chain = 0;
  int kind = 2;
  std::vector<int> before;
  std::vector<int> after;
};

// Keeps what the trimming keeps of the store's last line; true when anything is kept.
using MorphPassTrim = std::function<bool(GridLineStore& store)>;

// Chains of every valid patch, with their neighbour lists.
std::vector<MorphChain> BuildChains(MorphGraph& graph, const MorphPassSettings& settings);
std::vector<MorphComponent> GroupChains(const std::vector<MorphChain>& chains);

// Lays out the passes of one chain in the store, trims each as it is made and records those kept; the
// counter is the index the next kept pass gets.
class MorphPassMaker {
public:
  MorphPassMaker(MorphGraph& graph, const std::vector<MorphBoundary>& boundaries, GridLineStore& store,
                 MorphPassTrim trim, std::vector<MorphPassRecord>& records)
      : graph_(graph), boundaries_(boundaries), store_(store), trim_(std::move(trim)), records_(records) {}

  void GeneratePasses(std::vector<MorphChain>& chains, int chain);
  int Counter() const { return counter_; }
  // How many passes between the first and the last a chain gets (raises 8017 beyond the point store).
  static int PassIntervals(const MorphGraph& graph, const MorphChain& chain);

private:
  // The next point along an interior pass from (u, v): a step of at most the longest segment, halved while
  // the chord strays from the curve by more than the tolerance.
  CVector2d NextStep(const MorphPatch& patch, const MorphPassSettings& settings, double& u, double v,
                     const CVector2d& from) const;
  void EmitRuns(const std::vector<std::vector<int>>& runs, MorphChain& chain, int chainIndex, int kind);
  bool Keep(std::vector<CVector2d>& points, int chainIndex, int kind);

  MorphGraph& graph_;
  const std::vector<MorphBoundary>& boundaries_;
  GridLineStore& store_;
  MorphPassTrim trim_;
  std::vector<MorphPassRecord>& records_;
  int counter_ = 0;
};

// The before and after lists of every record from its chain's neighbours.
void CollectNeighbourLists(std::vector<MorphPassRecord>& records, const std::vector<MorphChain>& chains);
