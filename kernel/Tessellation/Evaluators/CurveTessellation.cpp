#include "Tessellation/Evaluators/CurveTessellation.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "Database/EntityAttributesHolder.h"
#include "Database/EntityDatabase.h"
#include "Geometry/Curves/Segment.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"
#include "Runtime/StopPoll.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Entities/TessCurves.h"

namespace {

constexpr double kFirstStepFraction = static_cast<double>(0.1984f);
constexpr int kGuard = 1000;
constexpr int kForcedDoublings = 4096;

double Squared(double v) { return v == -1.0 ? -1.0 : v * v; }
double Length2(const CVector3d& v) { return v.Dot(v); }

struct CurveSample {
  double t = 0;
  CVector3d point;
  bool hasTangentBelow = false, hasTangentAbove = false;
  CVector3d tangentBelow, tangentAbove;
};

struct PCurveSample {
  double t = 0;
  CVector3d uvw;  // the third value is not used
  CVector3d point;
};

// Evaluation of the two kinds of curve, and the tests that only one of them has.
struct CurveKind {
  using Sample = CurveSample;
  CCurveTessellationSource& source;
  Sample Evaluate(double t) {
    Sample s;
    s.t = t;
    s.point = source.PointAt(t);
    return s;
  }
  const CVector3d& Above(Sample& s) {
    if (!s.hasTangentAbove) s.tangentAbove = source.TangentAt(s.t, 1), s.hasTangentAbove = true;
    return s.tangentAbove;
  }
  const CVector3d& Below(Sample& s) {
    if (!s.hasTangentBelow) s.tangentBelow = source.TangentAt(s.t, -1), s.hasTangentBelow = true;
    return s.tangentBelow;
  }
};

struct PCurveKind {
  using Sample = PCurveSample;
  CPCurveTessellationSource& source;
  CInterval u, v;
  CVector3d Surface(double uu, double vv) { return source.SurfacePointAt(std::clamp(uu, u.lo, u.hi), std::clamp(vv, v.lo, v.hi)); }
  Sample Evaluate(double t) {
    Sample s;
    s.t = t;
    const CVector2d uv = source.ParameterPointAt(t);
    s.uvw = {uv.x, uv.y, 0};
    s.point = Surface(uv.x, uv.y);
    return s;
  }
};

template <class Kind>
class Refiner {
public:
  using Sample = typename Kind::Sample;
  static constexpr bool kIsCurve = std::is_same_v<Sample, CurveSample>;

  Refiner(Kind& kind, const CTessTolerances& tol, double minStep, const Sample& start, const Sample& end)
      : kind_(kind), tol_(tol), minStep_(minStep), t0_(start.t), t1_(end.t), start_(start), end_(end) {
    maxStep_ = (t1_ - t0_) + 1;
    s_[0] = start;
    s_[4] = kind_.Evaluate(t0_ + kFirstStepFraction * (t1_ - t0_));
    memory_.emplace(s_[4].t, s_[4]);
    for (int i : {1, 2, 3, 5, 6}) s_[i] = s_[4];
  }

  Sample& S(int i) { return s_[i]; }
  double T1() const { return t1_; }

  // A parameter that left the seven slots can come back (a midpoint of a later step): it is taken from the
  // span's memory, so no parameter is evaluated twice.
  void Set(Sample& s, double t) {
    if (s.t == t) return;
    if (t == t1_) {
      s = end_;
    } else if (t == t0_) {
      s = start_;
    } else if (const auto it = memory_.find(t); it != memory_.end()) {
      s = it->second;
    } else {
      s = kind_.Evaluate(t);
      memory_.emplace(t, s);
    }
  }

  // Keeps tangents evaluated on a slot's copy for later copies of the same parameter.
  void Remember(const Sample& s) {
    if (s.t == t1_) end_ = s;
    else if (s.t == t0_) start_ = s;
    else if (const auto it = memory_.find(s.t); it != memory_.end()) it->second = s;
  }

  bool CheckStep() {
    int halvings = 0;
    for (;;) {
      Set(s_[2], (s_[0].t + s_[4].t) / 2);
      if (Passes()) return halvings > 0;
      if (s_[4].t - s_[0].t < minStep_) return true;
      s_[6] = s_[4];
      s_[5] = s_[3];
      s_[4] = s_[2];
      s_[2] = s_[1];
      if (++halvings > kGuard) ThrowAtSourceLocation("Tessellation\\tracktrace", 269, MessageId::GenericAlgorithmFailure);
    }
  }

