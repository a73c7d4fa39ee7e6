/*
 * Turns a fragment's own track into a descending ramp in two stages. BuildRampSteps walks away
 * from the point where the ramp must finish and reverses its list; AddRampDownMoves replays that
 * list from the top and raises the track through AddRampPiece. Both rely on the remaining counter:
 * in the reversed list it grows towards the foot of the ramp, where it is n, and heights are
 * interpolated on it.
 */
#include "Machining/Linking/RampSteps.h"

#include <algorithm>
#include <cmath>

#include "Machining/Toolpaths/EvaToolpathFrag.h"
#include "Machining/Toolpaths/ToolpathBuilder.h"
#include "Machining/Toolpaths/ToolpathKinds.h"
#include "Machining/Toolpaths/ToolpathMoveIterator.h"

namespace {

double XYDistance(const CVector3d& a, const CVector3d& b) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  return std::sqrt(dx * dx + dy * dy);
}

bool SamePosition(const CToolpathFragEnd& a, const CToolpathFragEnd& b) {
  return a.Equals(b) || (a.point == b.point && (a.id == b.id || a.id + b.id == 1));
}

void AppendStep(std::vector<CRampStep>& w, const CToolpathFragEnd& position, int remaining) {
  if (!w.empty() && w.back().position.Equals(position)) return;
  w.push_back({position, remaining});
}

bool IsFlatLevelType(std::int32_t type) {
  return type == ToolpathType::StockModelSlice || type == ToolpathType::AreaClear ||
         type == ToolpathType::HorizontalArea || type == ToolpathType::Waterline ||
         type == ToolpathType::CoreRoughing;
}

}  // namespace

// A drop of 10 with step 3 gives trunc(4.33) = 4. An exact 9 also gives 4, so the drop per step
// stays under the step. A rise gives 1, and the cap keeps the cast within int.
int RampStepCount(double zFrom, double zTo, float step) {
  if (step == 0.0f) return 1;
  const double n = std::trunc((zFrom - zTo) / double(step) + 1.0);
  return n < 1.0 ? 1 : (n > 1e9 ? 1000000000 : static_cast<int>(n));
}

// On an open fragment of length 10 with step 4 and n 4, the walk visits 0, 4, 8, the end at 10,
// then 6 and 2, with remaining 4, 3, 2, 2, 1, 0. The end repeats the count of the step before it,
// and AddRampDownMoves recognises a turn by that.
bool BuildRampSteps(const EvaToolpathFrag& frag, int n, double step, std::vector<CRampStep>& steps, bool fromEnd) {
  const CToolpathFrag& f = frag.Frag();
  const bool closed = f.closed;
  bool forward = !closed && !fromEnd;
  bool lastForward = forward;
  CToolpathFragEnd pos = forward ? f.GetStartEnd() : f.GetEndEnd();
  std::vector<CRampStep> w;
  w.push_back({pos, n});
  int i = 0, q = 0;
  double d = forward ? step : -step;
  while (i < n) {
    lastForward = forward;
    double distance = d;
    pos = frag.OffsetPosition(pos, &distance);
    const CToolpathFragEnd& far = forward ? f.GetEndEnd() : f.GetStartEnd();
    if (distance == 0.0 && !SamePosition(pos, far)) {
      ++i;
      AppendStep(w, pos, n - i);
      continue;
    }
    pos = far;
    // No step was counted since the last turn or lap, so the step is longer than the track. The
    // pass itself must count, or the loop would not end.
    if (i == q) {
      ++i;
      if (closed) {
        const CToolpathFragEnd nearest = frag.FindNearestPosition(pos.point, false);
        AppendStep(w, nearest, n - i);
      }
    }
    AppendStep(w, pos, n - i);
    if (closed) {
      pos = f.GetEndEnd();
    } else {
      forward = !forward;
    }
    d = forward ? step : -step;
    q = i;
  }
  steps.insert(steps.end(), w.rbegin(), w.rend());
  if (closed) return true;
  // forward may already be flipped for a next pass, so lastForward tells how the last one ran.
  return n <= 0 ? !forward : !lastForward;
}

