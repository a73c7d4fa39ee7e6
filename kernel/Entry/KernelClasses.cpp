#include <mutex>

#include "Entry/KernelEntry.h"
#include "Plans/CataloguePlan.h"
#include "Tessellation/TessellationClasses.h"

// Static libraries drop registrations made by static initialisers, so the entry registers every area here.
void RegisterKernelClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    RegisterTessellationEntityClasses();
    RegisterPlanFramework();
  });
}
