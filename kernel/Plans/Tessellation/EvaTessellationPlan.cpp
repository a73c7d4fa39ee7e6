/*
 * Turns single curves, surfaces and meshes into stored tessellation entities and files them by
 * source key in a reuse map, so that a source met again can be served from there. The workers look
 * in the map for the entity type they produce; otherwise they build an evaluator through the work
 * plane, read the limits, create the entity and enter it. Results feed each other: a grid
 * tessellation needs a net, and a curve known only in model space needs its own polyline and its
 * surface's grid tessellation. ReadSettings and MakeWorkPlane have to run before the workers,
 * which use the tolerance records and work plane key they fill.
 */
#include "Plans/Tessellation/EvaTessellationPlan.h"

#include "Database/EntityAttributesHolder.h"
#include "Database/EntityCollection.h"
#include "Database/EntityDatabase.h"
#include "Evaluator/EvaCurve.h"
#include "Evaluator/EvaLengthCurve.h"
#include "Evaluator/LengthRailSurface.h"
#include "Evaluator/EvaPCurve.h"
#include "Evaluator/EvaSurface.h"
#include "Evaluator/GeometryEvaluatorFactory.h"
#include "Plans/Tessellation/CurveSampling.h"
#include "Plans/Tessellation/SurfaceEvaluators.h"
#include "Plans/Tessellation/TessellationPlan.h"
#include "Runtime/Exceptions.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/Messages.h"
#include "Runtime/ProgressScope.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Entities/TessBase.h"
#include "Geometry/GridVal.h"
#include "Geometry/Polylines/PointStore.h"
#include "Geometry/Polylines/Polyline.h"
#include "Tessellation/Entities/TessCurves.h"
#include "Tessellation/Entities/WorkPlaneCopy.h"
#include "Tessellation/Evaluators/PCurveProjection.h"
#include "Tessellation/Surfaces/SurfaceTessellation.h"
#include "Tessellation/Surfaces/TessNet.h"
#include "Runtime/Ids.h"

namespace {

// One source can hold several results at once, for instance a 5020 net and the 5030 grid
// tessellation built on it. The reuse lookups pass one of these types to pick the right one.
constexpr std::int32_t kSimpleCurve = 5012;
constexpr std::int32_t kPCurve = 5014;
constexpr std::int32_t kSimpleNet = 5020;
constexpr std::int32_t kFilledSurface = 5030;
constexpr std::int32_t kRawTriangulation = 5038;
constexpr double kPi = 3.14159265358979323846;

// A curve's evaluations in model coordinates, for the polyline tessellation.
class CurveSource : public CCurveTessellationSource {
public:
  // The evaluator is held by reference, so its holder has to live as long as the source does.
  CurveSource(EvaCurve& curve, CEntityKey key) : curve_(curve), key_(key) {}
  void GetBreakPoints(std::vector<double>& parameters) override { curve_.GetBreakPoints(parameters); }
  // Points and derivatives are converted by different calls, because a derivative is a direction
  // and has no position to move.
  CVector3d PointAt(double t) override { return curve_.ToModelCoordinates(curve_.PointAt(t)); }
  CVector3d TangentAt(double t, int side) override { return curve_.ToModelVector(curve_.DerivativeAt(t, side)); }
  CEntityKey SourceKey() const override { return key_; }

private:
  EvaCurve& curve_;
  CEntityKey key_;
};

// A curve on a surface by its (u, v), with the surface's points in model coordinates.
class PCurveSource : public CPCurveTessellationSource {
public:
  PCurveSource(EvaPCurve& curve, CEntityKey key) : curve_(curve), key_(key) {}
  void GetBreakPoints(std::vector<double>& parameters) override { curve_.GetBreakPoints(parameters); }
  CVector2d ParameterPointAt(double t) override {
    // The evaluator packs (u, v) into x and y of a 3D point; z is not used.
    const CVector3d p = curve_.ParameterPointAt(t);
    return {p.x, p.y};
  }
  // The surface's point is passed on as it comes, without the conversion CurveSource makes.
  CVector3d SurfacePointAt(double u, double v) override { return curve_.Surface()->PointAt(u, v); }
  CInterval URange() const override { return curve_.Surface()->URange(); }
  CInterval VRange() const override { return curve_.Surface()->VRange(); }
  CEntityKey SourceKey() const override { return key_; }

private:
  EvaPCurve& curve_;
  CEntityKey key_;
};

// The -1 stands where MakePCurveEvaluator passes the trimming preference, and the empty holder
// says that no surface evaluator is supplied.
EvaluatorHolder<EvaCurve> MakeCurveEvaluator(CEntityDatabase* database, CEntityKey key, CEntityKey workPlane) {
  EvaluatorHolder<EvaSurface> none;
  EvaluatorHolder<EvaCurve> curve;
  curve.Assign(CreateGeometryEvaluator(database, key, workPlane, 1, kTessellationEvaluatorFlag, none, -1, CEntityKey()));
  return curve;
}

// Builds the evaluator of a curve on a surface and insists on the surface: without one it throws,
// so PCurveSource can use Surface() unchecked. The collapsed spans are found here because this
// surface arrives inside the curve's evaluator and does not pass through MakeSurfaceEvaluator.
EvaluatorHolder<EvaPCurve> MakePCurveEvaluator(CEntityDatabase* database, CEntityKey key, CEntityKey workPlane,
                                               int trimmingPreference) {
  EvaluatorHolder<EvaSurface> none;
  EvaluatorHolder<EvaPCurve> curve;
  curve.Assign(CreateGeometryEvaluator(database, key, workPlane, 0, kTessellationEvaluatorFlag, none,
                                       trimmingPreference, CEntityKey()));
  if (!curve->Surface()) ThrowAtSourceLocation("Plans\\EvaTessellationPlan", 95, MessageId::EntityWrongTypeInEvaluator);
  curve->Surface()->FindCollapsedSpans();
  return curve;
}

}  // namespace

