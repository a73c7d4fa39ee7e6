// Emission: the chosen frag goes to the output with the link entry that says how to reach it; closed frags
// are re-entered nearest the previous end, short links between closed profiles become ramps along them, and
// open area frags get the marker frags of their vertical leads.

#include <cmath>

#include "Database/EntityDatabase.h"
#include "Machining/Toolpaths/FragAdjacencyTree.h"
#include "Machining/Toolpaths/FragCreation.h"
#include "Machining/Ordering/FragOrderIndex.h"
#include "Machining/Ordering/FragOrderer.h"
#include "Machining/Toolpaths/ToolpathKinds.h"
#include "Templates/TypedDtbObjectPtrR.h"

// Puts the chosen frag into the output and works out how the tool gets there. Emit marks the frag
// as cut, re-enters a closed one near the previous end, picks the link kind and its height from
// the last emitted frag, and passes short surface links to SurfaceRampLink. The frag and its link
// entry are then appended together, so the two lists stay in step. lastEmitted_ keeps the frag as
// output and currentFrag_ the original one. pendingExit_ carries an exit marker from one call to
// the next, so frags must be emitted in their final order.
void FragOrderer::MarkEmittedInIndexes(CEntityKey p) {
  const int i = IndexOf(p);
  if (i < 0) return;
  // The old flag is tested before it is set below, so a frag emitted twice lowers its level's
  // count only once.
  if (!emitted_[static_cast<std::size_t>(i)] && levels_.HasLevels()) {
    const int level = levels_.LevelOf(p);
    if (level >= 0) --aliveInLevel_[static_cast<std::size_t>(level)];
  }
  emitted_[static_cast<std::size_t>(i)] = 1;
  if (clusterIndex_) clusterIndex_->Remove(p);
  if (initialIndex_) initialIndex_->Remove(p);
}

