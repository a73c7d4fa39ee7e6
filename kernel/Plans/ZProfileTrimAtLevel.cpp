// Storing a level's offset profiles as toolpaths nested in those of the level above.

#include "Plans/EvaZProfilePlan.h"

void EvaZProfilePlan::TrimAtAdjacentLevel(int, CProgressScope&) {
  AbortUnavailable(u"EvaZProfilePlan::TrimAtAdjacentLevel", u"the z-level toolpath storing");
}
