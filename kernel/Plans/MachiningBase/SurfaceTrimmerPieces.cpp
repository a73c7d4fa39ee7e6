// The surface trimmer's treatment of one path: a coarse and a fine touch search, touching pieces joined across
// short excursions, extended, united and joined over small gaps, then the touching pieces or the rest kept.
// Pieces are handled as stretches of length along the path; a stretch of a closed path may run on past its
// closing point (its end beyond the path length), and its frag ends are the ones the search found.

#include <algorithm>

#include "Database/EntityDatabase.h"
#include "Machining/Toolpaths/FragCreation.h"
#include "Plans/MachiningBase/MachiningBaseEvaluators.h"
#include "Plans/MachiningBase/MachiningPlanTypes.h"
#include "Plans/MachiningBase/MachiningBaseTrimmer.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/Ids.h"

namespace {

// Lengths decide order and joining, while the frag ends travel along unchanged, so a piece is made
// again without turning a length back into a position.
struct Stretch {
  double from = 0.0, to = 0.0;  // along the path; `to` beyond the length runs over the closing point
  CToolpathFragEnd a, b;
};

// Turns pieces into stretches and back. It keeps a reference to the view, which must outlive it,
// and reads the length and closedness once.
class PathStretches {
public:
  explicit PathStretches(FragPathView& view) : view_(view), length_(view.Length()), closed_(view.IsClosed()) {}

  // The path's two ends give exactly 0 and the length without measuring, since later steps compare
  // with those values exactly.
  double At(const CToolpathFragEnd& p) {
    if (p.Equals(view_.StartPosition())) return 0.0;
    if (p.Equals(view_.EndPosition())) return length_;
    return view_.DistanceAlong(view_.StartPosition(), p);
  }
  Stretch Of(const TrimPiece& piece) {
    Stretch s{At(piece.a), At(piece.b), piece.a, piece.b};
    // On a closed path of length 100, a piece from 90 to 10 becomes 90 to 110.
    if (closed_ && s.to < s.from) s.to += length_;
    return s;
  }
  std::vector<Stretch> Of(const std::vector<TrimPiece>& pieces) {
    std::vector<Stretch> out;
    out.reserve(pieces.size());
    for (const TrimPiece& p : pieces) out.push_back(Of(p));
    std::stable_sort(out.begin(), out.end(), [](const Stretch& x, const Stretch& y) { return x.from < y.from; });
    return out;
  }
  Stretch Whole() const { return {0.0, length_, view_.StartPosition(), view_.EndPosition()}; }
  bool CoversPath(const Stretch& s) const { return s.to - s.from >= length_; }

  // Runs closer than `gap` (overlapping ones for a negative gap) become one; on a closed path also the last
  // with the first across the closing point.
  std::vector<Stretch> Join(std::vector<Stretch> runs, double gap, bool strict) {
    // With `strict` the gap is ignored and only touching or overlapping runs join. The runs must
    // come sorted by start, as each is compared only with the last one joined.
    const auto joins = [&](double end, double next) { return strict ? next <= end : next - end <= gap; };
    std::vector<Stretch> out;
    for (const Stretch& s : runs) {
      if (!out.empty() && joins(out.back().to, s.from)) {
        if (s.to > out.back().to) out.back().to = s.to, out.back().b = s.b;
        continue;
      }
      out.push_back(s);
    }
    // On a closed path of length 100 with gap 5, runs 5 to 20 and 90 to 102 join, since 105 - 102
    // = 3, and become one run 90 to 120. It stays at the front, so the result is no longer sorted
    // by start.
    if (closed_ && out.size() > 1 && joins(out.back().to, out.front().from + length_)) {
      Stretch& first = out.front();
      const Stretch last = out.back();
      out.pop_back();
      if (last.to - length_ > first.to) first.to = last.to - length_, first.b = last.b;
      first.from = last.from, first.a = last.a;
      first.to += length_;
    }
    // One run as long as the path makes all the others redundant.
    for (const Stretch& s : out)
      if (CoversPath(s)) return {Whole()};
    return out;
  }

  std::vector<TrimPiece> Pieces(const std::vector<Stretch>& stretches) const {
    std::vector<TrimPiece> out;
    out.reserve(stretches.size());
    // A covering stretch may start anywhere on a closed path, so it is written with the path's own
    // start and end.
    for (const Stretch& s : stretches) out.push_back(CoversPath(s) ? TrimPiece{Whole().a, Whole().b} : TrimPiece{s.a, s.b});
    return out;
  }

  double Length() const { return length_; }
  bool Closed() const { return closed_; }
  FragPathView& View() { return view_; }

private:
  FragPathView& view_;
  double length_;
  bool closed_;
};

}  // namespace