void FragOrderer::Emit(CEntityKey p) {
  MarkEmittedInIndexes(p);
  const FragFacts& fp = Facts(p);
  const int kind = options_.passKind;
  const bool first = lastEmitted_.IsNull();
  // The default link kind, kept for the first frag and for later ones that match none of the cases
  // below.
  bool u = fp.sourceType == ToolpathType::AreaClear || fp.sourceType == ToolpathType::CoreRoughing;
  if (fp.sourceType == ToolpathType::HorizontalArea)
    u = first ? link_.rampHeightOffset > 0.0f : link_.linkRampHeightOffset > 0.0f;
  const CVector3d prevEnd = first ? linker_.CurrentPosition() : EndPointOf(lastEmitted_);
  const CEntityKey prevLevel = first ? CEntityKey() : Facts(lastEmitted_).level;

  CEntityKey e = p;
  // Only X and Y count here: a closed frag that is a single point seen from above has no profile
  // to re-enter and is output as it is.
  const bool pointLike = fp.box.xmin == fp.box.xmax && fp.box.ymin == fp.box.ymax;
  if (!pointLike && fp.closed) {
    const bool advances = kind == PassesKind::AreaClearance || kind == PassesKind::HorizontalArea ||
                          kind == PassesKind::CoreRoughing;
    const EvaluatorHolder<EvaToolpathFrag> evaluator = GetEvaluator(p);
    CToolpathFragEnd at = evaluator->FindNearestPosition(prevEnd, false);
    // OffsetPosition overwrites the distance it is given with the part it could not travel, so it
    // gets a variable of its own.
    double advance = advances ? static_cast<double>(emission_.profileLinkAdvanceRound) : 0.0;
    if (advance != 0.0) at = evaluator->OffsetPosition(at, &advance);
    e = CreateZeroLengthFrag(database_, p, at);
  }

  FragLinkEntry entry(u ? FragLinkKind::AreaLevelChange : FragLinkKind::Retract);
  const CEntityKey m = lastEmitted_;
  if (!m.IsNull()) {
    const CVector3d start = StartPointOf(e);
    // The gap is measured in X and Y only. It must be strictly below the limit, so a limit of 0
    // never keeps the tool on the surface.
    const double d = std::hypot(prevEnd.x - start.x, prevEnd.y - start.y);
    if (d < link_.linkMaxStayOnSurface &&
        (kind != PassesKind::Waterline || tree_.BeforeList(prevLevel).Contains(Facts(e).level)))
      entry = FragLinkEntry(FragLinkKind::StayOnSurface);
    const FragFacts& fe = Facts(e);
    const FragFacts& fm = Facts(m);
    bool continuing = false;
    if (fe.source == fm.source) {
      if (options_.checkSourceContinuity) {
        // The closeness test takes the original frags p and currentFrag_, not the re-entered e and
        // m. Its last argument leaves the cache of positive answers unread and unfilled, while a
        // negative answer is still used and stored.
        continuing = fe.polylineIndex == fm.polylineIndex ||
                     AreClose(p, currentFrag_, order_.linkORSameLevelOverlap, order_.linkORMeasureInUV,
                              order_.linkORAccurateClosestPair, false);
      } else if (kind != PassesKind::CoreRoughing) {
        continuing = true;
      } else if (!fe.closed) {
        continuing = false;
      } else if (fm.closed) {
        continuing = true;
      } else {
        // A closed frag after an open one continues only if their polylines are paired in the
        // toolpath. Which of the two must come first in the pair depends on whether the open
        // frag's direction agrees with the link direction.
        const CTypedDtbObjectPtrR<CTessToolpathHorizontalArea> toolpath(database_, fe.source, true);
        continuing = fm.reversed == link_.linkReverseDirection
                         ? toolpath->HasSubpathPair(fe.polylineIndex, fm.polylineIndex)
                         : toolpath->HasSubpathPair(fm.polylineIndex, fe.polylineIndex);
      }
    }
    const auto areaClear = [](std::int32_t t) { return t == ToolpathType::AreaClear || t == ToolpathType::CoreRoughing; };
    // For two area frags this replaces even a StayOnSurface entry chosen above: the distance no
    // longer matters, only whether the area continues.
    if (areaClear(fe.sourceType) && areaClear(fm.sourceType)) {
      entry = FragLinkEntry(continuing ? FragLinkKind::AreaContinue : FragLinkKind::AreaLevelChange);
    } else if (fe.sourceType == ToolpathType::HorizontalArea && fm.sourceType == ToolpathType::HorizontalArea) {
      if (continuing)
        entry = FragLinkEntry(FragLinkKind::AreaContinue);
      else
        entry = FragLinkEntry(link_.linkRampHeightOffset > 0.0f || options_.passesAxiallyOffset
                                  ? FragLinkKind::AreaLevelChange
                                  : FragLinkKind::Retract);
    }
  }

  // The height is worked out only once the kind is final, because the other kinds do not get one
  // here.
  if (entry.Kind == FragLinkKind::AreaContinue || entry.Kind == FragLinkKind::AreaLevelChange) {
    const float offset = link_.rampHeightOffset;
    const float step = options_.passesAxiallyOffset ? 0.0f : static_cast<float>(link_.levelStep);
    // These are the levels on the side that must be cut first, the same side NeighbourLevelFrags
    // reads for prerequisites.
    auto levelsOf = [&](CEntityKey level) -> const EntityList& {
      return headNorthwards_ ? tree_.AfterList(level) : tree_.BeforeList(level);
    };
    if (kind == PassesKind::HorizontalArea && !options_.passesAxiallyOffset) {
      entry.Height = offset + static_cast<float>(GetEvaluator(e)->LevelZ());
    } else {
      // With a frag h on a neighbouring level that itself has a further neighbour, the height is
      // h's own Z without any offset. Otherwise it is built up from the current level: with Z -10,
      // offset 1 and step 5 it becomes -4.
      EntityList l(false);
      FragsOfLevels(levelsOf(fp.level), l);
      if (!l.IsEmpty()) {
        const CEntityKey h = l[0];
        if (!levelsOf(Facts(h).level).IsEmpty())
          entry.Height = static_cast<float>(GetEvaluator(h)->LevelZ());
        else
          entry.Height = offset + static_cast<float>(GetEvaluator(e)->LevelZ()) + step;
      } else if (levelsOf(fp.level).IsEmpty()) {
        entry.Height = offset + static_cast<float>(GetEvaluator(p)->LevelZ()) + step;
      } else {
        // The neighbouring level exists but none of its frags are known, so the first vertex of
        // its toolpath gives the height. If that toolpath has no points the entry keeps its
        // initial height.
        const CTypedDtbObjectPtrR<CTessToolpath> toolpath(database_, levelsOf(fp.level)[0], true);
        if (!toolpath->polylines.empty() && toolpath->polylines[0].count > 0) {
          CGridCCursor cursor(toolpath->polylines[0].View());
          entry.Height = VertexPoint(toolpath->points.View(), cursor, 0).z;
        }
      }
    }
  }

  // This may exchange e for a frag with another start, so the facts below are read again.
  if (entry.Kind == FragLinkKind::StayOnSurface) e = SurfaceRampLink(e, m, entry);

  const FragFacts& fe = Facts(e);
  if (fe.sourceType == ToolpathType::AreaClear || fe.sourceType == ToolpathType::CoreRoughing) {
    if (fe.closed) {
      // The previous frag's exit marker goes into this entry. A closed frag marks its own entry
      // and leaves nothing pending for the next one.
      entry.ExitMarker = pendingExit_;
      entry.EntryMarker = e;
      pendingExit_ = CEntityKey();
    } else {
      if (!linkEntries_.empty()) entry.ExitMarker = pendingExit_;
      const EvaluatorHolder<EvaToolpathFrag> evaluator = GetEvaluator(e);
      const CToolpathFrag& frag = evaluator->Frag();
      const CToolpathFragEnd s = frag.first, f = frag.second;
      const double sign = frag.reversed ? -1.0 : 1.0;
      // Lead-in moves inwards from the first end and lead-out from the second, and a reversed frag
      // flips both signs. Radii 3 and 2 give +3 and -2, or -3 and +2 when reversed.
      double in = sign * link_.linkVerticalLeadInRadius, out = -sign * link_.linkVerticalLeadOutRadius;
      CToolpathFragEnd pin = in == 0.0 ? s : evaluator->OffsetPosition(s, &in);
      CToolpathFragEnd pout = out == 0.0 ? f : evaluator->OffsetPosition(f, &out);
      const CTypedDtbObjectPtrR<CTessToolpath> source(database_, fe.source, true);
      auto notAfter = [&](const CToolpathFragEnd& x, const CToolpathFragEnd& y) {
        return IsNotAfterOnFrag(frag, *source.get(), x, y);
      };
      // Tells whether the two lead points keep the order of the frag's ends. Take ends at 0 and 10
      // with radii 3 and 2: the points 3 and 8 are in order, so d equals c. With ends at 0 and 4
      // and both radii 3, the points 3 and 1 have crossed and d differs from c.
      const bool a = notAfter(pin, f), b = notAfter(pout, s), c = notAfter(s, f);
      const bool d = (a && b) ? !c : (a != b) ? notAfter(pin, pout) : notAfter(pout, pin);
      if (d == c) {
        pin.kind = pout.kind = FragEndKind::Unset;
        const CEntityKey marker = CreateToolpathFrag(database_, *source.get(), fe.polylineIndex, false, pout, false,
                                                     pin, false, frag.reversed, a || b || c);
        // One marker serves twice: as the entry here and as the exit in the next frag's entry.
        entry.EntryMarker = marker;
        pendingExit_ = marker;
      } else {
        // The leads cross, so two zero-length markers are made instead, one at the start for this
        // entry and one at the end for the next.
        CToolpathFragEnd startEnd = frag.GetStartEnd(), endEnd = frag.GetEndEnd();
        startEnd.kind = endEnd.kind = FragEndKind::Unset;
        entry.EntryMarker = CreateToolpathFrag(database_, *source.get(), fe.polylineIndex, false, startEnd, false,
                                               startEnd, true, frag.reversed, true);
        pendingExit_ = CreateToolpathFrag(database_, *source.get(), fe.polylineIndex, false, endEnd, false, endEnd,
                                         true, frag.reversed, true);
      }
    }
  }

  output_.Append(e);
  linkEntries_.push_back(entry);
  currentFrag_ = p;
  lastEmitted_ = e;
}