  bool TryDouble() {
    const double h = s_[4].t - s_[0].t;
    Set(s_[6], Snapped(s_[4].t + h, h));
    const double c2 = Chord2(s_[6]);
    if (c2 > tol_[3] || h > maxStep_) return false;
    if (!TangentOk(s_[6], c2)) return false;
    if (s_[6].t == t1_) Set(s_[4], (s_[0].t + s_[6].t) / 2);
    const double t2 = Tol2(c2);
    const Sample& e = s_[6];
    if (Deviation(s_[4], 0.5, e) > t2 || !AngleOk(s_[4], e, t2)) return false;
    Set(s_[2], (s_[4].t + s_[0].t) / 2);
    if (Deviation(s_[2], 0.25, e) > t2 || !AngleOk(s_[2], e, t2)) return false;
    Set(s_[5], (s_[6].t + s_[4].t) / 2);
    if (Deviation(s_[5], 0.75, e) > t2 || !AngleOk(s_[5], e, t2)) return false;
    if (!TurnOk(s_[4], s_[0], s_[6])) return false;
    return true;
  }

  void AcceptDouble() {
    s_[1] = s_[2];
    s_[2] = s_[4];
    s_[3] = s_[5];
    s_[4] = s_[6];
  }

  void PrepareNext() {
    const double h = s_[4].t - s_[0].t;
    Set(s_[6], Snapped(s_[4].t + h, h));
  }

  void Advance() {
    s_[0] = s_[4];
    s_[2] = s_[5];
    s_[4] = s_[6];
  }

private:
  double Snapped(double next, double h) const {
    const double r = std::max(h / 3, minStep_);
    return next > t1_ - r ? t1_ : next;
  }
  double Chord2(const Sample& e) const { return Length2(s_[0].point - e.point); }
  double Tol2(double chord2) const { return (tol_[4] != -1.0 && chord2 > tol_[5]) ? tol_[7] : tol_[1]; }
  double Dev2(const CVector3d& p, const Sample& e) const { return SquaredDistancePointToSegment(p, s_[0].point, e.point); }

  double Deviation(const Sample& s, double f, const Sample& e) {
    if constexpr (kIsCurve) {
      return Dev2(s.point, e);
    } else {
      const double u = s_[0].uvw.x + (e.uvw.x - s_[0].uvw.x) * f;
      const double v = s_[0].uvw.y + (e.uvw.y - s_[0].uvw.y) * f;
      return std::max(Dev2(s.point, e), Dev2(kind_.Surface(u, v), e));
    }
  }

  static double Cos2(const CVector3d& a, const CVector3d& b, double tol2) {
    const double aa = Length2(a), bb = Length2(b);
    if (!(aa > tol2 && bb > tol2)) return 1.0;
    const double d = a.Dot(b);
    return d * d / (aa * bb);
  }

  bool AngleOk(const Sample& s, const Sample& e, double tol2) const {
    return Cos2(e.point - s.point, s.point - s_[0].point, tol2) >= tol_[11] * tol_[11];
  }

  bool TangentOk(Sample& e, double chord2) {
    if constexpr (kIsCurve) {
      if (!(chord2 > tol_[15])) return true;
      const CVector3d a = kind_.Above(s_[0]);
      const CVector3d b = kind_.Below(e);
      Remember(s_[0]);
      Remember(e);
      return Cos2(a, b, Tol2(chord2)) >= tol_[17] * tol_[17];
    } else {
      (void)e;
      (void)chord2;
      return true;
    }
  }

  bool TurnOk(const Sample& s, const Sample& a, const Sample& b) const {
    if constexpr (kIsCurve) {
      (void)s, (void)a, (void)b;
      return true;
    } else {
      const double ax = s.uvw.x - a.uvw.x, ay = s.uvw.y - a.uvw.y;
      const double bx = b.uvw.x - s.uvw.x, by = b.uvw.y - s.uvw.y;
      const double d = ax * bx + ay * by;
      const double c = -(ax * by - ay * bx);
      double turn = 0.0;
      if (!(std::fabs(c) + std::fabs(d) < 0.00001 || (c == 0 && d == 0))) {
        turn = DiamondAngle(d, c);
        if (turn > 2) turn = std::fabs(turn - 4);
      }
      return !(turn > tol_[13]);
    }
  }

