/*
 * Edits a list of pass frags by sending it through switchable stages, each reading one list and
 * filling the next, so a frag is dropped simply by not being added. The steps of the
 * cutting-direction stage share the piece table, which starts empty in every run. EmitPiece turns
 * a stretch of a frag back into a key in the output list and can reuse the frag's own key when
 * nothing was cut or reversed.
 */
#include "Machining/Ordering/FragRefurbisher.h"

#include "Evaluator/TessEvaluatorFactory.h"
#include "Machining/Toolpaths/FragCreation.h"
#include "Machining/Toolpaths/ToolpathFrag.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Runtime/StopPoll.h"

FragRefurbisher::FragRefurbisher(const FragStageHost& linker, CEntityDatabase* database)
    : linker_(linker), database_(database), options_(linker.StageOptions().refurbish) {}

EvaluatorHolder<EvaToolpathFrag> FragRefurbisher::EvaluatorOf(const CEntityKey& frag) const {
  EvaluatorHolder<EvaToolpathFrag> evaluator;
  evaluator.Assign(CreateTessEvaluator(database_, frag, CQuaternion(), 0));
  return evaluator;
}

void FragRefurbisher::Run(const EntityList& frags) {
  // Read from the host again, which overrides values given to SetOptions before.
  options_ = linker_.StageOptions().refurbish;
  // A run starts its own piece table.
  pieces_.clear();
  EntityList current(false), next(false);
  next.Merge(frags);
  // Hands the output of one stage to the next as its input. With every switch off no step runs,
  // and next still holds the frags given.
  const auto step = [&](void (FragRefurbisher::*body)(const EntityList&, EntityList&)) {
    current.Clear();
    current.Merge(next);
    next.Clear();
    (this->*body)(current, next);
  };
  if (options_.linkRFDiscardShortPass) step(&FragRefurbisher::DropShortPasses);
  if (options_.linkRFDiscardSpikes) step(&FragRefurbisher::RemoveAllSpikes);
  if (options_.directionStyleDownMilling) {
    step(&FragRefurbisher::RunDirectionStage);
    if (options_.linkRFDiscardSpikes) step(&FragRefurbisher::RemoveAllSpikes);
  }
  if (options_.linkRFDiscardSmallProfile) step(&FragRefurbisher::DropSmallProfiles);
  // The same test again, now on what the cutting left: with a limit of 3, a pass of length 10 gets
  // through the first time, but a piece of 2 cut from it goes here.
  if (options_.linkRFDiscardShortPass) step(&FragRefurbisher::DropShortPasses);
  result_.Clear();
  result_.Merge(next);
}

void FragRefurbisher::DropShortPasses(const EntityList& current, EntityList& next) {
  // Each stage walks every pass of the plan, tens of thousands of them for a fine raster: each looks at the stop.
  for (const CEntityKey key : current) {
    PollStop();
    if (EvaluatorOf(key)->GetLength() >= options_.linkRFMinPassLength) next.Add(key);
  }
}

void FragRefurbisher::DropSmallProfiles(const EntityList& current, EntityList& next) {
  const double limit = options_.linkRFMinProfileDiameter;
  for (const CEntityKey key : current) {
    PollStop();
    const CEntityHolderR<CToolpathFrag> frag(database_, key, true);
    const double diameter = frag->GetSourceProfileDiameter();
    // A diameter that compares unordered is kept.
    if (!(diameter < limit)) next.Add(key);
  }
}

void FragRefurbisher::RemoveAllSpikes(const EntityList& current, EntityList& next) {
  for (const CEntityKey key : current) {
    PollStop();
    EvaluatorHolder<EvaToolpathFrag> evaluator = EvaluatorOf(key);
    if (options_.linkRGEndSpikesOnly) {
      RemoveEndSpikes(*evaluator, next);
    } else {
      RemoveSpikes(*evaluator, next);
    }
  }
}

// All five steps must get the same list, because the piece table is matched to the frags by
// position.
void FragRefurbisher::RunDirectionStage(const EntityList& current, EntityList& next) {
  ClassifyPieces(current);
  JoinAcrossClosure(current);
  MergePieces(current);
  MoveBreaks(current);
  EmitDirectionPieces(current, next);
}

CEntityKey FragRefurbisher::EmitPiece(EvaToolpathFrag& evaluator, const CToolpathFragEnd& a,
                                      const CToolpathFragEnd& b, bool reverse, EntityList& out, bool wrap,
                                      bool keepWholeKey) {
  (void)wrap;  // the copy finds the run over the closing point from the order of its ends
  const CToolpathFrag& frag = evaluator.Frag();
  const CEntityKey key = evaluator.Entity()->Key();
  CEntityKey piece;
  if (keepWholeKey && a.Equals(frag.GetStartEnd()) && b.Equals(frag.GetEndEnd())) {
    piece = reverse ? CreateReversedFragCopy(database_, key) : key;
  } else if (a.Equals(b) && frag.closed) {
    // The whole loop, started at the position.
    piece = CreateZeroLengthFrag(database_, key, a);
    // Only the reversed copy reaches the output; the forward loop is just its source.
    if (reverse) piece = CreateReversedFragCopy(database_, piece);
  } else {
    // Reversing swaps the ends and flips the direction flag, so a frag already reversed and
    // emitted in reverse passes false.
    piece = CopyToolpathFrag(database_, key, reverse ? b : a, reverse ? a : b, frag.reversed != reverse, true);
  }
  out.Add(piece);
  return piece;
}
