#pragma once
// What a kernel thread that runs plans installs for its lifetime: the out-of-memory handler, its
// floating-point mode, a stack for the fault handler, and its name for debuggers.

#include <cfenv>
#include <cstddef>
#include <new>
#include <pthread.h>

// With a debugger attached, writes the process's address-space map and the failed request to standard error
// (what the debugger shows); without one writes nothing. Returns 0: the allocation is not retried.
int OutOfMemoryHandler(std::size_t requestedBytes);
// The map alone: one line per region (start, last address, size, MEM_COMMIT / MEM_RESERVE / MEM_FREE), then the
// free total and the largest free block. Uses fixed buffers only, as memory has run out when it is needed.
void WriteVirtualMemoryMap(int fd);
// The handler for operator new: reports, then fails the allocation with std::bad_alloc.
void KernelNewHandler();

// Floating-point traps stay masked on every kernel thread (results are checked for finiteness where a fault
// matters); a worker starts with clear status flags and rounding to nearest.
void SetWorkerFloatingPointMode();
// Where a trap would have stopped a computation: raises the CStructuredException (with its crash report) for the
// first of invalid operation, division by zero and overflow whose status flag is set, after clearing the flags;
// does nothing when none is set.
void RaiseFloatingPointFaults();
// Masks every floating-point exception; returns the exceptions now masked (FE_* bits: all of them).
int MaskFloatingPointExceptions();
// True for normal numbers and zeros of either sign; false for denormals, infinities and NaNs.
bool IsNormalOrZeroFloat(float value);

// Names the thread for debuggers and system tools; the system keeps at most 15 bytes of it.
void SetThreadNameForDebugger(pthread_t thread, const char* name);

// Installs the handlers on the calling thread and puts the previous ones back at the end of the scope.
class CThreadExceptionHandlers {
public:
  CThreadExceptionHandlers();
  ~CThreadExceptionHandlers();
  CThreadExceptionHandlers(const CThreadExceptionHandlers&) = delete;
  CThreadExceptionHandlers& operator=(const CThreadExceptionHandlers&) = delete;

private:
  std::new_handler previousNewHandler_;
  std::fenv_t previousFloatingPoint_;
  bool ownsSignalStack_;
};