// Turns a short surface link into a ramp spread over a length f of both profiles. It picks a new
// start on a closed e, then stores in the entry the piece of m to run on along and the piece of
// the new frag that leads to its start. Returns the frag to output, which is e itself when no ramp
// is made or e is open.
CEntityKey FragOrderer::SurfaceRampLink(CEntityKey e, CEntityKey m, FragLinkEntry& entry) {
  const int kind = options_.passKind;
  if (!emission_.surfaceRamp ||
      !(Facts(e).source != Facts(m).source || (kind != PassesKind::Raster && kind != PassesKind::Radial)))
    return e;
  double f = 0.0;
  CEntityKey d = e;
  const EvaluatorHolder<EvaToolpathFrag> ev = GetEvaluator(e);
  if (Facts(e).closed) {
    CToolpathFragEnd q = ev->Frag().GetStartEnd();
    if (kind == PassesKind::Waterline) {
      const double c = emission_.rampCosine;
      // The root is the tangent of the angle whose cosine is c, so f is the height difference
      // divided by the slope. With c 0.8 the tangent is 0.75, and a drop of 3 needs 4 of profile.
      // c must be neither 0 nor 1.
      f = (GetEvaluator(m)->LevelZ() - ev->LevelZ()) / std::sqrt((1.0 - c * c) / (c * c));
      double travel = f;
      q = ev->OffsetPosition(q, &travel);
    } else {
      const CVector3d mEnd = EndPointOf(m);
      CToolpathFragEnd remembered = q;
      // No cosine is as low as -2, so the start position is remembered before any better one is
      // found.
      double best = -2.0, acc = 0.0;
      for (int tries = 0; tries < 1000000; ++tries) {
        const CVector3d v = q.point - mEnd;
        const CVector3d w = ev->GetDirectionAt(q, true);
        const double lv = std::sqrt(v.Dot(v)), lw = std::sqrt(w.Dot(w));
        // A position exactly on m's end gives no direction to compare and gets the worst cosine.
        const double cosine = lv == 0.0 ? -1.0 : w.Dot(v) / (lv * lw);
        if (cosine > best) remembered = q, f = acc, best = cosine;
        if (cosine >= emission_.rampCosine) break;
        double r = emission_.rampStep;
        q = ev->OffsetPosition(q, &r);
        // r now holds the untravelled rest, so acc grows by the real travel. The walk stops when a
        // step gets nowhere or rampRun is exceeded, and the best position so far is used.
        acc += emission_.rampStep - r;
        if (r == emission_.rampStep || acc > emission_.rampRun) break;
      }
      q = remembered;
    }
    d = CreateZeroLengthFrag(database_, e, q);
  }
  entry.Kind = FragLinkKind::ProfileRamp;
  entry.PrevFrag = m;
  const EvaluatorHolder<EvaToolpathFrag> em = GetEvaluator(m);
  if (Facts(m).closed) {
    double left = f;
    const CToolpathFragEnd reached = em->OffsetPosition(em->Frag().GetStartEnd(), &left);
    // If nothing was travelled, as with f 0, there is no piece. A profile no longer than f is used
    // whole; otherwise the piece runs from the start over a length f, past the point where the
    // closed profile ended.
    if (left != f)
      entry.PrevPiece = em->GetLength() <= f ? m
                                               : CopyToolpathFrag(database_, m, em->Frag().GetStartEnd(), reached,
                                                                  em->Frag().reversed, true);
  }
  entry.NewFrag = d;
  const EvaluatorHolder<EvaToolpathFrag> ed = GetEvaluator(d);
  if (ed->Frag().closed && f != 0.0) {
    if (f >= ed->GetLength()) {
      entry.NewPiece = d;
    } else {
      // The mirror of the piece above: the last f before the end, which on a closed frag leads
      // into its start. With f 4 and length 100 it runs from 96 to 100.
      double back = -f;
      const CToolpathFragEnd from = ed->OffsetPosition(ed->Frag().GetEndEnd(), &back);
      entry.NewPiece = CopyToolpathFrag(database_, d, from, ed->Frag().GetEndEnd(), ed->Frag().reversed, true);
    }
  }
  return d;
}