// A type in none of the lists falls to -1, so a new geometry type has no role until it is added to
// a case. For example 144 gives 1 and 5038 gives 4, while a finished polyline, 5012, gives -1.
int TessellationRoleOfType(std::int32_t type) {
  switch (type) {
    case 108: case 114: case 118: case 120: case 122: case 128: case 140: case 158: case 190: case 192: case 194:
    case 196: case 198: case 1003: case 1004: case 1005: case 1006: case 1007: case 1012: case 1017: case 1025:
    case 2002: case 2003: case 2004: case 2019: case 2071: case 2074: case 2076: case 2099: case 8114:
      return 0;
    case 143: case 144: case 1100: case 2001: case 2093: case 8143:
      return 1;
    case 100: case 102: case 104: case 106: case 110: case 112: case 126: case 130: case 1002: case 1008: case 1009:
    case 1010: case 1011: case 1024: case 2014: case 2018: case 2020: case 2023: case 2037: case 2054: case 2098:
    case 8100: case 8106: case 8107: case 8112:
      return 2;
    case 141: case 142: case 1013: case 2006: case 2008: case 8141: case 8142:
      return 3;
    case 5034: case 5038:
      return 4;
    default:
      return -1;
  }
}

// Walks the entry in list order, so of two results with the same type the one that stands first is
// returned. An unknown source and a source without that type both give a null key, which the
// callers take as the sign to make a new one.
CEntityKey FindReusable(const TessellationReuseMap& map, CEntityKey key, std::int32_t type,
                        CEntityDatabase* database) {
  const auto found = map.find(key);
  if (found == map.end()) return CEntityKey();
  for (CEntityKey made : found->second)
    if (database->GetEntityTypeNumber(made) == type) return made;
  return CEntityKey();
}

// A null key is dropped, so callers can pass on the result of a step that made nothing, as
// TriangulateSurface does when the plan names another surface.
void EnterReusable(TessellationReuseMap& map, CEntityKey key, CEntityKey tessellation) {
  if (tessellation.IsNull()) return;
  map[key].Add(tessellation);
}

