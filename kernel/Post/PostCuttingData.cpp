#include "Post/PostCuttingData.h"

#include <cstdint>
#include <set>

#include "Database/EntityCollection.h"
#include "Database/EntityDatabase.h"
#include "Machining/Toolpaths/ToolpathFrag.h"
#include "Plans/Framework/EvaPlan.h"
#include "Plans/Framework/PlanBase.h"
#include "Post/ToolpathPlanName.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"
#include "Runtime/LogSink.h"
#include "Runtime/Messages.h"
#include "Templates/TypedDtbObjectPtrR.h"

namespace {

constexpr std::int32_t kDrillingCycleLinking = 5223;

template <class T>
bool Value(EvaPlan& plan, ParameterId id, T& value) {
  try {
    return plan.HasParameter(id) && plan.GetParameter(id, value);
  } catch (const CException&) {
    return false;
  }
}

bool Feeds(EvaPlan& plan, RealList& feeds) {
  try {
    return plan.HasParameter(ParameterId::ToolpathFeedrates) &&
           plan.GetListParameter(ParameterId::ToolpathFeedrates, feeds);
  } catch (const CException&) {
    return false;
  }
}

// The feed indexes of the toolpath's frags other than rapids.
std::set<std::int32_t> FeedIndexes(CEntityDatabase* database, CEntityKey toolpathPlan) {
  CEntityKey output;
  {
    CEntityHolderR<CPlanBase> plan(database, toolpathPlan, true);
    output = plan->GetOutputKey(ParameterId::Toolpath);
    if (output.IsNull() && !plan->Outputs().empty()) output = plan->GetOutputKeyAt(0);
  }
  std::set<std::int32_t> indexes;
  if (output.IsNull()) return indexes;
  EntityList frags;
  {
    CEntityHolderR<CEntityCollection> collection(database, output, true);
    frags = collection->members;
  }
  for (const CEntityKey key : frags) {
    CEntityHolderR<CEntityBase> entity(database, key, true);
    if (const auto* frag = dynamic_cast<const CToolpathFrag*>(entity.get()); frag && frag->moveClass != 0)
      indexes.insert(frag->moveClass);
  }
  return indexes;
}

const char16_t* FeedName(std::int32_t index) {
  switch (index) {
    case 1: return u"FeedrateRampDown";
    case 2: return u"FeedrateCutting";
    case 3: return u"FeedrateRampUp";
    default: return u"ToolpathFeedrates";
  }
}

}  // namespace

std::vector<CString> MissingCuttingData(CEntityDatabase* database, CEntityKey toolpathPlan, bool drilling) {
  std::vector<CString> missing;
  EvaPlan plan(database, toolpathPlan);
  std::int32_t tool = 0, spindle = 0;
  if (!Value(plan, ParameterId::ToolpathToolNumber, tool) || tool < 1) missing.emplace_back(u"ToolpathToolNumber");
  if (!Value(plan, ParameterId::ToolpathSpindleSpeed, spindle) || spindle < 1)
    missing.emplace_back(u"ToolpathSpindleSpeed");
  if (drilling) {
    double feed = 0.0;
    if (!Value(plan, ParameterId::FeedrateCutting, feed) || !(feed > 0.0)) missing.emplace_back(u"FeedrateCutting");
    return missing;
  }
  RealList feeds;
  const bool haveFeeds = Feeds(plan, feeds);
  std::set<std::u16string> named;
  for (const std::int32_t index : FeedIndexes(database, toolpathPlan)) {
    const bool given = haveFeeds && index > 0 && index < feeds.GetCount() && feeds[index] > 0.0;
    if (!given && named.insert(FeedName(index)).second) missing.emplace_back(FeedName(index));
  }
  return missing;
}

bool CheckCuttingData(CEntityDatabase* database, const EntityList& toolpathPlans, const CString& postName) {
  for (const CEntityKey toolpathPlan : toolpathPlans) {
    CEntityKey linkingPlan = toolpathPlan;
    {
      CEntityHolderR<CPlanBase> plan(database, toolpathPlan, true);
      if (plan->HasInput(ParameterId::ToolpathIn)) linkingPlan = plan->GetInputKey(ParameterId::ToolpathIn);
    }
    const bool drilling = database->GetEntityTypeNumber(linkingPlan) == kDrillingCycleLinking;
    const std::vector<CString> missing = MissingCuttingData(database, toolpathPlan, drilling);
    if (missing.empty()) continue;
    CString names;
    for (const CString& name : missing) names += (names.IsEmpty() ? CString() : CString(u", ")) + name;
    database->LogLine(LogSeverity::Error, FormatResourceString(MessageId::CuttingDataMissing,
                                                               ToolpathPlanName(database, toolpathPlan), names, postName));
    return false;
  }
  return true;
}
