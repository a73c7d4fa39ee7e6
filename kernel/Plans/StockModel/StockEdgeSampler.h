#pragma once
// Sharpening of one grid edge of the stock model: where the stock changes abruptly between the edge's two
// nodes (another tool group, a step in height, a turn of the normal), the edge is halved down to the
// horizontal step and the samples that bracket each change, and walls higher than the vertical step, are kept.

#include <cstdint>
#include <functional>
#include <vector>

#include "Tessellation/StockModel/StockModelRecords.h"

struct CStockEdgeRules {
  double horizontalStep = 0.0;  // edges no longer than this are not halved
  float verticalStep = 0.0f;    // the largest step in height between neighbours without a change
  float shaftStep = 0.0f;       // how far a neighbour's top may rise above the height the tool reaches
  std::int32_t normalChange = 0;  // the largest squared difference of packed normals without a change
};

// The squared distance of two encoded normals that differ by the angle (radians).
std::int32_t PackedNormalChangeThreshold(double angle);

// True when the two ends differ enough to look for the change between them.
bool StockEdgeNeedsRefinement(const CStockEdgeSample& left, const CStockEdgeSample& right, const CStockEdgeRules& rules);

// Samples strictly between the nodes a (position 0) and b (position 65536) of an edge `length` long;
// `evaluate` gives the stock at a 16-bit position. Appends the kept samples to `out` and returns how many.
int SampleStockEdge(const CStockEdgeSample& a, const CStockEdgeSample& b, double length, const CStockEdgeRules& rules,
                    const std::function<CStockEdgeSample(std::uint16_t)>& evaluate, std::vector<CStockEdgeSample>& out);
