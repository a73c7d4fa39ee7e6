/*
 * Turns the regions of a boundary collection into trimmed planes through four passes over the same
 * region list: point curves, planes, curves on the planes, and trimmed surfaces. Each pass stores
 * its keys by region index, and the later passes link their entities through those keys, so the
 * passes can't be reordered. The nesting step decides which members form a region and puts the
 * outer boundary first, an order the point direction and the loop lists both depend on. One guard
 * object records the new entities and removes them unless the build reaches its end.
 */
#include "Plans/PlanarPatches/PlanarPatchBuilder.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Database/EntityAttributesHolder.h"
#include "Database/EntityDatabase.h"
#include "Database/TessCollection.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Geometry/Curves/Arc2d.h"
#include "Geometry/GridVal.h"
#include "Geometry/Polylines/PolylineOrientation.h"
#include "Formats/IGES/Entities/Curves/IGESCopiousData.h"
#include "Formats/IGES/Entities/Surfaces/IGESCurveonaParametricSurface.h"
#include "Formats/IGES/Entities/Surfaces/IGESPlane.h"
#include "Formats/IGES/Entities/Structure/IGESTransformationMatrix.h"
#include "Formats/IGES/Entities/Surfaces/IGESTrimmedParametricSurface.h"
#include "Machining/AreaOffset/ProfileNesting.h"
#include "Machining/CutterQueries/ToolBoxFrags.h"
#include "Machining/Toolpaths/ToolpathFrag.h"
#include "Runtime/Messages.h"
#include "Runtime/ProgressScope.h"
#include "Tessellation/Entities/TessLinearBase.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"

namespace {

constexpr int kPatchName = 249;
constexpr int kTrimmingCurveName = 258;
constexpr int kCounterClockwise = 1;
constexpr int kClockwise = -1;
const CQuaternion kNoRotation(0, 0, 0, 1);

// Every entity made for the patches, so that a failed build leaves none of them behind.
class CMadeEntities {
public:
  explicit CMadeEntities(CEntityDatabase* database) : database_(database) {}
  ~CMadeEntities() {
    // Removal runs newest first, so a trimmed surface goes before the loops it refers to, and
    // those go before their planes and curves.
    if (!kept_)
      for (auto key = keys_.rbegin(); key != keys_.rend(); ++key) database_->RemoveEntity(*key);
  }
  CEntityKey Add(CEntityKey key) {
    keys_.push_back(key);
    return key;
  }
  void Keep() { kept_ = true; }

private:
  CEntityDatabase* database_;
  std::vector<CEntityKey> keys_;
  bool kept_ = false;
};

void Name(const IGESBase& entity, int nameId) {
  CEntityAttributesHolderW attributes(entity, true);
  attributes->SetName(LoadResourceString(nameId));
}

// The profile's x and y: the outer profile counter-clockwise and a hole clockwise seen from +Z, planar arcs
// replaced by their interior points.
void ProfilePoints(const CTessLinearBase& profile, std::size_t polyline, bool outer, double arcTolerance,
                   std::vector<double>& xs, std::vector<double>& ys) {
  if (polyline >= profile.polylines.size()) return;
  const CMsArrayView store = profile.points.View();
  CGridCCursor cursor(profile.polylines[polyline]);
  const int orientation = PolylineOrientation(store, cursor);
  const bool backwards = (outer && orientation == kClockwise) || (!outer && orientation == kCounterClockwise);
  const int count = cursor.Count();
  const auto point = [&](int p) {
    const CVector3f v = store.Get(GridVal::Index(cursor.GetVertex(p)));
    return CVector2d{v.x, v.y};
  };
  for (int step = 0; step < count; ++step) {
    const int p = backwards ? count - 1 - step : step;
    const CGridVal word = cursor.GetVertex(p);
    if (!GridVal::IsPlanarArcCentre(word)) {
      const CVector2d q = point(p);
      xs.push_back(q.x);
      ys.push_back(q.y);
      continue;
    }
    // An arc centre sits between its start and end vertices, so one in the first or last place has
    // no arc to describe and is dropped.
    if (p == 0 || p + 1 >= count) continue;
    const CVector2d start = point(p - 1), centre = point(p), end = point(p + 1);
    // The arc is built in its stored direction even when the profile is walked backwards, because
    // the clockwise flag belongs to that direction. Only the sampling fraction below is reversed.
    CArc2d arc(centre, std::hypot(start.x - centre.x, start.y - centre.y),
               GridVal::Kind(word) == GridVal::kClockwiseCentre);
    arc.start = start;
    arc.end = end;
    arc.Update();
    const int n = arc.SegmentCount(arcTolerance);
    // The arc's two ends are vertices that the outer loop emits itself, so only interior points
    // are added. With n = 4 the fractions are 0.25, 0.5, 0.75 forwards and 0.75, 0.5, 0.25
    // backwards; with n = 1 nothing is added.
    for (int k = 1; k < n; ++k) {
      const double fraction = static_cast<double>(backwards ? n - k : k) / n;
      const CVector2d q = arc.PointAtFraction(fraction);
      xs.push_back(q.x);
      ys.push_back(q.y);
    }
  }
}

// The points of a member of the boundary collection: a boundary itself, or a frag of the boundary behind it.
void MemberPoints(CEntityDatabase* database, CEntityKey member, bool outer, double arcTolerance, std::vector<double>& xs,
                  std::vector<double>& ys) {
  // A member that is not a frag is read as the profile itself, using its first polyline. The inner
  // scope ends the first read before the same key may be opened again as a linear entity.
  CEntityKey linear = member;
  std::size_t polyline = 0;
  {
    const CEntityHolderR<CEntityBase> entity(database, member, true);
    if (const auto* frag = dynamic_cast<const CToolpathFrag*>(entity.get())) {
      linear = frag->sourceKey;
      // A negative subpath index selects the first polyline; without the clamp the unsigned cast
      // would make it a huge index.
      polyline = static_cast<std::size_t>(std::max(frag->subpathIndex, 0));
    }
  }
  const CEntityHolderR<CTessLinearBase> profile(database, linear, true);
  ProfilePoints(*profile, polyline, outer, arcTolerance, xs, ys);
}

// Each of the four passes takes a quarter of the range: pass 2 with 1 of 4 regions done gives (2 +
// 0.25) * 0.25 = 0.5625. Calls come from inside the region loops, so `regions` is not zero here.
void SetStageProgress(CProgressScope& progress, int pass, std::size_t done, std::size_t regions) {
  progress.SetProgress(static_cast<float>((pass + static_cast<double>(done) / static_cast<double>(regions)) * 0.25));
}

}  // namespace

