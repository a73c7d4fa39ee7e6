/*
 * Joins the curves of a loop into one curve over a cumulative parameter. The constructor creates
 * the surface and segment evaluators, settles on one representation for all, checks the ranges and
 * then turns segments round so that they chain. Each evaluation maps the loop parameter to a
 * segment and a parameter on it, evaluates there, negates the derivative of a segment run
 * backwards, and applies the loop's transformation unless the segment already has it. starts_,
 * ends_ and segments_ share one index, and cumulative_ has one entry more.
 */
#include "Formats/VDA/Evaluators/EvaVDAClosedCurveSetOnSurface.h"

#include <algorithm>
#include <cmath>

#include "Database/EntityAttributesHolder.h"
#include "Database/EntityDatabase.h"
#include "Runtime/LogSink.h"
#include "Runtime/Messages.h"
#include "Formats/VDA/Entities/VDAClosedCurveSetOnSurface.h"
#include "Formats/VDA/Entities/VDACurveOnSurface.h"
#include "Runtime/Ids.h"

namespace {

constexpr const char* kSource = "vda geometry\\VDAClosedCurveSetOnSurface";

double Distance(const CVector3d& a, const CVector3d& b) {
  const CVector3d d = a - b;
  return std::sqrt(d.Dot(d));
}

// Gives an empty name when the attributes cannot be had, so a warning can still be written.
CString NameOf(CEntityDatabase* database, CEntityKey key) {
  CEntityAttributesHolderR attributes(database, key, true);
  return attributes ? attributes->GetName() : CString();
}

}  // namespace

EvaVDAClosedCurveSetOnSurface::EvaVDAClosedCurveSetOnSurface(const CGeometryEvaluatorArgs& args)
    : EvaPCurve(args.database, args.key, args.workPlane, args.depth, args.reserved, args.parent) {
  const auto* loop = dynamic_cast<const VDAClosedCurveSetOnSurface*>(Entity());
  if (!loop) ThrowAtSourceLocation(kSource, __LINE__, MessageId::EntityWrongTypeInEvaluator);
  const std::size_t n = loop->curves.size();
  // An empty loop passes with a single cumulative value, which keeps the later front() and back()
  // calls valid.
  if (loop->starts.size() != n || loop->ends.size() != n || loop->cumulative.size() != n + 1)
    ThrowAtSourceLocation(kSource, __LINE__, MessageId::BadInputData);

  if (args.surface && *args.surface) {
    // A surface evaluator from the caller is shared only if it evaluates the very surface the loop
    // names; otherwise the (u, v) points would be placed on another surface.
    if (EvaluatedKey(**args.surface) != loop->surface)
      ThrowAtSourceLocation(kSource, __LINE__, MessageId::EntityWrongTypeInEvaluator);
    surface_ = *args.surface;
  } else {
    EvaluatorHolder<EvaSurface> none;
    surface_.Assign(CreateGeometryEvaluator(args.database, loop->surface, args.workPlane, args.depth, args.reserved,
                                            none, -1, CEntityKey()));
  }

  const auto createSegment = [&](CEntityKey key, int preference) {
    // Only a curve on surface has the parameter space and the modes a loop is made of.
    if (!args.database || args.database->GetEntityTypeNumber(key) != VDACurveOnSurface::kTypeNumber)
      ThrowAtSourceLocation(kSource, __LINE__, MessageId::EntityWrongTypeInEvaluator);
    EvaluatorHolder<EvaVDACurveOnSurface> segment;
    segment.Assign(CreateGeometryEvaluator(args.database, key, args.workPlane, args.depth, args.reserved, surface_,
                                           preference, CEntityKey()));
    return segment;
  };
  for (const CEntityKey key : loop->curves) segments_.push_back(createSegment(key, args.representation));

  // all_of is true for an empty list, so a loop without segments counts as model space.
  const bool allModelSpace = std::all_of(segments_.begin(), segments_.end(), [](const auto& s) {
    return s->Representation() == PCurveRepresentation::ModelSpace;
  });
  if (allModelSpace) {
    representation_ = PCurveRepresentation::ModelSpace;
  } else {
    // In a mixed loop the model-space segments are created again in parameter space. With model,
    // parameter, model, segments 0 and 2 are replaced, and the evaluation methods can then rely on
    // representation_ for every segment.
    for (std::size_t i = 0; i < n; ++i)
      if (segments_[i]->Representation() == PCurveRepresentation::ModelSpace)
        segments_[i] = createSegment(loop->curves[i], PCurveRepresentation::ParameterSpace);
    representation_ = PCurveRepresentation::ParameterSpace;
  }

  // These are copies, because CheckRanges may replace the values and the loop below may swap them;
  // the entity keeps its own.
  starts_ = loop->starts;
  ends_ = loop->ends;
  CheckRanges(*loop, args.database);

  // Runs after CheckRanges, which may set new ends. Segment 0 keeps its direction, and each later
  // one is compared with the end of the one before, as already turned. If that end is at x = 10
  // and the next segment goes from x = 15 to x = 10, its ends are swapped. Equal distances leave
  // it alone. A swap does not change the length, so cumulative_ stays valid.
  for (std::size_t i = 1; i < n; ++i) {
    const CVector3d e = segments_[i - 1]->PointAt(ends_[i - 1]);
    const CVector3d a = segments_[i]->PointAt(starts_[i]);
    const CVector3d b = segments_[i]->PointAt(ends_[i]);
    if (Distance(e, b) < Distance(e, a)) std::swap(starts_[i], ends_[i]);
  }
  range_ = {cumulative_.front(), cumulative_.back()};
}