void AddRampPiece(ToolpathBuilder& builder, ToolpathMoveIterator& iterator, double off0, double off1, double chord) {
  bool started = false;
  CVector3d p0;
  do {
    const FragMove& m = iterator.move;
    if (!m.valid) continue;
    if (!started) {
      p0 = m.start;
      started = true;
    }
    double l = chord > 0.0 ? XYDistance(p0, m.end) / chord : 1.0;
    l = std::clamp(l, 0.0, 1.0);
    // With offsets 10 and 6 and chord 8, a move ending 2 from p0 has l 0.25 and is raised by 9.
    const double offset = off0 == off1 ? off0 : off0 * (1.0 - l) + off1 * l;
    const CVector3d end{m.end.x, m.end.y, m.end.z + offset};
    if (m.planarArc || m.verticalArc) {
      builder.AddArcXY(end, {m.centre.x, m.centre.y}, m.radius, m.clockwise, 0, true, 0);
    } else {
      builder.AddLineTo(end, true);
    }
  } while (iterator.Next());
}

void AddRampDownMoves(ToolpathBuilder& builder, const EvaToolpathFrag& frag, const std::vector<CRampStep>& steps,
                      double top, bool reversed) {
  if (steps.empty()) return;
  const CToolpathFrag& f = frag.Frag();
  const bool closed = f.closed;
  const bool flat = IsFlatLevelType(f.sourceType);
  const double level = flat ? frag.LevelZ() : f.GetStartPoint().z;
  const int N = steps.back().remaining;
  const double S = steps.front().position.point.z;
  auto h = [&](int k) {
    if (top == level || N == 0) return top;
    const double t = double(k) / N;
    return top * (1.0 - t) + level * t;
  };
  // A flat fragment takes its height from h alone: top 20, level 10 and N 4 put a remaining of 1
  // at 17.5. Others keep their own shape under a lift that shrinks to 0 at the last step.
  auto offsetOf = [&](const CRampStep& s) {
    if (flat) return h(s.remaining) - s.position.point.z;
    return N == 0 ? 0.0 : (top - S) * (1.0 - double(s.remaining) / N);
  };
  const CVector3d& first = steps.front().position.point;
  builder.AddPoint({first.x, first.y, top}, true, 25, false);

  bool direction = reversed ? f.reversed : !f.reversed;
  auto stretch = [&](const CRampStep& a, const CRampStep& b, double offA, double offB) {
    const double chord = frag.LengthBetweenXY(a.position, b.position);
    ToolpathMoveIterator it;
    if (closed) {
      it.OpenBetween(frag, a.position, b.position);
    } else {
      it.OpenBetweenDirected(frag, a.position, b.position, direction);
    }
    if (chord != 0.0) AddRampPiece(builder, it, offA, offB, chord);
  };
  std::size_t i = 0;
  while (i + 1 < steps.size()) {
    const CRampStep& A = steps[i];
    const CRampStep& B = steps[i + 1];
    if (i + 2 < steps.size() && B.remaining == steps[i + 2].remaining) {
      const CRampStep& C = steps[i + 2];
      const double ab = XYDistance(A.position.point, B.position.point);
      const double ac = XYDistance(A.position.point, C.position.point);
      // K places B between A and C by XY distance. Where A and C coincide the two legs are
      // compared instead, and the 0/0 of three coinciding points becomes 0 below.
      double K = ac == 0.0 ? ab / (ab + XYDistance(B.position.point, C.position.point)) : ab / ac;
      if (!(K >= 0.0)) K = 0.0;
      K = std::clamp(K, 0.0, 1.0);
      double offB = offsetOf(B);
      if (flat) {
        const double hA = h(A.remaining), hC = h(C.remaining);
        offB = (hA == hC ? hA : hA * (1.0 - K) + hC * K) - B.position.point.z;
      }
      stretch(A, B, offsetOf(A), offB);
      if (!closed) direction = !direction;
      stretch(B, C, offB, offsetOf(C));
      if (!closed) direction = !direction;
      i += 2;
    } else {
      stretch(A, B, offsetOf(A), offsetOf(B));
      i += 1;
    }
    // A step longer than an open fragment runs from end to end without a repeated count, so its
    // turn is made here.
    if (!closed && i + 1 < steps.size()) {
      const CToolpathFragEnd& next = steps[i].position;
      if (SamePosition(next, f.GetStartEnd()) || SamePosition(next, f.GetEndEnd())) direction = !direction;
    }
  }
  builder.EndProfile();
}
