#pragma once
// Runs the surface tessellation plan: every member of the input's geometry is turned into what the machining
// plans read. Triangle meshes read from files are already that and are listed as they are; CAD surfaces are
// triangulated (the parameter-space triangulation by default, else a net and a grid tessellation).

#include <cstdint>

#include "Database/EntityKey.h"
#include "Database/Lists.h"
#include "Geometry/Coordinates.h"
#include "Plans/Tessellation/EvaTessellationPlan.h"

class CEntityBase;

class CProgressScope;
class EvaSurface;
class EvaTrimmedSurface;
class CFullTriangulatedSurface;
class ParamMesh;
struct SurfaceTriangulationJob;

class EvaSurfaceTessellationPlan : public EvaTessellationPlan {
public:
  using EvaTessellationPlan::EvaTessellationPlan;
  bool Execute(CPlanProgress* progress) override;

  // The first 5045 made from key, else a new triangulated surface (5045, or 5046 when the retry failed too).
  CEntityKey TriangulateSurface(CEntityKey key, TessellationReuseMap& map, CProgressScope& stage);
  // full: a 5047 that also keeps the untrimmed triangles, the other regions and the parameters. Null when
  // "NewTessellationSurface" names another surface.
  CEntityKey BuildTriangulatedSurface(CEntityKey key, TessellationReuseMap& map, bool full, CProgressScope& stage);
  // The full triangulation (5047) of key that a compatible plan made, else a new one.
  CEntityKey FindOrMakeFullTriangulation(CEntityKey key, TessellationReuseMap& map, CProgressScope& stage);

private:
  // The untrimmed grid into W1 and, for a trimmed surface, its trimming into W2.
  void TriangulateBoundedSurface(SurfaceTriangulationJob& job, double tolerance, double loopChordTolerance,
                                 CProgressScope& progress);
  // The loop stages after the grid: linearisation, boundaries in W1, the refinement into W2.
  void TrimTriangulation(SurfaceTriangulationJob& job, double loopChordTolerance, bool naturalOuter, int loopCount,
                         CProgressScope& progress);
  void StoreTrimLoops(SurfaceTriangulationJob& job, CFullTriangulatedSurface& surface, double chordTolerance);
  // The tessellation of one member; null when the member yields none. A failed check is thrown.
  CEntityKey TessellateMember(CEntityKey key, TessellationReuseMap& map, bool newTriangulation,
                              CProgressScope& progress, float end);
  // The classic trimmed path: the base surface's net and the trim loops' pcurves into a grid tessellation.
  CEntityKey TessellateTrimmedSurface(CEntityKey key, TessellationReuseMap& map);
  // Refuses the run (CPlanAbortException) when the CAD surfaces among `members` would need more triangles at
  // the tolerance than the machine holds, or one of them has points that are not numbers.
  void CheckTessellationSize(const EntityList& members);
  // Adds the results so far to the outputs and empties the lists.
  void AddToOutputs(EntityList& tessellations, EntityList& broken);
  // A datum point for every placement operator the loader read afresh, when the geometry came through a top
  // surface selection.
  void CreateDatumPoints();
};

// The frame of a placement operator of the exchange toolkit: its origin and three axes. The toolkit's classes
// live above this area, so their reader registers how the frame is read; false when the entity has none.
struct CDatumFrame {
  CVector3d origin, axis1, axis2, axis3;
};
using DatumFrameReader = bool (*)(const CEntityBase& entity, CDatumFrame& frame);
void RegisterDatumFrameReader(DatumFrameReader reader);

// The tessellation plans in the entity factory and their evaluator; safe to call repeatedly.
void RegisterTessellationPlans();