  bool Passes() {
    const Sample& e = s_[4];
    const double c2 = Chord2(e);
    const double t2 = Tol2(c2);
    if (!(c2 <= tol_[3])) return false;
    if (!(s_[4].t - s_[0].t <= maxStep_)) return false;
    if (!TangentOk(s_[4], c2)) return false;
    if (!(Deviation(s_[2], 0.5, e) <= t2) || !AngleOk(s_[2], e, t2)) return false;
    Set(s_[1], (s_[0].t + s_[2].t) / 2);
    if (!(Deviation(s_[1], 0.25, e) <= t2) || !AngleOk(s_[1], e, t2)) return false;
    Set(s_[3], (s_[4].t + s_[2].t) / 2);
    if (!(Deviation(s_[3], 0.75, e) <= t2) || !AngleOk(s_[3], e, t2)) return false;
    return TurnOk(s_[2], s_[0], s_[4]);
  }

  Kind& kind_;
  const CTessTolerances& tol_;
  double minStep_, maxStep_ = 0, t0_, t1_;
  Sample start_, end_;
  Sample s_[7];
  std::map<double, Sample> memory_;
};

// Walks every span; `emit` stores a sample and returns its point index. Returns the number of forced spans.
template <class Kind, class Emit>
int Walk(Kind& kind, const std::vector<typename Kind::Sample>& breaks, const CTessTolerances& tol, double minStep,
         int maxNodes, std::vector<CGridVal>& words, Emit emit) {
  int forced = 0;
  if (breaks.empty()) return 0;
  words.push_back(GridVal::Make(0, 1));
  for (std::size_t i = 0; i + 1 < breaks.size(); ++i) {
    Refiner<Kind> r(kind, tol, minStep, breaks[i], breaks[i + 1]);
    int nodes = maxNodes;
    for (;;) {
      if (!r.CheckStep()) {
        int doublings = 0;
        while (r.S(4).t != r.T1() && r.TryDouble()) {
          r.AcceptDouble();
          if (++doublings > kGuard) ThrowAtSourceLocation("Tessellation\\TessLinear", 349, MessageId::GenericAlgorithmFailure);
        }
      }
      if (--nodes == 0) {
        // Forced to the span's end: each doubling doubles the step, so a walk still short of the end after more
        // doublings than a double has exponents is one that no longer moves (a parameter lost in rounding).
        int doublings = 0;
        while (r.S(4).t != r.T1()) {
          PollStop();
          r.TryDouble();
          r.AcceptDouble();
          if (++doublings > kForcedDoublings)
            ThrowAtSourceLocation("Tessellation\\TessLinear", __LINE__, MessageId::GenericAlgorithmFailure);
        }
        ++forced;
      }
      if (r.S(4).t == r.T1()) break;
      // A node at or before the last one would be walked again and again.
      if (!(r.S(4).t > r.S(0).t))
        ThrowAtSourceLocation("Tessellation\\TessLinear", __LINE__, MessageId::GenericAlgorithmFailure);
      PollStop();
      words.push_back(static_cast<CGridVal>(emit(r.S(4))));
      r.PrepareNext();
      r.Advance();
    }
    words.push_back(GridVal::Make(static_cast<int>(i + 1), 1));
  }
  return forced;
}

CString DisplayName(CEntityDatabase* database, CEntityKey key) {
  if (key.IsNull() || database->GetAttributesKey(key).IsNull()) return CString();
  CEntityAttributesHolderR attributes(database, key, true);
  return attributes ? attributes->GetDisplayName() : CString();
}

// Evaluates and emits every break point, then walks the spans between them; the number of forced nodes.
template <class Kind, class Emit>
int SampleAndWalk(Kind& kind, const std::vector<double>& parameters, const CTessTolerances& tol, double minStep,
                  int maxNodes, std::vector<CGridVal>& words, const Emit& emit) {
  std::vector<typename Kind::Sample> breaks;
  for (double t : parameters) {
    breaks.push_back(kind.Evaluate(t));
    emit(breaks.back());
  }
  return Walk(kind, breaks, tol, minStep, maxNodes, words, emit);
}

template <class Entity, class Fill>
CEntityKey MakeEntity(CEntityDatabase* database, std::int32_t type, CEntityKey source, CEntityKey context, Fill fill) {
  CEntityKey key;
  {
    CEntityHolderW<Entity> entity(database, key, type);
    fill(*entity.get());
    entity->contextKey = context;
    if (!source.IsNull() && !database->GetAttributesKey(source).IsNull()) {
      CEntityAttributesHolderR from(database, source, true);
      CEntityAttributesHolderW to(database, key, true);
      if (from && to) to->CopyFrom(*from);
    }
  }
  database->MarkEntityChanged(key);
  return key;
}

GridC PolylineOf(const std::vector<CGridVal>& words, std::int32_t tag) {
  GridC polyline(CGridValSpan{words.empty() ? nullptr : words.data(), static_cast<std::int32_t>(words.size())});
  polyline.tag = tag;
  return polyline;
}

}  // namespace

