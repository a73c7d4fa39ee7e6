/*
 * Turns a fatal signal or a raised structured exception into a text report appended to a file.
 * Installing the filter prepares what the handler will need: the path texts, the loaded unwinder
 * and an alternate stack. On a fault, FaultHandler first offers the signal to the mapped-view
 * recovery, then writes the report and hands over to the earlier handler or aborts.
 * StructuredExceptionTranslator writes the same report and then throws a C++ exception. Both go
 * through WriteCrashReport, where a spin lock orders the threads and a file lock the processes.
 */
#include "Runtime/Crash/CrashReport.h"

#include <atomic>
#include <cerrno>
#include <cfenv>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sched.h>
#include <string.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>
#include <vector>

#include "Runtime/Crash/MappedViewRecovery.h"
#include "Runtime/Paths.h"
#include "platform/ModulePath.h"
#include "platform/SystemInfo.h"

#ifndef MILLROOK_PRODUCT_VERSION
#define MILLROOK_PRODUCT_VERSION "0.0"
#endif

namespace {

// Texts the fault handler needs, made before any fault so the handler allocates nothing. Replaced texts are
// retired, not freed: a handler on another thread may still be reading them.
std::atomic<const char*> reportPath{nullptr};
std::atomic<const char*> executablePath{nullptr};
// Guards retiredTexts and the replacing of the two pointers; the report code just loads the
// atomics, without this lock.
std::mutex textsLock;
std::vector<std::unique_ptr<char[]>> retiredTexts;

// The caller holds textsLock. The returned pointer stays valid when the vector grows, because each
// text has its own heap block.
const char* KeepText(const std::string& text) {
  auto copy = std::make_unique<char[]>(text.size() + 1);
  std::memcpy(copy.get(), text.c_str(), text.size() + 1);
  const char* kept = copy.get();
  retiredTexts.push_back(std::move(copy));
  return kept;
}

// Fills in a pointer only while it is null, so a path set earlier survives later calls.
void EnsureReportTexts() {
  const std::lock_guard guard(textsLock);
  if (!executablePath.load()) executablePath.store(KeepText(platform::ExecutablePath()));
  if (!reportPath.load()) reportPath.store(KeepText(ToNativePath(DefaultCrashReportPath())));
}

// One report at a time, across threads; a spin lock because a fault handler cannot wait on a mutex.
std::atomic_flag reportLock = ATOMIC_FLAG_INIT;

class CReportLockScope {
public:
  // Acquire here pairs with release in the destructor; yielding lets the holder finish its report.
  CReportLockScope() {
    while (reportLock.test_and_set(std::memory_order_acquire)) sched_yield();
  }
  ~CReportLockScope() { reportLock.clear(std::memory_order_release); }
};

// Formats report lines into a fixed buffer of UTF-16 units (no byte-order mark) and writes them to the file.
class CReportWriter {
public:
  explicit CReportWriter(int fd) : fd_(fd) {}
  ~CReportWriter() { Flush(); }

