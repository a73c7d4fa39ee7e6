#pragma once
// The milling cutter as a solid of revolution about a vertical axis, in tip coordinates: a 2D point (x, y) is a
// distance from the axis and a height above the tool tip. Every shape but the empty placeholder carries a
// profile table, the (radius, height) polyline of its underside as seen from below, non-decreasing in both;
// below the corner height the corner arc is evaluated exactly. Lookups take squared horizontal distances so
// the common cases need no square root.

#include <cstdint>
#include <span>
#include <vector>

#include "Geometry/Coordinates.h"

struct CutterProfileSegment {
  CVector2d start;  // x = radius, y = height
  CVector2d end;
  constexpr bool operator==(const CutterProfileSegment&) const = default;
};

class CCutterShape {
public:
  enum Kind : int32_t { Unset = 0, Flat = 1, CornerRadiused = 2, Ball = 3, ProfileDefined = 4 };

  double radius = 0.0;        // R, 0 for a profile-defined tool
  double cornerRadius = 0.0;  // rc, the radius of the corner arc
  int32_t kind = Unset;
  double flatRadius = 0.0;    // R - rc
  int32_t cuttingSegmentCount = 0;  // the outline's segments beyond these do not cut (shank, holder)
  std::vector<CutterProfileSegment> profileSegments;  // the outline as given, from the tip outward and upward
  // The first table segment, which the segment drop reads without a search.
  CVector2d flankStart;
  CVector2d flankEnd;
  CVector2d flankExtent;
  std::vector<CVector2d> profileTable;  // (radius, height)
  // 0 no flank; 1 conical flank; 2 as 1, for a body state of -1 whose first table segment is the outline's.
  int32_t profileKind = 0;
  // The bulged flat bottom z(r) = centre - factor * sqrt(radius^2 - r^2) within the join radius; depth 0: none.
  double bulgeDepth = 0.0;
  double bulgeRadius = 0.0;
  double bulgeFactor = 0.0;
  double bulgeCentreHeight = 0.0;
  double bulgeJoinRadius = 0.0;
  double bulgeJoinSlope = 0.0;

  // The empty placeholder (kind 0): it must be assigned a real shape before anything queries it.
  CCutterShape() = default;
  // Flat when the corner radius is 0, ball when it equals the radius, corner-radiused otherwise.
  CCutterShape(double radius, double cornerRadius);

  // The outline adds flank, taper, shank or holder above the corner; `bodyState` -1 marks the flank kind 2.
  static CCutterShape ConstructWithProfile(double radius, double cornerRadius,
                                           std::span<const CutterProfileSegment> outline, int32_t cuttingSegmentCount,
                                           int32_t bodyState);
  static CCutterShape ConstructProfileOnly(std::span<const CutterProfileSegment> outline, int32_t cuttingSegmentCount,
                                           int32_t bodyState);
  // A profile-defined tool of no size: height 0 at every distance.
  static CCutterShape ConstructZeroProfile();
  // A shape whose surface lies `thickness` outside the base; the non-cutting segments keep a further
  // `nonCuttingClearance`, and `radialGrowth` widens the flat.
  static CCutterShape ConstructOffset(const CCutterShape& base, double nonCuttingClearance, double thickness,
                                      double radialGrowth);
  static CCutterShape ConstructEmpty() { return {}; }

  // Height of the underside above the tip at horizontal distance sqrt(d2); beyond the table the last height.
  double HeightAtRadiusSquared(double d2) const;
  // The table index at or beyond distance sqrt(d2): the first point not nearer the axis (lower) or farther
  // from it (upper); the point count beyond the table, 0 inside the corner region.
  int32_t LowerIndexAtRadiusSquared(double d2) const;
  int32_t UpperIndexAtRadiusSquared(double d2) const;
  // The first table index above height h; the point count at or above the last point, 0 below the first.
  int32_t UpperIndexAtHeight(double h) const;
  // Radius of the outline at height h; `index` is UpperIndexAtHeight(h), or -1 to search for it.
  double RadiusAtHeight(double h, int32_t index = -1) const;
  // From a surface point with outward normal n to the tool axis at the height of the corner centre, for a
  // cutter touching the surface there; zero for a zero normal.
  CVector3d ContactOffsetForNormal(const CVector3d& n) const;
  // False when the table adds nothing to the corner: one point, or two of equal radius.
  bool HasProfileBeyondCorner() const;

  // Bulges the flat bottom by factor s; nothing for 0 or a ball, and no bulge where the join has no root.
  void SetFlatBulge(double s);

private:
  void BuildProfileTable();
  int32_t SearchStart() const { return kind == ProfileDefined ? 1 : 0; }
};
