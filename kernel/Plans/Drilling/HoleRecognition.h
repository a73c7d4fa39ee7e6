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

// Runs the hole test of every surface of `surfaces`, evaluated in `workPlane` (null: model coordinates).
void DetectSurfaceHoles(CEntityDatabase* database, const EntityList& surfaces, const CEntityKey& workPlane,
                        const HoleTolerances& tolerances, bool allowCones, HoleStore& holes,
                        CylinderPieceStore& cylinders, ConePieceStore& cones);