  CReportWriter& Text(const char* text) {
    // UTF-8 to UTF-16, so module paths with any characters come out whole.
    const auto* bytes = reinterpret_cast<const unsigned char*>(text ? text : "");
    while (*bytes) {
      std::uint32_t point = *bytes++;
      // The lead byte tells how many continuation bytes follow, and the mask keeps its payload
      // bits: C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9. A sequence cut short ends at the
      // terminator, which is no continuation byte, so nothing past the text is read.
      int more = point >= 0xF0 ? 3 : point >= 0xE0 ? 2 : point >= 0xC0 ? 1 : 0;
      if (more) point &= 0x3Fu >> more;
      while (more-- > 0 && (*bytes & 0xC0) == 0x80) point = (point << 6) | (*bytes++ & 0x3F);
      // Points above 0xFFFF need a surrogate pair: 0x1F600 becomes 0xF600, hence D83D and DE00.
      if (point >= 0x10000) {
        point -= 0x10000;
        Unit(static_cast<char16_t>(0xD800 + (point >> 10)));
        Unit(static_cast<char16_t>(0xDC00 + (point & 0x3FF)));
      } else {
        Unit(static_cast<char16_t>(point));
      }
    }
    return *this;
  }
  // Pads with zeros and drops higher digits, so 0x1234 in 2 digits is "34"; `digits` may be at
  // most 16.
  CReportWriter& Hex(std::uint64_t value, int digits) {
    char text[17];
    for (int i = digits - 1; i >= 0; --i, value >>= 4) text[i] = "0123456789ABCDEF"[value & 0xF];
    text[digits] = 0;
    return Text(text);
  }
  // Address-sized hexadecimal: 16 digits on a 64-bit host.
  CReportWriter& Address(std::uintptr_t value) { return Hex(value, 2 * sizeof value); }
  // The same for decimal, with at most 10 digits.
  CReportWriter& Decimal(unsigned value, int digits) {
    char text[11];
    for (int i = digits - 1; i >= 0; --i, value /= 10) text[i] = static_cast<char>('0' + value % 10);
    text[digits] = 0;
    return Text(text);
  }
  // Continues after a short write and retries an interrupted one. On another error the rest of the
  // buffer is dropped, and the writer goes on with an empty one.
  void Flush() {
    const unsigned char* next = buffer_;
    std::size_t left = used_ * 2;
    while (left > 0) {
      const ssize_t written = ::write(fd_, next, left);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) break;
      next += written;
      left -= static_cast<std::size_t>(written);
    }
    used_ = 0;
  }

private:
  void Unit(char16_t unit) {
    if (used_ == kBufferUnits) Flush();
    // Reports are little-endian UTF-16 whatever the host.
    buffer_[2 * used_] = static_cast<unsigned char>(unit & 0xFF);
    buffer_[2 * used_ + 1] = static_cast<unsigned char>(unit >> 8);
    ++used_;
  }

  static constexpr std::size_t kBufferUnits = 1024;
  int fd_;
  unsigned char buffer_[2 * kBufferUnits];
  std::size_t used_ = 0;
};

const char* ModuleName(const char* path) {
  // The loader names the main executable as it was started; the report names it in full.
  if (!path || path[0] != '/') {
    const char* executable = executablePath.load();
    return executable ? executable : "";
  }
  return path;
}

void WriteLogicalAddress(CReportWriter& out, std::uintptr_t address) {
  const platform::LogicalAddress logical = platform::FindLogicalAddress(reinterpret_cast<const void*>(address));
  out.Hex(logical.segment, 2).Text(":").Address(logical.offset).Text(" ");
  if (logical.segment != 0) out.Text(ModuleName(logical.modulePath));
}

