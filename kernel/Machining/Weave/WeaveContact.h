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

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

#include "Geometry/Coordinates.h"
#include "Geometry/Curves/CutterShape.h"
#include "Geometry/Curves/WeaveInterval.h"
#include "Machining/Weave/WeaveProbe.h"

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
  double bandFloor = std::numeric_limits<double>::infinity();  // the lowest band's bottom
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
  // The same without working out the ends' normals (EndNormal gives them): for fills that encode only the ends
  // that extend a fibre's cover.
  bool GatherTriangle(const CVector3d& a, const CVector3d& b, const CVector3d& c);
  bool GatherEdge(const CVector3d& a, const CVector3d& b);
  // The surface normal at the low or the high end, as the Add calls leave it in lowNormal and highNormal.
  CVector3d EndNormal(bool high) const { return high ? Normal(highRule_, highOffset) : Normal(lowRule_, lowOffset); }
  // Back to the state of a fresh accumulator.
  void Reset();

  double lowX = 0.0, highX = 0.0;
  bool hasLow = false, hasHigh = false;
  CVector3d lowOffset, highOffset;  // contact point minus tool tip
  CVector3d lowNormal, highNormal;  // unit, pointing into the tool
  int32_t lowSegment = 0, highSegment = 0;
  bool lowSlope = false, highSlope = false;

private:
  // How the surface normal at a contact follows from its offset; it is worked out only for the final ends.
  struct NormalRule {
    enum Kind : int8_t { Torus, Sphere, Cone, EdgeRing, FacetRing, Fixed };
    Kind kind = Fixed;
    // Cone: (band height change, radius at the contact, band radius change); EdgeRing: the edge's direction;
    // FacetRing: the facet's cross product; Fixed: the normal.
    CVector3d v;
  };
  // True when a candidate at X would become an end: the work that only serves Take is skipped otherwise.
  bool Extends(double X) const { return !hasLow || !hasHigh || X < lowX || X > highX; }
  // A candidate contact at X.
  void Take(double X, const CVector3d& offset, const NormalRule& rule, int32_t segment, bool slope) {
    const bool low = !hasLow || X < lowX, high = !hasHigh || X > highX;
    if (low) {
      hasLow = true;
      lowX = X;
      lowOffset = offset;
      lowRule_ = rule;
      lowSegment = segment;
      lowSlope = slope;
    }
    if (high) {
      hasHigh = true;
      highX = X;
      highOffset = offset;
      highRule_ = rule;
      highSegment = segment;
      highSlope = slope;
    }
    pending_ = pending_ || low || high;
  }
  CVector3d Normal(const NormalRule& rule, const CVector3d& offset) const;
  // Works out the normals of the ends taken since the last call.
  void SettleNormals();
  void Vertex(const CVector3d& p);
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

  // What a facet's corner contact takes from its two edge vectors alone, with the vectors it came from.
  struct FacetTerms {
    bool known = false, usable = false;
    std::array<uint64_t, 6> key{};
    CVector3d n;
    double rcNz = 0.0, rfNxy = 0.0, rcNx = 0.0, rfNx = 0.0, py = 0.0, pz = 0.0;
    double uu = 0.0, uv = 0.0, vv = 0.0, det = 0.0;
  };

  const CFibreContactTool& tool_;
  FacetTerms facet_;
  NormalRule lowRule_, highRule_;
  bool pending_ = false;
};

// The interval of an accumulator's ends along a fibre: clipped to the extent (a clipped end carries no contact),
// the contacts encoded in world axes (a local (x, y, z) is x·along + y·across at height z). An end not asked
// for is left without its contact (a union that keeps the contact already there never reads it).
CWeaveInterval WeaveIntervalFromContact(const CFibreContactAccumulator& acc, float extentLo, float extentHi,
                                        const CVector2f& along, const CVector2f& across, const CCutterShape& cutter,
                                        bool encodeLo = true, bool encodeHi = true);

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
