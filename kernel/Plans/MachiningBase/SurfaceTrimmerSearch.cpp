// The surface trimmer's touch test and its search for touching stretches along one path: every move sampled
// at the trimming resolution, each change of state bracketed between two samples and narrowed by bisection.

#include <algorithm>
#include <cmath>

#include "Database/EntityDatabase.h"
#include "Database/TessBoundaryCollection.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Geometry/Curves/Arc2d.h"
#include "Machining/CutterQueries/DropCutter.h"
#include "Machining/CutterQueries/DropCutterQuery.h"
#include "Machining/Toolpaths/EvaToolpathFrag.h"
#include "Machining/Toolpaths/ToolpathMoveIterator.h"
#include "Plans/MachiningBase/MachiningBaseEvaluators.h"
#include "Plans/MachiningBase/MachiningBaseTrimmer.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"
#include "Runtime/ProgressScope.h"
#include "Templates/TypedDtbObjectPtrR.h"

namespace {

// One move of the walk: a line or a planar arc, heights interpolated linearly along it.
struct MoveRecord {
  const FragMove* move = nullptr;
  bool isArc = false;
  CArc2d arc;
  double length = 0.0;

  explicit MoveRecord(const FragMove& m) : move(&m), isArc(m.planarArc) {
    if (isArc) {
      const CVector2d centre{m.centre.x, m.centre.y};
      const CVector2d toStart = CVector2d{m.start.x, m.start.y} - centre;
      arc = CArc2d(centre, std::sqrt(toStart.Dot(toStart)), m.clockwise);
      arc.start = {m.start.x, m.start.y};
      arc.end = {m.end.x, m.end.y};
      arc.Update();
      length = arc.Length();
    } else {
      const double dx = m.end.x - m.start.x, dy = m.end.y - m.start.y, dz = m.end.z - m.start.z;
      length = std::sqrt(dz * dz + dx * dx + dy * dy);
    }
  }

  CVector3d PointAt(double t) const {
    const FragMove& m = *move;
    if (t == 0.0) return m.start;
    if (t == 1.0) return m.end;
    const double z = m.start.z == m.end.z ? m.start.z : m.start.z * (1.0 - t) + m.end.z * t;
    if (isArc) {
      const CVector2d q = arc.PointAtFraction(t);
      return {q.x, q.y, z};
    }
    if (m.start.x == m.end.x && m.start.y == m.end.y) return {m.start.x, m.start.y, z};
    return {m.start.x * (1.0 - t) + m.end.x * t, m.start.y * (1.0 - t) + m.end.y * t, z};
  }
};

}  // namespace

int SurfaceTrimmer::ToolTouchesAt(const CVector3d& point, int mode) {
  if (!protectedModel) return 0;
  // Only the coarse search asks the slice point by point; the fine one runs where the coarse one touched.
  if (mode == 1 && sliceReady && SliceClearAt(point)) return 0;
  const double offset = mode == 1 ? defragmentThickness : surfaceThickness;
  const double lowered = point.z - offset;
  const CCutterShape& cutter = mode == 1 ? defragmentCutter : surfaceCutter;
  CDropCutterQuery query(point.x, point.y, lowered, cutter);
  query.alwaysFacets = true;
  ++dropQueries;
  DropAids& aids = dropAids[mode == 1 ? 1 : 0];
  if (!aids.made) {
    aids.made = true;
    if (protectedModel->Built()) {
      aids.model = std::make_shared<const CBoxSetCutterModel>(*protectedModel, cutter);
      aids.reach = std::make_shared<const CDropReachTable>(*protectedModel, cutter);
      if (!aids.model->Built()) aids.model.reset();
      if (!aids.reach->Usable()) aids.reach.reset();
    }
  }
  if (aids.reach) DropCutterOnBoxSet(query, *protectedModel, *aids.reach, aids.model.get());
  else if (aids.model) DropCutterOnBoxSet(query, *protectedModel, *aids.model);
  else DropCutter(query, *protectedModel);
  return query.z > lowered ? 1 : 0;
}

std::vector<double> SurfaceTrimmer::SampleParameters(double length) const {
  // A resolution that gives no step (zero, negative, not a number) samples the ends only.
  const double n = resolution > 0.0 ? std::trunc(length / resolution) : 1.0;
  const double d = n > 1.0 ? n : 1.0;
  const double step = 1.0 / d;
  const int last = static_cast<int>(1.0 / step + 0.5);
  std::vector<double> samples;
  samples.reserve(static_cast<std::size_t>(last) + 1);
  for (int k = 0; k <= last; ++k) samples.push_back(k == last ? 1.0 : k * step);
  return samples;
}

CToolpathFragEnd SurfaceTrimmer::BisectTransition(int mode, double ta, CToolpathFragEnd a, double tb,
                                                  CToolpathFragEnd b, const FragMove& move) {
  const MoveRecord record(move);
  const double limit = tolerance * tolerance;
  while (true) {
    const CVector3d d = b.point - a.point;
    if (!(d.Dot(d) > limit)) break;
    const bool startTouches = ToolTouchesAt(a.point, mode) == 1;
    const double tm = ta != tb ? (ta + tb) / 2.0 : ta;
    const CToolpathFragEnd middle(b.id, record.PointAt(tm), b.kind);
    if (startTouches != (ToolTouchesAt(middle.point, mode) == 1)) {
      b = middle, tb = tm;
    } else {
      a = middle, ta = tm;
    }
    if (ta == tb) break;
  }
  return b;
}

