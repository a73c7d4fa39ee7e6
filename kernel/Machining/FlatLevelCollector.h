#pragma once
// Flat levels and gently sloping bands of the part, for stepdown and pass planning: every horizontal triangle or
// edge gives its height as a level, every triangle or edge sloping less than the limit gives the band of heights
// it spans. The caller sets the collector up, feeds a surface collection through it and reads the result.

#include <vector>

#include "Geometry/Box3f.h"
#include "Tessellation/EvaSurfaceCollection.h"

struct CFlatBand {
  double zlo = 0.0;
  double zhi = 0.0;
  double area = 0.0;  // area mode only: half the normals' lengths of the triangles merged into it
};

class CFlatLevelCollector {
public:
  // The region's plan extent and height range; `level` exactly -1 asks for area mode (bands merged with their
  // areas) instead of level mode; `slope` the sine of the steepest slope counted as gentle (0: only flat).
  CFlatLevelCollector(float xlo, float xhi, float ylo, float yhi, float zlo, float zhi, double level, double slope,
                      bool trianglesOnly);

  bool Accept(const CBox3f& box) const { return box.count != 0 && box.Intersects(region_); }
  bool VertexPass() const { return !trianglesOnly; }
  bool EdgePass() const { return !trianglesOnly; }
  void OnVertex(const CVector3f& p, int tag);
  void OnTriangle(const CVector3f& a, const CVector3f& b, const CVector3f& c, int kind, int tag);
  void OnEdge(const CVector3f& a, const CVector3f& b, bool continuesPrevious, int tag);

  // Distinct levels, lowest first.
  const std::vector<double>& Levels() const { return levels_; }
  // In level mode every band as found; in area mode the merged bands, lowest first.
  const std::vector<CFlatBand>& Bands() const { return bands_; }
  bool AreaMode() const { return areaMode_; }
  const CBox3f& Region() const { return region_; }

  // Read at each pass decision of the walk.
  bool trianglesOnly = false;

private:
  void AddLevel(double z);
  void AddClippedBand(double zlo, double zhi);
  void MergeBand(double zlo, double zhi, double area);

  std::vector<double> levels_;
  std::vector<CFlatBand> bands_;
  CBox3f region_;
  bool areaMode_ = false;
  double slope_ = 0.0;
};

// The flat-level feed: every member whose box is set and meets the region, by its kind (no edge-table path).
void FeedFlatLevels(CFlatLevelCollector& collector, EvaSurfaceCollection& collection);
