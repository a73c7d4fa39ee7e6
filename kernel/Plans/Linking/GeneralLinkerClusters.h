#pragma once
// The regions the linker orders its frags by, one after another: the frags swept with a flat cutter into a
// weave, whose outlines group into regions of an outer outline and its holes. Each frag belongs to the region
// its start lies in, or, lying in none, to the nearest one.

#include <vector>

#include "Geometry/Coordinates.h"

class ToolBoxSet;

class FragClusterRegions {
public:
  // Sweeps the set's elements with a flat cutter of radius `offset` into a weave of fibres `resolution` apart
  // over the set's box widened by the offset; outlines of three points or fewer are left out.
  void Build(ToolBoxSet& frags, float offset, float resolution);

  int RegionCount() const { return static_cast<int>(regions_.size()); }
  // The region strictly inside whose outer outline and outside all of whose holes the point lies; -1 for none.
  int RegionOf(const CVector2d& point) const;
  // The distance from the point to the nearest outline of the region.
  double DistanceToRegion(int region, const CVector2d& point) const;
  // The region whose outlines come nearest; the earlier region on ties; -1 without regions.
  int NearestRegion(const CVector2d& point) const;

  struct Outline {
    std::vector<CVector2d> points;  // closed: the first point repeated at the end
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    bool Contains(const CVector2d& p) const;
    double Distance(const CVector2d& p) const;
  };
  const std::vector<Outline>& Outlines() const { return outlines_; }
  // Outline indices per region, the outer outline first.
  const std::vector<std::vector<int>>& Regions() const { return regions_; }

private:
  std::vector<Outline> outlines_;
  std::vector<std::vector<int>> regions_;
};