// Fills both tolerance records from eleven parameters. values[i] belongs to order[i], so Tolerance
// sits at 9 and CurveTolerance at 10; a change to the order array needs the same change to the
// indices used in fill.
void EvaTessellationPlan::ReadSettings() {
  double values[11] = {};
  // Read in the plan's order, stored in the tolerance record's order.
  const ParameterId order[] = {ParameterId::LargeTriangleTolerance, ParameterId::LargeTriangleSegmentLength,
                                ParameterId::TwistVectorAngleTolerance, ParameterId::TangentAngleTolerance,
                                ParameterId::MaxTangentSegmentLength, ParameterId::ParameterSpaceAngleTolerance,
                                ParameterId::AngleTolerance, ParameterId::MinSegmentLength,
                                ParameterId::MaxSegmentLength, ParameterId::Tolerance,
                                ParameterId::CurveTolerance};
  for (int i = 0; i < 11; ++i) GetParameter(order[i], values[i]);
  // The plan holds angles in degrees: 15 becomes 15 * 2 * pi / 360, about 0.2618.
  auto radians = [](double degrees) { return degrees * 2.0 * kPi / 360.0; };
  auto fill = [&](CTessTolerances& settings, double tolerance) {
    // After the tolerance, Set takes the values from index 8 down to 0. Only 6, 5, 3 and 2 are
    // angles and get converted; the others are lengths or tolerances and go in unchanged.
    settings.Set(tolerance, values[8], values[7], radians(values[6]), radians(values[5]), values[4],
                 radians(values[3]), radians(values[2]), values[1], values[0]);
  };
  // The two records differ in their first value alone; segment lengths and angles are common to
  // surfaces and curves.
  fill(surfaceSettings_, values[9]);
  fill(curveSettings_, values[10]);
}

// Without a work plane the caller gets the input mesh itself and no new entity, so changing the
// result would change the source geometry.
CEntityKey EvaTessellationPlan::TessellateMesh(CEntityKey key, TessellationReuseMap& map) {
  // A mesh needs no work without a work plane: its own key is the tessellation; with one, a moved copy is.
  if (workPlaneKey_.IsNull()) return key;
  // Copies are filed under the original mesh's key, so the lookup uses that key too.
  CEntityKey copy = FindReusable(map, key, kRawTriangulation, GetDatabase());
  if (!copy.IsNull()) return copy;
  copy = CopyThroughWorkPlane(GetDatabase(), key, workPlaneKey_);
  EnterReusable(map, key, copy);
  return copy;
}

// Makes the net under a grid tessellation, or finds the one made before. It is filed under the key
// of the evaluator's own entity, so when the evaluator is the base of a trimmed surface the net
// belongs to the base and not to the trimmed surface.
CEntityKey EvaTessellationPlan::MakeSurfaceNet(EvaSurface& evaluator, TessellationReuseMap& map,
                                                      int loopCount) {
  const CEntityKey source = evaluator.Entity() ? evaluator.Entity()->Key() : CEntityKey();
  CEntityKey net = FindReusable(map, source, kSimpleNet, GetDatabase());
  if (!net.IsNull()) return net;
  CSimpleNetSettings settings;
  GetParameter(ParameterId::MaxNodesPerPatch, settings.maxNodesPerPatch);
  GetParameter(ParameterId::MinParameterSpaceStep, settings.minParameterStep);
  // TessellateUntrimmedSurface passes 0 here, as it has no trim loops.
  settings.boundaryCount = loopCount;
  net = CreateSimpleNet(GetDatabase(), evaluator, surfaceSettings_, settings);
  EnterReusable(map, source, net);
  return net;
}

