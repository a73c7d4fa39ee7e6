// The cutting-direction pieces of each frag: stretches of one slope class, then joined across the closing
// point of closed frags, small pieces merged into their neighbours, runs of one class merged and shallow
// ends absorbed. Only the piece table changes here.

#include <algorithm>

#include "Machining/Ordering/FragRefurbisher.h"
#include "Machining/Toolpaths/ToolpathFrag.h"
#include "Machining/Toolpaths/ToolpathMoveIterator.h"
#include "Runtime/StopPoll.h"

namespace {

bool IsLive(const DirectionPiece& p) { return p.kind != PieceKind::Deleted; }
bool IsSteep(const DirectionPiece& p) { return p.kind == PieceKind::Rising || p.kind == PieceKind::Falling; }

// Index of the first piece not marked Deleted, or -1 when there is none; merged pieces stay in the
// vector, so front() may be a dead one.
int FirstLive(const std::vector<DirectionPiece>& pieces) {
  for (std::size_t i = 0; i < pieces.size(); ++i)
    if (IsLive(pieces[i])) return static_cast<int>(i);
  return -1;
}

int LastLive(const std::vector<DirectionPiece>& pieces) {
  for (std::size_t i = pieces.size(); i-- > 0;)
    if (IsLive(pieces[i])) return static_cast<int>(i);
  return -1;
}

DirectionPiece MakePiece(const CToolpathFragEnd& start, const CToolpathFragEnd& end, std::int32_t kind) {
  DirectionPiece piece;
  piece.start = piece.originalStart = start;
  piece.end = piece.originalEnd = end;
  piece.kind = kind;
  return piece;
}

}  // namespace

// Splits each frag wherever the slope class of its moves changes. Tables are appended in the order
// of frags, and the later stages rely on pieces_[i] belonging to frags[i], so pieces_ has to be
// empty on entry and the list must keep its order.
void FragRefurbisher::ClassifyPieces(const EntityList& frags) {
  const double shallow = options_.linkDMShallowSlope;
  for (const CEntityKey key : frags) {
    PollStop();
    const EvaluatorHolder<EvaToolpathFrag> evaluator = EvaluatorOf(key);
    std::vector<DirectionPiece> pieces;
    CToolpathFragEnd pieceStart = evaluator->Frag().GetStartEnd(), last;
    // Deleted stands for "no move seen yet". A frag without a valid move therefore gets a single
    // Deleted piece, which the later stages skip.
    std::int32_t previous = PieceKind::Deleted;
    ToolpathMoveIterator it;
    it.Open(*evaluator, false);
    do {
      if (!it.move.valid) continue;
      // A slope equal to the limit still counts as shallow.
      const std::int32_t kind = it.GetSlope() <= shallow ? PieceKind::Shallow
                                : it.move.end.z > it.move.start.z ? PieceKind::Rising
                                                                  : PieceKind::Falling;
      last = it.PositionOfPoint(it.move.end);
      if (kind != previous && previous != PieceKind::Deleted) {
        // The new piece starts exactly where the old one ends, at the start of the first move of
        // the new class, so the pieces cover the frag without holes.
        const CToolpathFragEnd at = it.PositionOfPoint(it.move.start);
        pieces.push_back(MakePiece(pieceStart, at, previous));
        pieceStart = at;
      }
      previous = kind;
    } while (it.Next());
    pieces.push_back(MakePiece(pieceStart, last, previous));
    pieces_.push_back(std::move(pieces));
  }
}

// The start point of a closed frag is arbitrary, so a stretch running through it shows up as two
// pieces. They are joined if their classes match or one is shallow. With pieces 0-30 Rising, 30-80
// Falling and 80-100 Rising, the first becomes 80 to 30 through the closing point, with wraps set,
// and the last is Deleted.
void FragRefurbisher::JoinAcrossClosure(const EntityList& frags) {
  for (int i = 0; i < frags.GetCount(); ++i) {
    PollStop();
    std::vector<DirectionPiece>& pieces = pieces_.at(static_cast<std::size_t>(i));
    if (pieces.size() < 2) continue;
    {
      const CEntityHolderR<CToolpathFrag> frag(database_, frags[i], true);
      if (!frag->closed) continue;
    }
    const int f = FirstLive(pieces), l = LastLive(pieces);
    if (f < 0 || f == l) continue;
    DirectionPiece& first = pieces[static_cast<std::size_t>(f)];
    DirectionPiece& last = pieces[static_cast<std::size_t>(l)];
    if (first.kind != last.kind && first.kind != PieceKind::Shallow && last.kind != PieceKind::Shallow) continue;
    first.start = last.start;
    first.originalStart = last.originalStart;
    first.wraps = 1;
    if (first.kind == PieceKind::Shallow) first.kind = last.kind;
    last.kind = PieceKind::Deleted;
  }
}

