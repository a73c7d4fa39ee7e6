/*
 * Draws a collection of inspection results: a sphere at the nominal centre of each fitted circle
 * task, then a disc, cone or sphere for each result whose label belongs to no task. DrawResults
 * finds the results plan of the collection, reads colours and sizes from it into a Settings value,
 * and gathers the task labels first because both display styles skip them. The entity name pushed
 * onto the context before drawing is popped at the end under the same condition, so a return added
 * in between must keep the two paired.
 */
#include "Plans/Inspection/InspectionResultsDisplay.h"

#include <cmath>
#include <set>

#include "Database/EntityAttributesHolder.h"
#include "Database/EntityDatabase.h"
#include "Database/TessCollection.h"
#include "Plans/Inspection/InspectionResultsPlan.h"
#include "Runtime/Ids.h"
#include "Runtime/LengthUnits.h"
#include "Runtime/Messages.h"
#include "Runtime/NumberText.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/Evaluators/TessEvaluatorRegistration.h"
#include "Tessellation/Inspection/InspectionResult.h"

namespace {

// Start values of the search for the extreme deviations. If no result is oversize, `largest` stays
// negative and fails the later test for > 0, which prevents a blend against a meaningless scale;
// `smallest` works the same way for < 0.
constexpr double kNoOversize = -450359962737049.6;
constexpr double kNoUndersize = 450359962737049.6;
constexpr float kGrey = 0.95f;
const float kFrame[3] = {0.8f, 0.8f, 0.8f};
constexpr float kLabelOpacity = 0.2f;

// Starts as grey, which is what an out-of-tolerance result keeps when it gets no blend.
struct Rgb {
  float c[3] = {kGrey, kGrey, kGrey};
};

// The class colours in the order of their parameters: over-cut in and out of tolerance, under-cut in and out.
enum ColourClass { OverCutIn = 0, OverCutOut = 1, UnderCutIn = 2, UnderCutOut = 3 };

// Oversize material was under-cut; undersize material was over-cut.
ColourClass ClassOf(const CInspectionResult& r) {
  if (r.IsInTolerance()) return r.IsOversize() ? UnderCutIn : OverCutIn;
  return r.IsOversize() ? UnderCutOut : OverCutOut;
}

CString Distance(double d) {
  const int decimals = GetLengthUnitIndex() == LengthUnit::Inches ? 4 : 3;
  return FormatDistance(d, decimals, false, GetDecimalSeparator().str(), true, false);
}

CVector3d Unit(const CVector3d& v) {
  const double length = std::sqrt(v.Dot(v));
  // A zero vector is divided by 1 and comes back as zero.
  return v / (length == 0.0 ? 1.0 : length);
}

struct Settings {
  Rgb colours[4];
  double sphere = 0, textSize = 0, borderSpace = 0, borderSize = 0, zoom = 1, plus = 0, minus = 0, disk = 0;
  std::int32_t displayType = 0;

  void Read(EvaPlan& plan) {
    for (int i = 0; i < 4; ++i)
      for (int k = 0; k < 3; ++k) {
        std::int32_t value = 0;
        plan.GetParameter(ParameterId::InspectionResultsOverCutInTolRed + 3 * i + k, value);
        // Scales 0 to 255 down to 0 to 1, so 51 becomes 0.2.
        colours[i].c[k] = static_cast<float>(value * 0.00392156862745098);
      }
    plan.GetParameter(ParameterId::InspectionResultsSphereSize, sphere);
    plan.GetParameter(ParameterId::InspectionResultsLabelTextSize, textSize);
    plan.GetParameter(ParameterId::InspectionResultsLabelBorderSpace, borderSpace);
    plan.GetParameter(ParameterId::InspectionResultsLabelBorderSize, borderSize);
    plan.GetParameter(ParameterId::InspectionResultsDisplayType, displayType);
    plan.GetParameter(ParameterId::InspectionResultsZoomFactor, zoom);
    plan.GetParameter(ParameterId::InspectionResultsConePlusSize, plus);
    plan.GetParameter(ParameterId::InspectionResultsConeMinusSize, minus);
    plan.GetParameter(ParameterId::InspectionResultsDiskSize, disk);
  }
  void Label(CGLDrawContext& context, const CVector3d& at, const CString& text, const Rgb& colour) const {
    context.DrawLabel(at, text, textSize, borderSpace, borderSize, colour.c, kFrame, kLabelOpacity);
  }
};

CString ResultLabel(CEntityDatabase* database, CEntityKey key, double deviation) {
  CString name;
  {
    const CEntityAttributesHolderR attributes(database, key, true);
    if (attributes) attributes->FormatDisplayName(name);
  }
  return name + (deviation > 0.0 ? u"= +" : u"= ") + Distance(deviation);
}

}  // namespace