// Works in a fixed order: reuse, evaluator, measured rails, net, grid tessellation. A caller that
// already holds an evaluator, such as TessellatePCurve with its curve's surface, passes it in and
// saves building a second one.
CEntityKey EvaTessellationPlan::TessellateUntrimmedSurface(CEntityKey key, EvaSurface* evaluator,
                                                                  TessellationReuseMap& map) {
  CEntityKey result = FindReusable(map, key, kFilledSurface, GetDatabase());
  if (!result.IsNull()) return result;
  // Declared outside the if, because evaluator points into it until the end of the method.
  EvaluatorHolder<EvaSurface> holder;
  if (!evaluator) {
    holder = MakeSurfaceEvaluator(GetDatabase(), key, workPlaneKey_);
    evaluator = holder.get();
  }
  // Has to come before the net: a ruled surface gives other points once its rails are measured by
  // length, and the net is built by evaluating the surface.
  MeasureRuledRails(evaluator, map);
  const CEntityKey net = MakeSurfaceNet(*evaluator, map, 0);
  CTrimSurfaceSettings settings;
  // The limit that bounds the net's nodes also bounds the insertions made on top of it.
  GetParameter(ParameterId::MaxNodesPerPatch, settings.maxInsertions);
  GetParameter(ParameterId::LargeTriangleTolerance, settings.largeTriangleTolerance);
  GetParameter(ParameterId::LargeTriangleSegmentLength, settings.largeTriangleSegmentLength);
  GetParameter(ParameterId::Tolerance, settings.tolerance);
  result = CreateUntrimmedSurfaceTessellation(GetDatabase(), *evaluator, net, settings);
  EnterReusable(map, key, result);
  return result;
}

// An empty list leaves workPlaneKey_ null, which TessellateMesh takes as no move needed. A further
// call with a plane would create another entity and replace the key, while the map still held
// results made with the earlier one.
void EvaTessellationPlan::MakeWorkPlane() {
  RealList workPlane;
  GetListParameter(ParameterId::Workplane, workPlane);
  if (!workPlane.IsEmpty()) workPlaneKey_ = CreateWorkPlaneEntity(GetDatabase(), workPlane, 1);
}

// The name is more than message text: BuildTriangulatedSurface compares it with
// NewTessellationSurface to decide whether a surface is triangulated at all.
CString DisplayNameOf(CEntityDatabase* database, CEntityKey key) {
  CEntityAttributesHolderR attributes(database, key, true);
  return attributes ? attributes->GetDisplayName() : CString();
}

// Only logs a warning; what happens to the member is left to the caller.
void ReportInvalidEntity(CEntityDatabase* database, CEntityKey key) {
  CLogFilePtr(LogSeverity::Warning, database)
      .AppendString(FormatResourceString(MessageId::InvalidEntity, DisplayNameOf(database, key)));
}

void EvaTessellationPlan::ReadNodeLimits(double& minStep, std::int32_t& maxNodes) {
  GetParameter(ParameterId::MinParameterSpaceStep, minStep);
  GetParameter(ParameterId::MaxNodesPerPatch, maxNodes);
}

void EvaTessellationPlan::MeasureRuledRails(EvaSurface* surface, TessellationReuseMap& map) {
  // The cast gives null for a null pointer and for other kinds of surface, so callers can pass
  // what they have without testing it first.
  auto* ruled = dynamic_cast<CLengthRailSurface*>(surface);
  if (!ruled || !ruled->WantsLengthRails()) return;
  EvaluatorHolder<EvaCurve> byLength[2];
  for (int i = 0; i < 2; ++i) {
    const CEntityKey rail = ruled->RailKey(i);
    // Each rail's polyline comes through the reuse map, so a rail that was already tessellated as
    // a curve is not done twice.
    byLength[i].Assign(
        CreateLengthCurveEvaluator(GetDatabase(), rail, ruled->Rail(i), TessellateCurve(rail, map, curveSettings_)));
  }
  // Both rails are handed over together after the loop, so a throw while one is being measured
  // leaves the surface with neither.
  ruled->TakeLengthRails(byLength[0], byLength[1]);
}

