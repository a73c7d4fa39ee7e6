// The shared library is assembled from the kernel's area libraries; its one export, `entry`, lives in Entry/.
// Loading it prepares the process-wide parts of the kernel; unloading puts back what loading replaced.

#include "Runtime/Crash/CrashReport.h"
#include "Runtime/ThreadDatabase.h"
#include "Runtime/ThreadParts.h"
#include "Runtime/Memory/ThreadHeap.h"

namespace {

// What a part leaves on a worker's heap goes with the part, as it went with the thread each part once had.
void ThrowAwayWorkerHeap() {
  if (CThreadHeap* heap = GetThreadHeapIfAny(false)) {
    heap->SetReportStatistics(false);
    ResetThreadHeap(false);
  }
}

struct KernelLoad {
  KernelLoad() {
    AllocateThreadDatabaseSlot();
    AllocateThreadHeapSlot();
    SetAfterPartOnWorker(&ThrowAwayWorkerHeap);
    InstallCrashReportFilter();
    // Classes are registered by the first `entry` call, not here: the registration tables and hooks of the
    // areas are globals of other translation units, which may be initialised after this object.
  }
  ~KernelLoad() {
    SetAfterPartOnWorker(nullptr);
    RemoveCrashReportFilter();
  }
};

const KernelLoad kernelLoad;

}  // namespace
