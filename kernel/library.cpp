// The shared library is assembled from the kernel's area libraries; its one export, `entry`, lives in Entry/.
// Loading it prepares the process-wide parts of the kernel; unloading puts back what loading replaced.

#include "Entry/KernelEntry.h"
#include "Runtime/CrashReport.h"
#include "Runtime/ThreadDatabase.h"
#include "Runtime/ThreadHeap.h"

namespace {

struct KernelLoad {
  KernelLoad() {
    AllocateThreadDatabaseSlot();
    AllocateThreadHeapSlot();
    InstallCrashReportFilter();
    RegisterKernelClasses();
  }
  ~KernelLoad() { RemoveCrashReportFilter(); }
};

const KernelLoad kernelLoad;

}  // namespace
