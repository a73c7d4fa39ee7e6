#pragma once
// The pencil chain: an ordered list of pairs of net points that bracket the line along which the cutter
// touches two surfaces at once. A run net hands its chains to every consumer; a pencil piece cut from a chain
// is a chain record too, whose links refer to the same net points.

#include <cstdint>
#include <list>

#include "Runtime/Memory/HeapAllocator.h"

class CCutterShape;
class CStepCriteria;
struct CPencilPoint;
struct CPencilSamplePair;
struct CPencilCell;

// Two net points that bracket the pencil line at one place, on either side of the contact jump.
struct CPencilChainLink {
  CPencilPoint* a = nullptr;
  CPencilPoint* b = nullptr;
  // Set when a lies at the high end of the crossing's side; toggled by every exchange of a and b.
  bool swapped = false;
  CPencilSamplePair* pair = nullptr;
};

using CPencilLinkList = std::list<CPencilChainLink, HeapAllocator<CPencilChainLink>>;

struct CPencilChain {
  // On the heap of the constructing thread, like every container of the net.
  CPencilLinkList links{ThreadHeapAllocator<CPencilChainLink>()};
  CPencilCell* cell = nullptr;  // where the chain was found
  // The number of pencil crossings on the sides of the cell where that end lies (0 in a quiet grid cell):
  // 2 where the line passes on, 3 at a junction of three chains.
  std::int32_t startKind = 0, endKind = 0;
  // Set when the chain left its grid cell into a busy one, to be joined across the border.
  bool pairMe = false;
  // The cell where that end lies; -1 for a grid cell never subdivided. Equal keys (not -1): a closed chain.
  std::int32_t startKey = -1, endKey = -1;
  // The last cell inside the chain's grid cell when the chain left it; -1 once another chain is joined on.
  std::int32_t joinMark = -1;
  // The extension points of the two ends (the lowest-contact corner of a junction cell), or null.
  CPencilPoint* startPoint = nullptr;
  CPencilPoint* endPoint = nullptr;

  // Runs the chain the other way: links in reverse order with a and b exchanged (swapped inverted), and the
  // start and end fields exchanged.
  void Reverse();

  // Cuts the chain into pieces appended to `pieces`, each oriented by its higher contact side, with a short
  // vertical piece where that side changes abruptly; convex, short and single-contact stretches are dropped.
  // `splitAtSteps` also cuts where a step is too long for the plan's criteria.
  void MakePieces(std::list<CPencilChain, HeapAllocator<CPencilChain>>& pieces, double maxVerticalStep, double normalChordLimit, double minPieceLength,
                  bool flatCutter, bool splitAtSteps, const CStepCriteria& criteria, const CCutterShape& cutter);
  // True when the chain runs mostly along convex edges, is no longer than `minLength` (-1: any length), or
  // has at most two true two-contact links.
  bool IsDiscardable(double maxVerticalStep, const CCutterShape& cutter, double normalChordLimit, double minLength,
                     bool rightSide, bool flatCutter) const;
};

using CPencilChainList = std::list<CPencilChain, HeapAllocator<CPencilChain>>;
