// Area detection on scan cells: the covered parts of the weave's fibres cut into pieces along the cell sides,
// the plan's area criterion evaluated at their ends and bisected until every change of state is located.

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

#include "Machining/AreaOffset/AreaOffsetEngine.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/LogSink.h"
#include "Runtime/ProgressScope.h"

namespace {

// Corners dropped together: enough that starting the drop threads costs little beside the drops.
constexpr int kCornersPerDropBand = 1 << 16;

double Along(const CCutterLocation& c, int direction) { return direction == 0 ? c.tip.x : c.tip.y; }

}  // namespace

void BisectForAreaDetection(CScanPiece& piece, int direction, double fixed, CAreaOffsetEngine& engine,
                            const COffsetParameters& params) {
  auto& pts = piece.points;
  if (pts.size() < 2) return;
  const double h = params.MinStep();
  for (auto p = pts.begin(); std::next(p) != pts.end();) {
    const auto q = std::next(p);
    const double d = Along(q->location, direction) - Along(p->location, direction);
    const double dz = q->location.tip.z - p->location.tip.z;
    const bool differ = IsOutside(p->location) != IsOutside(q->location);
    const bool statesDiffer = differ && std::sqrt(dz * dz + d * d) > params.endpointTolerance;
    bool normalChange = false;
    if (params.contactNormalChangeSquared != -1.0 && params.contactNormalChangeSquared > 0.0) {
      const CVector3f a = p->location.contact.NormalWithoutCutter(), b = q->location.contact.NormalWithoutCutter();
      const double x = double(a.x) - b.x, y = double(a.y) - b.y, z = double(a.z) - b.z;
      normalChange = x * x + y * y + z * z > params.contactNormalChangeSquared;
    }
    const bool verticalStep = (differ || d > params.offset) && std::fabs(dz) > params.maxVerticalStep;
    if (!(d >= h && (statesDiffer || normalChange || verticalStep))) {
      p = q;
      continue;
    }
    const double s0 = Along(p->location, direction), s1 = Along(q->location, direction);
    double m = s0 == s1 ? s0 : 0.5 * (s0 + s1);
    m = std::min(m, s1 - 0.5 * h);
    m = std::max(m, s0 + 0.5 * h);
    const CVector2d xy = direction == 0 ? CVector2d(m, fixed) : CVector2d(fixed, m);
    engine.PushPoint(pts, q, engine.EvaluatePoint(xy, params, nullptr, false));
  }
}

void SplitAtStateChanges(CScanPieceList& list, CScanPiece&& piece, CAreaOffsetEngine& engine) {
  auto& pts = piece.points;
  std::vector<CScanPoint> all(pts.begin(), pts.end());
  engine.RecyclePoints(pts);
  const size_t n = all.size();
  for (size_t a = 0; a < n;) {
    if (IsOutside(all[a].location)) {
      ++a;
      continue;
    }
    size_t b = a;
    while (b + 1 < n && !IsOutside(all[b + 1].location)) ++b;
    list.emplace_back();
    CScanPiece& N = list.back();
    N.regionLabel = piece.regionLabel;
    const size_t from = a > 0 ? a - 1 : a, to = b + 1 < n ? b + 1 : b;
    for (size_t k = from; k <= to; ++k) engine.PushPoint(N.points, N.points.end(), all[k]);
    if (a == 0) N.start = piece.start;
    else N.start.MakeReal(1);
    if (b + 1 == n) N.end = piece.end;
    else N.end.MakeReal(1);
    a = b + 1;
  }
}

void RefineForAreaDetection(CScanPieceList& list, int direction, double fixed, CAreaOffsetEngine& engine,
                            const COffsetParameters& params) {
  CScanPieceList temp;
  temp.splice(temp.end(), list);
  while (!temp.empty()) {
    CScanPiece P = std::move(temp.front());
    temp.pop_front();
    BisectForAreaDetection(P, direction, fixed, engine, params);
    SplitAtStateChanges(list, std::move(P), engine);
  }
  for (auto it = list.begin(); it != list.end() && std::next(it) != list.end();) {
    const auto next = std::next(it);
    if (it->end.kind != 0 || next->start.kind != 0) {
      ++it;
      continue;
    }
    auto from = next->points.begin();
    if (from != next->points.end() && from->location.tip == it->points.back().location.tip) {
      CScanPointList one;
      one.splice(one.end(), next->points, from);
      engine.RecyclePoints(one);
    }
    it->points.splice(it->points.end(), next->points);
    it->end = next->end;
    list.erase(next);
  }
}

