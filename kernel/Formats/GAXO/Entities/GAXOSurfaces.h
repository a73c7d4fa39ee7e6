/*
 * Declares surfaces that keep their numbers in the object and name their placements, curves and
 * other surfaces by entity key. Data common to several kinds sits in a shared base, and each class
 * passes its type number up the constructor chain to CGAXOBase. AddDependents reports the keys an
 * entity refers to, and Fields walks its record level by level. Each class declares its own
 * kTypeNumber, which hides the base's; without it the name would quietly give the base's number.
 */
#pragma once
// Toolkit surfaces other than the B-splines: elementary, swept, offset and replica surfaces, the bounded
// surfaces (a face is a curve-bounded surface: a basis surface with its boundary curves) and the parametric
// surfaces made of power-basis patches.

#include <array>

#include "Formats/GAXO/Entities/GAXOPlacements.h"

using GAXOKeyGrid = std::vector<std::vector<CEntityKey>>;

// Common base of the surfaces, with no data of its own. The constructor has no default type, so a
// derived class must say which number it stands for.
class CGAXOSurface : public CGAXOGeometricRepresentationItem {
public:
  static constexpr std::int32_t kTypeNumber = 2043;
  explicit CGAXOSurface(std::int32_t type) : CGAXOGeometricRepresentationItem(type) {}

protected:
  void Fields(RecordFields& fields) override;
};

class CGAXOElementarySurface : public CGAXOSurface {
public:
  static constexpr std::int32_t kTypeNumber = 2044;
  explicit CGAXOElementarySurface(std::int32_t type) : CGAXOSurface(type) {}
  // Serves the derived elementary surfaces as well: they add only numbers, so the position remains
  // their one reference. One that gained another key would need its own override.
  void AddDependents(EntityList& keys) const override { AddKey(keys, position); }

  // An axis placement 3D.
  CEntityKey position;

protected:
  void Fields(RecordFields& fields) override;
};

// Has nothing beyond the position, which alone fixes the plane.
class CGAXOPlane : public CGAXOElementarySurface {
public:
  static constexpr std::int32_t kTypeNumber = 2019;
  explicit CGAXOPlane(std::int32_t type = kTypeNumber) : CGAXOElementarySurface(type) {}

protected:
  void Fields(RecordFields& fields) override;
};

class CGAXOCylindricalSurface : public CGAXOElementarySurface {
public:
  static constexpr std::int32_t kTypeNumber = 2065;
  explicit CGAXOCylindricalSurface(std::int32_t type = kTypeNumber) : CGAXOElementarySurface(type) {}

  double radius = 0.0;

protected:
  void Fields(RecordFields& fields) override;
};

// Unlike the cylinder and the sphere it needs an angle besides the radius, and the record holds
// the radius first.
class CGAXOConicalSurface : public CGAXOElementarySurface {
public:
  static constexpr std::int32_t kTypeNumber = 2066;
  explicit CGAXOConicalSurface(std::int32_t type = kTypeNumber) : CGAXOElementarySurface(type) {}

  double radius = 0.0;
  double semiAngle = 0.0;

protected:
  void Fields(RecordFields& fields) override;
};

class CGAXOSphericalSurface : public CGAXOElementarySurface {
public:
  static constexpr std::int32_t kTypeNumber = 2067;
  explicit CGAXOSphericalSurface(std::int32_t type = kTypeNumber) : CGAXOElementarySurface(type) {}

  double radius = 0.0;

protected:
  void Fields(RecordFields& fields) override;
};

class CGAXOToroidalSurface : public CGAXOElementarySurface {
public:
  static constexpr std::int32_t kTypeNumber = 2068;
  explicit CGAXOToroidalSurface(std::int32_t type = kTypeNumber) : CGAXOElementarySurface(type) {}
  // Sets the whole shape in one call: the placement key, then the major and the minor radius. The
  // values are taken as given, with no check that major exceeds minor.
  void Set(CEntityKey positionGiven, double major, double minor);

  double majorRadius = 0.0;
  // The record holds the minor radius first.
  double minorRadius = 0.0;

protected:
  void Fields(RecordFields& fields) override;
};

