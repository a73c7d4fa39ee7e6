/*
 * Drives the linking of ordered fragments into chains. A run first records the order and, for area
 * passes, groups the fragments by source toolpath; fragments then arrive one at a time with their
 * link records. One fragment is held back as pending, because its end can be written only when the
 * next link or the chain's end is known. Skipped fragments count as handled, and the next link is
 * adjusted for the gap they leave.
 */
#include "Machining/Linking/FragLinker.h"

#include <cmath>

#include "Evaluator/EvaluatorHolder.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Machining/BoxSets/EvaBoxSet.h"
#include "Machining/Linking/LeadBuilder.h"
#include "Machining/Linking/LinkMovementConnect.h"
#include "Machining/Toolpaths/EvaToolpathFrag.h"
#include "Machining/Toolpaths/FragAdjacencyTree.h"
#include "Machining/Linking/RampSteps.h"
#include "Machining/Linking/StayOnSurfacePath.h"
#include "Machining/Linking/SurfaceLink.h"
#include "Machining/Toolpaths/ToolpathKinds.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Messages.h"
#include "Runtime/NumericHelpers.h"
#include "Runtime/ProgressScope.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/Entities/TessBoundary.h"
#include "Runtime/StopPoll.h"
#include "Runtime/Ids.h"

namespace {

bool IsKind6Or12(std::int32_t kind) { return kind == LinkPassKind::AreaClearance || kind == LinkPassKind::CoreRoughing; }

}  // namespace

void SetUpLinkerBuilder(ToolpathBuilder& builder, const ToolpathBuilderParameters& parameters) {
  // The float literal is widened, so the value passed is the single-precision one, slightly
  // different from a double 0.0003.
  builder.Setup(parameters, 0, double(0.0003f));
}

FragLinker::FragLinker(FragLinkerHost* host, CEntityDatabase* database,
                       const std::shared_ptr<EvaBoxSet>& machiningModel, const CStepCriteria& stepCriteria)
    : host_(host),
      database_(database),
      context_(host, database, machiningModel, stepCriteria),
      output_(host, database),
      rampSearch_(database) {}

void FragLinker::Run(const EntityList& orderedKeys, const EvaFragAdjacency* tree) {
  chain_.orderedFrags.Clear();
  for (const CEntityKey key : orderedKeys) chain_.orderedFrags.Append(key);
  rampSearch_.StartRun(chain_.orderedFrags, chain_.fragGroups);
  chain_.previousChainEnd.reset();
  context_.StartRun(chain_.orderedFrags, tree);
  if (!context_.IsAreaPassKind()) return;
  for (const CEntityKey key : chain_.orderedFrags) {
    PollStop();
    const CTypedDtbObjectPtrR<CToolpathFrag> frag(database_, key, true);
    // try_emplace makes the group at the first fragment of a source and returns the existing one
    // afterwards, so machining order is kept within each group.
    auto& group = chain_.fragGroups.try_emplace(frag->GetSourceKeyRef(), false).first->second;
    group.Add(key);
  }
  chain_.pendingGroups.clear();
  for (const auto& [source, group] : chain_.fragGroups) {
    PendingFragGroup& pending = chain_.pendingGroups[source];
    for (const CEntityKey key : group) pending.Add(key);
  }
}

bool FragLinker::SmallSourceProfile(const EvaToolpathFrag& frag) const {
  // The negated comparison makes a diameter equal to the minimum count as small.
  return !(frag.Frag().GetSourceProfileDiameter() > host_->linker.minProfileDiameter);
}

void FragLinker::SkipFrag(EvaToolpathFrag& frag, const LinkRecord& record, bool report) {
  MarkFragLinked(frag);
  if (report) host_->AddInaccessiblePass(*frag.Frag().GetKey());
  // Only the first skip after a linked fragment sets the level. If fragment b with ExitMarker L1
  // and then c with L2 are skipped, currentLevel stays L1, the level the tool really left.
  if (chain_.previousLinked && record.ExitMarker != chain_.currentLevel) chain_.currentLevel = record.ExitMarker;
  chain_.previousLinked = false;
  chain_.previousRecord = record;
}