// `context` must point to a ucontext_t, from the signal or from getcontext. On other architectures
// just the heading is written.
void WriteRegisters(CReportWriter& out, const void* context) {
  out.Text("\r\nRegisters:\r\n");
#if defined(__x86_64__)
  const greg_t* r = static_cast<const ucontext_t*>(context)->uc_mcontext.gregs;
  struct Named {
    const char* name;
    int index;
  };
  static constexpr Named kGeneral[] = {{"RAX", REG_RAX}, {"RBX", REG_RBX}, {"RCX", REG_RCX}, {"RDX", REG_RDX},
                                       {"RSI", REG_RSI}, {"RDI", REG_RDI}, {"R8", REG_R8},   {"R9", REG_R9},
                                       {"R10", REG_R10}, {"R11", REG_R11}, {"R12", REG_R12}, {"R13", REG_R13},
                                       {"R14", REG_R14}, {"R15", REG_R15}};
  for (const Named& reg : kGeneral) out.Text(reg.name).Text(":").Hex(static_cast<std::uint64_t>(r[reg.index]), 16).Text("\r\n");
  // cs, gs, fs and (on newer kernels) ss share one word.
  const auto segments = static_cast<std::uint64_t>(r[REG_CSGSFS]);
  // Sixteen bits each, lowest first: 0x002B000000000033 gives CS 0033, GS and FS 0000, SS 002B.
  const unsigned cs = segments & 0xFFFF, gs = (segments >> 16) & 0xFFFF, fs = (segments >> 32) & 0xFFFF,
                 ss = (segments >> 48) & 0xFFFF;
  out.Text("CS:RIP:").Hex(cs, 4).Text(":").Hex(static_cast<std::uint64_t>(r[REG_RIP]), 16).Text("\r\n");
  out.Text("SS:RSP:").Hex(ss, 4).Text(":").Hex(static_cast<std::uint64_t>(r[REG_RSP]), 16);
  out.Text("  RBP:").Hex(static_cast<std::uint64_t>(r[REG_RBP]), 16).Text("\r\n");
  // The x86-64 signal context holds no DS or ES, so zeros fill their places.
  out.Text("DS:").Hex(0, 4).Text("  ES:").Hex(0, 4).Text("  FS:").Hex(fs, 4).Text("  GS:").Hex(gs, 4).Text("\r\n");
  out.Text("Flags:").Hex(static_cast<std::uint64_t>(r[REG_EFL]), 8).Text("\r\n");
#elif defined(__aarch64__)
  const auto& m = static_cast<const ucontext_t*>(context)->uc_mcontext;
  for (unsigned i = 0; i < 31; ++i) out.Text("X").Decimal(i, 2).Text(":").Hex(m.regs[i], 16).Text("\r\n");
  out.Text("SP:").Hex(m.sp, 16).Text("\r\nPC:").Hex(m.pc, 16).Text("\r\nFlags:").Hex(m.pstate, 8).Text("\r\n");
#else
  (void)context;
#endif
}

void WriteCallStack(CReportWriter& out, std::uintptr_t faultAddress) {
  out.Text("\r\nCall stack:\r\n").Text("Address           Logical addr        Module  Symbol\r\n");
  void* frames[64];
  const int count = backtrace(frames, 64);
  // The walk starts inside the report writer; the report starts at the fault.
  int first = 0;
  // When no frame equals the fault address, `first` stays 0 and the whole walk is listed, the
  // writer's own frames included.
  for (int i = 0; i < count; ++i)
    if (reinterpret_cast<std::uintptr_t>(frames[i]) == faultAddress) {
      first = i;
      break;
    }
  for (int i = first; i < count; ++i) {
    const auto address = reinterpret_cast<std::uintptr_t>(frames[i]);
    const platform::LogicalAddress logical = platform::FindLogicalAddress(frames[i]);
    out.Address(address).Text("  ").Hex(logical.segment, 4).Text(":").Address(logical.offset).Text(" ");
    if (logical.segment != 0) out.Text(ModuleName(logical.modulePath));
    if (logical.symbol) out.Text("  ").Text(logical.symbol).Text(" +").Hex(logical.symbolOffset, 4);
    out.Text("\r\n");
  }
}

// The time is UTC, since nothing here applies a time zone.
void WriteDate(CReportWriter& out) {
  const std::int64_t now = static_cast<std::int64_t>(::time(nullptr));
  std::int64_t days = now / 86400;
  const unsigned secondOfDay = static_cast<unsigned>(now % 86400);
  // Civil date from a day count (proleptic Gregorian), without the locale-dependent C library.
  days += 719468;
  // Days now count from 1 March of year 0, which puts the leap day at the end of a year; an era is
  // 400 years, 146097 days. Day 11016 since 1970 becomes 730484: era 4, day 146096 of it, year
  // 399, day 365 of that year.
  const std::int64_t era = days / 146097;
  const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
  const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Month 0 is March, and five months from there span 153 days. Day 365 gives index 11, day 29,
  // month 2; January and February belong to the next civil year, so the result is 2000-02-29.
  const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
  const unsigned day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
  const unsigned month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
  const unsigned year = static_cast<unsigned>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
  out.Text("Date: ").Decimal(year, 4).Text("\\").Decimal(month, 2).Text("\\").Decimal(day, 2).Text(" ");
  out.Decimal(secondOfDay / 3600, 2).Text(":").Decimal(secondOfDay / 60 % 60, 2).Text(":").Decimal(secondOfDay % 60, 2);
  out.Text("\n");
}