// The alpha is taken as the scale and render as the choice to collect keys, so labels are drawn
// only when alpha is exactly 1.
void EvaInspectionResultsCollection::Draw(CGLDrawContext& context, float alpha, bool render) {
  DrawResults(context, alpha, render);
}

// A stored key wins; otherwise the results plans of the database are searched for one whose output
// is this collection. The find is not stored here, so the search repeats at the next call. No
// match gives a null key, and DrawResults then draws nothing.
CEntityKey EvaInspectionResultsCollection::FindResultsPlan() const {
  if (!resultsPlanKey.IsNull()) return resultsPlanKey;
  EntityList plans(false);
  GetDatabase()->GetKeysOfType(plans, CInspectionResultsPlan::kTypeNumber);
  for (const CEntityKey& plan : plans) {
    const CTypedDtbObjectPtrR<CPlanBase> p(GetDatabase(), plan, true);
    if (p->HasOutput(ParameterId::InspectionResults) &&
        p->GetOutputKey(ParameterId::InspectionResults) == GetEntityKey())
      return plan;
  }
  return {};
}

void EvaInspectionResultsCollection::DrawResults(CGLDrawContext& context, float scale, bool collectKeys) {
  CEntityDatabase* database = GetDatabase();
  EntityList members;
  {
    const CTypedDtbObjectPtrR<CInspectionResultsCollection> collection(database, GetEntityKey(), true);
    members = collection->members;
  }
  const CEntityKey planKey = FindResultsPlan();
  if (members.IsEmpty() || planKey.IsNull()) return;
  EvaInspectionResultsPlan plan(database, planKey);
  EvaInspectionResultsPlan::CircleTasks tasks;
  plan.GetCircleTasks(tasks);
  Settings settings;
  settings.Read(plan);
  const bool labels = scale == 1.0f;

  context.SetZOffset(0.0f);
  if (collectKeys) {
    context.AddEntityKeys(AttributeColours(database, members[0]));
  } else {
    context.ClearEntityKeys();
    context.PushName(GetEntityKey().Value());
  }

  std::set<CString, EvaInspectionResultsPlan::LabelOrder> taskLabels;
  // The upper_bound step jumps past all entries with the same label: for A, A, A, B the body runs
  // once for A and once for B, with `it` on the first entry of each. The label is stored before
  // the fit, so results of a task that cannot be fitted are skipped below as well.
  for (auto it = tasks.begin(); it != tasks.end(); it = tasks.upper_bound(it->first)) {
    taskLabels.insert(it->first);
    CCircleTaskFit fit;
    if (!plan.ComputeCircleTask(it->first, fit)) continue;
    const Rgb& colour = settings.colours[UnderCutIn];
    context.DrawSphere(fit.nominalCentre, settings.sphere, colour.c, 0.75f);
    if (!labels) continue;
    CString first;
    {
      const CTypedDtbObjectPtrR<CInspectionResult> result(database, members[it->second], true);
      first = result->GetLabel();
    }
    const CString text = first + u"= " +
                         FormatResourceString(MessageId::CircleTaskText, Distance(fit.centreDistance),
                                              Distance(fit.radiusDifference));
    settings.Label(context, fit.nominalCentre, text, colour);
  }

  if (settings.displayType == 1) {
    double largest = kNoOversize, smallest = kNoUndersize;
    // The scale must be known before the first disc is coloured, hence a pass of its own; it also
    // counts the results of circle tasks, which get no disc.
    for (const CEntityKey& key : members) {
      const CTypedDtbObjectPtrR<CInspectionResult> r(database, key, true);
      if (r->IsOversize()) {
        if (r->GetDeviation() > largest) largest = r->GetDeviation();
      } else if (r->GetDeviation() < smallest) {
        smallest = r->GetDeviation();
      }
    }
    for (const CEntityKey& key : members) {
      const CTypedDtbObjectPtrR<CInspectionResult> r(database, key, true);
      if (taskLabels.count(r->GetLabel())) continue;
      const double d = r->GetDeviation();
      const Rgb& own = settings.colours[ClassOf(*r)];
      Rgb colour;
      // A negative t means no blend. With `largest` at 0.4, a deviation of 0.1 gives t = 0.25, and
      // a channel that is 0 in the class colour becomes 0.75 * 0.95 = 0.7125; the largest
      // deviation itself shows the full class colour.
      double t = -1.0;
      if (r->IsInTolerance())
        colour = own;
      else if (r->IsOversize() && largest > 0.0)
        t = d / largest;
      else if (!r->IsOversize() && smallest < 0.0)
        t = d / smallest;
      if (t >= 0.0)
        for (int k = 0; k < 3; ++k) colour.c[k] = static_cast<float>((1.0 - t) * kGrey + t * own.c[k]);
      const CVector3d end = ToVector3d(r->GetEndPoint());
      const CVector3d n = Unit(ToVector3d(r->GetStartPoint()) - end);
      const float rgba[4] = {colour.c[0], colour.c[1], colour.c[2], 1.0f};
      // The disc sits 0.1 off the end point towards the start point and faces along that line; its
      // label stays at the end point.
      context.DrawDisc(end + n * 0.1, n, settings.disk, rgba);
      if (labels) settings.Label(context, end, ResultLabel(database, key, d), colour);
      context.EndPrimitive();
    }
  } else {
    // Both sizes act as factors on a cone's length: a plus size of 2 at zoom 10 gives 0.2, so a
    // cone of length 5 gets 1.
    const double plus = settings.plus / settings.zoom, minus = settings.minus / settings.zoom;
    for (const CEntityKey& key : members) {
      const CTypedDtbObjectPtrR<CInspectionResult> r(database, key, true);
      const Rgb& colour = settings.colours[ClassOf(*r)];
      if (taskLabels.count(r->GetLabel())) continue;
      const CVector3d end = ToVector3d(r->GetEndPoint());
      const CVector3d display = ToVector3d(r->GetDisplayPoint());
      const CVector3d offset = display - ToVector3d(r->GetCorrectedEnd());
      const double length = std::sqrt(offset.Dot(offset));
      const CVector3d u = Unit(display - end);
      const bool over = r->IsOversize();
      // A cone needs an offset to show and a result without a label; a labelled result outside the
      // circle tasks, or one with almost no offset, gets a sphere. Undersize turns the cone round,
      // away from the display point.
      if (length >= 1e-6 && r->GetLabel().IsEmpty())
        context.DrawCone(end, over ? u : -u, length * (over ? plus : minus), length, colour.c, 0.2f);
      else
        context.DrawSphere(end, settings.sphere, colour.c, 0.25f);
      if (labels) {
        // Takes the same direction as the cone, so the label lies one cone length from the end
        // point, on the cone's side.
        const CVector3d outward = over ? u : Unit(end - display);
        settings.Label(context, end + outward * length, ResultLabel(database, key, r->GetDeviation()), colour);
      }
      context.EndPrimitive();
    }
  }
  if (!collectKeys) context.PopName();
}

void RegisterInspectionResultsDisplay() {
  RegisterTessEvaluatorClass<EvaInspectionResultsCollection>(CollectionType::InspectionResults);
}