void SurfaceTrimmer::WalkInterval(FragPathView& view, std::vector<TrimPiece>& out, bool& touching,
                                  const CToolpathFragEnd& start, const CToolpathFragEnd& end,
                                  CToolpathFragEnd& pieceStart, CToolpathFragEnd& wrapEnd, int mode,
                                  CProgressScope& progress) {
  ToolpathMoveIterator it;
  view.OpenIterator(it, start, end, false);
  const bool closed = view.IsClosed();
  double walked = 0.0;
  bool skipStart = false;
  std::vector<std::pair<double, double>> brackets;
  do {
    if (!it.move.valid) continue;
    const MoveRecord record(it.move);
    // A move the slice finds clear all along keeps the state it starts with, as its samples would.
    if (perLevel && sliceReady && !touching && SliceClearAlong(it.move)) {
      ++movesPassed;
      skipStart = true;
      walked += record.length;
      const double length = view.Length();
      progress.SetProgress(static_cast<float>(length > 0.0 ? std::min(walked / length, 1.0) : 1.0));
      continue;
    }
    brackets.clear();
    bool previous = touching;
    double previousT = 0.0;
    const std::vector<double> samples = SampleParameters(record.length);
    for (std::size_t k = skipStart ? 1 : 0; k < samples.size(); ++k) {
      const double t = samples[k];
      const bool now = ToolTouchesAt(record.PointAt(t), mode) == 1;
      if (now != previous) brackets.emplace_back(previousT, t);
      previousT = t, previous = now;
    }
    for (const auto& [ta, tb] : brackets) {
      const CToolpathFragEnd a = it.PositionOfPoint(record.PointAt(ta));
      const CToolpathFragEnd b = it.PositionOfPoint(record.PointAt(tb));
      const CToolpathFragEnd transition = BisectTransition(mode, ta, a, tb, b, it.move);
      if (touching) {
        if (closed && pieceStart.Equals(view.StartPosition())) wrapEnd = transition;
        else out.push_back({pieceStart, transition});
        touching = false;
      } else {
        pieceStart = transition;
        touching = true;
      }
    }
    skipStart = brackets.empty();
    walked += record.length;
    const double length = view.Length();
    progress.SetProgress(static_cast<float>(length > 0.0 ? std::min(walked / length, 1.0) : 1.0));
  } while (it.Next());
}

void SurfaceTrimmer::FindInsidePieces(FragPathView& view, std::vector<TrimPiece>& out,
                                      const std::vector<TrimPiece>& intervals, int mode, CProgressScope& progress) {
  if (intervals.empty()) return;
  const std::size_t n = intervals.size();
  const bool closed = view.IsClosed();
  CToolpathFragEnd wrapEnd = intervals.back().b;
  CToolpathFragEnd pieceStart;
  bool touching = false;
  const std::size_t before = out.size();
  for (std::size_t i = 0; i < n; ++i) {
    const TrimPiece& interval = intervals[i];
    touching = ToolTouchesAt(interval.a.point, mode) == 1;
    pieceStart = interval.a;
    {
      CProgressScope stage = CProgressScope::ConstructStage(progress, MessageId::LoopFragStage, 0.9f);
      WalkInterval(view, out, touching, interval.a, interval.b, pieceStart, wrapEnd, mode, stage);
    }
    // An interval still touching at its end closes its piece there, also when it touched all along.
    if (touching && i + 1 < n) {
      if (closed && pieceStart.Equals(view.StartPosition())) wrapEnd = interval.b;
      else out.push_back({pieceStart, interval.b});
    }
    progress.SetProgress(static_cast<float>(i + 1) / static_cast<float>(n));
  }
  const bool wrapped = !wrapEnd.Equals(intervals.back().b);
  if (touching && !pieceStart.Equals(wrapEnd)) {
    out.push_back({pieceStart, wrapEnd});
  } else if (!touching && wrapped) {
    // The piece opened at the path start is kept even when the path's end does not touch.
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(before), TrimPiece{view.StartPosition(), wrapEnd});
  }
}

void SurfaceTrimmer::SortPassesByZ(const CEntityKey& collection) {
  zSortedPasses.clear();
  EntityList keys;
  {
    const CEntityHolderR<CTessBoundaryCollection> passes(database, collection, true);
    keys = passes->members;
  }
  for (const CEntityKey& key : keys.Elements()) {
    EvaluatorHolder<EvaToolpathFrag> frag;
    frag.Assign(CreateTessEvaluator(database, key, CQuaternion(0, 0, 0, 1), 0));
    if (!frag->IsFlatKind()) continue;
    zSortedPasses.emplace_back(-static_cast<float>(frag->LevelZ()), key);
  }
  std::sort(zSortedPasses.begin(), zSortedPasses.end());
}

int SurfaceTrimmer::InputPassCount() {
  if (perLevel) return static_cast<int>(zSortedPasses.size());
  if (inputPasses.IsNull())
    ThrowAtSourceLocation("Plans\\SurfaceTrimmer", __LINE__, MessageId::RecordNotOfExpectedType);
  const CEntityHolderR<CTessBoundaryCollection> passes(database, inputPasses, true);
  return passes->members.GetCount();
}

CEntityKey SurfaceTrimmer::GetInputPass(int index, CProgressScope& progress) {
  if (perLevel) {
    const auto& [negZ, key] = zSortedPasses.at(static_cast<std::size_t>(index));
    if (index == 0 || -negZ != static_cast<float>(currentZ)) PrepareZLevel(-negZ, progress);
    return key;
  }
  if (inputPasses.IsNull())
    ThrowAtSourceLocation("Plans\\SurfaceTrimmer", __LINE__, MessageId::RecordNotOfExpectedType);
  const CEntityHolderR<CTessBoundaryCollection> passes(database, inputPasses, true);
  return passes->members[index];
}