// All segments are checked before anything is changed, so one call can log several warnings. A
// single finding gives up the stated ranges of the whole loop, not just those of the segment
// concerned. The finding counts even when there is no database to log to.
void EvaVDAClosedCurveSetOnSurface::CheckRanges(const VDAClosedCurveSetOnSurface& loop, CEntityDatabase* database) {
  bool reported = false;
  const auto log = [&](const CString& text) {
    if (database) database->LogLine(LogSeverity::Warning, text);
    reported = true;
  };
  for (std::size_t i = 0; i < segments_.size(); ++i) {
    const CInterval& range = segments_[i]->ParameterRange();
    const CString name = NameOf(database, loop.curves[i]);
    for (const double value : {starts_[i], ends_[i]})
      if (!range.Contains(value))
        log(FormatResourceString(MessageId::InvalidPieceEnd, name, static_cast<int>(i), value, range.Clamp(value)));
    if (segments_[i]->Representation() == PCurveRepresentation::ModelSpace && segments_[i]->RangeExceeded())
      log(FormatResourceString(MessageId::RangeExceedsPolynomials, name));
  }
  if (!reported) {
    cumulative_ = loop.cumulative;
    return;
  }
  if (database)
    database->LogLine(LogSeverity::Warning | LogSeverity::DiagnosticFlag, CString(u"Revaluing ranges for the pcurve"));
  // Keeps the stated start of the loop and adds up full segment ranges: from 0, the ranges [0, 2]
  // and [5, 8] give {0, 2, 5}.
  cumulative_.assign(1, loop.cumulative.front());
  for (std::size_t i = 0; i < segments_.size(); ++i) {
    const CInterval& range = segments_[i]->ParameterRange();
    starts_[i] = range.lo;
    ends_[i] = range.hi;
    cumulative_.push_back(cumulative_.back() + std::fabs(ends_[i] - starts_[i]));
  }
}

// Loop and segment parameters advance at the same rate, in opposite directions for a segment run
// backwards. With cumulative_ {0, 2, 5} and a second segment from 8 down to 5, T = 3 gives index
// 1, d = 1 and t = 7. T = 6 would give t = 4 and is held at the end, 5.
EvaVDAClosedCurveSetOnSurface::SegmentPoint EvaVDAClosedCurveSetOnSurface::MapToSegment(double T) {
  const std::size_t j = FindSegment(cumulative_, segments_.size(), cache_, T).index;
  const double d = T - cumulative_[j];
  double t = 0.0;
  if (starts_[j] >= ends_[j]) {
    t = starts_[j] - d;
    if (t < ends_[j]) t = ends_[j];
  } else {
    t = starts_[j] + d;
    if (t > ends_[j]) t = ends_[j];
  }
  return {j, t};
}

// The loop's transformation is left out when the segment already carries the same one, itself or
// as its inner one; applying it here as well would move the point twice.
CVector3d EvaVDAClosedCurveSetOnSurface::ToLoopPoint(const EvaVDACurveOnSurface& segment, const CVector3d& p) const {
  const CEntityKey own = OwnTransformationKey(*this);
  if (own == OwnTransformationKey(segment) || own == segment.InnerTransformationKey()) return p;
  return ApplyTransformToPoint(p);
}

