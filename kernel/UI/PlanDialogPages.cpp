/*
 * Sorts plan parameters into dialog pages through two tables, one from parameter name to group and
 * one from template number to groups. PageParameters joins them: it finds a parameter's group with
 * GroupOfParameter, then walks the dialog's page list, asking PageGroups what a page shows, until
 * one claims the group. Nothing is stored between calls, so the result follows from the plan, the
 * page list and its order. A new name pattern or template number needs a table row.
 */
#include "UI/PlanDialogPages.h"

#include <algorithm>
#include <utility>

#include "PlanFramework/PlanBase.h"

namespace {

using G = PlanPageGroup;

// One name test. The prefix views a string literal, which lives for the whole run, so a Rule owns
// no text.
struct Rule {
  G group;
  std::u16string_view prefix;
  // False tests the start of the name, true the whole name: LinkReverseOrder is exact, so
  // LinkReverseOrder2 would end in Other, while EnableTrim also takes EnableTrimToSurfaces. No
  // entry in the table is the start of another, so the order decides nothing until such a pair is
  // added; then the longer one must stand first.
  bool exact = false;
};

// Tried in order; the first rule whose prefix (or whole name) matches gives the group.
constexpr Rule kRules[] = {
    {G::Direction, u"LinkDirection"},      {G::Direction, u"LinkReverseDirection", true},
    {G::Direction, u"LinkHeadNorthwards", true}, {G::Direction, u"LinkDM"},
    {G::Direction, u"LinkDownMilling", true},   {G::Direction, u"LinkOR"},
    {G::Direction, u"LinkSimpleOrder", true},   {G::Direction, u"LinkReverseOrder", true},   {G::Direction, u"LinkByZLevel", true},
    {G::Direction, u"LinkWaterlineDirection"},  {G::Refurbish, u"LinkRF"},
    {G::Refurbish, u"LinkRG"},                  {G::Leads, u"LinkVerticalLead"},
    {G::Leads, u"HorizontalLead"},              {G::Leads, u"LinkCurl"},
    {G::Leads, u"LiftAngle", true},             {G::Leads, u"LinkTrim"},
    {G::Leads, u"LinkMaxAllowedTrimming", true}, {G::SurfaceLinks, u"SurfaceRamp"},
    {G::SurfaceLinks, u"LinkSurfaceRamp"},      {G::SurfaceLinks, u"LinkMaxStayOnSurface", true},
    {G::SurfaceLinks, u"MaxRampAngle", true},   {G::SurfaceLinks, u"LinkRamp"},
    {G::SurfaceLinks, u"RampHeightOffset", true}, {G::SurfaceLinks, u"Helix"},
    {G::SurfaceLinks, u"ProfileRamp"},          {G::SurfaceLinks, u"ProfileLink"},
    {G::SurfaceLinks, u"DropPerHelix"},         {G::SurfaceLinks, u"MinProfile"},
    {G::SurfaceLinks, u"ExcludeFirstLevel", true}, {G::Retract, u"LinkRetract"},
    {G::Retract, u"LinkSmoothing"},             {G::Retract, u"LinkMinSmoothing"},
    {G::Retract, u"LinkZClearance", true},      {G::Retract, u"LinkSafeZ", true},
    {G::Retract, u"LinkClearSurface"},          {G::Retract, u"LinkCutterNarrow"},
    {G::Retract, u"LinkMinArcAngle", true},     {G::Retract, u"LinkMinThinning"},
    {G::Retract, u"MaxCuttingDist", true},      {G::Retract, u"EnableMaxCuttingDist", true},
    {G::Retract, u"LinkHomePoint"},             {G::Retract, u"LnkStartFromHomePoint", true},
    {G::Retract, u"LinkReturnToHomePoint", true}, {G::Wander, u"LinkWander"},
    {G::Start, u"LinkStart"},                   {G::Start, u"Pos"},
    {G::Start, u"Contact"},                     {G::Tool, u"Tool"},
    // The tool page shows the contact offset beside the tool it is measured from.
    {G::Tool, u"BoundaryOffsetContact", true},
    {G::Tool, u"LinkerTool"},
    {G::Shaft, u"ShaftProfile"},                {G::Shaft, u"EnableTrim"},
    {G::Shaft, u"Trim"},                        {G::Machining, u"Mach"},
    {G::Machining, u"Step"},                    {G::Machining, u"Thin"},
};

// Template number -> the groups its page shows, in the order the dialogs list the pages.
const std::pair<std::int32_t, std::vector<G>> kTemplates[] = {
    {7249, {G::Tool}},                // the cutter page of the pass plans
    {6974, {G::Direction}},           // grid strategies
    {7017, {G::Direction}},           // boundary
    {6726, {G::Direction}},           // constant stepover
    {6715, {G::Direction}},           // pencil
    {6724, {G::Direction}},           // area clearance, core roughing, horizontal area
    {7215, {G::Direction}},           // waterline
    {7260, {G::Leads}},
    {7270, {G::Leads}},
    {7209, {G::SurfaceLinks}},
    {7202, {G::Leads}},
    {6977, {G::Retract}},
    {6961, {G::SurfaceLinks}},
    {6983, {G::Wander}},
    {6980, {G::Refurbish}},
    {7028, {G::Refurbish}},
    {7258, {G::Refurbish}},
    {7002, {G::SurfaceLinks}},
    {7256, {G::Wander, G::Start}},
    {6986, {G::Tool}},
    {7000, {G::Shaft}},
    {7252, {G::Machining}},
    {7253, {G::Refurbish}},
    {7004, {G::Machining, G::Other}},
    {7009, {G::Machining, G::Other}},
    {7211, {G::Machining, G::Other}},
    // The UV fine finishing macro plan: steps and feeds, the tool, the links.
    {7595, {G::Machining, G::Other}},
    {7276, {G::Tool}},
    {7274, {G::Retract}},
    // The drilling cycle's one page shows everything.
    {7581, {G::Direction, G::Refurbish, G::Leads, G::SurfaceLinks, G::Retract, G::Wander, G::Start, G::Tool, G::Shaft,
            G::Machining, G::Other}},
};

}  // namespace