class CGAXOSweptSurface : public CGAXOSurface {
public:
  static constexpr std::int32_t kTypeNumber = 2060;
  explicit CGAXOSweptSurface(std::int32_t type = kTypeNumber) : CGAXOSurface(type) {}
  // Applies to a plain swept surface. Extrusion and revolution replace it without calling it, so a
  // change here does not reach them.
  void AddDependents(EntityList& keys) const override { AddKey(keys, sweptCurve); }

  CEntityKey sweptCurve;

protected:
  void Fields(RecordFields& fields) override;
};

class CGAXOSurfaceOfLinearExtrusion : public CGAXOSweptSurface {
public:
  static constexpr std::int32_t kTypeNumber = 2070;
  explicit CGAXOSurfaceOfLinearExtrusion(std::int32_t type = kTypeNumber) : CGAXOSweptSurface(type) {}
  // Only the axis, not the swept curve.
  void AddDependents(EntityList& keys) const override { AddKey(keys, extrusionAxis); }

  // A vector.
  CEntityKey extrusionAxis;

protected:
  void Fields(RecordFields& fields) override;
};

class CGAXOSurfaceOfRevolution : public CGAXOSweptSurface {
public:
  static constexpr std::int32_t kTypeNumber = 2071;
  explicit CGAXOSurfaceOfRevolution(std::int32_t type = kTypeNumber) : CGAXOSweptSurface(type) {}
  // Only the axis, not the swept curve.
  void AddDependents(EntityList& keys) const override { AddKey(keys, axisPosition); }

  // An axis 1 placement.
  CEntityKey axisPosition;

protected:
  void Fields(RecordFields& fields) override;
};

// A surface at a distance from another one, which it names by key instead of holding a copy of its
// geometry.
class CGAXOOffsetSurface : public CGAXOSurface {
public:
  static constexpr std::int32_t kTypeNumber = 2061;
  explicit CGAXOOffsetSurface(std::int32_t type = kTypeNumber) : CGAXOSurface(type) {}
  void AddDependents(EntityList& keys) const override;

  CEntityKey basisSurface;
  double distance = 0.0;
  // An integer rather than a bool, so the starting value -1 can be told from a stored 0 or 1.
  std::int32_t selfIntersect = -1;
  CEntityKey direction;

protected:
  void Fields(RecordFields& fields) override;
};

// A second instance of an existing surface: only the parent and the transformation are kept, so
// the shape must be worked out through both keys.
class CGAXOSurfaceReplica : public CGAXOSurface {
public:
  static constexpr std::int32_t kTypeNumber = 2062;
  explicit CGAXOSurfaceReplica(std::int32_t type = kTypeNumber) : CGAXOSurface(type) {}
  void AddDependents(EntityList& keys) const override;

  CEntityKey parentSurface;
  CEntityKey transformation;

protected:
  void Fields(RecordFields& fields) override;
};

// Groups the surfaces with limits. It adds a level to the record but no value, as the limits take
// a different form in each derived class.
class CGAXOBoundedSurface : public CGAXOSurface {
public:
  static constexpr std::int32_t kTypeNumber = 2047;
  explicit CGAXOBoundedSurface(std::int32_t type) : CGAXOSurface(type) {}

protected:
  void Fields(RecordFields& fields) override;
};

class CGAXOCurveBoundedSurface : public CGAXOBoundedSurface {
public:
  static constexpr std::int32_t kTypeNumber = 2001;
  // Takes no type, unlike most classes here, so an object of this class carries number 2001.
  CGAXOCurveBoundedSurface() : CGAXOBoundedSurface(kTypeNumber) {}
  void AddDependents(EntityList& keys) const override;
  // A face stands for the surface it trims.
  const CEntityKey* GetSurfaceKey() const override { return &basisSurface; }

  CEntityKey basisSurface;
  // Kept apart from the size of the boundary list. Nothing in this class ties the two together, so
  // code that changes the list must set the count as well.
  std::int32_t boundaryCount = 0;
  // Boundary curves; the first is the outer one.
  std::vector<CEntityKey> boundaries;
  // Starts at -1, which differs from both 0 and 1, until a value is given.
  std::int32_t implicitOuter = -1;

protected:
  void Fields(RecordFields& fields) override;
};

