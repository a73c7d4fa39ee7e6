#include "Plans/Drilling/HoleClassification.h"

#include <algorithm>
#include <cmath>

#include "Database/EntityDatabase.h"
#include "Database/TessCollection.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Geometry/Curves/CutterShape.h"
#include "Geometry/Quaternion.h"
#include "Machining/BoxSets/EvaBoxSet.h"
#include "Machining/BoxSets/MachiningModel.h"
#include "Machining/CutterQueries/DropCutter.h"
#include "PlanFramework/PlanProgress.h"
#include "Runtime/ProgressScope.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Entities/TessBase.h"

namespace {

constexpr double kFar = -2e10;
constexpr double kNeedle = 0.0001;

double HighestOf(const HoleCandidate& c, int axis) {
  const double a[] = {c.a.x, c.a.y, c.a.z}, b[] = {c.b.x, c.b.y, c.b.z};
  return std::max(a[axis], b[axis]);
}

// The box set of a probe holds only the tessellations whose box, turned into the probe's frame, comes near the
// line: the drop meets nothing else, and a box set over the whole model per line would cost the model's size.
class CTessellationProbe : public CHoleProbe {
public:
  CTessellationProbe(CEntityDatabase* database, const CEntityKey& tessellations, int depth)
      : database_(database), depth_(depth) {
    EntityList members;
    {
      const CTypedDtbObjectPtrR<CTessCollection> collection(database, tessellations, true);
      members = collection->members;
    }
    for (const CEntityKey& key : members) {
      const CTypedDtbObjectPtrR<CTessGeometryBase> member(database, key, true);
      if (member) members_.push_back({key, member->box});
    }
    // Of the tessellations' own kind, which the box set's areas expect.
    if (!members_.empty()) {
      CEntityHolderW<CTessCollection> scratch(database, scratch_, database->GetEntityTypeNumber(tessellations));
    }
  }
  ~CTessellationProbe() override {
    if (!scratch_.IsNull()) database_->RemoveEntity(scratch_);
  }

  CVector3d FirstMaterial(const CVector3d& at, const CVector3d& d, double rMin, double rMax) override {
    const CQuaternion rotation(CVector3d(0, 0, 1), d);
    const CVector3d p = rotation.Rotate(at);
    double height = kFar;
    // The window is taken round the probe's own position in this frame, as wide as the larger radius: a cone
    // to a point has no smaller one.
    const double half = std::max(rMin, rMax);
    if (Gather(rotation, p, half + kReach)) {
      EvaBoxSet set(database_, scratch_, rotation, depth_);
      // The collection's own box may be stale: its members' boxes in this frame give the height range.
      set.Prepare();
      CBox3f rotated;
      for (int i = 0; i < set.AreaCount(); ++i) rotated.AddBox(set.Area(i)->AreaBox());
      CBox3f window;
      window.AddPoint(CVector3f(float(p.x - half), float(p.y - half), rotated.zmin));
      window.AddPoint(CVector3f(float(p.x + half), float(p.y + half), rotated.zmax));
      CProgressScope silent = CProgressScope::ConstructSilent();
      const CCutterShape needle(kNeedle, 0.0);
      BuildMachiningModel(set, needle, window, silent);
      CDropCutterQuery query(p.x, p.y, kFar, needle);
      query.alwaysFacets = true;
      DropCutter(query, set);
      if (query.z > set.floorHeight) height = query.z;
    }
    return rotation.InverseRotate(CVector3d(p.x, p.y, height));
  }

private:
  // Reach beyond the window that a member's box is still taken within: the box set's own margin round it.
  static constexpr double kReach = 3.0;

  struct Member {
    CEntityKey key;
    CBox3f box;
  };