bool CAreaOffsetEngine::BuildCellsFromWeave(const COffsetParameters& params, CProgressScope& progress) {
  areaDetectMode = true;
  detectedRowCover.CopyLayout(weave.families[1]);
  detectedRowCover.CopyIntervals(weave.families[1]);
  const int n = RowCount(), m = ColumnCount();
  for (CScanCellList& r : rows)
    for (CScanCell& c : r) c.RecyclePieces(pointPool);
  rows.clear();
  rows.resize(static_cast<size_t>(std::max(n, 0)));
  int64_t stored = 0;
  if (n > 0 && m > 0) {
    std::vector<CScanCell> bufferA(static_cast<size_t>(m)), bufferB(static_cast<size_t>(m));
    std::vector<CScanCell>* current = &bufferA;
    std::vector<CScanCell>* previous = &bufferB;
    std::vector<size_t> columnCursor(static_cast<size_t>(m), 0);
    // The corners of a band of rows are dropped and measured together before its rows are walked, on several
    // threads where the plan can: a band is large, so that the threads start and meet once for many rows.
    const int bandRows = std::max(1, static_cast<int>(kCornersPerDropBand / std::max(m, 1)));
    std::vector<CVector2d> bandPoints;
    std::vector<int> bandCorners;  // per row of the band and column: the corner's place in bandDrops, or -1
    std::vector<CCutterLocation> bandDrops;
    std::vector<double> bandStrengths;
    int bandFirst = 0, bandEnd = 0;
    const auto dropBand = [&](int first) {
      bandFirst = first;
      bandEnd = std::min(n, first + bandRows);
      bandPoints.clear();
      bandCorners.assign(static_cast<size_t>(bandEnd - bandFirst) * static_cast<size_t>(m), -1);
      for (int i = bandFirst; i < bandEnd; ++i) {
        const double y = RowY(i);
        for (int j = 0; j < m; ++j) {
          const double x = ColumnX(j);
          const bool covered = weave.families[1][i].CoversPoint(static_cast<float>(x)) ||
                               weave.families[0][j].CoversPoint(static_cast<float>(y));
          if (!covered) continue;
          bandCorners[static_cast<size_t>(i - bandFirst) * static_cast<size_t>(m) + static_cast<size_t>(j)] =
              static_cast<int>(bandPoints.size());
          bandPoints.emplace_back(x, y);
        }
      }
      plan->DropCuttersAt(bandPoints, bandDrops);
      plan->AreaStrengthsOf(bandDrops, bandStrengths);
      dropCount += static_cast<int64_t>(bandPoints.size());
    };
    const auto corner = [&](CScanCell& cell, double x, double y) {
      if (!cell.cornerComputed && plan) {
        const int at = cell.row >= bandFirst && cell.row < bandEnd
                           ? bandCorners[static_cast<size_t>(cell.row - bandFirst) * static_cast<size_t>(m) +
                                         static_cast<size_t>(cell.column)]
                           : -1;
        const CScanPoint p = at >= 0 ? ClassifiedPoint(bandDrops[static_cast<size_t>(at)],
                                                       bandStrengths[static_cast<size_t>(at)])
                                     : EvaluatePoint({x, y}, params, nullptr, false);
        cell.corner = p.location;
        cell.cornerValue = p.value;
        cell.cornerComputed = true;
      }
      return CScanPoint{cell.corner, cell.cornerValue};
    };
    const auto add = [&](CScanPieceList& list, const CScanPoint& a, bool aReal, const CScanPoint& b, bool bReal) {
      list.emplace_back();
      CScanPiece& piece = list.back();
      PushPoint(piece.points, piece.points.end(), a);
      PushPoint(piece.points, piece.points.end(), b);
      piece.start.kind = aReal ? 4 : 0;
      piece.end.kind = bReal ? 4 : 0;
    };
    const auto storeRow = [&](std::vector<CScanCell>& buffer, int rowIndex, bool last) {
      bool leftHadRight = false;
      for (int j = 0; j < m; ++j) {
        CScanCell& P = buffer[static_cast<size_t>(j)];
        const bool hasRight = !P.rightEdge.empty();
        const bool keep = !P.topEdge.empty() || hasRight || (j > 0 && leftHadRight) || P.bottomFlag != 0 ||
                          (last && P.cornerComputed && P.CornerInside());
        leftHadRight = hasRight;
        if (!keep) continue;
        CScanCellList& target = rows[static_cast<size_t>(rowIndex)];
        target.emplace_back();
        target.back().TakeFrom(P);
        target.back().column = j;
        target.back().row = rowIndex;
        ++stored;
      }
    };
    for (int i = 0; i < n; ++i) {
      const double y = RowY(i), yPrev = RowY(std::max(i - 1, 0));
      const auto& I = weave.families[1][i].intervals;
      if (plan && i >= bandEnd) dropBand(i);
      size_t k = 0;
      for (int j = 0; j < m; ++j) {
        CScanCell& C = (*current)[static_cast<size_t>(j)];
        C.RecyclePieces(pointPool);
        C.column = j;
        C.row = i;
        C.corner = CCutterLocation();
        C.cornerComputed = false;
        C.bottomFlag = 0;
        C.xSplitCount = 0;
        const double x = ColumnX(j), xPrev = ColumnX(std::max(j - 1, 0));
        if (j > 0) {
          // An interval beginning exactly at the corner starts here, with a piece of no length up to the corner,
          // as the set-up of the offset cells makes it: the corner is covered, so the edge must end covered.
          while (k < I.size() && I[k].lo <= x) {
            const bool startReal = I[k].lo > xPrev;
            const CScanPoint a = startReal ? EvaluatePoint({I[k].lo, y}, params, nullptr, false)
                                           : corner((*current)[static_cast<size_t>(j - 1)], xPrev, y);
            const bool endReal = I[k].hi < x;
            const CScanPoint b = endReal ? EvaluatePoint({I[k].hi, y}, params, nullptr, false) : corner(C, x, y);
            add(C.topEdge, a, startReal, b, endReal);
            if (!endReal) break;
            ++k;
          }
        }
        if (!weave.families[1][i].CoversPoint(static_cast<float>(x))) MarkOutside(C.corner);
        if (i > 0) {
          const auto& J = weave.families[0][j].intervals;
          size_t& c = columnCursor[static_cast<size_t>(j)];
          while (c < J.size() && J[c].lo <= y) {
            const bool startReal = J[c].lo > yPrev;
            const CScanPoint a = startReal ? EvaluatePoint({x, J[c].lo}, params, nullptr, false)
                                           : corner((*previous)[static_cast<size_t>(j)], x, yPrev);
            const bool endReal = J[c].hi < y;
            const CScanPoint b = endReal ? EvaluatePoint({x, J[c].hi}, params, nullptr, false) : corner(C, x, y);
            add(C.rightEdge, a, startReal, b, endReal);
            if (!endReal) break;
            ++c;
          }
        }
        if (j > 0) {
          CScanCell& L = (*current)[static_cast<size_t>(j - 1)];
          if (C.topEdge.empty() && L.cornerComputed && L.CornerInside() && C.cornerComputed && C.CornerInside())
            add(C.topEdge, {L.corner, L.cornerValue}, false, {C.corner, C.cornerValue}, false);
        }
        if (i > 0) {
          CScanCell& B = (*previous)[static_cast<size_t>(j)];
          if (C.rightEdge.empty() && B.cornerComputed && B.CornerInside() && C.cornerComputed && C.CornerInside())
            add(C.rightEdge, {B.corner, B.cornerValue}, false, {C.corner, C.cornerValue}, false);
        }
        if (!C.topEdge.empty()) RefineForAreaDetection(C.topEdge, 0, y, *this, params);
        if (!C.rightEdge.empty()) RefineForAreaDetection(C.rightEdge, 1, x, *this, params);
      }
      if (i > 0) {
        for (int j = 0; j < m; ++j)
          (*current)[static_cast<size_t>(j)].bottomFlag = (*previous)[static_cast<size_t>(j)].topEdge.empty() ? 0 : 1;
        storeRow(*previous, i - 1, false);
      }
      std::swap(current, previous);
      progress.SetProgress(static_cast<float>(i + 1) / static_cast<float>(n));
    }
    storeRow(*previous, n - 1, true);
    for (CScanCell& c : bufferA) c.RecyclePieces(pointPool);
    for (CScanCell& c : bufferB) c.RecyclePieces(pointPool);
  }
  CLogFilePtr(LogSeverity::DiagnosticFlag | LogSeverity::Information)
      .AppendText(u"Number of cells stored ")
      .AppendLong(stored)
      .AppendText(u" out of ")
      .AppendLong(static_cast<long long>(m) * n);
  return true;
}
