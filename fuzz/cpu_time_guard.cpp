// A CPU-time guard on every input of an instrumented fuzz target, wrapped around its entry (-Wl,--wrap):
// libFuzzer's own -timeout counts wall time, so on a loaded machine an input of a few CPU-seconds failed as a
// hang. Each input arms a timer on the process's CPU clock; an input that takes more than
// MILLROOK_FUZZ_CPU_SECONDS (10 unless set) of CPU time ends the run as libFuzzer ends a deadly signal, with the
// input kept and the stack of the fuzzing thread.
#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

extern "C" int __real_LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

timer_t guard;
long limitSeconds = 10;

void Exceeded(int) {
  const std::string text = "==" + std::to_string(::getpid()) + "== fuzz: an input ran past the CPU-time guard of " +
                           std::to_string(limitSeconds) + " CPU-seconds\n";
  (void)!::write(2, text.data(), text.size());
  std::abort();
}

// On the first input, in the thread that runs them all, which the signal then stops.
bool MakeGuard() {
  if (const char* given = std::getenv("MILLROOK_FUZZ_CPU_SECONDS")) limitSeconds = std::max(1L, std::atol(given));
  struct sigaction action {};
  action.sa_handler = Exceeded;
  sigemptyset(&action.sa_mask);
  if (sigaction(SIGXCPU, &action, nullptr) != 0) return false;
  sigevent event{};
  event.sigev_notify = SIGEV_THREAD_ID;
  event.sigev_signo = SIGXCPU;
  event._sigev_un._tid = static_cast<pid_t>(::syscall(SYS_gettid));
  return timer_create(CLOCK_PROCESS_CPUTIME_ID, &event, &guard) == 0;
}

}  // namespace

extern "C" int __wrap_LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool made = MakeGuard();
  if (!made) return __real_LLVMFuzzerTestOneInput(data, size);
  // The process's CPU clock, not the wall: other processes' load does not count against an input.
  itimerspec limit{};
  limit.it_value.tv_sec = limitSeconds;
  timer_settime(guard, 0, &limit, nullptr);
  const int result = __real_LLVMFuzzerTestOneInput(data, size);
  const itimerspec off{};
  timer_settime(guard, 0, &off, nullptr);
  return result;
}
