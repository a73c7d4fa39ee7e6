#include "Post/PostCuttingData.h"

#include <cstdint>
#include <set>
#include <vector>

#include "Database/EntityCollection.h"
#include "Database/EntityDatabase.h"
#include "Machining/Toolpaths/ToolpathFrag.h"
#include "PlanFramework/EvaPlan.h"
#include "PlanFramework/PlanBase.h"
#include "Post/ToolpathPlanName.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"
#include "Runtime/LogSink.h"
#include "Runtime/Messages.h"
#include "Runtime/NumberText.h"
#include "Templates/TypedDtbObjectPtrR.h"

namespace {

constexpr std::int32_t kDrillingCycleLinking = 5223;
// The plans whose toolpaths were read back from a file, with the feeds the file recorded.
constexpr std::int32_t kLoadToolpaths = 5214, kUVFineFinishingMacro = 5224;
// The least feed (mm/min) a toolpath may be cut at: a feed of 1e-300 passed "above 0" and the post wrote it
// as F0. The desktop program's plans take no smaller one either.
constexpr double kLeastFeed = 0.001;

bool IsCuttingFeed(double feed) { return feed >= kLeastFeed; }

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

// What tells one cutter from another: its shape and the library tip it was taken from.
struct ToolShape {
  double diameter = 0.0, cornerRadius = 0.0, taperAngle = 0.0;
  CString catalogue;
  std::int32_t tip = -1;
  bool operator==(const ToolShape&) const = default;
};

template <class T>
T ValueOr(EvaPlan& plan, ParameterId id, T fallback) {
  T value = fallback;
  return Value(plan, id, value) ? value : fallback;
}

ToolShape ShapeOf(EvaPlan& plan) {
  ToolShape shape;
  shape.diameter = ValueOr(plan, ParameterId::ToolCutterDiameter, 0.0);
  shape.cornerRadius = ValueOr(plan, ParameterId::ToolCornerRadius, 0.0);
  shape.taperAngle = ValueOr(plan, ParameterId::ToolTaperAngle, 0.0);
  shape.catalogue = ValueOr(plan, ParameterId::ToolLibraryCatalogue, CString());
  shape.tip = ValueOr(plan, ParameterId::ToolLibraryToolTipID, std::int32_t{-1});
  return shape;
}

// A value the macro gave the plan, not the one its type gives every plan (a Cutting Parameters plan's tool 1).
bool IsGiven(CEntityDatabase* database, const EvaPlan& plan, ParameterId id) {
  if (!plan.HasParameter(id)) return false;
  const CEntityKey fresh = database->GetSingletonEntity(database->GetEntityTypeNumber(plan.Plan().Key()));
  if (fresh.IsNull()) return true;
  CEntityHolderR<CPlanBase> defaults(database, fresh, true);
  return !defaults->HasParameter(id) ||
         defaults->FindParameter(id).defaultExpression != plan.FindParameter(id).defaultExpression;
}

bool HasOwnToolNumber(CEntityDatabase* database, const EvaPlan& plan) {
  return IsGiven(database, plan, ParameterId::ToolpathToolNumber);
}

CString FeedText(double feed) { return FormatReal(feed, 3, false, u".", true, false); }

// The toolpath's entries of ToolpathFeedrates with the feeds its file recorded: "1 (F600), 4 (F1500)".
CString RecordedEntries(const std::set<std::int32_t>& indexes, const RealList& recorded) {
  CString text;
  for (const std::int32_t index : indexes) {
    if (!text.IsEmpty()) text += u", ";
    text += IntToString(index);
    if (index < recorded.GetCount()) text += u" (F" + FeedText(recorded[index]) + u")";
  }
  return text;
}

// A toolpath read back from a file keeps the feeds it recorded, by its own entries of ToolpathFeedrates: a single
// feed given over it has no moves to apply to, and a ToolpathFeedrates given over it needs a feed for each entry
// its moves take. The refusal, logged as an error; false when there is one.
bool CheckReadBackFeeds(CEntityDatabase* database, CEntityKey toolpathPlan, CEntityKey readBackPlan,
                        const CString& postName) {
  EvaPlan plan(database, toolpathPlan);
  const std::set<std::int32_t> indexes = FeedIndexes(database, toolpathPlan);
  RealList recorded;
  {
    EvaPlan readBack(database, readBackPlan);
    Feeds(readBack, recorded);
  }
  const CString name = ToolpathPlanName(database, toolpathPlan);
  for (const ParameterId id : {ParameterId::FeedrateRapid, ParameterId::FeedrateRampDown, ParameterId::FeedrateCutting,
                               ParameterId::FeedrateRampUp}) {
    if (!IsGiven(database, plan, id)) continue;
    database->LogLine(LogSeverity::Error,
                      FormatResourceString(MessageId::ReadBackFeedNotApplied, name, RecordedEntries(indexes, recorded),
                                           LoadResourceString(id), postName));
    return false;
  }
  RealList feeds;
  const bool haveFeeds = Feeds(plan, feeds);
  for (const std::int32_t index : indexes) {
    if (haveFeeds && index < feeds.GetCount() && IsCuttingFeed(feeds[index])) continue;
    database->LogLine(LogSeverity::Error,
                      FormatResourceString(MessageId::ReadBackFeedMissing, name, RecordedEntries(indexes, recorded),
                                           static_cast<int>(index), postName));
    return false;
  }
  return true;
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
    if (!Value(plan, ParameterId::FeedrateCutting, feed) || !IsCuttingFeed(feed)) missing.emplace_back(u"FeedrateCutting");
    return missing;
  }
  RealList feeds;
  const bool haveFeeds = Feeds(plan, feeds);
  std::set<std::u16string> named;
  for (const std::int32_t index : FeedIndexes(database, toolpathPlan)) {
    const bool given = haveFeeds && index > 0 && index < feeds.GetCount() && IsCuttingFeed(feeds[index]);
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
    const std::int32_t linkingType = database->GetEntityTypeNumber(linkingPlan);
    if (linkingPlan != toolpathPlan && (linkingType == kLoadToolpaths || linkingType == kUVFineFinishingMacro) &&
        !CheckReadBackFeeds(database, toolpathPlan, linkingPlan, postName))
      return false;
    const bool drilling = linkingType == kDrillingCycleLinking;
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

bool CheckToolNumbers(CEntityDatabase* database, const EntityList& toolpathPlans, const CString& postName) {
  struct Numbered {
    std::int32_t number;
    ToolShape shape;
    CEntityKey plan;
  };
  std::vector<Numbered> numbered;
  for (const CEntityKey toolpathPlan : toolpathPlans) {
    EvaPlan plan(database, toolpathPlan);
    std::int32_t number = 0;
    if (!Value(plan, ParameterId::ToolpathToolNumber, number) || number < 1) continue;
    const ToolShape shape = ShapeOf(plan);
    auto first = numbered.begin();
    while (first != numbered.end() && first->number != number) ++first;
    if (first == numbered.end()) {
      numbered.push_back({number, shape, toolpathPlan});
      continue;
    }
    if (first->shape == shape) continue;
    // A number the macro gave both is its choice and is posted, but the control then cuts both with one tool.
    if (HasOwnToolNumber(database, plan)) {
      database->LogLine(LogSeverity::Warning,
                        FormatResourceString(MessageId::ToolNumberGivenTwice, ToolpathPlanName(database, toolpathPlan),
                                             ToolpathPlanName(database, first->plan), static_cast<int>(number),
                                             postName));
      continue;
    }
    database->LogLine(LogSeverity::Error,
                      FormatResourceString(MessageId::ToolNumberShared, ToolpathPlanName(database, toolpathPlan),
                                           ToolpathPlanName(database, first->plan), static_cast<int>(number), postName));
    return false;
  }
  return true;
}