CEntityKey EvaTessellationPlan::TessellateCurve(CEntityKey key, TessellationReuseMap& map,
                                                const CTessTolerances& settings) {
  // The lookup goes by source and type and does not look at the settings. A 5012 that SampledCurve
  // made from the same curve is returned here as well.
  CEntityKey result = FindReusable(map, key, kSimpleCurve, GetDatabase());
  if (!result.IsNull()) return result;
  EvaluatorHolder<EvaCurve> curve = MakeCurveEvaluator(GetDatabase(), key, workPlaneKey_);
  std::int32_t maxNodes = 0;
  double minStep = 0;
  ReadNodeLimits(minStep, maxNodes);
  CurveSource source(*curve, key);
  // The leading :: selects the free function; without it the name would resolve to this member.
  result = ::TessellateCurve(GetDatabase(), source, settings, minStep, maxNodes);
  CopyAttributes(GetDatabase(), key, result);
  EnterReusable(map, key, result);
  return result;
}

// Takes one of two routes. A curve with a parameter-space form is sampled directly in (u, v)
// together with its surface points; a curve known only in model space is made into a polyline,
// which is then projected onto the tessellated surface.
CEntityKey EvaTessellationPlan::TessellatePCurve(CEntityKey key, EvaPCurve* evaluator, TessellationReuseMap& map) {
  // Only a pcurve serves: a polyline made of the same curve on the way is not one.
  CEntityKey result = FindReusable(map, key, kPCurve, GetDatabase());
  if (!result.IsNull()) return result;
  // Stays empty when the caller supplies an evaluator; otherwise it keeps the new one alive for
  // the whole method.
  EvaluatorHolder<EvaPCurve> holder;
  if (!evaluator) {
    std::int32_t preference = 0;
    GetParameter(ParameterId::TrimmingPreference, preference);
    holder = MakePCurveEvaluator(GetDatabase(), key, workPlaneKey_, preference);
    evaluator = holder.get();
  }
  std::int32_t maxNodes = 0;
  double minStep = 0;
  ReadNodeLimits(minStep, maxNodes);
  if (evaluator->Representation() == PCurveRepresentation::ModelSpace) {
    // A curve known only in model space: its polyline is carried onto the grid tessellation of its surface.
    EvaSurface* surface = evaluator->Surface();
    // MakePCurveEvaluator has checked this for its own evaluators, but one handed in by the caller
    // arrives here unchecked.
    if (!surface) ThrowAtSourceLocation("Plans\\EvaTessellationPlan", 150, MessageId::EntityWrongTypeInEvaluator);
    const CEntityKey surfaceTessellation = TessellateUntrimmedSurface(surface->Entity()->Key(), surface, map);
    // The polyline is an intermediate result filed under the curve's own key, so a polyline made
    // earlier from this curve saves the sampling.
    CEntityKey curveTessellation = FindReusable(map, key, kSimpleCurve, GetDatabase());
    if (curveTessellation.IsNull()) {
      // The pcurve serves here as a plain space curve, through its EvaCurve interface.
      CurveSource curve(*evaluator, key);
      curveTessellation = ::TessellateCurve(GetDatabase(), curve, curveSettings_, minStep, maxNodes);
      CopyAttributes(GetDatabase(), key, curveTessellation);
      EnterReusable(map, key, curveTessellation);
    }
    double tolerance = 0, angle = 0;
    GetParameter(ParameterId::Tolerance, tolerance);
    // Read in degrees and converted in the call below: 10 becomes about 0.1745 radians.
    GetParameter(ParameterId::ParameterSpaceAngleTolerance, angle);
    // Gives the projection a scope to refer to when runProgress_ is null, since it takes a
    // reference and not a pointer.
    CProgressScope silent = CProgressScope::ConstructSilent();
    result = ProjectPCurve(GetDatabase(), curveTessellation, surfaceTessellation, evaluator->ParentKey(), minStep,
                           angle * 2 * kPi / 360, tolerance, runProgress_ ? *runProgress_ : silent);
    EnterReusable(map, key, result);
    return result;
  }
  PCurveSource source(*evaluator, key);
  result = ::TessellatePCurve(GetDatabase(), source, curveSettings_, minStep, maxNodes);
  CopyAttributes(GetDatabase(), key, result);
  EnterReusable(map, key, result);
  return result;
}

