#pragma once
// Runs the surface tessellation plan: every member of the input's geometry is turned into what the machining
// plans read. Triangle meshes read from files are already that and are listed as they are; CAD surfaces are
// triangulated (the parameter-space triangulation by default, else a net and a grid tessellation).

#include <cstdint>
#include <map>

#include "Database/EntityKey.h"
#include "Database/Lists.h"
#include "Plans/Framework/EvaPlan.h"
#include "Tessellation/Evaluators/CurveTessellation.h"

class CProgressScope;
class EvaSurface;
class EvaTrimmedSurface;
class CFullTriangulatedSurface;
class ParamMesh;
struct SurfaceTriangulationJob;

// Source geometry key -> the tessellations already made from it in this run.
using TessellationReuseMap = std::map<CEntityKey, EntityList>;

class EvaSurfaceTessellationPlan : public EvaPlan {
public:
  using EvaPlan::EvaPlan;
  bool Execute(CPlanProgress* progress) override;

  // The first 5045 made from key, else a new triangulated surface (5045, or 5046 when the retry failed too).
  CEntityKey TriangulateSurface(CEntityKey key, TessellationReuseMap& map, CProgressScope& stage);
  // full: a 5047 that also keeps the untrimmed triangles, the other regions and the parameters. Null when
  // "NewTessellationSurface" names another surface.
  CEntityKey BuildTriangulatedSurface(CEntityKey key, TessellationReuseMap& map, bool full, CProgressScope& stage);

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
  CEntityKey TessellateMesh(CEntityKey key, TessellationReuseMap& map);
  // evaluator null: made from key.
  CEntityKey TessellateUntrimmedSurface(CEntityKey key, EvaSurface* evaluator, TessellationReuseMap& map);
  CEntityKey MakeSurfaceNet(EvaSurface& evaluator, TessellationReuseMap& map, int loopCount);
  void ReadSettings();
  // Adds the results so far to the outputs and empties the lists.
  void AddToOutputs(EntityList& tessellations, EntityList& broken);

  // The run's work plane, made once when "Workplane" is not empty.
  CEntityKey workPlaneKey_;
  CTessTolerances surfaceSettings_;
  CTessTolerances curveSettings_;
};

// What a member's type asks of the tessellation: 0 untrimmed surface, 1 trimmed surface, 2 curve, 3 curve on a
// surface, 4 triangle mesh, -1 nothing.
int TessellationRoleOfType(std::int32_t entityType);

// The first key of `type` in key's entry; null when there is none.
CEntityKey FindReusable(const TessellationReuseMap& map, CEntityKey key, std::int32_t type, CEntityDatabase* database);
// Enters a new tessellation under its source key.
void EnterReusable(TessellationReuseMap& map, CEntityKey key, CEntityKey tessellation);

// The tessellation plans in the entity factory and their evaluator; safe to call repeatedly.
void RegisterTessellationPlans();