EntityList SurfaceTrimmer::TrimPassList(const EntityList& passes, CProgressScope& progress) {
  // Without set-up, or in pass-through, the passes come back as given, with no copies made.
  if (passThrough || !plan) return passes;
  EntityList kept(false);
  for (const CEntityKey& key : passes.Elements()) kept.Merge(TrimFrag(key, progress));
  return kept;
}

EntityList SurfaceTrimmer::TrimFrag(const CEntityKey& frag, CProgressScope& progress) {
  FragPathView view(database, frag);
  std::vector<TrimPiece> pieces;
  int crossing = -1;
  ComputePieces(view, pieces, &crossing, progress);
  return MakePieceFrags(view, pieces, crossing);
}

std::vector<std::vector<TrimPiece>> SurfaceTrimmer::TrimProfiles(const CMsArrayView& points,
                                                                 const std::vector<CGridCView>& polylines,
                                                                 CProgressScope& progress) {
  std::vector<std::vector<TrimPiece>> kept;
  const std::size_t n = polylines.size();
  for (std::size_t i = 0; i < n; ++i) {
    CProgressScope stage = CProgressScope::ConstructStage(
        progress, MessageId::DropCutterPointsStage, static_cast<float>(i + 1) / static_cast<float>(n));
    kept.push_back(TrimProfile(points, polylines, i, stage));
  }
  return kept;
}

std::vector<TrimPiece> SurfaceTrimmer::TrimProfile(const CMsArrayView& points, const std::vector<CGridCView>& polylines,
                                                   std::size_t index, CProgressScope& progress) {
  // A polyline of fewer than two points has no moves to test; TrimProfiles still adds its empty
  // list, so results stay in step with the polylines.
  if (CGridCCursor(polylines[index]).Count() < 2) return {};
  FragPathView view(points, polylines.data(), static_cast<int>(polylines.size()), static_cast<int>(index));
  std::vector<TrimPiece> pieces;
  int crossing = -1;
  ComputePieces(view, pieces, &crossing, progress);
  return pieces;
}

// `fine` holds touching pieces up to the complement step. `crossing` and `orderWrap` describe the
// current list of pieces, so each step that rebuilds the list has to refresh them before the next
// one reads them.
void SurfaceTrimmer::ComputePieces(FragPathView& view, std::vector<TrimPiece>& kept, int* crossing,
                                   CProgressScope& progress) {
  kept.clear();
  *crossing = -1;
  if (!plan) return;
  const std::vector<TrimPiece> whole{{view.StartPosition(), view.EndPosition()}};
  std::vector<TrimPiece> coarse;
  if (coarseSearch) {
    CProgressScope stage = CProgressScope::ConstructStage(progress, MessageId::FindInsideStage, 0.4f);
    FindInsidePieces(view, coarse, whole, 1, stage);
  } else {
    // Without the coarse search the whole path is the one interval, and Defragment may then bridge
    // gaps anywhere on it.
    coarse = whole;
  }
  std::vector<TrimPiece> fine;
  {
    CProgressScope stage = CProgressScope::ConstructStage(progress, MessageId::FindInsideStage, 0.8f);
    FindInsidePieces(view, fine, coarse, 0, stage);
  }
  int orderWrap = -1;
  if (!fine.empty()) Defragment(view, coarse, fine);
  view.FindWrapPieces(fine, &orderWrap, crossing);
  ExtendPieces(view, fine, crossing, &orderWrap);
  // Mode 0 first unites pieces the extension made overlap; mode 1 then closes the small gaps left.
  MergePieces(view, fine, crossing, &orderWrap, 0);
  if (joinGaps > 0.0) MergePieces(view, fine, crossing, &orderWrap, 1);
  // Copied before either list is complemented, so one holds the touching pieces and the other the
  // rest. With 30 to 50 touching on an open path of 100, `keepExterior` keeps 0 to 30 and 50 to
  // 100 and records 30 to 50; otherwise it is the reverse.
  std::vector<TrimPiece> other = fine;
  int otherCrossing = *crossing, otherWrap = orderWrap;
  if (keepExterior) {
    ComplementPieces(view, fine, crossing, &orderWrap);
  } else {
    ComplementPieces(view, other, &otherCrossing, &otherWrap);
  }
  if (view.IsFrag()) RecordTrimmedOut(MakePieceFrags(view, other, otherCrossing));
  kept = std::move(fine);
  piecesMade += kept.size();
}

