#pragma once
// The first stage of hole detection: every CAD surface that fed the model's tessellation asked whether it is a
// cylinder or a cone, whole or partial, and filed as a candidate in the matching store.

#include <cstdint>

#include "Database/Lists.h"
#include "Plans/Drilling/HoleCandidates.h"

class CEntityDatabase;
struct CCylinderConeResult;

enum class HoleSurfaceKind { Skipped, Plain, Trimmed };
// Which hole test a surface type takes.
HoleSurfaceKind HoleSurfaceKindOfType(std::int32_t type);

// Files one answer of a surface's hole test: whole holes into `holes`, partial cylinders and cones into the
// piece stores. Answers with no diameter or an axis no longer than the point tolerance are not filed.
void FileHoleAnswer(const HoleTolerances& tolerances, const CEntityKey& surface, int kind,
                    const CCylinderConeResult& answer, HoleStore& holes, CylinderPieceStore& cylinders,
                    ConePieceStore& cones);

// The surfaces under the detect-top-surfaces plans that feed the tessellation plan `surfacesPlan`, in order.
EntityList HoleSurfacesOf(CEntityDatabase* database, const CEntityKey& surfacesPlan);

// What the hole tests run on: the surfaces, evaluated in `workPlane` (null: model coordinates), and the
// collection of their tessellations, to which the axes of trimmed surfaces are clipped.
struct HoleSurfaceInput {
  EntityList surfaces;
  CEntityKey workPlane;
  CEntityKey tessellations;
};

// Runs the hole test of every surface of the input.
void DetectSurfaceHoles(CEntityDatabase* database, const HoleSurfaceInput& input, const HoleTolerances& tolerances,
                        bool allowCones, HoleStore& holes, CylinderPieceStore& cylinders, ConePieceStore& cones);

// A trimmed surface's axis cut to the axial extent of the first of `tessellations` made from `surface`, its
// diameters taken at the new ends, the wider end first; unchanged when there is no such tessellation.
void ClipAxisToTessellation(CEntityDatabase* database, const CEntityKey& tessellations, const CEntityKey& surface,
                            CCylinderConeResult& answer);
