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

namespace {

// Where the criterion asks for a point between two neighbours of a piece: the coordinate along the direction,
// or false when the pair needs none.
bool MidpointToProbe(const CScanPoint& p, const CScanPoint& q, int direction, const COffsetParameters& params,
                     double& along) {
  const double h = params.MinStep();
  const double d = Along(q.location, direction) - Along(p.location, direction);
  const double dz = q.location.tip.z - p.location.tip.z;
  const bool differ = IsOutside(p.location) != IsOutside(q.location);
  const bool statesDiffer = differ && std::sqrt(dz * dz + d * d) > params.endpointTolerance;
  bool normalChange = false;
  if (params.contactNormalChangeSquared != -1.0 && params.contactNormalChangeSquared > 0.0) {
    const CVector3f a = p.location.contact.NormalWithoutCutter(), b = q.location.contact.NormalWithoutCutter();
    const double x = double(a.x) - b.x, y = double(a.y) - b.y, z = double(a.z) - b.z;
    normalChange = x * x + y * y + z * z > params.contactNormalChangeSquared;
  }
  const bool verticalStep = (differ || d > params.offset) && std::fabs(dz) > params.maxVerticalStep;
  if (!(d >= h && (statesDiffer || normalChange || verticalStep))) return false;
  const double s0 = Along(p.location, direction), s1 = Along(q.location, direction);
  double m = s0 == s1 ? s0 : 0.5 * (s0 + s1);
  m = std::min(m, s1 - 0.5 * h);
  along = std::max(m, s0 + 0.5 * h);
  return true;
}

CVector2d PlaceOf(double along, int direction, double fixed) {
  return direction == 0 ? CVector2d(along, fixed) : CVector2d(fixed, along);
}

}  // namespace

void BisectForAreaDetection(CScanPiece& piece, int direction, double fixed, CAreaOffsetEngine& engine,
                            const COffsetParameters& params) {
  auto& pts = piece.points;
  if (pts.size() < 2) return;
  for (auto p = pts.begin(); std::next(p) != pts.end();) {
    const auto q = std::next(p);
    double m = 0.0;
    if (!MidpointToProbe(*p, *q, direction, params, m)) {
      p = q;
      continue;
    }
    engine.PushPoint(pts, q, engine.EvaluatePoint(PlaceOf(m, direction, fixed), params, nullptr, false));
  }
}