void CTessTolerances::Set(double tolerance, double maxSegmentLength, double minSegmentLength, double angleTolerance,
                          double parameterSpaceAngleTolerance, double maxTangentSegmentLength,
                          double tangentAngleTolerance, double twistVectorAngleTolerance,
                          double largeTriangleSegmentLength, double largeTriangleTolerance) {
  auto& v = values;
  v[0] = tolerance;
  v[1] = Squared(tolerance);
  v[2] = maxSegmentLength;
  v[3] = Squared(maxSegmentLength);
  v[4] = largeTriangleSegmentLength;
  v[5] = Squared(largeTriangleSegmentLength);
  v[6] = largeTriangleTolerance;
  v[7] = Squared(largeTriangleTolerance);
  v[8] = minSegmentLength;
  v[9] = minSegmentLength * minSegmentLength;
  v[10] = angleTolerance;
  v[11] = std::cos(angleTolerance);
  v[12] = parameterSpaceAngleTolerance;
  v[13] = DiamondAngle(std::cos(parameterSpaceAngleTolerance), std::sin(parameterSpaceAngleTolerance));
  v[14] = maxTangentSegmentLength;
  v[15] = Squared(maxTangentSegmentLength);
  v[16] = tangentAngleTolerance;
  v[17] = maxTangentSegmentLength == -1.0 ? -1.0 : std::cos(tangentAngleTolerance);
  v[18] = twistVectorAngleTolerance;
  v[19] = maxTangentSegmentLength == -1.0 ? -1.0 : std::cos(twistVectorAngleTolerance);
}

double DiamondAngle(double x, double y) {
  if (x == 0 && y == 0) return 0;
  if (y >= 0) return x >= 0 ? y / (x + y) : 1 - x / (y - x);
  if (x >= 0) {
    const double a = x / (x - y) + 3;
    return a == 4 ? 0 : a;
  }
  return 2 - y / (-x - y);
}

CEntityKey TessellateCurve(CEntityDatabase* database, CCurveTessellationSource& curve, const CTessTolerances& tol,
                           double minStep, int maxNodes) {
  CurveKind kind{curve};
  std::vector<double> parameters;
  curve.GetBreakPoints(parameters);
  MsArray store;
  std::vector<double> ts;
  const auto emit = [&](const CurveSample& s) {
    store.Append(ToVector3f(s.point));
    ts.push_back(s.t);
    return store.Count() - 1;
  };
  std::vector<CGridVal> words;
  const int forced = SampleAndWalk(kind, parameters, tol, minStep, maxNodes, words, emit);
  if (forced > 0)
    database->LogLine(LogSeverity::Warning, FormatResourceString(MessageId::CouldNotCreateLinearTessellation,
                                                                 DisplayName(database, curve.SourceKey())));
  return MakeEntity<CTessSimpleCurve>(database, CTessSimpleCurve::kTypeNumber, curve.SourceKey(), curve.ContextKey(),
                                      [&](CTessSimpleCurve& e) {
                                        e.Set(store, ts, PolylineOf(words, 2), curve.SourceKey(), forced > 0);
                                      });
}

CEntityKey TessellatePCurve(CEntityDatabase* database, CPCurveTessellationSource& pcurve, const CTessTolerances& tol,
                            double minStep, int maxNodes) {
  PCurveKind kind{pcurve, pcurve.URange(), pcurve.VRange()};
  std::vector<double> parameters;
  pcurve.GetBreakPoints(parameters);
  MsArray store;
  std::vector<CVector2d> uvs;
  std::vector<double> ts;
  const auto emit = [&](const PCurveSample& s) {
    store.Append(ToVector3f(s.point));
    uvs.push_back({s.uvw.x, s.uvw.y});
    ts.push_back(s.t);
    return store.Count() - 1;
  };
  std::vector<CGridVal> words;
  const int forced = SampleAndWalk(kind, parameters, tol, minStep, maxNodes, words, emit);
  if (forced > 0)
    database->LogLine(LogSeverity::Warning, FormatResourceString(MessageId::CouldNotTessellatePcurve,
                                                                 DisplayName(database, pcurve.SourceKey())));
  return MakeEntity<CTessPCurve>(database, CTessPCurve::kTypeNumber, pcurve.SourceKey(), pcurve.ContextKey(),
                                 [&](CTessPCurve& e) {
                                   e.Set(store, uvs, ts, PolylineOf(words, 5), pcurve.SourceKey(), forced > 0);
                                 });
}
