// The shared library is assembled from the kernel's area libraries; its one export, `entry`, lives in Entry/.
// Loading it prepares the process-wide parts of the kernel; unloading puts back what loading replaced.

#include "Runtime/Crash/CrashReport.h"
#include "Runtime/ThreadDatabase.h"
#include "Runtime/Memory/ThreadHeap.h"

namespace {

struct KernelLoad {
  KernelLoad() {
    AllocateThreadDatabaseSlot();
    AllocateThreadHeapSlot();
    InstallCrashReportFilter();
    // Classes are registered by the first `entry` call, not here: the registration tables and hooks of the
    // areas are globals of other translation units, which may be initialised after this object.
  }
  ~KernelLoad() { RemoveCrashReportFilter(); }
};

const KernelLoad kernelLoad;

}  // namespace