// Each pair's need of a midpoint depends on the pair alone, so bisecting all pairs level by level places the
// same points as bisecting each piece from its start: the points of a level are dropped and tested together,
// on every core where the plan can.
void BisectAllForAreaDetection(const std::vector<CDetectionPiece>& pieces, CAreaOffsetEngine& engine,
                               const COffsetParameters& params) {
  struct Gap {
    const CDetectionPiece* piece;
    CScanPointList::iterator p, q;
  };
  std::vector<Gap> gaps, split;
  for (const CDetectionPiece& d : pieces) {
    auto& pts = d.piece->points;
    for (auto p = pts.begin(); p != pts.end() && std::next(p) != pts.end(); ++p) gaps.push_back({&d, p, std::next(p)});
  }
  std::vector<CVector2d> places;
  std::vector<CCutterLocation> drops;
  std::vector<double> strengths;
  while (!gaps.empty()) {
    split.clear();
    places.clear();
    for (const Gap& g : gaps) {
      double m = 0.0;
      if (!MidpointToProbe(*g.p, *g.q, g.piece->direction, params, m)) continue;
      split.push_back(g);
      places.push_back(PlaceOf(m, g.piece->direction, g.piece->fixed));
    }
    gaps.clear();
    if (split.empty()) break;
    engine.plan->DropCuttersAt(places, drops);
    engine.plan->AreaStrengthsOf(drops, strengths);
    engine.dropCount += static_cast<int64_t>(places.size());
    for (size_t k = 0; k < split.size(); ++k) {
      const Gap& g = split[k];
      const auto m =
          engine.PushPoint(g.piece->piece->points, g.q, CAreaOffsetEngine::ClassifiedPoint(drops[k], strengths[k]));
      gaps.push_back({g.piece, g.p, m});
      gaps.push_back({g.piece, m, g.q});
    }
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

void SplitBisectedForAreaDetection(CScanPieceList& list, CAreaOffsetEngine& engine) {
  CScanPieceList temp;
  temp.splice(temp.end(), list);
  while (!temp.empty()) {
    CScanPiece P = std::move(temp.front());
    temp.pop_front();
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
    // The corners of a band of rows are dropped and measured together before its rows are walked, then the
    // ends of the band's covered intervals, then the bisection points of all its sides level by level: on
    // several threads where the plan can, and a band is large, so that the threads start and meet once for
    // many rows. Each point lands in its own place, so the cells are those of one thread.
    const int bandRows = std::max(1, static_cast<int>(kCornersPerDropBand / std::max(m, 1)));
    // The band's rows and the row below it, row i in slot i % slots.
    const int slots = bandRows + 1;
    std::vector<std::vector<CScanCell>> buffers(static_cast<size_t>(slots),
                                                std::vector<CScanCell>(static_cast<size_t>(m)));
    const auto cellsOf = [&](int i) -> std::vector<CScanCell>& { return buffers[static_cast<size_t>(i % slots)]; };
    std::vector<size_t> columnCursor(static_cast<size_t>(m), 0);
    std::vector<CVector2d> bandPoints;
    std::vector<int> bandCorners;  // per row of the band and column: the corner's place in bandDrops, or -1
    std::vector<CCutterLocation> bandDrops;
    std::vector<double> bandStrengths;
    std::vector<CVector2d> endPlaces;  // the band's interval ends, dropped into endPoints
    std::vector<CScanPoint*> endPoints;
    std::vector<CDetectionPiece> bandPieces;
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
      if (!cell.cornerComputed) {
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
    // A piece from a to b; an end given by its place only is dropped with the band's other ends.
    const auto add = [&](CScanPieceList& list, const CScanPoint& a, const CVector2d* aAt, const CScanPoint& b,
                         const CVector2d* bAt) {
      list.emplace_back();
      CScanPiece& piece = list.back();
      CScanPoint& first = *PushPoint(piece.points, piece.points.end(), a);
      CScanPoint& last = *PushPoint(piece.points, piece.points.end(), b);
      for (const auto& [at, point] : {std::pair{aAt, &first}, std::pair{bAt, &last}}) {
        if (!at) continue;
        endPlaces.push_back(*at);
        endPoints.push_back(point);
      }
      piece.start.kind = aAt ? 4 : 0;
      piece.end.kind = bAt ? 4 : 0;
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
    const auto buildRow = [&](int i) {
      std::vector<CScanCell>& current = cellsOf(i);
      std::vector<CScanCell>* previous = i > 0 ? &cellsOf(i - 1) : nullptr;
      const double y = RowY(i), yPrev = RowY(std::max(i - 1, 0));
      const auto& I = weave.families[1][i].intervals;
      size_t k = 0;
      for (int j = 0; j < m; ++j) {
        CScanCell& C = current[static_cast<size_t>(j)];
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
            const CVector2d lo(I[k].lo, y), hi(I[k].hi, y);
            const CScanPoint a = startReal ? CScanPoint{} : corner(current[static_cast<size_t>(j - 1)], xPrev, y);
            const bool endReal = I[k].hi < x;
            const CScanPoint b = endReal ? CScanPoint{} : corner(C, x, y);
            add(C.topEdge, a, startReal ? &lo : nullptr, b, endReal ? &hi : nullptr);
            if (!endReal) break;
            ++k;
          }
        }
        if (!weave.families[1][i].CoversPoint(static_cast<float>(x))) MarkOutside(C.corner);
        if (previous) {
          const auto& J = weave.families[0][j].intervals;
          size_t& c = columnCursor[static_cast<size_t>(j)];
          while (c < J.size() && J[c].lo <= y) {
            const bool startReal = J[c].lo > yPrev;
            const CVector2d lo(x, J[c].lo), hi(x, J[c].hi);
            const CScanPoint a = startReal ? CScanPoint{} : corner((*previous)[static_cast<size_t>(j)], x, yPrev);
            const bool endReal = J[c].hi < y;
            const CScanPoint b = endReal ? CScanPoint{} : corner(C, x, y);
            add(C.rightEdge, a, startReal ? &lo : nullptr, b, endReal ? &hi : nullptr);
            if (!endReal) break;
            ++c;
          }
        }
        if (j > 0) {
          CScanCell& L = current[static_cast<size_t>(j - 1)];
          if (C.topEdge.empty() && L.cornerComputed && L.CornerInside() && C.cornerComputed && C.CornerInside())
            add(C.topEdge, {L.corner, L.cornerValue}, nullptr, {C.corner, C.cornerValue}, nullptr);
        }
        if (previous) {
          CScanCell& B = (*previous)[static_cast<size_t>(j)];
          if (C.rightEdge.empty() && B.cornerComputed && B.CornerInside() && C.cornerComputed && C.CornerInside())
            add(C.rightEdge, {B.corner, B.cornerValue}, nullptr, {C.corner, C.cornerValue}, nullptr);
        }
        for (CScanPiece& piece : C.topEdge) bandPieces.push_back({&piece, 0, y});
        for (CScanPiece& piece : C.rightEdge) bandPieces.push_back({&piece, 1, x});
      }
    };
    for (int first = 0; first < n; first += bandRows) {
      dropBand(first);
      endPlaces.clear();
      endPoints.clear();
      bandPieces.clear();
      for (int i = bandFirst; i < bandEnd; ++i) buildRow(i);
      plan->DropCuttersAt(endPlaces, bandDrops);
      plan->AreaStrengthsOf(bandDrops, bandStrengths);
      dropCount += static_cast<int64_t>(endPlaces.size());
      for (size_t e = 0; e < endPoints.size(); ++e) *endPoints[e] = ClassifiedPoint(bandDrops[e], bandStrengths[e]);
      BisectAllForAreaDetection(bandPieces, *this, params);
      for (int i = bandFirst; i < bandEnd; ++i) {
        std::vector<CScanCell>& current = cellsOf(i);
        for (CScanCell& C : current) {
          if (!C.topEdge.empty()) SplitBisectedForAreaDetection(C.topEdge, *this);
          if (!C.rightEdge.empty()) SplitBisectedForAreaDetection(C.rightEdge, *this);
        }
        if (i > 0) {
          std::vector<CScanCell>& previous = cellsOf(i - 1);
          for (int j = 0; j < m; ++j)
            current[static_cast<size_t>(j)].bottomFlag = previous[static_cast<size_t>(j)].topEdge.empty() ? 0 : 1;
          storeRow(previous, i - 1, false);
        }
        progress.SetProgress(static_cast<float>(i + 1) / static_cast<float>(n));
      }
    }
    storeRow(cellsOf(n - 1), n - 1, true);
    for (std::vector<CScanCell>& buffer : buffers)
      for (CScanCell& c : buffer) c.RecyclePieces(pointPool);
  }
  CLogFilePtr(LogSeverity::DiagnosticFlag | LogSeverity::Information)
      .AppendText(u"Number of cells stored ")
      .AppendLong(stored)
      .AppendText(u" out of ")
      .AppendLong(static_cast<long long>(m) * n);
  return true;
}
