// Removing chord crossings after thinning: within each profile of the first set, and between the first profile
// and other geometry held in a tool box set. An entry whose chord causes a crossing is cut so that its chords
// follow its moves more closely.

#include "Geometry/Box3f.h"
#include "Geometry/Curves/Segment.h"
#include "Machining/CutterQueries/ReachIntervals.h"
#include "Machining/CutterQueries/ToolBoxIntervalQueries.h"
#include "Machining/Toolpaths/ToolpathBuilder.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/LogSink.h"

namespace {

constexpr double kBoxSetDistance = 0.0001;

// Markers and points stand for no move and have no chord.
bool HasChord(const BuilderEntry& e) {
  return e.Kind() == MoveKind::Line || e.Kind() == MoveKind::ArcXY || e.Kind() == MoveKind::Arc3D;
}

CVector2d Plan(const CVector3d& p) { return {p.x, p.y}; }

// Both corners are put at height zero, so the overlap test in `ChordsCross` depends on XY alone
// and moves at different heights can still cross.
CBox3f ChordBox(const BuilderEntry& e) {
  const CVector3d s = e.head.StartPoint(), t = e.head.EndPoint();
  return CBox3f(CVector3f(static_cast<float>(s.x), static_cast<float>(s.y), 0.0f),
                CVector3f(static_cast<float>(t.x), static_cast<float>(t.y), 0.0f));
}

// The point is on the right of the chord S->E.
bool RightOf(const CVector3d& s, const CVector3d& e, const CVector3d& p) {
  // The sign of the cross product decides. For a chord from (0, 0) to (10, 0), the point (5, -1)
  // gives -10 and is on the right; a point on the chord gives 0 and is not.
  return (e.x - s.x) * (p.y - s.y) - (e.y - s.y) * (p.x - s.x) < 0.0;
}

}  // namespace

bool ToolpathBuilder::ChordsCross(const BuilderEntry& a, const BuilderEntry& b) {
  if (!ChordBox(a).Intersects(ChordBox(b))) return false;
  const CSegment2d chordA(Plan(a.head.StartPoint()), Plan(a.head.EndPoint()));
  const CSegment2d chordB(Plan(b.head.StartPoint()), Plan(b.head.EndPoint()));
  double t = 0.0;
  if (!chordA.CrossingParameter(chordB, t)) return false;
  return t >= 0.0 && t <= 1.0;
}

// Returns 0 for no crossing, 1 for a single one with `entry` to cut, and 2 when a vertex pokes
// through a chord, with `point` set as well. Neighbours share an end point and would always seem
// to cross, so the predecessor of `r` is left out, as is the first entry against the last, which
// meet where a closed profile closes.
int ToolpathBuilder::FindSelfCrossing(BuilderProfile& profile, BuilderProfile::iterator first,
                                      BuilderProfile::iterator& entry, CVector3d& point) {
  auto found = profile.end();
  const auto last = profile.empty() ? profile.end() : std::prev(profile.end());
  for (auto r = first; r != profile.end(); ++r) {
    if (!HasChord(*r) || r == first) continue;
    const auto beforeR = std::prev(r);
    for (auto p = first; p != beforeR; ++p) {
      if (!HasChord(*p) || (r == last && p == first)) continue;
      if (!ChordsCross(*r, *p)) continue;
      if (found == profile.end()) {
        found = r;
        const auto after = r == last ? first : std::next(r);
        // When `r` and the entry after it both cross `p`, their shared vertex lies beyond `p`, so
        // `p` is the entry to cut. Otherwise the scan goes on, and a second chord crossed by the
        // same `r` makes `r` the entry to cut.
        if (after != r && HasChord(*after) && ChordsCross(*after, *p)) {
          entry = p;
          point = r->head.EndPoint();
          return 2;
        }
      } else if (found == r) {
        entry = r;
        point = p->head.StartPoint();
        return 2;
      }
    }
  }
  if (found == profile.end()) return 0;
  entry = found;
  return 1;
}

ToolpathBuilder::VertexCut ToolpathBuilder::CutEntryAtVertexCrossing(BuilderProfile& profile,
                                                                     BuilderProfile::iterator entry,
                                                                     const CVector3d& point) {
  // The start is read before the cut and the end is read again after it, so the same point is
  // judged against the old and the new chord. `entry` must therefore stay valid through
  // `CutEntryOnce`.
  const CVector3d s = entry->head.StartPoint();
  const bool right = RightOf(s, entry->head.EndPoint(), point);
  if (!CutEntryOnce(profile, entry)) return {false, false};
  return {true, RightOf(s, entry->head.EndPoint(), point) != right};
}

bool ToolpathBuilder::PipeThinToolpath(ToolBoxSet* boxSet) {
  int phaseCount = 0;
  for (std::size_t i = 0; i < firstSet.size(); ++i) {
    BuilderProfile& profile = firstSet[i];
    // Each cut changes the chords, so the search starts again from the front of the profile until
    // nothing crosses or an entry can't be cut.
    for (;;) {
      BuilderProfile::iterator entry;
      CVector3d point;
      const int found = FindSelfCrossing(profile, profile.begin(), entry, point);
      if (found == 0) break;
      bool cut;
      if (found == 1) {
        cut = CutEntryOnce(profile, entry);
        ++phaseCount;
      } else {
        const VertexCut result = CutEntryAtVertexCrossing(profile, entry, point);
        cut = result.cut;
        // A vertex cut counts towards the result only once the point has changed sides; until then
        // the next search finds it again.
        if (result.sideChanged) ++phaseCount;
      }
      const CVector3d at = entry->head.StartPoint();
      CLogFilePtr(LogSeverity::Information)
          .AppendText(u"PipeThinToolpath: Intersection found at: ")
          .AppendDouble(at.x)
          .AppendText(u", ")
          .AppendDouble(at.y);
      if (!cut) {
        CLogFilePtr(LogSeverity::Warning).AppendText(u"Failed to remove intersection. Could not split.");
        break;
      }
    }
  }

  int boxCount = 0;
  if (boxSet && !firstSet.empty()) {
    BuilderProfile& profile = firstSet.front();
    for (int passCount = 1; passCount > 0;) {
      passCount = 0;
      // Entries are collected first and cut afterwards, so the walk is not disturbed by the pieces
      // a cut inserts. Those pieces are tested in the next round, and the rounds end when one
      // makes no cut.
      std::vector<BuilderProfile::iterator> marked;
      for (auto e = profile.begin(); e != profile.end(); ++e) {
        if (!HasChord(*e)) continue;
        IntervalList intervals = MakeIntervalList();
        HitList hits = MakeHitList();
        QueryToolBoxSetAlongSegment(&intervals, &hits, Plan(e->head.StartPoint()), Plan(e->head.EndPoint()),
                                    kBoxSetDistance, boxSet, nullptr);
        bool hit = false;
        for (const CValueIndexPair& h : hits)
          for (const CInterval& band : intervals)
            if (h.value >= band.lo && h.value <= band.hi) hit = true;
        // A hit counts only where its value falls within one of the near intervals, ends included.
        if (hit && (marked.empty() || marked.back() != e)) marked.push_back(e);
      }
      for (const BuilderProfile::iterator e : marked) {
        if (CutEntryOnce(profile, e)) {
          ++passCount;
        } else {
          CLogFilePtr(LogSeverity::Warning).AppendText(u"Failed to remove intersection between different grids.");
        }
      }
      boxCount += passCount;
    }
  }
  return phaseCount + boxCount > 0;
}
