#pragma once
// The exact push of a tool along a fibre: for one vertex, edge or triangle, the lowest and the highest tool
// position on the fibre at which the tool touches it, with the contact point and surface normal at each.
//
// Everything is in the fibre's local frame: the fibre is the x axis, the tool axis vertical, a tool at X has its
// tip at (X, 0, 0); an element point is (along, across, height above the tip). The tool is taken as bands: the
// corner (a torus, a sphere for a ball, only the flat disc for a flat end) up to the corner height, then frusta
// between the profile table's points and a cylinder above the last, and rings where the bands meet. Every
// candidate a primitive offers is a position at which the tool really touches the element, so the extremes over
// all candidates are the extremes of the contact.

#include <cstdint>
#include <vector>

#include "Geometry/Coordinates.h"
#include "Geometry/CutterShape.h"
#include "Geometry/WeaveInterval.h"
#include "Machining/WeaveProbe.h"

// The cutter as the contact primitives read it, built once per cutter.
struct CFibreContactTool {
  struct Band {
    double z0 = 0.0, z1 = 0.0;  // z1 unused for the top band
    double r0 = 0.0, r1 = 0.0;
    bool top = false;           // the cylinder above the last table point
    int32_t segment = 0;
  };
  struct Ring {
    double radius = 0.0, height = 0.0;
    int32_t segment = 0;
  };

  CFibreContactTool() = default;
  explicit CFibreContactTool(const CCutterShape& cutter);
  bool Matches(const CCutterShape& cutter) const;

  int32_t kind = 0;
  double radius = 0.0, cornerRadius = 0.0, flatRadius = 0.0;
  double cornerTop = 0.0;  // the corner reaches up to here; 0 when the tool has no corner band
  bool ball = false;       // the corner is a sphere (no flat)
  std::vector<Band> bands;  // ascending
  std::vector<Ring> rings;
  double outerRadius = 0.0;  // the widest radius anywhere
  std::vector<CVector2d> table;
};

class CFibreContactAccumulator {
public:
  explicit CFibreContactAccumulator(const CFibreContactTool& tool) : tool_(tool) {}

  // True when both ends are found.
  bool AddTriangle(const CVector3d& a, const CVector3d& b, const CVector3d& c);
  bool AddEdge(const CVector3d& a, const CVector3d& b);
  bool AddVertex(const CVector3d& p);
  // Back to the state of a fresh accumulator.
  void Reset();

  double lowX = 0.0, highX = 0.0;
  bool hasLow = false, hasHigh = false;
  CVector3d lowOffset, highOffset;  // contact point minus tool tip
  CVector3d lowNormal, highNormal;  // unit, pointing into the tool
  int32_t lowSegment = 0, highSegment = 0;
  bool lowSlope = false, highSlope = false;

private:
  // A candidate contact at X; its normal is worked out only when X is a new extreme.
  template <class Normal>
  void Take(double X, const CVector3d& offset, Normal&& normal, int32_t segment, bool slope) {
    const bool low = !hasLow || X < lowX, high = !hasHigh || X > highX;
    if (!low && !high) return;
    const CVector3d n = normal();
    if (low) {
      hasLow = true;
      lowX = X;
      lowOffset = offset;
      lowNormal = n;
      lowSegment = segment;
      lowSlope = slope;
    }
    if (high) {
      hasHigh = true;
      highX = X;
      highOffset = offset;
      highNormal = n;
      highSegment = segment;
      highSlope = slope;
    }
  }
  void EdgeInterior(const CVector3d& a, const CVector3d& b);
  void CornerVertex(const CVector3d& p);
  void CornerEdge(const CVector3d& a, const CVector3d& b);
  void TorusEdge(const CVector3d& a, const CVector3d& b);
  void SphereEdge(const CVector3d& a, const CVector3d& b);
  void CornerFacet(const CVector3d& a, const CVector3d& b, const CVector3d& c);
  void VertexFrustum(const CVector3d& p, const CFibreContactTool::Band& band);
  void EdgeFrustum(const CVector3d& a, const CVector3d& b, const CFibreContactTool::Band& band);
  void EdgeRing(const CVector3d& a, const CVector3d& b, double radius, double height, int32_t segment);
  void FacetRing(const CVector3d& a, const CVector3d& b, const CVector3d& c, double radius, double height,
                 int32_t segment);
  CVector3d TorusNormal(const CVector3d& offset) const;

  const CFibreContactTool& tool_;
};

// The interval of an accumulator's ends along a fibre: clipped to the extent (a clipped end carries no contact),
// the contacts encoded in world axes (a local (x, y, z) is x·along + y·across at height z).
CWeaveInterval WeaveIntervalFromContact(const CFibreContactAccumulator& acc, float extentLo, float extentHi,
                                        const CVector2f& along, const CVector2f& across, const CCutterShape& cutter);

// The weave's contact routine as the probe reaches it.
class CFibreContactCalculator final : public WeaveContactCalculator {
public:
  explicit CFibreContactCalculator(const CCutterShape& cutter) : cutter_(cutter), tool_(cutter), acc_(tool_) {}
  bool PrepareTriangle(const CVector3d& a, const CVector3d& b, const CVector3d& c) override;
  bool PrepareEdge(const CVector3d& a, const CVector3d& b) override;
  CWeaveInterval CoveredInterval(float lo, float hi, const CVector2f& across, const CVector2f& along) override;

private:
  CCutterShape cutter_;
  CFibreContactTool tool_;
  CFibreContactAccumulator acc_;
};