// The switch has no default, so a compiler that warns about unhandled enumerators can point here
// when a group is added.
const char16_t* PlanPageGroupName(PlanPageGroup group) {
  switch (group) {
    case G::Direction: return u"Direction";
    case G::Refurbish: return u"Refurbish";
    case G::Leads: return u"Leads";
    case G::SurfaceLinks: return u"Surface Links";
    case G::Retract: return u"Retract";
    case G::Wander: return u"Wander";
    case G::Start: return u"Start";
    case G::Tool: return u"Tool";
    case G::Shaft: return u"Shaft";
    case G::Machining: return u"Machining";
    case G::Other: return u"Other";
  }
  // Reached only by a value outside the enumerators, such as a cast integer; the caller gets an
  // empty string, not null.
  return u"";
}

// Returns a copy, so a caller may change it without touching the table. The first row with the
// number wins; a second row for it would have no effect.
std::vector<PlanPageGroup> PageGroups(std::int32_t templateNumber) {
  for (const auto& [number, groups] : kTemplates)
    if (number == templateNumber) return groups;
  // In PageParameters, a page with an unlisted number stays empty and takes nothing from the pages
  // after it.
  return {};
}

// The comparison is case sensitive and anchored at the first character: names starting with
// LinkTrim go to Leads, those starting with Trim to Shaft.
PlanPageGroup GroupOfParameter(std::u16string_view name) {
  for (const Rule& rule : kRules)
    if (rule.exact ? name == rule.prefix : name.starts_with(rule.prefix)) return rule.group;
  return G::Other;
}

// For pages {7252, 7004}, index 0 gets the Machining parameters and index 1 just the Other ones,
// though 7004 lists Machining too. For {7260, 7270}, both Leads, index 1 comes back empty.
std::vector<ParameterId> PageParameters(const CPlanBase& plan, const std::vector<std::int32_t>& pages,
                                         std::size_t index) {
  std::vector<ParameterId> shown;
  // This check also keeps the comparison with index below from matching unclaimed parameters,
  // whose first equals pages.size().
  if (index >= pages.size()) return shown;
  const auto onPage = [&](std::size_t page, PlanPageGroup group) {
    const std::vector<PlanPageGroup> groups = PageGroups(pages[page]);
    return std::find(groups.begin(), groups.end(), group) != groups.end();
  };
  for (const auto& [id, parameter] : plan.Parameters()) {
    const CString name = parameter.Name();
    const PlanPageGroup group = GroupOfParameter(std::u16string_view(name.c_str()));
    // Ends as the position of the earliest page listing the group, or pages.size() if none does.
    // Such a parameter is on no page, so a dialog's pages must together cover the groups its plan
    // uses.
    std::size_t first = 0;
    while (first < pages.size() && !onPage(first, group)) ++first;
    if (first == index) shown.push_back(id);
  }
  return shown;
}