// Joins fine stretches over gaps up to `fragmentAllowance`, but only within one coarse piece;
// stretches of different coarse pieces unite only where they touch or overlap.
void SurfaceTrimmer::Defragment(FragPathView& view, const std::vector<TrimPiece>& coarse,
                                std::vector<TrimPiece>& fine) {
  PathStretches path(view);
  const std::vector<Stretch> fineStretches = path.Of(fine);
  std::vector<Stretch> joined;
  for (const TrimPiece& piece : coarse) {
    const Stretch c = path.Of(piece);
    const bool all = path.CoversPath(c) && path.Closed();
    std::vector<Stretch> group;
    for (Stretch s : fineStretches) {
      // Lifts a stretch by one turn to compare it with a coarse piece over the closing point: at
      // length 100, 5 to 10 becomes 105 to 110 and falls in 80 to 120. Membership goes by the
      // start alone.
      if (!all && path.Closed() && s.from < c.from) s.from += path.Length(), s.to += path.Length();
      if (all || (s.from >= c.from && s.from <= c.to)) group.push_back(s);
    }
    if (group.empty()) continue;
    std::stable_sort(group.begin(), group.end(), [](const Stretch& x, const Stretch& y) { return x.from < y.from; });
    if (all && group.size() > 1) {
      // Around a whole closed path the run starts after its largest gap.
      std::size_t best = 0;
      double largest = -1.0;
      for (std::size_t k = 0; k < group.size(); ++k) {
        const Stretch& before = group[(k + group.size() - 1) % group.size()];
        // The gap before the first stretch is the one over the closing point, hence the added
        // length.
        const double gap = k == 0 ? group[0].from + path.Length() - before.to : group[k].from - before.to;
        if (gap > largest) largest = gap, best = k;
      }
      std::rotate(group.begin(), group.begin() + static_cast<std::ptrdiff_t>(best), group.end());
      // Stretches moved to the back are lifted by one turn to keep the starts rising: at length
      // 100, starts 10, 40, 80 with the largest gap before 40 become 40, 80, 110.
      for (std::size_t k = group.size() - static_cast<std::size_t>(best); k < group.size(); ++k)
        group[k].from += path.Length(), group[k].to += path.Length();
    }
    std::vector<Stretch> run;
    for (const Stretch& s : group) {
      // With an allowance of 25, 10 to 20 and 40 to 50 join to 10 to 50, while a stretch from 80
      // starts a new run.
      if (!run.empty() && s.from - run.back().to <= fragmentAllowance) {
        if (s.to > run.back().to) run.back().to = s.to, run.back().b = s.b;
      } else {
        run.push_back(s);
      }
    }
    for (Stretch& s : run) {
      // Brings the start back within the path; the end may still lie past the length.
      if (s.from >= path.Length()) s.from -= path.Length(), s.to -= path.Length();
      joined.push_back(s);
    }
  }
  std::stable_sort(joined.begin(), joined.end(), [](const Stretch& x, const Stretch& y) { return x.from < y.from; });
  fine = path.Pieces(path.Join(std::move(joined), 0.0, true));
}

// Lengthens each piece by `extension` at both ends. Pieces that now overlap are left so for
// MergePieces, but one that reaches the full length replaces the whole list.
void SurfaceTrimmer::ExtendPieces(FragPathView& view, std::vector<TrimPiece>& pieces, int* crossing, int* orderWrap) {
  if (pieces.empty() || view.IsWholePath(pieces.front())) return;
  PathStretches path(view);
  const double e = extension;
  std::vector<Stretch> extended;
  for (const TrimPiece& piece : pieces) {
    Stretch s = path.Of(piece);
    bool found = false;
    CToolpathFragEnd a = view.OffsetEnd(piece.a, -e, &found);
    bool whole = false;
    if (!found && path.Closed()) {
      double distance = -e;
      // The path has too little length before the piece, so the search goes on back from the
      // path's end. A distance left over counts as having gone all the way round. A new start at
      // 93 of 100 is held as -7 for now, so that the length of the stretch comes out right.
      a = view.PositionAtDistanceFrom(view.EndPosition(), piece.a.point, &distance);
      if (distance != 0.0) whole = true;
      else s.from = path.At(a) - path.Length();
    } else {
      s.from = found ? std::min(path.At(a), s.from) : 0.0;
    }
    CToolpathFragEnd b = view.OffsetEnd(piece.b, e, &found);
    const double reached = found ? path.At(b) : path.Length();
    // Positions are measured within one turn, so an end already past the closing point needs the
    // turn added back: at length 100, an end of 110 moved on by 5 is found at 15 and becomes 115.
    const double lap = s.to > path.Length() ? path.Length() : 0.0;
    if (reached + lap > s.to) s.to = reached + lap;
    s.a = a, s.b = b;
    if (whole || s.to - s.from >= path.Length()) {
      pieces = {TrimPiece{view.StartPosition(), view.EndPosition()}};
      *crossing = -1, *orderWrap = 0;
      return;
    }
    // Puts a start before the closing point back into the path: -7 to 20 becomes 93 to 120.
    if (s.from < 0.0) s.from += path.Length(), s.to += path.Length();
    extended.push_back(s);
  }
  std::stable_sort(extended.begin(), extended.end(), [](const Stretch& x, const Stretch& y) { return x.from < y.from; });
  pieces = path.Pieces(extended);
  view.FindWrapPieces(pieces, orderWrap, crossing);
}

