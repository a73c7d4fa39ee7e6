#pragma once
// Pencil paths: the stations of a pencil chain with the cutter's two contacts, the stretches of them that get a
// fillet surface, and the cross-section of the cutter between the contacts; the fillet strips and the junction
// patches are built along them.

#include <cstdint>
#include <vector>

#include "Database/Lists.h"
#include "Geometry/Coordinates.h"
#include "Geometry/Curves/CutterShape.h"

class CEntityDatabase;
class CPencilBiTangentCriteria;
class CQuaternion;
class ToolBoxSet;
struct CPencilChain;
struct CPencilChainLink;

struct CFilletSectionPoint {
  CVector3d point;
  CVector3d normal;  // the inward normal of the cutter surface at the sample, not unit length
};

struct CPencilPathLink {
  const CPencilChainLink* chainLink = nullptr;
  double score = 0.0;
  CVector3d centreA, offsetA, directionA;
  CVector3d centreB, offsetB, directionB;
  bool lowerIsA = true;
  std::vector<CFilletSectionPoint> section;

  // Centres at the tool tips raised by `cornerRadius`; contacts as the fillet cutter sees them.
  CPencilPathLink(const CPencilChainLink& link, double cornerRadius, const CCutterShape& fillet);
  const CVector3d& Centre() const { return lowerIsA ? centreA : centreB; }
  // XY offsets from the reference centre of `facets` + 1 points on the cutter surface from contact a to b.
  std::vector<CVector2d> CrossSectionProfile(const CCutterShape& fillet, int facets) const;
  // The fold tests of neighbouring sections.
  bool IsUnfoldedWith(const CPencilPathLink& other) const;
  bool IsUnfoldedBetween(const CPencilPathLink& previous, const CPencilPathLink& next) const;
};

struct CPencilPathSegment {
  std::int32_t first = 0;
  std::int32_t last = 0;
};

struct CPencilPath {
  std::vector<CPencilPathLink> links;
  const CPencilChain* chain = nullptr;
  std::vector<CPencilPathSegment> segments;
  bool closed = false;
  bool startCap = false;
  bool endCap = false;
  std::vector<CVector2d> startProfile, endProfile;

  // Links, scores (with criteria, else the signed distance to the boundaries), segments, flags and caps.
  void Build(const CPencilChain& chain, double cornerRadius, ToolBoxSet* boundaries, double epsilon,
             const CPencilBiTangentCriteria* criteria, const CCutterShape& fillet, int facets);
  // Chooses the segments from the links' scores.
  void ChooseSegments(double epsilon);
  // The profile of the end link as XY offsets from the junction centre, running away from the junction.
  std::vector<CVector2d> JunctionEdgeCurve(bool atEnd, const CVector3d& centre, int facets) const;
};

struct CPencilJunctionEnd {
  std::int32_t key = 0;
  std::int32_t path = 0;
  bool atEnd = false;
};

// The cutter surface at XY offset p from the corner centre: its height relative to that centre and its
// inward normal.
struct CFilletSurfacePoint {
  double dz = 0.0;
  CVector3d normal;
};
CFilletSurfacePoint FilletCutterSurfaceAt(const CCutterShape& cutter, const CVector2d& p);

// The envelope of the passes' cutter below the fillet cutter's surface at offset p from the corner centre c.
CVector3d LiftOntoPasses(const CCutterShape& fillet, const CVector3d& c, const CVector2d& p, ToolBoxSet& passes);

// Stores a grid of `columns` x `rows` words over the points as a new fillet surface entity of `type`.
CEntityKey StoreFilletSurface(CEntityDatabase* database, std::int32_t type, std::vector<CVector3f> points,
                                 std::vector<std::uint32_t> words, int columns, int rows);

EntityList BuildFilletStrips(CEntityDatabase* database, std::vector<CPencilPath>& paths, const CCutterShape& fillet,
                             int facets, double thinTolerance, const CQuaternion& rotation, ToolBoxSet& passes);
EntityList BuildJunctionPatches(CEntityDatabase* database, std::vector<CPencilPath>& paths,
                                std::vector<CPencilJunctionEnd>& ends, const CCutterShape& fillet,
                                double netCornerRadius, int facets, const CQuaternion& rotation, ToolBoxSet& passes);