// The order matters. Removing small pieces leaves neighbours of the same class for MergeRuns to
// join. After that, successive steep pieces have opposite senses, which EmitDirectionPieces relies
// on when it flips the class at every break. Shallow ends go before chaining, so that shallow
// pieces remain just between steep ones.
void FragRefurbisher::MergePieces(const EntityList& frags) {
  MergeSmallPieces(frags);
  MergeRuns(frags);
  AbsorbShallowEnds(frags);
  ChainSteepPieces(frags);
}

// Deletes pieces too short to cut separately and gives their stretch to the live neighbours.
// Neighbours grow as the loop goes on, so a later piece is measured with what it has already
// gained.
void FragRefurbisher::MergeSmallPieces(const EntityList& frags) {
  const double extension = std::max(options_.linkDMExtendStart, options_.linkDMExtendEnd);
  for (int i = 0; i < frags.GetCount(); ++i) {
    PollStop();
    std::vector<DirectionPiece>& pieces = pieces_.at(static_cast<std::size_t>(i));
    const EvaluatorHolder<EvaToolpathFrag> evaluator = EvaluatorOf(frags[i]);
    const CToolpathFrag& frag = evaluator->Frag();
    const double fragLength = evaluator->GetLength();
    const int n = static_cast<int>(pieces.size());
    for (int k = 0; k < n; ++k) {
      DirectionPiece& p = pieces[static_cast<std::size_t>(k)];
      if (!IsLive(p)) continue;
      double length;
      if (p.wraps) {
        length = p.end.Equals(frag.GetEndEnd()) && p.start.Equals(frag.GetStartEnd())
                     ? fragLength
                     : fragLength - evaluator->LengthBetween(p.end, p.start);
      } else {
        length = evaluator->LengthBetween(p.start, p.end);
      }
      // Counted afresh for each piece because earlier passes delete some. With at least two live
      // pieces one neighbour is certain to exist, so before is valid whenever after is not.
      const int live = static_cast<int>(std::count_if(pieces.begin(), pieces.end(), IsLive));
      // linkDMMergePercentage is compared with a plain ratio, so 0.05 means five hundredths of the
      // frag's length.
      if (live < 2 || !(length <= extension || length / fragLength <= options_.linkDMMergePercentage)) continue;
      int before = -1, after = -1;
      for (int j = k - 1; j >= 0 && before < 0; --j)
        if (IsLive(pieces[static_cast<std::size_t>(j)])) before = j;
      for (int j = k + 1; j < n && after < 0; ++j)
        if (IsLive(pieces[static_cast<std::size_t>(j)])) after = j;
      if (after < 0) {
        DirectionPiece& previous = pieces[static_cast<std::size_t>(before)];
        previous.end = p.end;
        previous.originalEnd = p.originalEnd;
        previous.wraps = p.wraps;
      } else if (before < 0) {
        DirectionPiece& following = pieces[static_cast<std::size_t>(after)];
        following.start = p.start;
        following.originalStart = p.originalStart;
        following.wraps = p.wraps;
      } else {
        // Both neighbours meet in the middle of the deleted piece: lengths 40, 4 and 30 become 42
        // and 32. Their original ends are left as they were.
        double half = length * 0.5;
        const CToolpathFragEnd middle = evaluator->OffsetPosition(p.start, &half);
        pieces[static_cast<std::size_t>(after)].start = middle;
        pieces[static_cast<std::size_t>(before)].end = middle;
      }
      p.kind = PieceKind::Deleted;
    }
  }
}