// Samples by chord tolerance alone, without the angle and segment length limits of
// TessellateCurve, but stores the same type under the same key. Whichever of the two runs first
// for a curve therefore supplies the polyline for both.
CEntityKey EvaTessellationPlan::SampledCurve(CEntityKey key, TessellationReuseMap& map, bool onSurface) {
  CEntityKey result = FindReusable(map, key, kSimpleCurve, GetDatabase());
  if (!result.IsNull()) return result;
  double tolerance = 0;
  GetParameter(ParameterId::CurveTolerance, tolerance);
  std::vector<CurveSample> samples;
  if (onSurface) {
    std::int32_t preference = 0;
    GetParameter(ParameterId::TrimmingPreference, preference);
    // The evaluator lives only inside this branch; the samples are values and outlast it.
    EvaluatorHolder<EvaPCurve> curve = MakePCurveEvaluator(GetDatabase(), key, workPlaneKey_, preference);
    samples = SampleCurveByChordTolerance(*curve, tolerance);
  } else {
    EvaluatorHolder<EvaCurve> curve = MakeCurveEvaluator(GetDatabase(), key, workPlaneKey_);
    samples = SampleCurveByChordTolerance(*curve, tolerance);
  }
  MsArray store;
  std::vector<double> parameters;
  GridC polyline;
  // Points, parameters and polyline grow together, so index i names the same sample in all three.
  // Three samples with a break in the middle give the polyline entries (0, 0), (1, 1) and (2, 0).
  for (std::size_t i = 0; i < samples.size(); ++i) {
    store.Append(samples[i].point);
    parameters.push_back(samples[i].t);
    polyline.Append(GridVal::Make(static_cast<int>(i), samples[i].isBreak ? 1 : 0));
  }
  {
    // result is still null here and receives the new entity's key from the holder. The block
    // closes the holder before the attributes are copied and the change is marked.
    CEntityHolderW<CTessSimpleCurve> entity(GetDatabase(), result, kSimpleCurve);
    entity->Set(store, parameters, polyline, key, false);
  }
  CopyAttributes(GetDatabase(), key, result);
  GetDatabase()->MarkEntityChanged(result);
  EnterReusable(map, key, result);
  return result;
}

namespace {

// Doubles are compared exactly, so values that differ in the last bit count as different and a NaN
// matches nothing, not even another NaN. T has to be named at the call, since no argument reveals
// it.
template <class T>
bool SameValue(EvaPlan& a, EvaPlan& b, ParameterId id) {
  T x{}, y{};
  a.GetParameter(id, x);
  b.GetParameter(id, y);
  return x == y;
}

}  // namespace

// Decides whether another plan's results can stand in for this one's, so a parameter that shapes a
// tessellation has to be compared here; if it is left out, results made with other settings get
// reused. RedoTriangulation, Surfaces and SurfaceIndices are not compared:
// GatherReusableTessellations reads them from the other plan to choose among its members.
bool EvaTessellationPlan::IsCompatiblePlan(EvaPlan& other) {
  RealList mine, theirs;
  GetListParameter(ParameterId::Workplane, mine);
  other.GetListParameter(ParameterId::Workplane, theirs);
  // The elements are compared as written, so a plan without a work plane does not match one that
  // spells out a plane, even one that moves nothing.
  if (mine.Elements() != theirs.Elements()) return false;
  if (!SameValue<CEntityKey>(*this, other, ParameterId::Geometry)) return false;
  // Angles compare in degrees here: converting both the same way keeps equal values equal.
  for (ParameterId id : {ParameterId::Tolerance, ParameterId::CurveTolerance})
    if (!SameValue<double>(*this, other, id)) return false;
  if (!SameValue<std::int32_t>(*this, other, ParameterId::TrimmingPreference)) return false;
  for (ParameterId id :
       {ParameterId::MinParameterSpaceStep, ParameterId::MinSegmentLength, ParameterId::MaxSegmentLength,
        ParameterId::MaxTangentSegmentLength, ParameterId::AngleTolerance, ParameterId::ParameterSpaceAngleTolerance,
        ParameterId::TangentAngleTolerance, ParameterId::TwistVectorAngleTolerance,
        ParameterId::ParameterSpaceConvergenceLimit, ParameterId::LargeTriangleSegmentLength,
        ParameterId::LargeTriangleTolerance})
    if (!SameValue<double>(*this, other, id)) return false;
  if (!SameValue<std::int32_t>(*this, other, ParameterId::MaxNodesPerPatch)) return false;
  for (ParameterId id : {ParameterId::NewTessellationPlan, ParameterId::NewTessellationAnalyse,
                         ParameterId::NewTessellationAdjustGridCellSizes, ParameterId::NewTessellationEditTrimSurfaces})
    if (!SameValue<bool>(*this, other, id)) return false;
  if (!SameValue<std::int32_t>(*this, other, ParameterId::NewTessellationValue)) return false;
  for (ParameterId id :
       {ParameterId::NewTessellationMaxCellSize, ParameterId::NewTessellationMaxCellAspectRatio,
        ParameterId::NewTessellationMinLengthForAspectCheck, ParameterId::NewTessellationTolAdjustAreaThreshold,
        ParameterId::NewTessellationTolAdjustAngleThreshold})
    if (!SameValue<double>(*this, other, id)) return false;
  for (ParameterId id :
       {ParameterId::NewTessellationMaxSplitsForCellSize, ParameterId::NewTessellationMaxSplitsForAspectRatio})
    if (!SameValue<std::int32_t>(*this, other, id)) return false;
  return GetStringParameter(ParameterId::NewTessellationSurface) ==
         other.GetStringParameter(ParameterId::NewTessellationSurface);
}

