#pragma once
// Collects the heights of the flat moves of a tool box set within the stock's Z range: the levels at which the
// 2D stock model slices the stock. Each flat is also kept raised by the cutter's corner radius.

#include <vector>

#include "Geometry/Box3f.h"
#include "Geometry/Coordinates.h"
#include "Machining/CutterQueries/ToolBoxVisitor.h"

class CStockSliceVisitor : public ToolBoxVisitorDefaults {
public:
  static constexpr ToolBoxArcRule kArcRule = ToolBoxArcRule::Whole;

  CStockSliceVisitor(float zLow, float zHigh) : zLow(zLow), zHigh(zHigh) {}

  void AddSegment(const CVector3f& start, const CVector3f& end, bool continuesPrevious, int tag);
  // A planar arc keeps one height: its chord stands for it.
  void AddArc(bool, const CVector3f& start, const CVector3f& centre, const CVector3f& end, bool continuesPrevious,
              int tag) {
    (void)centre;
    AddSegment(start, end, continuesPrevious, tag);
  }
  void AddVerticalArc(bool direction, const CVector3d& start, const CVector3d& centre, const CVector3d& end,
                      bool continuesPrevious, int tag);

  bool taken = false;
  float lastFlat = 0.0f;
  float cornerRadius = 0.0f;
  float zLow, zHigh;
  std::vector<float> flats;
  std::vector<float> raised;
  int slopedSegments = 0;
  int flatSegments = 0;
};

// The slicing levels from the flats and raised flats of every set (unsorted), highest first: from the top of
// the stock down to its bottom, stopping at flats more than minStep below the last level and never more than
// maxStep apart unless a raised flat lies between.
std::vector<float> ChooseStockLevels(std::vector<float> flats, std::vector<float> raised, float zLow, float zHigh,
                                     float minStep, float maxStep);
