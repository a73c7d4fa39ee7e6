/*
 * Keeps a fixed table of address ranges that readers fill in and a SIGBUS handler searches without
 * taking a lock. A fault inside a live range is answered by mapping zero pages over the rest of
 * that view and setting its lost flag; returning from the handler then retries the instruction.
 * Other faults go on to the handler that was there before, or to the default action. A reader asks
 * for the lost flag before it gives the slot back, because the next registration of that slot
 * clears it.
 */
#include "Runtime/Crash/MappedViewRecovery.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Slot states: a handler looks only at live slots; a slot is claimed before its range is written.
constexpr int kFree = 0;
constexpr int kClaimed = 1;
constexpr int kLive = 2;

// The fields are atomic because the handler may read a slot while another thread changes it, and
// it cannot wait for a lock that the interrupted thread might hold.
struct ViewSlot {
  std::atomic<int> state{kFree};
  std::atomic<std::uintptr_t> begin{0};
  std::atomic<std::uintptr_t> end{0};
  std::atomic<bool> lost{false};
};

constexpr int kSlotCount = 1024;
ViewSlot slots[kSlotCount];
// Set before the handler is installed; the rounding masks need a power of two.
std::uintptr_t pageSize = 4096;

struct sigaction previousAction;
std::once_flag installOnce;

void RecoveringHandler(int signal, siginfo_t* info, void* context) {
  if (RecoverMappedViewFault(signal, info)) return;
  // Not ours: whoever handled the signal before decides, or the default action ends the process when the
  // instruction is retried.
  if ((previousAction.sa_flags & SA_SIGINFO) && previousAction.sa_sigaction) {
    previousAction.sa_sigaction(signal, info, context);
  } else if (previousAction.sa_handler != SIG_DFL && previousAction.sa_handler != SIG_IGN) {
    previousAction.sa_handler(signal);
  } else {
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
  }
}

void InstallRecoveringHandler() {
  const long size = ::sysconf(_SC_PAGESIZE);
  if (size > 0) pageSize = static_cast<std::uintptr_t>(size);
  struct sigaction action {};
  action.sa_sigaction = RecoveringHandler;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGBUS, &action, &previousAction);
}

}  // namespace

int RegisterMappedView(const void* begin, std::size_t size) {
  std::call_once(installOnce, InstallRecoveringHandler);
  const auto first = reinterpret_cast<std::uintptr_t>(begin);
  for (int i = 0; i < kSlotCount; ++i) {
    int expected = kFree;
    // Only one thread can move a slot from free to claimed; a loser goes on to the next slot.
    if (!slots[i].state.compare_exchange_strong(expected, kClaimed, std::memory_order_acq_rel)) continue;
    slots[i].begin.store(first, std::memory_order_relaxed);
    slots[i].end.store(first + size, std::memory_order_relaxed);
    slots[i].lost.store(false, std::memory_order_relaxed);
    // Publishes the range: a handler that sees kLive through its acquire load also sees the bounds
    // stored above.
    slots[i].state.store(kLive, std::memory_order_release);
    return i;
  }
  return -1;
}

void UnregisterMappedView(int slot) {
  if (slot < 0 || slot >= kSlotCount) return;
  slots[slot].state.store(kClaimed, std::memory_order_release);
  slots[slot].begin.store(0, std::memory_order_relaxed);
  slots[slot].end.store(0, std::memory_order_relaxed);
  slots[slot].state.store(kFree, std::memory_order_release);
}

bool MappedViewLostPages(int slot) {
  return slot >= 0 && slot < kSlotCount && slots[slot].lost.load(std::memory_order_acquire);
}

bool RecoverMappedViewFault(int signal, const siginfo_t* info) {
  if (signal != SIGBUS || !info) return false;
  const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (ViewSlot& slot : slots) {
    if (slot.state.load(std::memory_order_acquire) != kLive) continue;
    const std::uintptr_t begin = slot.begin.load(std::memory_order_relaxed);
    const std::uintptr_t end = slot.end.load(std::memory_order_relaxed);
    if (address < begin || address >= end) continue;
    // The interrupted code may be about to read errno, which mmap can change.
    const int savedErrno = errno;
    // Everything from the faulting page to the end of the view: the file ends before it now.
    const std::uintptr_t first = address & ~(pageSize - 1);
    // With 4096-byte pages, a view 0x10000 to 0x13500 and a fault at 0x11234 give first 0x11000
    // and last 0x14000: three pages are replaced and the page at 0x10000 keeps its file data.
    const std::uintptr_t last = (end + pageSize - 1) & ~(pageSize - 1);
    void* replaced = ::mmap(reinterpret_cast<void*>(first), last - first, PROT_READ,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    errno = savedErrno;
    if (replaced == MAP_FAILED) return false;
    slot.lost.store(true, std::memory_order_release);
    return true;
  }
  return false;
}