  // Fills the scratch collection with the members whose turned box comes within `reach` of p sideways; false
  // when there is none.
  bool Gather(const CQuaternion& rotation, const CVector3d& p, double reach) {
    EntityList near(false);
    for (const Member& m : members_) {
      if (m.box.IsEmpty()) continue;
      double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
      for (int corner = 0; corner < 8; ++corner) {
        const CVector3d c = rotation.Rotate(CVector3d(corner & 1 ? m.box.xmax : m.box.xmin,
                                                      corner & 2 ? m.box.ymax : m.box.ymin,
                                                      corner & 4 ? m.box.zmax : m.box.zmin));
        x0 = std::min(x0, c.x), x1 = std::max(x1, c.x), y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
      }
      if (x0 <= p.x + reach && x1 >= p.x - reach && y0 <= p.y + reach && y1 >= p.y - reach) near.Append(m.key);
    }
    if (near.IsEmpty()) return false;
    CEntityHolderW<CTessCollection> scratch(database_, scratch_, true);
    scratch->members = near;
    return true;
  }

  CEntityDatabase* database_;
  int depth_;
  std::vector<Member> members_;
  CEntityKey scratch_;
};

}  // namespace

bool TopLess::operator()(const HoleCandidate& x, const HoleCandidate& y) const {
  const double tp = x.PointTolerance();
  for (int axis : {2, 1}) {
    const double u = HighestOf(x, axis), v = HighestOf(y, axis);
    if (v - u >= tp) return true;
    if (std::fabs(u - v) >= tp) return false;
  }
  return HighestOf(y, 0) - HighestOf(x, 0) >= tp;
}

bool GroupOrder::operator()(const HoleCandidate& x, const HoleCandidate& y) const {
  const AxisLineLess line;
  if (line(x, y)) return true;
  if (line(y, x)) return false;
  return TopLess()(x, y);
}

std::unique_ptr<CHoleProbe> MakeTessellationProbe(CEntityDatabase* database, const CEntityKey& tessellations,
                                                  int depth) {
  return std::make_unique<CTessellationProbe>(database, tessellations, depth);
}

void ClassifyThroughBlind(EvaDetectHolesPlan& plan, CHoleProbe& probe, const HoleLineGroup& group,
                          std::int32_t& counter, HoleDirectionStore& directions) {
  const HoleCandidate& f = *group.begin();
  const double rMin = std::min(f.d0, f.d1) / 2, rMax = std::max(f.d0, f.d1) / 2;
  const CVector3d d = UnitOrZero(f.b - f.a);
  const CVector3d hPlus = probe.FirstMaterial(f.a, d, rMin, rMax);
  const CVector3d hMinus = probe.FirstMaterial(f.a, -d, rMin, rMax);
  const bool through = (hMinus - hPlus).Dot(d) > 1e-6;
  const double e = (hPlus - hMinus).Dot(d);
  for (const HoleCandidate& o : group) {
    const double wA = (o.a - hMinus).Dot(d), wB = (o.b - hMinus).Dot(d);
    const bool up = (o.b - o.a).Dot(d) >= 0, wide = o.d0 > o.d1;
    const auto write = [&](const CVector3d& top, const CVector3d& axis) {
      plan.WriteHoleEntity(o, top, axis, through, counter, directions);
    };
    if (through) {
      write(o.a, up ? -d : d);
      if (!wide) write(o.b, up ? d : -d);
    } else if (up) {
      if (!wide && wB >= e + 1e-6) write(o.b, d);
      if (wA <= -1e-6) write(o.a, -d);
    } else {
      if (wA >= e + 1e-6) write(o.a, d);
      if (!wide && wB <= -1e-6) write(o.b, -d);
    }
  }
}

void ClassifyHoleGroups(EvaDetectHolesPlan& plan, CHoleProbe& probe, const HoleStore& holes, std::int32_t& counter,
                        HoleDirectionStore& directions, CPlanProgress* progress) {
  if (holes.empty()) return;
  const double step = 0.7 / static_cast<double>(holes.size());
  std::size_t processed = 0;
  for (auto line = holes.begin(); line != holes.end();) {
    const auto end = holes.upper_bound(*line);
    HoleLineGroup group;
    for (auto it = line; it != end; ++it, ++processed) group.insert(*it);
    if (std::max(group.begin()->d0, group.begin()->d1) > 0) ClassifyThroughBlind(plan, probe, group, counter, directions);
    if (progress) progress->SetProgress(static_cast<float>(double(processed) * step + 0.25));
    line = end;
  }
}
