#pragma once
// The making of frags: cutting a stored toolpath at its break moves, frags over a stretch of a sub-path,
// duplicates, reversed and zero-length copies, sub-frags and the start of a closed frag. Every operation
// makes new entities and leaves what it reads unchanged.

#include "Database/Lists.h"
#include "Machining/Toolpaths/PassPathView.h"
#include "Machining/Toolpaths/ToolpathFragEnd.h"
#include "Tessellation/Entities/TessBoundary.h"

class CEntityDatabase;

// Every sub-path in order; the new keys go into the list by its own insertion rule.
void CreateFrags(const CTessToolpath& toolpath, EntityList& keys, bool horizontal, bool reversed);
// One maximal run of ordinary moves between break moves per frag; the run over the closing vertex of a
// closed sub-path is one wrapping frag.
void CreateSubpathFrags(const CTessToolpath& toolpath, EntityList& keys, int subpath, bool horizontal, bool reversed);

// One frag per kept piece; `pieces` holds one list per sub-path. A piece from the sub-path's start to its end
// keeps the sub-path's closed flag; the piece running back over the closing vertex of a closed sub-path wraps.
void CreateFragsFromPieces(const CTessToolpath& toolpath, EntityList& keys,
                           const std::vector<std::vector<PositionSpan>>& pieces, bool reversed);

CEntityKey CreateToolpathFrag(CEntityDatabase* database, const CTessToolpath& toolpath, int subpath, bool snapFirst,
                              const CToolpathFragEnd& first, bool snapSecond, const CToolpathFragEnd& second,
                              bool closed, bool reversed, bool wraps);
CEntityKey CreateToolpathFragForKey(CEntityDatabase* database, CEntityKey toolpathKey, int subpath, bool snapFirst,
                                    const CToolpathFragEnd& first, bool snapSecond, const CToolpathFragEnd& second,
                                    bool closed, bool reversed, bool wraps);
// Every field after the base part; the box is the caller's.
CEntityKey DuplicateToolpathFrag(CEntityDatabase* database, CEntityKey fragKey);
CEntityKey CreateZeroLengthFrag(CEntityDatabase* database, CEntityKey fragKey, const CToolpathFragEnd& end);
CEntityKey CreateReversedFragCopy(CEntityDatabase* database, CEntityKey fragKey);
// The stretch from a to b (in travel order) of a frag.
CEntityKey CopyToolpathFrag(CEntityDatabase* database, CEntityKey fragKey, const CToolpathFragEnd& a,
                            const CToolpathFragEnd& b, bool reversed, bool wrapFromOrder);
// A frag over a new toolpath (of the source's type; area kinds become mill toolpaths) holding the frag's moves
// rotated by `before`, mapped through the work plane and rotated by `after`.
CEntityKey CreateTransformedFrag(CEntityDatabase* database, CEntityKey sourceFragKey, const CEntityKey& workPlaneKey,
                                 double planarTolerance, double verticalTolerance, const CQuaternion* before,
                                 const CQuaternion* after);
// A closed frag started at the position nearest the point, moved along it by the distance; 0 for a frag that
// is not closed.
CEntityKey CreateClosedStartFrag(CEntityDatabase* database, CEntityKey fragKey, const CVector3d& point, double distance);
