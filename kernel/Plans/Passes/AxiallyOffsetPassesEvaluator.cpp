/*
 * Copies each source pass of another plan's output at several heights and records which copy must
 * come before which. Execute picks a strategy from the input plan's type number, and the three
 * strategies share MakeOffsetPasses, differing only in how the next source is chosen and in
 * whether neighbouring stacks are linked. Trim boundaries are loaded before the first copy,
 * because each copy is trimmed as soon as it is made. Copies are numbered by one running count,
 * and the links between them are found through that number.
 */
#include "Plans/Passes/AxiallyOffsetPassesEvaluator.h"

#include <vector>

#include "Database/EntityDatabase.h"
#include "Database/TessBoundaryCollection.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Machining/Toolpaths/FragAdjacencyTree.h"
#include "Machining/Toolpaths/FragCreation.h"
#include "Machining/Toolpaths/ToolpathFrag.h"
#include "Machining/Toolpaths/ToolpathKinds.h"
#include "Machining/Toolpaths/ToolpathOffsetCopy.h"
#include "Plans/Passes/AxiallyOffsetPassesPlan.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "PlanFramework/PlanProgress.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/Ids.h"

namespace {

// The copy's frags: the z-level kinds make theirs as level frags in reverse, other kinds plainly.
EntityList MakeFrags(CEntityDatabase* database, const CEntityKey& copy) {
  // The copy's type decides how it is split. A type in neither branch gives an empty list, so the
  // copy still becomes a pass but has no frags to trim.
  const std::int32_t type = database->GetEntityTypeNumber(copy);
  const CEntityHolderR<CTessToolpath> toolpath(database, copy, true);
  EntityList frags(false);
  if (type == ToolpathType::Unclassified || type == ToolpathType::Mill)
    CreateFrags(*toolpath, frags, false, false);
  else if (type == ToolpathType::AreaClear || type == ToolpathType::HorizontalArea || type == ToolpathType::Waterline)
    CreateFrags(*toolpath, frags, true, true);
  return frags;
}

}  // namespace

EvaAxiallyOffsetPassesPlan::EvaAxiallyOffsetPassesPlan(CEntityDatabase* database, const CEntityKey& key,
                                                       const CPlanRecord* record)
    : EvaMachiningBasePlan(database, key, record) {}

bool EvaAxiallyOffsetPassesPlan::Execute(CPlanProgress* progress) {
  CProgressScope silent = CProgressScope::ConstructSilent();
  CProgressScope& run = progress ? static_cast<CProgressScope&>(*progress) : silent;
  CEntityDatabase* database = GetDatabase();
  LoadTrimBoundaries();
  const CEntityHolderR<CPlanBase> input(database, ReadPlanKey(ParameterId::MachiningPassesIn), true);
  const CEntityKey passes = input->GetOutputKey(ParameterId::MachiningPasses);
  bool result = false;
  // A type that is not listed leaves the result false and makes no pass, but the adjacency below
  // is still released and marked.
  switch (input->GetTypeNumber()) {
    case 5124:
    case 5143:
    case 5144:
    case 5171: result = OffsetPassesCrossLinked(passes, run); break;
    case 5138: result = OffsetBoundaryPasses(passes, run); break;
    case 5178: result = OffsetHorizontalAreaPasses(passes, run); break;
    default: break;
  }
  // The evaluator lets go of the adjacency before its entity is marked as changed.
  fragAdjacency.Release();
  if (!fragAdjacencyKey.IsNull()) database->MarkEntityChanged(fragAdjacencyKey);
  return result;
}

// The leading :: is needed: inside the class the plain name finds this member, which hides the
// free function.
CEntityKey EvaAxiallyOffsetPassesPlan::CopyToolpathWithOffset(const CEntityKey& source, double shift,
                                                              std::int32_t orderValue) {
  return ::CopyToolpathWithOffset(GetDatabase(), source, shift, orderValue);
}

// Compares each frag only with the last source added. Frags of sources A, A, B, A therefore give
// A, B, A, not A, B.
EntityList EvaAxiallyOffsetPassesPlan::CollectSourceToolpaths(const EntityList& frags) {
  EntityList sources(false);
  for (const CEntityKey& key : frags) {
    const CEntityHolderR<CToolpathFrag> frag(GetDatabase(), key, true);
    if (sources.IsEmpty() || !(sources[sources.GetCount() - 1] == frag->sourceKey)) sources.Add(frag->sourceKey);
  }
  return sources;
}

CEntityKey ChooseNextSourceToolpath(const CEntityKey& current, EntityList& remaining, const EvaFragAdjacency& adjacency) {
  // With no current pass the candidates come from the whole remaining list, otherwise from the
  // neighbours of the current one.
  const EntityList candidates = current.IsNull() ? adjacency.KeysWithoutAfter(remaining) : adjacency.BeforeList(current);
  // A follower already taken would be copied twice and another pass never: take the first one still to do.
  CEntityKey choice;
  for (const CEntityKey& key : candidates)
    if (remaining.Contains(key)) {
      choice = key;
      break;
    }
  // When no candidate is left to do, the walk jumps to the first remaining pass, so passes without
  // a link to the current one are still reached.
  if (choice.IsNull() && !remaining.IsEmpty()) choice = remaining[0];
  // The choice must leave the list here, since the Contains test above relies on it to refuse a
  // pass already taken.
  if (remaining.IsSorted())
    remaining.RemoveSortedEqual(choice);
  else
    remaining.RemoveAllEqual(choice);
  return choice;
}

