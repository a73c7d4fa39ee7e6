/*
 * Declares the curve entities as a class tree in which each level adds its members and extends
 * Fields, so a record is the sum of the levels above it. A type number travels from the most
 * derived constructor up to CGAXOBase, and each kTypeNumber also serves to register its class.
 * Entities refer to one another by key, and AddDependents reports those keys to a list. An
 * override of AddDependents replaces the inherited one, so it has to name every key it wants
 * reported.
 */
#pragma once
// Toolkit curves other than the B-splines: lines, conics, polylines, trimmed and offset curves, composite
// and boundary curves with their segments, replicas, p-curves and surface curves, and the small items only
// curves use. A logical holds -1 where the toolkit gives no value; counts kept beside lists are fields of
// their own and are not derived from the lists.

#include "Formats/GAXO/Entities/GAXOPlacements.h"

// The constructor has no default type, so a derived class must hand up its own number.
class CGAXOCurve : public CGAXOGeometricRepresentationItem {
public:
  static constexpr std::int32_t kTypeNumber = 2040;
  explicit CGAXOCurve(std::int32_t type) : CGAXOGeometricRepresentationItem(type) {}

protected:
  void Fields(RecordFields& fields) override;
};

class CGAXOLine : public CGAXOCurve {
public:
  // Registration reads this name from each class. A class without its own would silently use the
  // number inherited from its base.
  static constexpr std::int32_t kTypeNumber = 2014;
  // The default lets registration build the class without arguments, while a derived class can
  // still pass its own number through.
  explicit CGAXOLine(std::int32_t type = kTypeNumber) : CGAXOCurve(type) {}
  // Fills the line in one call; no value is checked against the others.
  void Set(const CVector3d& pointGiven, const CVector3d& secondPointGiven, const CVector3d& ratiosGiven,
           double magnitudeGiven, std::int32_t dimensionGiven);

  CVector3d point;
  CVector3d secondPoint;
  CVector3d ratios;
  // Kept beside the ratios as a separate value, so changing one does not update the other.
  double magnitude = 0.0;

protected:
  void Fields(RecordFields& fields) override;
};

// Base of the four true conics and, through CGAXOBoundedCurve, of polylines, trimmed curves and
// B-splines.
class CGAXOConic : public CGAXOCurve {
public:
  static constexpr std::int32_t kTypeNumber = 2041;
  explicit CGAXOConic(std::int32_t type = kTypeNumber) : CGAXOCurve(type) {}
  // Polylines and B-splines inherit this, so they report their position key of 0 like any other.
  void AddDependents(EntityList& keys) const override { AddKey(keys, position); }

  // An axis placement; stays 0 for bounded curves.
  CEntityKey position;

protected:
  void Fields(RecordFields& fields) override;
};

class CGAXOCircle : public CGAXOConic {
public:
  static constexpr std::int32_t kTypeNumber = 2023;
  // A circle built without arguments sends 2023 through the conic and curve constructors to the
  // base.
  explicit CGAXOCircle(std::int32_t type = kTypeNumber) : CGAXOConic(type) {}

  double radius = 0.0;

protected:
  void Fields(RecordFields& fields) override;
};

class CGAXOEllipse : public CGAXOConic {
public:
  static constexpr std::int32_t kTypeNumber = 2027;
  explicit CGAXOEllipse(std::int32_t type = kTypeNumber) : CGAXOConic(type) {}

  // The two semi-axes are stored in the order given; nothing here requires the first to be the
  // longer one.
  double semiAxis1 = 0.0;
  double semiAxis2 = 0.0;

protected:
  void Fields(RecordFields& fields) override;
};

class CGAXOHyperbola : public CGAXOConic {
public:
  static constexpr std::int32_t kTypeNumber = 2028;
  explicit CGAXOHyperbola(std::int32_t type = kTypeNumber) : CGAXOConic(type) {}

  double semiAxis = 0.0;
  double imaginarySemiAxis = 0.0;

protected:
  void Fields(RecordFields& fields) override;
};

class CGAXOParabola : public CGAXOConic {
public:
  static constexpr std::int32_t kTypeNumber = 2032;
  explicit CGAXOParabola(std::int32_t type = kTypeNumber) : CGAXOConic(type) {}

  double focalDistance = 0.0;

protected:
  void Fields(RecordFields& fields) override;
};

// Adds no members of its own. Its conic base is part of the record layout, so deriving it from
// CGAXOCurve instead would shift the fields of every bounded curve.
class CGAXOBoundedCurve : public CGAXOConic {
public:
  static constexpr std::int32_t kTypeNumber = 2042;
  explicit CGAXOBoundedCurve(std::int32_t type) : CGAXOConic(type) {}

protected:
  void Fields(RecordFields& fields) override;
};