// --- the fault handler ---

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};
// Indexed by signal number; filled on the first install, read by the handler and put back on the
// last removal.
struct sigaction previousActions[NSIG];
int installCount = 0;
// True when the first install mapped the alternate stack itself, so removal leaves a stack set up
// by others alone.
bool ownMainStack = false;
std::mutex installLock;

bool IsHandler(const struct sigaction& action) {
  // SA_SIGINFO tells which of the two handler members is in use.
  if (action.sa_flags & SA_SIGINFO) return action.sa_sigaction != nullptr;
  return action.sa_handler != SIG_DFL && action.sa_handler != SIG_IGN;
}

void FaultHandler(int signal, siginfo_t* info, void* context) {
  // A mapped file that shrank under its reader is that reader's error, not a crash.
  if (RecoverMappedViewFault(signal, info)) return;
  const int savedErrno = errno;
  const CExceptionRecord record = RecordFromSignal(signal, info, context);
  WriteCrashReport(record, context);
  const struct sigaction& previous = previousActions[signal];
  // A signal that was at its default or ignored ends the process here, once the report is written.
  if (!IsHandler(previous)) ::abort();
  // The earlier handler takes over: a fault comes again when the instruction is retried, a sent signal must
  // be sent again.
  ::sigaction(signal, &previous, nullptr);
  errno = savedErrno;
  // A code of 0 or less marks a signal sent by a process. Raised here it stays pending, as this
  // signal is blocked until the handler returns, and then reaches the earlier handler.
  if (!info || info->si_code <= 0) ::raise(signal);
}

// Alternate stacks belong to a thread, so the one mapped here must be released on the thread that
// installed it.
thread_local void* alternateStack = nullptr;
thread_local std::size_t alternateStackSize = 0;

}  // namespace

CString DefaultCrashReportPath() {
  const CString executable = GetExecutablePath();
  CString name = GetFileNameWithExtension(executable);
  if (name.IsEmpty()) name = u"kernel";
  return GetTemporaryFilesFolder() + ReplaceExtension(name, u".RPT");
}

CString GetCrashReportPath() {
  EnsureReportTexts();
  return FromNativePath(reportPath.load());
}

CString SetCrashReportPath(const CString& path) {
  // Read before textsLock is taken: GetCrashReportPath locks the same mutex, which is not
  // recursive, and would deadlock below.
  const CString previous = GetCrashReportPath();
  const std::lock_guard guard(textsLock);
  // An empty path turns reports off, because WriteCrashReport returns on it.
  reportPath.store(KeepText(ToNativePath(path)));
  return previous;
}

void WriteCrashReport(const CExceptionRecord& record, const void* context) {
  // Loaded once, so a path replaced meanwhile does not affect this report; the old text is retired
  // but still readable.
  const char* path = reportPath.load();
  if (!path || !*path) return;
  const CReportLockScope lock;
  // O_APPEND keeps earlier reports, and O_SYNC gets each write to the disk before the process may
  // abort.
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_SYNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  ::flock(fd, LOCK_EX);  // other processes of the same executable share the file
  {
    // The writer lives in its own block so that its destructor flushes the last lines before the
    // file is unlocked and closed.
    CReportWriter out(fd);
    out.Text("//=====================================================\r\r\n");
    const char* name = ExceptionCodeName(record.code);
    // sigdescr_np returns constant untranslated text, which suits a signal handler better than
    // strsignal; Text prints a null as nothing.
    if (!name) name = record.signal > 0 ? sigdescr_np(record.signal) : "";
    out.Text("Exception code: ").Hex(record.code, 8).Text(" ").Text(name).Text("\r\n");
    out.Text("Fault address:  ").Address(record.address).Text(" ");
    WriteLogicalAddress(out, record.address);
    out.Text("\r\n");
    if (context) WriteRegisters(out, context);
    WriteCallStack(out, record.address);
    out.Text("\r\n");
    out.Text("Path: ").Text(executablePath.load()).Text("\r\n");
    out.Text("Version: ").Text(MILLROOK_PRODUCT_VERSION).Text("\r\n");
    WriteDate(out);
  }
  ::flock(fd, LOCK_UN);
  ::close(fd);
}