// A basis surface cut to a parameter rectangle. The limits are numbers, so the basis surface is
// its one dependent.
class CGAXORectangularTrimmedSurface : public CGAXOBoundedSurface {
public:
  static constexpr std::int32_t kTypeNumber = 2074;
  explicit CGAXORectangularTrimmedSurface(std::int32_t type = kTypeNumber) : CGAXOBoundedSurface(type) {}
  void AddDependents(EntityList& keys) const override { AddKey(keys, basisSurface); }

  CEntityKey basisSurface;
  // Two limits for each direction, with no order enforced between u1 and u2 or between v1 and v2.
  double u1 = 0.0, u2 = 0.0, v1 = 0.0, v2 = 0.0;
  std::int32_t uSense = -1, vSense = -1;

protected:
  void Fields(RecordFields& fields) override;
};

class CGAXORectangularCompositeSurface : public CGAXOBoundedSurface {
public:
  static constexpr std::int32_t kTypeNumber = 2075;
  explicit CGAXORectangularCompositeSurface(std::int32_t type = kTypeNumber) : CGAXOBoundedSurface(type) {}
  void AddDependents(EntityList& keys) const override;

  // Rows of surface patches.
  GAXOKeyGrid segments;
  // Stored next to the grid and not derived from it: three rows of two patches go with rowCount 3
  // and columnCount 2.
  std::int32_t rowCount = 0, columnCount = 0;

protected:
  void Fields(RecordFields& fields) override;
};

// One cell of a rectangular composite surface, whose grid holds the keys of such patches. The
// geometry itself belongs to the parent surface.
class CGAXOSurfacePatch : public CGAXOBoundedSurface {
public:
  static constexpr std::int32_t kTypeNumber = 2080;
  explicit CGAXOSurfacePatch(std::int32_t type = kTypeNumber) : CGAXOBoundedSurface(type) {}
  void AddDependents(EntityList& keys) const override { AddKey(keys, parentSurface); }

  CEntityKey parentSurface;
  // The transitions start at 0 while the senses start at -1, so a fresh patch has a transition
  // value but no sense yet.
  std::int32_t uTransition = 0, vTransition = 0;
  std::int32_t uSense = -1, vSense = -1;

protected:
  void Fields(RecordFields& fields) override;
};

// Holds no coefficients itself: they are in the patches, which are separate entities reached
// through the grid and reported as dependents.
class CGAXOParametricSurface : public CGAXOSurface {
public:
  static constexpr std::int32_t kTypeNumber = 2002;
  explicit CGAXOParametricSurface(std::int32_t type = kTypeNumber) : CGAXOSurface(type) {}
  void AddDependents(EntityList& keys) const override;

  // nu rows of nv parametric patches; patch (i, j) covers [i, i + 1] x [j, j + 1].
  GAXOKeyGrid patches;
  // Kept unchanged under neutral names, as are the flag and the second value; nothing in this
  // class interprets them.
  std::int32_t firstToolkitValue = 0;
  bool flag = false;
  std::int32_t secondToolkitValue = 0;
  // With uPatches 3 and vPatches 2 the grid has three rows of two keys, and the parameters u =
  // 2.25, v = 1.5 fall in patches[2][1].
  std::int32_t uPatches = 0, vPatches = 0;
  double uStart = 0.0, uEnd = 0.0, vStart = 0.0, vEnd = 0.0;

protected:
  void Fields(RecordFields& fields) override;
};

// A polynomial piece with one coefficient grid per coordinate. It derives from CGAXOBase, not from
// the surfaces, so its record has no dimension. For example, x = {{1, 2}, {3, 4}} means x(u, v) =
// 1 + 2v + 3u + 4uv, which is 17 at u = 2, v = 1.
class CGAXOParametricPatch : public CGAXOBase {
public:
  static constexpr std::int32_t kTypeNumber = 2003;
  CGAXOParametricPatch() : CGAXOBase(kTypeNumber) {}

  // Row j holds the coefficients of u^j, entry i the coefficient of v^i.
  std::vector<std::vector<double>> x, y, z;
  // Recorded after the three grids and held separately from their sizes, so both must be kept in
  // step.
  std::int32_t uTerms = 0, vTerms = 0;
  // Values of the toolkit record kept unchanged.
  std::array<std::int32_t, 2> toolkitInts{};
  // The braces zero the array, so a new patch never carries undefined values into a record.
  std::array<double, 4> toolkitReals{};

protected:
  void Fields(RecordFields& fields) override;
};