void BuildPlanarPatches(EntityList& result, CEntityDatabase* database, const CPlanarPatchRequest& request,
                        CProgressScope& progress) {
  // Declared before the entity holders so that it is destroyed after them: when an exception
  // unwinds, the holders close before the entities are removed.
  CMadeEntities made(database);
  CEntityKey rotation;
  // With all three angles zero no matrix is made, and the surfaces receive the key in its initial
  // state.
  if (request.a != 0.0 || request.b != 0.0 || request.c != 0.0) {
    CEntityHolderW<IGESTransformationMatrix> matrix(database, rotation, 124);
    made.Add(rotation);
    matrix->SetFromRotation({request.a, request.b, request.c});
  }

  EvaluatorHolder<EvaToolBoxFrags> profiles;
  profiles.Assign(CreateTessEvaluator(database, request.boundaries, kNoRotation, 0));
  profiles->tagged = true;
  profiles->BuildBoxes(database, true, 10.0f, 1.0f);
  ProfileRegions regions;
  NestToolBoxProfiles(regions, profiles.get());
  EntityList members(false);
  {
    const CEntityHolderR<CTessCollection> collection(database, request.boundaries, true);
    members = collection->members;
  }
  const std::size_t regionCount = regions.size();

  std::vector<std::vector<CEntityKey>> curves(regionCount);
  for (std::size_t r = 0; r < regionCount; ++r) {
    for (std::size_t i = 0; i < regions[r].size(); ++i) {
      std::vector<double> xs, ys;
      // A region holds indices into the collection's members, the outer boundary at 0 and the
      // holes after it; `i == 0` therefore picks the winding.
      MemberPoints(database, members[regions[r][i]], i == 0, request.arcTolerance, xs, ys);
      CEntityKey key;
      CEntityHolderW<IGESCopiousData> copious(database, key, 106);
      made.Add(key);
      copious->ip = 1;
      // The count must be taken before the vectors are moved from below.
      copious->n = static_cast<std::int32_t>(xs.size());
      copious->zt = request.zHeight;
      copious->x = std::move(xs);
      copious->y = std::move(ys);
      Name(*copious, kTrimmingCurveName);
      curves[r].push_back(key);
    }
    SetStageProgress(progress, 0, r + 1, regionCount);
  }

  std::vector<CEntityKey> planes(regionCount);
  for (std::size_t r = 0; r < regionCount; ++r) {
    CEntityHolderW<IGESPlane> plane(database, planes[r], 108);
    made.Add(planes[r]);
    // The coefficients describe 0x + 0y + 1z = zHeight, the same height the curves carry in `zt`.
    plane->SetCoefficients(0.0, 0.0, 1.0, request.zHeight);
    Name(*plane, kPatchName);
    SetStageProgress(progress, 1, r + 1, regionCount);
  }

  std::vector<std::vector<CEntityKey>> loops(regionCount);
  for (std::size_t r = 0; r < regionCount; ++r) {
    for (CEntityKey copious : curves[r]) {
      CEntityKey key;
      CEntityHolderW<IGESCurveonaParametricSurface> curve(database, key, 142);
      made.Add(key);
      curve->creation = 1;
      curve->surface = planes[r];
      curve->modelCurve = copious;
      // Only the model-space curve is supplied, and preference 2 names that one as the curve to
      // use.
      curve->preference = 2;
      loops[r].push_back(key);
    }
    SetStageProgress(progress, 2, r + 1, regionCount);
  }

  EntityList surfaces(false);
  for (std::size_t r = 0; r < regionCount; ++r) {
    CEntityKey key;
    CEntityHolderW<IGESTrimmedParametricSurface> trimmed(database, key, 144);
    made.Add(key);
    trimmed->surface = planes[r];
    trimmed->n1 = 1;
    // The outer loop is not counted: three loops give n2 = 2 and two inner keys. A region needs at
    // least its outer member, since `front()` is taken unconditionally.
    trimmed->n2 = static_cast<std::int32_t>(loops[r].size()) - 1;
    trimmed->outer = loops[r].front();
    trimmed->inner.assign(loops[r].begin() + 1, loops[r].end());
    // The rotation is attached to the trimmed surface alone; the planes and curves stay in the
    // unrotated frame.
    trimmed->SetTransformation(rotation);
    Name(*trimmed, kPatchName);
    surfaces.Append(key);
    SetStageProgress(progress, 3, r + 1, regionCount);
  }
  // The caller's list is not touched before this point, so a failure in any pass leaves it as it
  // was.
  made.Keep();
  for (CEntityKey key : surfaces) result.Append(key);
}