// Gives this thread a separate stack for handlers, without which a stack overflow would leave no
// room to report it. True means that this call mapped a stack to be released later; false covers
// both a failure and a stack already in place.
bool InstallAlternateSignalStack() {
  stack_t current{};
  if (::sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE)) return false;
  const long minimum = ::sysconf(_SC_SIGSTKSZ);
  // The report writer keeps a 2 KB buffer and the stack walk needs room of its own.
  std::size_t size = 64 * 1024;
  // A system value of 8192 keeps the 64 KB, while 20000 raises the size to 80000.
  if (minimum > 0 && static_cast<std::size_t>(minimum) * 4 > size) size = static_cast<std::size_t>(minimum) * 4;
  void* memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return false;
  stack_t stack{};
  stack.ss_sp = memory;
  stack.ss_size = size;
  if (::sigaltstack(&stack, nullptr) != 0) {
    ::munmap(memory, size);
    return false;
  }
  alternateStack = memory;
  alternateStackSize = size;
  return true;
}

void ReleaseAlternateSignalStack() {
  if (!alternateStack) return;
  // The stack is switched off before it is unmapped, so no signal is delivered onto memory that is
  // gone.
  stack_t off{};
  off.ss_flags = SS_DISABLE;
  ::sigaltstack(&off, nullptr);
  ::munmap(alternateStack, alternateStackSize);
  alternateStack = nullptr;
  alternateStackSize = 0;
}

void InstallCrashReportFilter() {
  const std::lock_guard guard(installLock);
  // Nested installs are just counted; installing again would record FaultHandler as its own
  // predecessor.
  if (installCount++ > 0) return;
  EnsureReportTexts();
  // The first walk loads the unwinder; that must not happen inside the handler.
  void* warmUp[4];
  backtrace(warmUp, 4);
  ownMainStack = InstallAlternateSignalStack();
  struct sigaction action {};
  action.sa_sigaction = FaultHandler;
  // SA_ONSTACK takes effect on threads that have an alternate stack; others run the handler on
  // their normal stack.
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (int signal : kFaultSignals) ::sigaction(signal, &action, &previousActions[signal]);
}

void RemoveCrashReportFilter() {
  const std::lock_guard guard(installLock);
  // A removal without an install is ignored, and the handlers stay until the last install is
  // undone.
  if (installCount == 0 || --installCount > 0) return;
  // The handlers go back before the stack they run on is released.
  for (int signal : kFaultSignals) ::sigaction(signal, &previousActions[signal], nullptr);
  if (ownMainStack) ReleaseAlternateSignalStack();
  ownMainStack = false;
}

void StructuredExceptionTranslator(const CExceptionRecord& record, const void* context) {
  // The thread carries on with its own floating-point settings, without the flags the fault raised.
  std::feclearexcept(FE_ALL_EXCEPT);
  // The filter may not be installed when this is called, so the texts are made here if needed.
  EnsureReportTexts();
  WriteCrashReport(record, context);
  // Stops in the debugger before the throw unwinds the stack.
  if (platform::IsDebuggerAttached()) ::raise(SIGTRAP);
  throw CStructuredException(record.code, record);
}

void RaiseStructuredException(std::uint32_t code) {
  CExceptionRecord record;
  record.code = code;
  // The return address stands for the place of the call. The stack walk reports the same address
  // for that frame, so the listed call stack starts at the caller.
  record.address = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
  ucontext_t context;
  // Without a context the report just leaves out the registers.
  const bool haveContext = ::getcontext(&context) == 0;
  StructuredExceptionTranslator(record, haveContext ? &context : nullptr);
}