bool EvaAxiallyOffsetPassesPlan::OffsetPassesCrossLinked(const CEntityKey& passes, CProgressScope& progress) {
  return MakeOffsetPasses(passes, Order::ByAdjacency, true, progress);
}

bool EvaAxiallyOffsetPassesPlan::OffsetBoundaryPasses(const CEntityKey& passes, CProgressScope& progress) {
  return MakeOffsetPasses(passes, Order::ByAdjacency, false, progress);
}

bool EvaAxiallyOffsetPassesPlan::OffsetHorizontalAreaPasses(const CEntityKey& passes, CProgressScope& progress) {
  return MakeOffsetPasses(passes, Order::AsListed, false, progress);
}

// With 2 offsets and a stepdown of 1.0, the first source gives outputs 0, 1, 2 at shifts 2.0, 1.0,
// 0.0 and the next gives 3, 4, 5. The stacks are linked 0 before 1 before 2 and 3 before 4 before
// 5. Cross linking adds 1 before 4 and 2 before 5; the top copy, 3, gets no predecessor.
bool EvaAxiallyOffsetPassesPlan::MakeOffsetPasses(const CEntityKey& passes, Order order, bool crossLink,
                                                  CProgressScope& progress) {
  CEntityDatabase* database = GetDatabase();
  const CEntityHolderR<CMachiningPassesCollection> collection(database, passes, true);
  const EntityList sources = CollectSourceToolpaths(collection->members);
  EvaluatorHolder<EvaFragAdjacency> adjacency;
  // Only this order fills the adjacency holder, so it may be dereferenced only in the matching
  // branch of the loop below.
  if (order == Order::ByAdjacency) {
    adjacency.Assign(CreateTessEvaluator(database, collection->associatedKey1, CQuaternion(0, 0, 0, 1), Depth()));
    adjacency->Build(sources);
  }
  const double stepdown = ReadReal(ParameterId::Stepdown);
  const std::int32_t offsets = ReadInt(ParameterId::NumberOfOffsets);

  CProgressScope main = CProgressScope::ConstructStage(progress, MessageId::MainStage, 1.0f);
  // Counts copies, not sources: 3 sources with 2 offsets make 9.
  const float total = static_cast<float>(sources.GetCount() * (offsets + 1));
  EntityList remaining = sources;
  CEntityKey current;
  std::int32_t count = 0;
  std::vector<std::int32_t> group, previous;
  std::vector<CEntityKey> outputs;
  // One copy of the current source pass `j` steps above it, as output `count`.
  const auto copyAt = [&](std::int32_t j, CProgressScope& stage) {
    // Position counted from the top of the stack, which is also the index of the copy at the same
    // height in the previous group.
    const std::int32_t i = offsets - j;
    const CEntityKey copy = CopyToolpathWithOffset(current, j * stepdown, count);
    if (!copy.IsNull()) database->MarkEntityChanged(copy);
    const EntityList frags = MakeFrags(database, copy);
    AddPass(copy);
    outputs.push_back(copy);
    group.push_back(count);
    // The top copy has no higher one in its stack. For it, count - 1 would name the last copy of
    // the previous source, or -1 at the very start.
    if (j < offsets) {
      AddPassPrecedence(outputs[static_cast<std::size_t>(count - 1)], copy);
      if (crossLink && !previous.empty())
        AddPassPrecedence(outputs[static_cast<std::size_t>(previous[static_cast<std::size_t>(i)])], copy);
    }
    TrimPassesToBoundaries(frags, stage);
    ++count;
    stage.SetProgress(-1.0f);
  };
  // End of the copy about to be made, as a share of all: with 9 copies and none done it is 1/9.
  const auto stageEnd = [&] { return static_cast<float>(count + 1) / total; };
  for (int s = 0; s < sources.GetCount(); ++s) {
    group.clear();
    if (order == Order::ByAdjacency) {
      CProgressScope stage = CProgressScope::ConstructStage(main, MessageId::ZProfileLevelStage, stageEnd());
      current = ChooseNextSourceToolpath(current, remaining, *adjacency);
      for (std::int32_t j = offsets; j >= 0; --j) copyAt(j, stage);
    } else {
      current = sources[s];
      for (std::int32_t j = offsets; j >= 0; --j) {
        CProgressScope stage = CProgressScope::ConstructStage(main, MessageId::ZProfileLevelStage, stageEnd());
        copyAt(j, stage);
      }
    }
    // Kept only for cross linking. Each group holds offsets + 1 outputs from the top down, so one
    // index means the same height in both.
    if (crossLink) previous = group;
  }
  return true;
}

void RegisterAxiallyOffsetPassesEvaluator() {
  RegisterPlanEvaluatorClass<EvaAxiallyOffsetPassesPlan>(CAxiallyOffsetPassesPlan::kTypeNumber);
}