// Joins pieces of one class into a single piece. If the frag has any steep piece, shallow ones do
// not end a run: in Rising, Shallow, Rising, Falling the first three become one Rising piece.
// Without steep pieces the class of each live piece decides.
void FragRefurbisher::MergeRuns(const EntityList& frags) {
  for (int i = 0; i < frags.GetCount(); ++i) {
    PollStop();
    std::vector<DirectionPiece>& pieces = pieces_.at(static_cast<std::size_t>(i));
    const int n = static_cast<int>(pieces.size());
    const bool steepRuns = std::any_of(pieces.begin(), pieces.end(), IsSteep);
    const auto opens = [&](const DirectionPiece& p) { return steepRuns ? IsSteep(p) : IsLive(p); };
    int k = 0;
    while (k < n) {
      if (!IsLive(pieces[static_cast<std::size_t>(k)])) {
        ++k;
        continue;
      }
      int l = k;
      while (l < n && !opens(pieces[static_cast<std::size_t>(l)])) ++l;
      if (l == n) break;
      const std::int32_t c = pieces[static_cast<std::size_t>(l)].kind;
      const auto endsRun = [&](const DirectionPiece& p) {
        return steepRuns ? IsSteep(p) && p.kind != c : IsLive(p) && p.kind != c;
      };
      int m = l;
      while (m + 1 < n && !endsRun(pieces[static_cast<std::size_t>(m + 1)])) ++m;
      while (m > l && !IsLive(pieces[static_cast<std::size_t>(m)])) --m;
      bool sameKind = false;
      for (int j = l + 1; j <= m; ++j) sameKind = sameKind || pieces[static_cast<std::size_t>(j)].kind == c;
      // Without a second piece of class c there is nothing to join. Rising, Shallow, Falling stays
      // as it is, which leaves the gap for ChainSteepPieces.
      if (m > l && sameKind) {
        DirectionPiece& run = pieces[static_cast<std::size_t>(m)];
        const DirectionPiece& head = pieces[static_cast<std::size_t>(l)];
        run.start = head.start;
        run.originalStart = head.originalStart;
        run.wraps = head.wraps;
        run.kind = c;
        for (int j = l; j < m; ++j) {
          pieces[static_cast<std::size_t>(j)].kind = PieceKind::Deleted;
          pieces[static_cast<std::size_t>(j)].hasBreaks = 0;
        }
      }
      // Starting again anywhere up to l finds the same run.
      k = l + 1;
    }
  }
}

// Gives a shallow stretch at either end of the frag to the nearest steep piece, since it has no
// steep piece on its other side to be chained with. Shallow, Rising, Shallow becomes one Rising
// piece over the whole length.
void FragRefurbisher::AbsorbShallowEnds(const EntityList& frags) {
  for (int i = 0; i < frags.GetCount(); ++i) {
    PollStop();
    std::vector<DirectionPiece>& pieces = pieces_.at(static_cast<std::size_t>(i));
    const int n = static_cast<int>(pieces.size());
    const int f = FirstLive(pieces), l = LastLive(pieces);
    // A single live piece is kept whatever its class, so a wholly shallow frag still has something
    // to emit.
    if (f < 0 || f >= l) continue;
    if (!IsSteep(pieces[static_cast<std::size_t>(f)])) {
      int s = f + 1;
      while (s < n && !IsSteep(pieces[static_cast<std::size_t>(s)])) ++s;
      if (s == n) s = n - 1;
      pieces[static_cast<std::size_t>(s)].start = pieces[static_cast<std::size_t>(f)].start;
      pieces[static_cast<std::size_t>(s)].originalStart = pieces[static_cast<std::size_t>(f)].originalStart;
      for (int j = f; j < s; ++j) pieces[static_cast<std::size_t>(j)].kind = PieceKind::Deleted;
    }
    // l is still the last live piece here, because the step above deletes only pieces before s.
    if (!IsSteep(pieces[static_cast<std::size_t>(l)])) {
      int s = l - 1;
      while (s > 0 && !IsSteep(pieces[static_cast<std::size_t>(s)])) --s;
      pieces[static_cast<std::size_t>(s)].end = pieces[static_cast<std::size_t>(l)].end;
      pieces[static_cast<std::size_t>(s)].originalEnd = pieces[static_cast<std::size_t>(l)].originalEnd;
      for (int j = s + 1; j <= l; ++j) pieces[static_cast<std::size_t>(j)].kind = PieceKind::Deleted;
    }
  }
}
