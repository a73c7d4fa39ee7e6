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
#include "Plans/Framework/PlanProgress.h"
#include "Runtime/ProgressScope.h"
#include "Templates/TypedDtbObjectPtrR.h"

namespace {

constexpr double kFar = -2e10;
constexpr double kNeedle = 0.0001;

double HighestOf(const HoleCandidate& c, int axis) {
  const double a[] = {c.a.x, c.a.y, c.a.z}, b[] = {c.b.x, c.b.y, c.b.z};
  return std::max(a[axis], b[axis]);
}

class CTessellationProbe : public CHoleProbe {
public:
  CTessellationProbe(CEntityDatabase* database, const CEntityKey& tessellations, int depth)
      : database_(database), tessellations_(tessellations), depth_(depth) {
    const CTypedDtbObjectPtrR<CTessCollection> collection(database, tessellations, true);
    empty_ = collection->members.GetCount() == 0;
  }

  CVector3d FirstMaterial(const CVector3d& at, const CVector3d& d, double rMin, double rMax) override {
    const CQuaternion rotation(CVector3d(0, 0, 1), d);
    const CVector3d p = rotation.Rotate(at);
    double height = kFar;
    if (!empty_) {
      EvaBoxSet set(database_, tessellations_, rotation, depth_);
      // The window is taken round the probe's own position in this frame, as wide as the larger radius: a cone
      // to a point has no smaller one.
      const double half = std::max(rMin, rMax);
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
  CEntityDatabase* database_;
  CEntityKey tessellations_;
  int depth_;
  bool empty_ = true;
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
