/*
 * Turns planned link moves into stored toolpaths and gathers finished frag keys for the host.
 * StoreLinkMovement fills the builder run by run and empties it through StoreBuilder, while
 * SpoolFrag collects keys and passes them on through HandOver. A batch that is not yet full stays
 * in keys_ until HandOver is called.
 */
#include "Machining/Linking/LinkOutput.h"

#include <cmath>

#include "Database/EntityDatabase.h"
#include "Machining/Linking/FragLinker.h"
#include "Machining/Linking/LinkContext.h"
#include "Machining/Linking/LinkMovementConnect.h"
#include "Machining/Toolpaths/EvaToolpathFrag.h"
#include "Machining/Toolpaths/FragCreation.h"
#include "Machining/Toolpaths/ToolpathBuilder.h"
#include "Machining/Toolpaths/ToolpathFrag.h"
#include "Machining/Toolpaths/ToolpathKinds.h"
#include "Runtime/ProgressScope.h"
#include "Templates/TypedDtbObjectPtrR.h"

CEntityKey LinkOutput::StoreBuilder(ToolpathBuilder& builder, std::int32_t type) {
  // An empty builder gives a null key and leaves the database untouched.
  if (builder.FirstSet().empty()) return CEntityKey();
  EntityList keys(false);
  CEntityKey toolpathKey;
  CProgressScope silent = CProgressScope::ConstructSilent();
  builder.StoreToolpath(toolpathKey, database_, keys, type, &silent, 0);
  builder.Clear();
  return keys.IsEmpty() ? CEntityKey() : keys[0];
}

void LinkOutput::StoreLinkMovement(ToolpathBuilder& builder, CLinkMovementConnect& movement, EntityList& keys) {
  PiecePos p = movement.GetFirstNode();
  const PiecePos last = movement.GetLastNode();
  for (int run = 0;; ++run) {
    const PiecePos e = movement.NextSelectorRun(p);
    builder.AddPoint(p->Position(), true, 25, true);
    AppendLinkPieces(builder, movement, p, e);
    builder.EndProfile();
    const bool plan = p->selector != movement.LinkSelector();
    // Runs with plan, link and plan cutter become RampUp, Rapid and RampDown; the first two are
    // stored and the third waits in the builder. A link that is one plan-cutter run also stays
    // there.
    const std::int32_t type = run == 0 ? (plan ? ToolpathType::RampUp : ToolpathType::Rapid)
                                       : (plan ? ToolpathType::RampDown : ToolpathType::Rapid);
    const bool onlyRun = e == last && run == 0;
    if ((type != ToolpathType::RampDown && !onlyRun) || (type == ToolpathType::Rapid && !builder.FirstSet().empty()))
      keys.Add(StoreBuilder(builder, type));
    if (e == last || e == movement.End()) break;
    p = e;
  }
}

CEntityKey LinkOutput::TrimFrag(CEntityKey key, double d, bool atStart) {
  EvaluatorHolder<EvaToolpathFrag> frag = OpenLinkerFrag(database_, key);
  const CToolpathFrag& f = frag->Frag();
  // The caller gets its own key back here, so the result is not necessarily a new entity.
  if (f.closed) return key;
  CToolpathFragEnd start = f.GetStartEnd(), end = f.GetEndEnd();
  double distance = atStart ? std::fabs(d) : -std::fabs(d);
  if (atStart) {
    start = frag->OffsetPosition(start, &distance);
  } else {
    end = frag->OffsetPosition(end, &distance);
  }
  return CopyToolpathFrag(database_, key, start, end, f.reversed, false);
}

void LinkOutput::DiscardFrags(const EntityList& keys, CEntityKey keep) {
  for (const CEntityKey key : keys) {
    if (key.IsNull() || key == keep) continue;
    CEntityKey source;
    {
      // The source key is copied while the frag still exists, and the block ends the pointer's
      // life before the removal.
      const CTypedDtbObjectPtrR<CToolpathFrag> frag(database_, key, true);
      source = frag->sourceKey;
    }
    (void)database_->RemoveEntity(key);
    if (!source.IsNull()) (void)database_->RemoveEntity(source);
  }
}

void LinkOutput::SpoolFrag(const CEntityKey& key, CProgressScope& progress) {
  if (!key.IsNull()) {
    EvaluatorHolder<EvaToolpathFrag> frag = OpenLinkerFrag(database_, key);
    // The type is looked up on the toolpath the frag was cut from, not on the frag.
    if (database_->GetEntityTypeNumber(frag->Frag().sourceKey) != ToolpathType::Rapid)
      emittedLength_ += frag->GetLength();
    keys_.Add(key);
    // Counts first and compares after, so with a limit of 1000 the 1001st key triggers the
    // hand-over.
    if (++count_ > batchLimit_) HandOver(progress);
  }
  progress.SetProgress(1.0f);
}

// Keys and count are reset together; emittedLength_ runs on across batches.
void LinkOutput::HandOver(CProgressScope& progress) {
  host_->TrimPassesToBoundaries(keys_, progress);
  keys_.Clear();
  count_ = 0;
}
