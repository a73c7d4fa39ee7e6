#pragma once
// What the surface and curve tessellation plans share: the tolerance records built from the plan, the run's
// work plane, the reuse map of the run, and the workers that turn one member into a tessellation (meshes,
// nets and grid tessellations of untrimmed surfaces, curves and curves on surfaces).

#include <cstdint>
#include <map>

#include "Database/EntityKey.h"
#include "Database/Lists.h"
#include "PlanFramework/EvaPlan.h"
#include "Tessellation/Evaluators/CurveTessellation.h"

class CProgressScope;
class EvaPCurve;
class EvaSurface;

// Source geometry key -> the tessellations already made from it in this run.
using TessellationReuseMap = std::map<CEntityKey, EntityList>;

// The first key of `type` in key's entry; null when there is none.
CEntityKey FindReusable(const TessellationReuseMap& map, CEntityKey key, std::int32_t type, CEntityDatabase* database);
// Enters a new tessellation under its source key.
void EnterReusable(TessellationReuseMap& map, CEntityKey key, CEntityKey tessellation);

// What a member's type asks of the tessellation: 0 untrimmed surface, 1 trimmed surface, 2 curve, 3 curve on a
// surface, 4 triangle mesh, -1 nothing.
int TessellationRoleOfType(std::int32_t entityType);

// The entity's display name; empty when it has no attributes.
CString DisplayNameOf(CEntityDatabase* database, CEntityKey key);
// Logs "Attempt to tessellate invalid entity: %s" for a member whose check failed.
void ReportInvalidEntity(CEntityDatabase* database, CEntityKey key);

class EvaTessellationPlan : public EvaPlan {
public:
  using EvaPlan::EvaPlan;

  // The tessellations equivalent plans of this plan's type made, the first plan in database order for each
  // source.
  void GatherReusableTessellations(TessellationReuseMap& map);
  // Whether the other plan would make the same tessellations: the same work plane, geometry and tessellation
  // parameters.
  bool IsCompatiblePlan(EvaPlan& other);

protected:
  // The surface record with "Tolerance", the curve record with "CurveTolerance", angles in radians.
  void ReadSettings();
  // Makes the run's work plane when "Workplane" is not empty.
  void MakeWorkPlane();
  void ReportInvalidMember(CEntityKey key) const { ReportInvalidEntity(GetDatabase(), key); }
  // "MinParameterSpaceStep" and "MaxNodesPerPatch".
  void ReadNodeLimits(double& minStep, std::int32_t& maxNodes);

  CEntityKey TessellateMesh(CEntityKey key, TessellationReuseMap& map);
  // evaluator null: made from key.
  CEntityKey TessellateUntrimmedSurface(CEntityKey key, EvaSurface* evaluator, TessellationReuseMap& map);
  CEntityKey MakeSurfaceNet(EvaSurface& evaluator, TessellationReuseMap& map, int loopCount);
  // The polyline (5012) of a curve within the settings' tolerances.
  CEntityKey TessellateCurve(CEntityKey key, TessellationReuseMap& map, const CTessTolerances& settings);
  // The pcurve (5014) of a curve on a surface; one known only in model space is projected onto the grid
  // tessellation of its surface.
  CEntityKey TessellatePCurve(CEntityKey key, EvaPCurve* evaluator, TessellationReuseMap& map);
  // A ruled surface joining equal fractions of its rails' lengths gets rails measured along their polylines
  // (5012 at the curve tolerances); other surfaces are left as they are.
  void MeasureRuledRails(EvaSurface* surface, TessellationReuseMap& map);
  // A polyline (5012) of a curve or a curve on a surface sampled at "CurveTolerance".
  CEntityKey SampledCurve(CEntityKey key, TessellationReuseMap& map, bool onSurface);

  // The run's progress, where the long steps inside a member (the projection of curves) check for a stop;
  // null when the run reports nowhere.
  CProgressScope* runProgress_ = nullptr;
  // The run's work plane, made once when "Workplane" is not empty.
  CEntityKey workPlaneKey_;
  CTessTolerances surfaceSettings_;
  CTessTolerances curveSettings_;
};