class CGAXOPolyline : public CGAXOBoundedCurve {
public:
  static constexpr std::int32_t kTypeNumber = 2054;
  explicit CGAXOPolyline(std::int32_t type = kTypeNumber) : CGAXOBoundedCurve(type) {}

  // Has to be set along with the coordinate lists, since nothing here derives it from them.
  std::int32_t pointCount = 0;
  // One list per axis, each passed to the record as a whole.
  std::vector<double> x, y, z;

protected:
  void Fields(RecordFields& fields) override;
};

// One end of a trimmed curve: a point (parameter -1) or a parameter (point (-1, -1, -1)).
struct GAXOTrim {
  // Tells which of the other two members holds the end: true for the point, false for the
  // parameter. An end at parameter 2.5 has false, 2.5 and the point (-1, -1, -1).
  bool isPoint = false;
  double parameter = 0.0;
  CVector3d point;
};

class CGAXOTrimmedCurve : public CGAXOBoundedCurve {
public:
  static constexpr std::int32_t kTypeNumber = 2018;
  explicit CGAXOTrimmedCurve(std::int32_t type = kTypeNumber) : CGAXOBoundedCurve(type) {}
  // Replaces the conic's version, so the basis curve is reported and the unused position is not.
  void AddDependents(EntityList& keys) const override { AddKey(keys, basisCurve); }

  CEntityKey basisCurve;
  // Each end carries its own flag, so one can be a point and the other a parameter.
  GAXOTrim trim1, trim2;
  bool senseAgreement = false;
  std::int32_t masterRepresentation = 2;

protected:
  void Fields(RecordFields& fields) override;
};

// The same choice as GAXOTrim, but as an entity of its own with a type number. It references
// nothing and keeps the empty AddDependents of the base.
class CGAXOTrimmingSelect : public CGAXOBase {
public:
  static constexpr std::int32_t kTypeNumber = 2022;
  // Takes no type argument, so a class derived from this one could not pass another number.
  CGAXOTrimmingSelect() : CGAXOBase(kTypeNumber) {}

  bool isPoint = false;
  CVector3d point;
  double parameter = 0.0;

protected:
  void Fields(RecordFields& fields) override;
};

class CGAXOOffsetCurve2D : public CGAXOCurve {
public:
  static constexpr std::int32_t kTypeNumber = 2052;
  explicit CGAXOOffsetCurve2D(std::int32_t type = kTypeNumber) : CGAXOCurve(type) {}
  void AddDependents(EntityList& keys) const override { AddKey(keys, basisCurve); }

  CEntityKey basisCurve;
  // The sign is kept as stored; nothing here limits it to positive values.
  double distance = 0.0;
  std::int32_t selfIntersect = -1;

protected:
  void Fields(RecordFields& fields) override;
};

// Derives from CGAXOCurve and not from the 2D offset, so the members they share are declared twice
// and must be changed in both.
class CGAXOOffsetCurve3D : public CGAXOCurve {
public:
  static constexpr std::int32_t kTypeNumber = 2053;
  explicit CGAXOOffsetCurve3D(std::int32_t type = kTypeNumber) : CGAXOCurve(type) {}
  void AddDependents(EntityList& keys) const override { AddKey(keys, basisCurve); }

  CEntityKey basisCurve;
  double distance = 0.0;
  std::int32_t selfIntersect = -1;
  CVector3d referenceDirection;

protected:
  void Fields(RecordFields& fields) override;
};

// Not a curve itself: it derives from CGAXOBase and points to the curve it uses through
// parentCurve. Composite curves hold keys of segments, so reaching the geometry takes two steps.
class CGAXOCompositeCurveSegment : public CGAXOBase {
public:
  static constexpr std::int32_t kTypeNumber = 2007;
  explicit CGAXOCompositeCurveSegment(std::int32_t type = kTypeNumber) : CGAXOBase(type) {}
  void AddDependents(EntityList& keys) const override { AddKey(keys, parentCurve); }

  // The toolkit's transition code; 0 is discontinuous.
  std::int32_t transition = 0;
  // An integer and not a bool, so that -1 can stand beside the two logical values.
  std::int32_t sameSense = -1;
  CEntityKey parentCurve;

protected:
  void Fields(RecordFields& fields) override;
};

// A curve made of segments, which are held by key in list order.
class CGAXOCompositeCurve : public CGAXOCurve {
public:
  static constexpr std::int32_t kTypeNumber = 2020;
  explicit CGAXOCompositeCurve(std::int32_t type = kTypeNumber) : CGAXOCurve(type) {}
  void AddDependents(EntityList& keys) const override { AddKeys(keys, segments); }

  std::vector<CEntityKey> segments;
  std::int32_t selfIntersect = -1;
  // Stored after the list and set separately; code that changes the segments has to change this
  // too.
  std::int32_t segmentCount = 0;
  // A plain bool, unlike the integer logicals of other curves, so it has no state for a missing
  // value.
  bool closed = false;

protected:
  void Fields(RecordFields& fields) override;
};