// Mode 0 unites touching or overlapping pieces; the other mode also joins over gaps up to
// `joinGaps`.
void SurfaceTrimmer::MergePieces(FragPathView& view, std::vector<TrimPiece>& pieces, int* crossing, int* orderWrap,
                                 int mode) {
  if (pieces.empty() || view.IsWholePath(pieces.front())) return;
  PathStretches path(view);
  pieces = path.Pieces(path.Join(path.Of(pieces), joinGaps, mode == 0));
  view.FindWrapPieces(pieces, orderWrap, crossing);
}

// Replaces the pieces by the stretches between them: no pieces give the whole path, and the whole
// path gives none. The pieces must already be united, since only neighbours are compared.
void SurfaceTrimmer::ComplementPieces(FragPathView& view, std::vector<TrimPiece>& pieces, int* crossing,
                                      int* orderWrap) {
  if (pieces.empty()) {
    pieces = {TrimPiece{view.StartPosition(), view.EndPosition()}};
    view.FindWrapPieces(pieces, orderWrap, crossing);
    return;
  }
  if (view.IsWholePath(pieces.front())) {
    pieces.clear();
    *crossing = -1, *orderWrap = -1;
    return;
  }
  PathStretches path(view);
  // Sorted again here, because a piece joined over the closing point stands first in the list
  // although its start is late.
  const std::vector<Stretch> runs = path.Of(pieces);
  std::vector<TrimPiece> rest;
  const Stretch& first = runs.front();
  const Stretch& last = runs.back();
  if (!path.Closed() && first.from > 0.0) rest.push_back({view.StartPosition(), first.a});
  for (std::size_t i = 0; i + 1 < runs.size(); ++i)
    if (runs[i + 1].from > runs[i].to) rest.push_back({runs[i].b, runs[i + 1].a});
  if (!path.Closed()) {
    if (last.to < path.Length()) rest.push_back({last.b, view.EndPosition()});
  } else if (last.to < first.from + path.Length()) {
    // The stretch from the last run round to the first, over the closing point unless one of them touches it.
    if (first.from <= 0.0) rest.push_back({last.b, view.EndPosition()});
    else if (last.to > path.Length()) rest.insert(rest.begin(), TrimPiece{last.b, first.a});
    else if (last.to == path.Length()) rest.insert(rest.begin(), TrimPiece{view.StartPosition(), first.a});
    else rest.push_back({last.b, first.a});
  }
  pieces = std::move(rest);
  view.FindWrapPieces(pieces, orderWrap, crossing);
}

// Makes one frag per piece. `crossing` must be the index found for this same list, as it marks the
// piece copied over the closing point.
EntityList SurfaceTrimmer::MakePieceFrags(FragPathView& view, const std::vector<TrimPiece>& pieces, int crossing) {
  EntityList keys(false);
  if (!view.IsFrag()) return keys;
  for (int k = 0; k < static_cast<int>(pieces.size()); ++k) {
    const TrimPiece& piece = pieces[static_cast<std::size_t>(k)];
    // An untrimmed path keeps its own key instead of being copied.
    if (view.IsWholePath(piece)) {
      keys.Add(view.FragKey());
      continue;
    }
    keys.Add(CopyToolpathFrag(database, view.FragKey(), piece.a, piece.b, view.IsReversed(),
                              k == crossing && view.IsClosed()));
  }
  return keys;
}

// Uses `plan` unchecked; ComputePieces, which calls it, has already returned when there is none.
void SurfaceTrimmer::RecordTrimmedOut(const EntityList& frags) {
  // Only the edit plans keep what was trimmed out; the other plans let it go.
  const CEntityKey output = plan->Plan().GetOutputKey(ParameterId::TrimmedOutPasses);
  if (output.IsNull() || frags.IsEmpty()) return;
  plan->Plan().AddListToOutputCollection(ParameterId::TrimmedOutPasses, frags);
}
