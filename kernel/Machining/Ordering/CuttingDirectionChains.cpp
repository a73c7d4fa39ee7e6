// The end of the cutting-direction stage: steep pieces of opposite sense across a shallow gap are chained
// into one piece with a break in the gap, the breaks are pulled toward the line through the breaks of the
// neighbouring frags, and every live piece is emitted as frags cut at its breaks, lengthened at both ends and
// reversed when its slope class is the one cut the other way.

#include <algorithm>
#include <cmath>

#include "Geometry/Curves/Segment.h"
#include "Machining/Ordering/FragRefurbisher.h"
#include "Machining/Toolpaths/ToolpathFrag.h"
#include "Machining/Toolpaths/ToolpathMoveIterator.h"
#include "Runtime/StopPoll.h"

namespace {

bool IsSteep(std::int32_t kind) { return kind == PieceKind::Rising || kind == PieceKind::Falling; }

double Dot(const CVector3d& a, const CVector3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Indices of the pieces that head a chain. Absorbed pieces can still hold a break, so hasBreaks
// has to be tested as well as the list.
std::vector<int> PiecesWithBreaks(const std::vector<DirectionPiece>& pieces) {
  std::vector<int> indices;
  for (std::size_t i = 0; i < pieces.size(); ++i)
    if (pieces[i].hasBreaks == 1 && !pieces[i].breaks.empty()) indices.push_back(static_cast<int>(i));
  return indices;
}

}  // namespace

// Joins each steep piece to the next one when a live piece lies between them. For Rising, Shallow,
// Falling, Shallow, Rising, the first piece ends up spanning all five with two breaks, one halfway
// along each shallow gap. The other pieces become Deleted or Absorbed but stay in the table, so
// indices remain valid.
void FragRefurbisher::ChainSteepPieces(const EntityList& frags) {
  for (int i = 0; i < frags.GetCount(); ++i) {
    PollStop();
    std::vector<DirectionPiece>& pieces = pieces_.at(static_cast<std::size_t>(i));
    const int n = static_cast<int>(pieces.size());
    EvaluatorHolder<EvaToolpathFrag> evaluator;
    for (int x = 0; x < n; ++x) {
      if (pieces[static_cast<std::size_t>(x)].kind == PieceKind::Deleted) continue;
      int y = x + 1;
      while (y < n && !IsSteep(pieces[static_cast<std::size_t>(y)].kind)) ++y;
      bool gap = false;
      for (int j = x + 1; j < y && y < n; ++j) gap = gap || pieces[static_cast<std::size_t>(j)].kind != PieceKind::Deleted;
      DirectionPiece& px = pieces[static_cast<std::size_t>(x)];
      // With no steep piece ahead, or nothing live in between, there is no gap to break in.
      // Clearing hasBreaks here also takes the last absorbed piece of a chain out of
      // PiecesWithBreaks.
      if (y == n || !gap) {
        px.hasBreaks = 0;
        continue;
      }
      if (!evaluator) evaluator = EvaluatorOf(frags[i]);
      DirectionPiece& py = pieces[static_cast<std::size_t>(y)];
      DirectionBreak at;
      // The gap ends must be read before py.start is overwritten further down.
      at.gapStart = px.end;
      at.gapEnd = py.start;
      double half = evaluator->LengthBetween(at.gapStart, at.gapEnd) * 0.5;
      at.at = evaluator->OffsetPosition(at.gapStart, &half);
      // The head of the chain: x itself, or the piece that absorbed it.
      int head = x;
      if (px.kind == PieceKind::Absorbed) {
        // Everything between an absorbed piece and its head was marked Deleted when the two were
        // chained, so the first piece going back that is not Deleted is the head.
        head = x - 1;
        while (head > 0 && pieces[static_cast<std::size_t>(head)].kind == PieceKind::Deleted) --head;
        px.breaks.clear();
      } else {
        px.hasBreaks = 1;
      }
      DirectionPiece& ph = pieces[static_cast<std::size_t>(head)];
      ph.breaks.push_back(at);
      ph.end = py.end;
      for (int j = head + 1; j < y; ++j) {
        pieces[static_cast<std::size_t>(j)].kind = PieceKind::Deleted;
        pieces[static_cast<std::size_t>(j)].hasBreaks = 0;
      }
      py.kind = PieceKind::Absorbed;
      py.hasBreaks = 1;
      if (head == x) py.start = ph.start;
      py.breaks.push_back(ph.breaks.back());
    }
  }
}

// Shifts the first break of each chained piece toward the line between the matching breaks of the
// previous and next frag. The first and last frags have no pair of neighbours and keep their
// breaks. Changes are made in place, so frag i + 1 already sees the new break of frag i within the
// same round.
void FragRefurbisher::MoveBreaks(const EntityList& frags) {
  if (!(options_.linkDMMoveBreaks < kNoBreakMoving)) return;
  const int count = frags.GetCount();
  double smallest = kNoBreakMoving;
  // Counting starts at 1, so a setting of 5 allows at most 4 rounds.
  for (int r = 1; r < options_.linkDMMoveIteration; ++r) {
    double largest = 0.0;
    for (int i = 1; i + 1 < count; ++i) {
      PollStop();
      const std::vector<int> before = PiecesWithBreaks(pieces_.at(static_cast<std::size_t>(i - 1)));
      const std::vector<int> own = PiecesWithBreaks(pieces_.at(static_cast<std::size_t>(i)));
      const std::vector<int> after = PiecesWithBreaks(pieces_.at(static_cast<std::size_t>(i + 1)));
      // Breaks are paired by their position k in the three lists, which works only if all three
      // have the same length.
      if (before.size() != own.size() || after.size() != own.size()) continue;
      EvaluatorHolder<EvaToolpathFrag> evaluator;
      for (std::size_t k = 0; k < own.size(); ++k) {
        const CVector3d p = pieces_[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(before[k])].breaks[0].at.point;
        const CVector3d q = pieces_[static_cast<std::size_t>(i + 1)][static_cast<std::size_t>(after[k])].breaks[0].at.point;
        DirectionBreak& moved = pieces_[static_cast<std::size_t>(i)][static_cast<std::size_t>(own[k])].breaks[0];
        // The line through the neighbours' breaks against the gap.
        const auto [s, t] = ClosestLineParameters(p, q, moved.gapStart.point, moved.gapEnd.point, 1e-8);
        // Both closest points must fall inside their segments, otherwise the break stays where it
        // is. The negated form also rejects NaN.
        if (!(s >= 0.0 && s <= 1.0 && t >= 0.0 && t <= 1.0)) continue;
        const CVector3d target = p == q ? p : p + (q - p) * s;
        if (!evaluator) evaluator = EvaluatorOf(frags[i]);
        ToolpathMoveIterator it;
        it.OpenBetween(*evaluator, moved.gapStart, moved.gapEnd);
        do {
          if (!it.move.valid) continue;
          const CVector3d along = it.move.end - it.move.start;
          // Projects the target onto the move's chord: for a move from (0,0,0) to (10,0,0) and
          // target (4,3,0) the ratio is 40/100 = 0.4. The first move with a ratio in 0..1 takes
          // the break. A zero-length move gives 0/0, which the negated test below skips.
          const double ratio = Dot(target - it.move.start, along) / Dot(along, along);
          if (!(ratio >= 0.0 && ratio <= 1.0)) continue;
          const CVector3d onMove = it.move.start + along * ratio;
          const CVector3d shift = onMove - moved.at.point;
          largest = std::max(largest, std::sqrt(Dot(shift, shift)));
          moved.at = it.PositionOfPoint(onMove);
          break;
        } while (it.Next());
      }
    }
    // Rounds stop once the largest shift of some round is down to the limit: with 0.01, shifts of
    // 0.5, 0.05 and 0.008 end after the third.
    smallest = std::min(smallest, largest);
    if (!(smallest > options_.linkDMMoveBreaks)) break;
  }
}

// Lengthens a part at both ends, except where it already begins or ends at the frag's own end. An
// empty part is left alone, since extending it would turn it into a real cut.
void FragRefurbisher::ExtendPiece(EvaToolpathFrag& evaluator, CToolpathFragEnd& start, CToolpathFragEnd& end) const {
  if (start.Equals(end)) return;
  const CToolpathFrag& frag = evaluator.Frag();
  if (!start.Equals(frag.GetStartEnd())) {
    double distance = -options_.linkDMExtendStart;
    start = evaluator.OffsetPosition(start, &distance);
  }
  if (!end.Equals(frag.GetEndEnd())) {
    double distance = options_.linkDMExtendEnd;
    end = evaluator.OffsetPosition(end, &distance);
  }
}

void FragRefurbisher::EmitDirectionPieces(const EntityList& frags, EntityList& next) {
  const std::int32_t reversal = options_.linkDownMilling ? PieceKind::Rising : PieceKind::Falling;
  for (int i = 0; i < frags.GetCount(); ++i) {
    const std::vector<DirectionPiece>& pieces = pieces_.at(static_cast<std::size_t>(i));
    EvaluatorHolder<EvaToolpathFrag> evaluator = EvaluatorOf(frags[i]);
    bool emitted = false;
    for (const DirectionPiece& piece : pieces) {
      // The stretch of these pieces is already covered by a chain head or a merged neighbour;
      // emitting them would cut it twice.
      if (piece.kind == PieceKind::Deleted || piece.kind == PieceKind::Absorbed) continue;
      emitted = true;
      CToolpathFragEnd from = piece.start;
      std::int32_t kind = piece.kind;
      bool wraps = piece.wraps != 0;
      for (std::size_t b = 0; b <= piece.breaks.size(); ++b) {
        const CToolpathFragEnd to = b < piece.breaks.size() ? piece.breaks[b].at : piece.end;
        CToolpathFragEnd start = from, end = to;
        ExtendPiece(*evaluator, start, end);
        EmitPiece(*evaluator, start, end, kind == reversal, next, wraps);
        // The next part starts at the unextended break, cut the other way up.
        from = to;
        kind = kind == PieceKind::Rising ? PieceKind::Falling : PieceKind::Rising;
        // The closing point lies before the first break, so just the first part can cross it.
        wraps = false;
      }
    }
    // A frag whose pieces are all dead, such as one without a valid move, is passed on unchanged
    // instead of being lost.
    if (!emitted) next.Add(frags[i]);
  }
}