// Must make the same choice as ToLoopPoint, or derivatives would no longer match the points.
CVector3d EvaVDAClosedCurveSetOnSurface::ToLoopVector(const EvaVDACurveOnSurface& segment, const CVector3d& v) const {
  const CEntityKey own = OwnTransformationKey(*this);
  if (own == OwnTransformationKey(segment) || own == segment.InnerTransformationKey()) return v;
  return ApplyTransformToVector(v);
}

CVector3d EvaVDAClosedCurveSetOnSurface::ParameterPointAt(double T) {
  if (segments_.empty()) return {};
  const SegmentPoint at = MapToSegment(T);
  // The point lies in the parameter space of the surface, so no transformation is applied.
  return segments_[at.index]->ParameterPointAt(at.t);
}

CVector3d EvaVDAClosedCurveSetOnSurface::ParameterDerivativeAt(double T) {
  if (segments_.empty()) return {};
  const SegmentPoint at = MapToSegment(T);
  const CVector3d d = segments_[at.index]->ParameterDerivativeAt(at.t);
  // On a backward segment t falls as T rises, so the chain rule brings in a factor of -1.
  return Backwards(at.index) ? -d : d;
}

CVector3d EvaVDAClosedCurveSetOnSurface::PointAt(double T) {
  // Handled apart because FindSegment needs at least one segment.
  if (segments_.empty()) return ApplyTransformToPoint({});
  const SegmentPoint at = MapToSegment(T);
  EvaVDACurveOnSurface& segment = *segments_[at.index];
  if (representation_ == PCurveRepresentation::ModelSpace) return ToLoopPoint(segment, segment.PointAt(at.t));
  const CVector3d uv = segment.ParameterPointAt(at.t);
  // A curve may run slightly past the surface's ranges, so u and v are clamped before the surface
  // is evaluated. The segment's own placement follows, then the loop's.
  const CVector3d p = surface_->Evaluate(surface_->URange().Clamp(uv.x), surface_->VRange().Clamp(uv.y));
  return ToLoopPoint(segment, segment.ToCurvePoint(p));
}

CVector3d EvaVDAClosedCurveSetOnSurface::DerivativeAt(double T, int n) {
  if (segments_.empty()) return {};
  const SegmentPoint at = MapToSegment(T);
  EvaVDACurveOnSurface& segment = *segments_[at.index];
  if (representation_ == PCurveRepresentation::ModelSpace) {
    const CVector3d d = segment.DerivativeAt(at.t, n);
    // The sign is turned before the transformation, as in the parameter-space branch below.
    return ToLoopVector(segment, Backwards(at.index) ? -d : d);
  }
  const CVector3d uv = segment.ParameterPointAt(at.t);
  CVector3d d = segment.ParameterDerivativeAt(at.t);
  if (Backwards(at.index)) d = -d;
  double u = surface_->URange().Clamp(uv.x), v = surface_->VRange().Clamp(uv.y);
  if (!surface_->AvoidSingularParameters(u, v)) return {};
  // Chain rule: a parameter derivative of (2, 3) gives twice the u derivative of the surface plus
  // three times its v derivative.
  const CVector3d s = surface_->DerivativeV(u, v) * d.y + surface_->DerivativeU(u, v) * d.x;
  return ToLoopVector(segment, segment.ToCurveVector(s));
}

// Shifts the breaks of each segment so that its first one falls on the segment's cumulative start,
// and strings them together.
int EvaVDAClosedCurveSetOnSurface::GetBreakPoints(std::vector<double>& breaks) {
  breaks.clear();
  for (std::size_t i = 0; i < segments_.size(); ++i) {
    std::vector<double> own;
    segments_[i]->GetBreakPoints(own);
    if (own.empty()) continue;
    // Reversing and negating keeps the list ascending: {5, 6, 8} becomes {-8, -6, -5}, and with a
    // cumulative start of 2 the shift below gives {2, 4, 5}.
    if (Backwards(i)) {
      std::reverse(own.begin(), own.end());
      for (double& b : own) b = -b;
    }
    const double first = own.front();
    for (double& b : own) b = b - first + cumulative_[i];
    // The last break so far and the first of this segment mark the same joint, which must appear
    // once.
    if (!breaks.empty()) breaks.pop_back();
    breaks.insert(breaks.end(), own.begin(), own.end());
  }
  if (breaks.empty()) breaks.push_back(cumulative_.front());
  // Puts the last break exactly on the end of the loop, free of the rounding of the shifts.
  breaks.back() = cumulative_.back();
  return static_cast<int>(breaks.size());
}