// Looks at the plans of this plan's own type, keeps the compatible ones and enters the members of
// their first output under the source each member names.
void EvaTessellationPlan::GatherReusableTessellations(TessellationReuseMap& map) {
  CEntityDatabase* database = GetDatabase();
  const CEntityKey own = Plan().Key();
  EntityList plans;
  database->GetKeysOfType(plans, database->GetEntityTypeNumber(own));
  for (CEntityKey key : plans) {
    // This plan would pass the compatibility test against itself, so it has to be skipped by key.
    if (key == own) continue;
    EvaPlan other(database, key);
    if (!IsCompatiblePlan(other)) continue;
    CEntityKey output;
    {
      CTypedDtbObjectPtrR<CPlanBase> plan(database, key, true);
      // A plan without outputs has nothing to offer, and asking for output 0 would have no entry
      // to return.
      if (plan->Outputs().empty()) continue;
      output = plan->GetOutputKeyAt(0);
    }
    bool redo = false;
    CEntityKey surfaces;
    IntList indices;
    other.GetParameter(ParameterId::RedoTriangulation, redo);
    other.GetParameter(ParameterId::Surfaces, surfaces);
    other.GetListParameter(ParameterId::SurfaceIndices, indices);
    // A plan that redid chosen surfaces offers only the members at those positions, counted from
    // 0: with indices 1 and 3, the second and fourth. If the flag, the surfaces or the indices are
    // missing, all its members are considered.
    const bool selective = redo && !surfaces.IsNull() && !indices.IsEmpty();
    EntityList members;
    {
      CTypedDtbObjectPtrR<CEntityCollection> collection(database, output, true);
      // The list is copied so that the collection is closed again before its members are opened.
      members = collection->members;
    }
    for (int j = 0; j < members.GetCount(); ++j) {
      if (selective && !indices.Contains(j)) continue;
      CEntityKey source;
      {
        // Only tessellations name a source; anything else in the output offers nothing.
        CEntityHolderR<CEntityBase> member(database, members[j], true);
        const auto* tessellation = dynamic_cast<const CTessGeometryBase*>(member.get());
        if (!tessellation || tessellation->sourceKey.IsNull()) continue;
        source = tessellation->sourceKey;
      }
      // The first tessellation met for a source wins, across plans and also within one output;
      // later ones are not added. A source that was in the map before the call keeps its entry
      // unchanged.
      auto [entry, inserted] = map.try_emplace(source, EntityList(false));
      if (inserted) entry->second.Append(members[j]);
    }
  }
}
