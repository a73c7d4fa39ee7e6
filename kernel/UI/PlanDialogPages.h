#pragma once
// Which parameters each page of a linking plan dialog shows. The page templates are not part of the kernel:
// each template number stands for groups of parameters, told by their names, and a page shows the declared
// parameters of its groups that no earlier page of its dialog shows, so that every declared parameter is on
// exactly one page of the dialog.

#include <cstdint>
#include <string_view>
#include <vector>

#include "Runtime/Ids.h"

class CPlanBase;

// The groups a page template shows, in the order they are tried.
enum class PlanPageGroup {
  Direction,   // cutting direction and order
  Refurbish,   // short passes, small profiles, spikes
  Leads,       // vertical and horizontal leads, curls, trimming at the ends
  SurfaceLinks,  // links along the surface, surface and profile ramps
  Retract,     // retracts, clearances, safe heights, home point, cutting distance
  Wander,      // the wandering link
  Start,       // the start point and the cutting range
  Tool,        // the cutter and its holder
  Shaft,       // shaft profile and trimming of the toolpath
  Machining,   // steps, thinning and tolerances
  Other,       // everything no other group claims
};

// The word a tab of the group is titled with.
const char16_t* PlanPageGroupName(PlanPageGroup group);
// The groups of a template number; empty for a number no linking dialog uses.
std::vector<PlanPageGroup> PageGroups(std::int32_t templateNumber);
// The group a parameter name falls in: the first group whose name rules match, else Other.
PlanPageGroup GroupOfParameter(std::u16string_view name);
// The declared parameter ids of the plan shown by pages[index] of a dialog with those pages, in id order.
std::vector<ParameterId> PageParameters(const CPlanBase& plan, const std::vector<std::int32_t>& pages,
                                         std::size_t index);