class CGAXOCompositeCurveOnSurface : public CGAXOCompositeCurve {
public:
  static constexpr std::int32_t kTypeNumber = 2045;
  explicit CGAXOCompositeCurveOnSurface(std::int32_t type = kTypeNumber) : CGAXOCompositeCurve(type) {}

  // A default key unless it is set; the boundary curve's Set puts it back to that.
  CEntityKey surface;

protected:
  void Fields(RecordFields& fields) override;
};

class CGAXOBoundaryCurve : public CGAXOCompositeCurveOnSurface {
public:
  static constexpr std::int32_t kTypeNumber = 2006;
  explicit CGAXOBoundaryCurve(std::int32_t type = kTypeNumber) : CGAXOCompositeCurveOnSurface(type) {}
  // A face boundary is closed and names no surface of its own.
  void Set(std::int32_t count, const std::vector<CEntityKey>& segmentKeys, std::int32_t selfIntersectGiven);

protected:
  void Fields(RecordFields& fields) override;
};

// Differs from its base only in type number and in the extra version in its record.
class CGAXOOuterBoundaryCurve : public CGAXOBoundaryCurve {
public:
  static constexpr std::int32_t kTypeNumber = 2008;
  explicit CGAXOOuterBoundaryCurve(std::int32_t type = kTypeNumber) : CGAXOBoundaryCurve(type) {}

protected:
  void Fields(RecordFields& fields) override;
};

// Holds no geometry of its own, only the keys of a curve and of a transformation, and reports
// both.
class CGAXOCurveReplica : public CGAXOCurve {
public:
  static constexpr std::int32_t kTypeNumber = 2050;
  explicit CGAXOCurveReplica(std::int32_t type = kTypeNumber) : CGAXOCurve(type) {}
  void AddDependents(EntityList& keys) const override;

  CEntityKey parentCurve;
  CEntityKey transformation;

protected:
  void Fields(RecordFields& fields) override;
};

class CGAXOPCurve : public CGAXOCurve {
public:
  static constexpr std::int32_t kTypeNumber = 2010;
  explicit CGAXOPCurve(std::int32_t type = kTypeNumber) : CGAXOCurve(type) {}
  void AddDependents(EntityList& keys) const override;

  CEntityKey basisSurface;
  // A definitional representation, or the single item of one.
  CEntityKey referenceToCurve;

protected:
  void Fields(RecordFields& fields) override;
};

// Holds items by key and reports all of them; the count is stored separately and before the list.
class CGAXODefinitionalRepresentationItem : public CGAXOBase {
public:
  static constexpr std::int32_t kTypeNumber = 2011;
  CGAXODefinitionalRepresentationItem() : CGAXOBase(kTypeNumber) {}
  void AddDependents(EntityList& keys) const override { AddKeys(keys, items); }

  std::int32_t itemCount = 0;
  std::vector<CEntityKey> items;

protected:
  void Fields(RecordFields& fields) override;
};

// Two texts and a number with no references, so the empty AddDependents of the base is kept.
class CGAXOParametricRepresentationContext : public CGAXOBase {
public:
  static constexpr std::int32_t kTypeNumber = 2012;
  CGAXOParametricRepresentationContext() : CGAXOBase(kTypeNumber) {}

  CString identifier;
  CString contextType;
  // The toolkit's value, kept unchanged.
  std::int32_t value = 0;

protected:
  void Fields(RecordFields& fields) override;
};

class CGAXOSurfaceCurve : public CGAXOCurve {
public:
  static constexpr std::int32_t kTypeNumber = 2009;
  explicit CGAXOSurfaceCurve(std::int32_t type = kTypeNumber) : CGAXOCurve(type) {}
  // Reports the 3D curve, the surface and then each associated geometry key.
  void AddDependents(EntityList& keys) const override;

  CEntityKey curve3D;
  std::int32_t associatedGeometryCount = 0;
  // P-curves or surfaces.
  std::vector<CEntityKey> associatedGeometry;
  std::int32_t masterRepresentation = 0;
  CEntityKey surface;

protected:
  void Fields(RecordFields& fields) override;
};

// This class and the seam curve add no members to the surface curve; the type number tells the
// three apart.
class CGAXOIntersectionCurve : public CGAXOSurfaceCurve {
public:
  static constexpr std::int32_t kTypeNumber = 2016;
  explicit CGAXOIntersectionCurve(std::int32_t type = kTypeNumber) : CGAXOSurfaceCurve(type) {}

protected:
  void Fields(RecordFields& fields) override;
};

class CGAXOSeamCurve : public CGAXOSurfaceCurve {
public:
  static constexpr std::int32_t kTypeNumber = 2015;
  explicit CGAXOSeamCurve(std::int32_t type = kTypeNumber) : CGAXOSurfaceCurve(type) {}

protected:
  void Fields(RecordFields& fields) override;
};