// Skips the fragment, links it to the pending one, or starts a chain with it. A null key only
// stores the record. The pending key is replaced by what the link returns, since the link may have
// trimmed the fragment into a new one.
void FragLinker::AddFrag(const CEntityKey& fragKey, const LinkRecord& record, CProgressScope& progress) {
  if (fragKey.IsNull()) {
    chain_.previousRecord = record;
    return;
  }
  EvaluatorHolder<EvaToolpathFrag> frag = OpenLinkerFrag(database_, fragKey);
  const std::int32_t kind = host_->passKind;
  const double minDiameter = host_->linker.minProfileDiameter;
  // More than one source group is required, so a run with a single source does not lose all its
  // fragments. These skips are not reported as inaccessible.
  if (IsKind6Or12(kind) && host_->link.excludeFirstLevel && chain_.fragGroups.size() > 1 && context_.AdjacencyTree() &&
      context_.AdjacencyTree()->IsAfterSet(frag->Frag().GetSourceKeyRef(), context_.SourceToolpaths())) {
    SkipFrag(*frag, record, false);
    return;
  }
  if ((record.Kind == 6 && SmallSourceProfile(*frag)) ||
      (kind == LinkPassKind::Waterline && !(frag->GetProfileDiameter(false) > minDiameter)) ||
      (chain_.pendingFrag.IsNull() && IsKind6Or12(kind) && record.Kind != 6 && SmallSourceProfile(*frag))) {
    SkipFrag(*frag, record, true);
    return;
  }
  if (!chain_.pendingFrag.IsNull()) {
    LinkRecord e = record;
    e.Height = context_.RampTopUnderSafeZ(record.Height, LinkContext::FragLevelZ(*frag));
    // The record describes a join from a fragment that was skipped, so it no longer fits the
    // pending one: kind 3 falls back to 2, and kinds 4 and 5 to 6.
    if (!chain_.previousLinked) {
      e.ExitMarker = chain_.currentLevel;
      if (record.Kind == 3) {
        e = LinkRecord(2);
      } else if (record.Kind == 4 || record.Kind == 5) {
        e = LinkRecord(6);
        // The size test above saw the record's own kind, so a record just turned into kind 6 has
        // to be tested here.
        if (SmallSourceProfile(*frag)) {
          SkipFrag(*frag, record, true);
          return;
        }
      }
    }
    chain_.pendingFrag = LinkNext(chain_.pendingFrag, fragKey, e, progress);
  } else {
    context_.ComputeSafeZ();
    chain_.pendingFrag = fragKey;
    LinkRecord entry = record;
    entry.Height = context_.RampTopUnderSafeZ(record.Height, LinkContext::FragLevelZ(*frag));
    // Kinds 5 and 6 enter as asked. Other kinds are turned into a kind 6 entry for area clearance
    // and core roughing, and for horizontal areas with a positive ramp height; the rest start with
    // a plain lead-in and the unchanged record.
    if (record.Kind == 5 || record.Kind == 6) {
      chain_.pendingFrag = EnterFirstFrag(chain_.pendingFrag, entry, progress);
    } else if (IsKind6Or12(kind) || (kind == LinkPassKind::HorizontalArea && host_->link.rampHeightOffset > 0.0f)) {
      LinkRecord ramp(6);
      ramp.Height = entry.Height;
      chain_.pendingFrag = EnterFirstFrag(chain_.pendingFrag, ramp, progress);
    } else {
      chain_.pendingFrag = StartChain(chain_.pendingFrag, record, progress);
    }
  }
  MarkFragLinked(*frag);
  chain_.previousLinked = true;
  chain_.previousRecord = record;
  chain_.currentLevel = record.EntryMarker;
}

// Kinds 4, 5 and 6 go to the profile links, 2 joins the pair directly, and any other kind takes
// the connecting link.
CEntityKey FragLinker::LinkNext(CEntityKey pendingKey, CEntityKey fragKey, const LinkRecord& record,
                                CProgressScope& progress) {
  const int kind = record.Kind;
  if (kind == 4 || kind == 5 || kind == 6) {
    CProgressScope stage = CProgressScope::ConstructStage(progress, MessageId::StageProfileStage, 1.0f);
    return LinkToNextFrag(pendingKey, fragKey, record, stage);
  }
  CProgressScope stage = CProgressScope::ConstructStage(progress, MessageId::StageSpoolOtherStage, 1.0f);
  if (kind == 2) return LinkFragPair(pendingKey, fragKey, record, true, stage);
  return LinkByConnect(pendingKey, fragKey, record, stage);
}

void FragLinker::FinishChain(const LinkRecord& record, bool midway, CProgressScope& progress) {
  // AddFrag starts a new chain only when pendingFrag is null, so the key returned here decides how
  // the next fragment is treated.
  if (!chain_.pendingFrag.IsNull()) chain_.pendingFrag = EndChain(chain_.pendingFrag, record, midway, progress);
  output_.HandOver(progress);
}

double FragLinker::PendingFragLength() {
  if (chain_.pendingFrag.IsNull()) return 0.0;
  EvaluatorHolder<EvaToolpathFrag> frag = OpenLinkerFrag(database_, chain_.pendingFrag);
  // A pending rapid counts as length 0, the same as no pending fragment.
  if (database_->GetEntityTypeNumber(frag->Frag().sourceKey) == ToolpathType::Rapid) return 0.0;
  return frag->GetLength();
}

LeadBuilder FragLinker::Leads() { return LeadBuilder(context_, output_); }

SurfaceLink FragLinker::Surface() { return SurfaceLink(context_, output_); }
