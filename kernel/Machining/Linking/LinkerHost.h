#pragma once
// What the fragment linker reads of the linking plan beyond the link settings the movements share: the
// surfaces' top under the tool rotation, the core roughing boundaries of the passes plan, the report of skipped
// fragments and the plan's output step. The linking plan's evaluator implements it; tests fill it by hand.

#include "Database/Lists.h"
#include "Geometry/Coordinates.h"
#include "Geometry/Quaternion.h"
#include "Machining/Linking/LinkSettings.h"

class CProgressScope;

class FragLinkerHost : public LinkSettings {
public:
  // The top (zmax) of the Surfaces plan's "Tessellations" box under the tool rotation (radians).
  virtual double SurfacesTopZ(const CRotationAngles& rotation) const = 0;
  // Hands emitted fragment keys to the plan's output, trimmed to its boundaries when it asks for that.
  virtual void TrimPassesToBoundaries(const EntityList& keys, CProgressScope& progress) = 0;
  // Adds a skipped fragment to the plan's "InaccessiblePasses" output.
  virtual void AddInaccessiblePass(CEntityKey fragKey) = 0;
  // The nearest point of the passes plan's core roughing extension boundaries.
  virtual CVector2d NearestExtensionBoundaryPoint(const CVector2d& p) const = 0;
  // Within half the core roughing trim offset of a trim boundary.
  virtual bool IsNearTrimBoundary(const CVector2d& p) const = 0;
};
