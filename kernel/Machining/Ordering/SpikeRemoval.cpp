// Spikes: stretches of steep moves in a pass, cut out anywhere or only near the pass's ends. Frags of level
// toolpaths are never cut.

#include <cmath>
#include <utility>

#include "Machining/Ordering/FragRefurbisher.h"
#include "Machining/Toolpaths/ToolpathFrag.h"
#include "Machining/Toolpaths/ToolpathMoveIterator.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/Entities/TessBoundary.h"

namespace {

bool SamePoint(const CToolpathFragEnd& a, const CToolpathFragEnd& b) { return a.point == b.point; }

// The length along the frag of the iterator's current move.
double CurrentMoveLength(const EvaToolpathFrag& evaluator, ToolpathMoveIterator& it) {
  const FragMove& m = it.move;
  if (m.straight && !m.planarArc && !m.verticalArc) {
    const CVector3d d = m.end - m.start;
    return std::sqrt(d.Dot(d));
  }
  CToolpathFragEnd from = it.PositionOfPoint(m.start), to = it.PositionOfPoint(m.end);
  if (it.IsReversed() != evaluator.Frag().reversed) std::swap(from, to);
  return evaluator.LengthBetween(from, to);
}

}  // namespace

void FragRefurbisher::RemoveSpikes(EvaToolpathFrag& evaluator, EntityList& out) {
  const CToolpathFrag& frag = evaluator.Frag();
  if (evaluator.IsFlatKind()) {
    out.Add(evaluator.Entity()->Key());
    return;
  }
  const double limit = options_.linkRFMaxSpikeAngle;
  // A reversed frag is always replaced by a new one, even without a spike.
  const bool keepWhole = !frag.reversed;
  ToolpathMoveIterator it;
  it.Open(evaluator, false);
  CToolpathFragEnd pieceStart = it.GetStartPosition(), prevEnd, saved;
  bool inSpike = false, first = true, wraps = false;
  do {
    if (!it.move.valid) continue;
    if (it.GetSlope() >= limit) {
      if (inSpike) {
        pieceStart = it.PositionOfPoint(it.move.end);
      } else if (first) {
        inSpike = true;
      } else if (frag.closed && pieceStart.Equals(frag.GetStartEnd())) {
        // Held back, to be joined to the last piece across the closing point.
        saved = prevEnd;
        wraps = true;
        inSpike = true;
      } else {
        EmitPiece(evaluator, pieceStart, prevEnd, false, out, false, keepWhole);
        inSpike = true;
      }
    } else if (inSpike) {
      pieceStart = it.PositionOfPoint(it.move.start);
      inSpike = false;
    }
    prevEnd = it.PositionOfPoint(it.move.end);
    first = false;
  } while (it.Next());
  if (!inSpike) {
    const CToolpathFragEnd pieceEnd = wraps ? saved : it.GetEndPosition();
    if (!SamePoint(pieceStart, pieceEnd) || frag.closed)
      EmitPiece(evaluator, pieceStart, pieceEnd, false, out, wraps, keepWhole);
  } else if (wraps) {
    // The pass ends inside a spike: the held-back first piece stands on its own.
    EmitPiece(evaluator, frag.GetStartEnd(), saved, false, out, false, keepWhole);
  }
}

CToolpathFragEnd FragRefurbisher::FindEndSpike(const EvaToolpathFrag& evaluator, ToolpathMoveIterator& it) {
  const double limit = options_.linkRFMaxSpikeAngle;
  const double searchLength = options_.linkRFMaxSpikeSearchLength;
  double travelled = 0.0;
  int counted = 0;
  do {
    if (it.move.valid) {
      if (it.GetSlope() >= limit) {
        do {
          if (it.move.valid && it.GetSlope() < limit) return it.PositionOfPoint(it.move.start);
        } while (it.Next());
        return it.GetStartPosition();
      }
      travelled += CurrentMoveLength(evaluator, it);
      ++counted;
    }
    if (!it.Next()) break;
  } while (travelled < searchLength || counted == 0);
  return it.GetStartPosition();
}

void FragRefurbisher::RemoveEndSpikes(EvaToolpathFrag& evaluator, EntityList& out) {
  const CToolpathFrag& frag = evaluator.Frag();
  if (frag.closed || evaluator.IsFlatKind()) {
    out.Add(evaluator.Entity()->Key());
    return;
  }
  ToolpathMoveIterator forward, backward;
  forward.Open(evaluator, false);
  CToolpathFragEnd newStart = FindEndSpike(evaluator, forward);
  backward.Open(evaluator, true);
  CToolpathFragEnd newEnd = FindEndSpike(evaluator, backward);
  bool inOrder;
  {
    const CEntityHolderR<CTessToolpath> toolpath(database_, frag.sourceKey, true);
    inOrder = IsNotAfterOnFrag(frag, *toolpath.get(), newStart, newEnd);
  }
  if (!inOrder) {
    // The two trims overlap: only the shorter stays, the start trim at equal lengths.
    const double a = evaluator.LengthBetween(frag.GetStartEnd(), newStart);
    const double b = evaluator.LengthBetween(newEnd, frag.GetEndEnd());
    if (a <= b) {
      newEnd = frag.GetEndEnd();
    } else {
      newStart = frag.GetStartEnd();
    }
  }
  EmitPiece(evaluator, newStart, newEnd, false, out, false);
}
