// kernel-run [--summary] [--verbose] [--messages] [--stop-on-progress] [--stop-on-plan TYPE] [--refuse-toolpath]
// [--poll-interval MS] MACRO: loads libkernel.so from this program's folder, calls `entry` with MACRO's absolute
// path and prints one line per callback: the code, then the payload's fields in order (integers in decimal,
// doubles with 17 significant digits). The kernel's log (MILLROOK_KERNEL_LOG=stderr unless set otherwise) and
// one line per status, with the plan's number and name, go to standard error; the exit status is 1 when the
// kernel reported a failure (any status but 106: the returned boundary plan completed with nothing in it), 2
// when kernel-run itself could not start it. --summary prints instead, after the run: the toolpath header's two counts, the number of callbacks
// per code (progress left out), the first and last point sent (400, or the end of a 500 arc), and per feed type
// the number of points and arcs and the box of their points. --stop-on-progress replies nonzero to the first
// progress message, --stop-on-plan to the first one of a plan of that type, --refuse-toolpath to the toolpath
// header; --poll-interval makes the kernel poll its plans every MS milliseconds instead of every 2000, so that a
// transcript of a run that ends while plans are still running does not depend on how long they take.
// --messages prints the run's error messages (code 1300) as "1300 SEVERITY TEXT"; without it they are left
// out, as hosts of old did. A parameter name a plan does not have fails the run before any plan runs (a misspelt
// name would machine at the default); --allow-unknown-parameters lets the kernel ignore it with a warning.

#include <dlfcn.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

#include "abi/EntryAbi.h"
#include "abi/KernelTypeNames.h"

namespace {

bool summary = false;
bool stopOnProgress = false;
int stopOnPlan = 0;
bool refuseToolpath = false;
bool progressAnswered = false;
bool messages = false;
bool runFailed = false;
// What the kernel's end of polling (104) follows: a stop this host asked for, or a plan's failure.
bool stopAsked = false;
bool planFailed = false;

constexpr const char* kUsage =
    "usage: kernel-run [--summary] [--verbose] [--messages] [--stop-on-progress] [--stop-on-plan TYPE]\n"
    "                  [--refuse-toolpath] [--poll-interval MS] [--allow-unknown-parameters] MACRO\n"
    "Runs the macro file's \"main\" through the kernel beside this program and prints every callback.\n"
    "  --summary           print counts, first and last point and the box per feed type instead\n"
    "  --verbose           print the kernel's information lines too (what the plans found and used)\n"
    "  --messages          print the run's error messages (code 1300) among the callbacks\n"
    "  --stop-on-progress  answer the first progress message with a stop\n"
    "  --stop-on-plan TYPE answer the first progress message of a plan of that type with a stop\n"
    "  --refuse-toolpath   refuse the toolpath header\n"
    "  --poll-interval MS  poll the plans every MS milliseconds instead of every 2000\n"
    "  --allow-unknown-parameters\n"
    "                      ignore, with a warning, a parameter name the plan does not have; without it\n"
    "                      such a name fails the run before any plan runs\n"
    "The kernel's messages and the run's status go to standard error; the exit status is 0 when the run\n"
    "succeeded (also with an empty boundary output), 1 when it failed, 2 when it could not start.\n";

// UTF-16 code units to UTF-8; a lone surrogate passes as its own code.
std::string ToUtf8(const char16_t* text, std::size_t length) {
  std::string result;
  for (std::size_t i = 0; i < length; ++i) {
    char32_t code = text[i];
    if (code >= 0xd800 && code < 0xdc00 && i + 1 < length && text[i + 1] >= 0xdc00 && text[i + 1] < 0xe000)
      code = 0x10000 + ((code - 0xd800) << 10) + (text[++i] - 0xdc00);
    if (code < 0x80) {
      result += static_cast<char>(code);
    } else if (code < 0x800) {
      result += static_cast<char>(0xc0 | (code >> 6));
      result += static_cast<char>(0x80 | (code & 0x3f));
    } else if (code < 0x10000) {
      result += static_cast<char>(0xe0 | (code >> 12));
      result += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
      result += static_cast<char>(0x80 | (code & 0x3f));
    } else {
      result += static_cast<char>(0xf0 | (code >> 18));
      result += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
      result += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
      result += static_cast<char>(0x80 | (code & 0x3f));
    }
  }
  return result;
}

// "plan 5124 Raster Passes", or "plan 5124" for a number the kernel does not name.
std::string PlanText(std::int32_t type) {
  const TEntityTypeNameRow* end = kEntityTypeNameRows + kEntityTypeNameRowCount;
  const TEntityTypeNameRow* row = std::lower_bound(
      kEntityTypeNameRows, end, type, [](const TEntityTypeNameRow& r, std::int32_t n) { return r.number < n; });
  std::string text = "plan " + std::to_string(type);
  if (row != end && row->number == type) text += " " + ToUtf8(row->name, std::char_traits<char16_t>::length(row->name));
  return text;
}

// What a status record says, in words; the kernel's log above it says why.
std::string StatusText(const StatusPayload& status) {
  switch (status.status) {
    case ENTRY_STATUS_PLAN_FAILED: return PlanText(status.value) + " failed";
    case ENTRY_STATUS_MACRO_REJECTED:
      return "the macro was rejected: it did not compile, its \"main\" failed, or it did not return exactly one "
             "linking or boundary plan";
    case ENTRY_STATUS_NO_MACRO_PATH: return "no macro path was given";
    case ENTRY_STATUS_POLLING_STOPPED:
      // The kernel ends its polling after a failure too: only a stop that was asked for stopped the run.
      if (stopAsked) return "the run was stopped, as asked";
      return planFailed ? "the run ended after the failure above" : "the run ended before its plans completed";
    case ENTRY_STATUS_EXCEPTION: return "the kernel ended the run on an exception";
    case ENTRY_STATUS_NO_OUTPUT: return PlanText(status.value) + " completed with no output: there is nothing to stream";
    default: return "unknown status " + std::to_string(status.status);
  }
}

void ReportStatus(const void* payload) {
  StatusPayload status;
  std::memcpy(&status, payload, sizeof status);
  // An empty boundary output is the plan's answer (no area of the kind it looks for), not a failure.
  if (status.status != ENTRY_STATUS_NO_OUTPUT) runFailed = true;
  if (status.status == ENTRY_STATUS_PLAN_FAILED) planFailed = true;
  std::fprintf(stderr, "kernel-run: %d %d: %s\n", status.value, status.status, StatusText(status).c_str());
  std::fflush(stderr);
}

template <class Payload>
Payload Read(const void* payload) {
  Payload value;
  std::memcpy(&value, payload, sizeof value);
  return value;
}

void PrintDoubles(const double* values, int count) {
  for (int i = 0; i < count; ++i) std::printf(" %.17g", values[i]);
}

// An arc's thirteen numbers in the record's order: centre, radius, normal, start, end.
template <class Arc>
void PrintArc(const Arc& arc) {
  const double values[13] = {arc.centre[0], arc.centre[1], arc.centre[2], arc.radius,   arc.normal[0],
                             arc.normal[1], arc.normal[2], arc.start[0],  arc.start[1], arc.start[2],
                             arc.end[0],    arc.end[1],    arc.end[2]};
  PrintDoubles(values, 13);
}

struct Extent {
  long long moves = 0;
  double lo[3] = {0, 0, 0};
  double hi[3] = {0, 0, 0};
  void Add(const double* p) {
    for (int k = 0; k < 3; ++k) {
      lo[k] = moves == 0 ? p[k] : std::min(lo[k], p[k]);
      hi[k] = moves == 0 ? p[k] : std::max(hi[k], p[k]);
    }
    ++moves;
  }
};

struct Summary {
  bool header = false;
  std::int32_t counts[2] = {0, 0};
  std::map<int, long long> perCode;
  bool anyPoint = false;
  double first[3] = {0, 0, 0};
  double last[3] = {0, 0, 0};
  std::map<int, Extent> perFeed;

  void Point(const double (&p)[3], std::int32_t feed) {
    if (!anyPoint) std::copy(p, p + 3, first);
    anyPoint = true;
    std::copy(p, p + 3, last);
    perFeed[feed].Add(p);
  }

  void Print() const {
    if (header)
      std::printf("toolpath header: %d %d\n", counts[0], counts[1]);
    else
      std::printf("toolpath header: none\n");
    for (const auto& [code, count] : perCode) std::printf("code %d: %lld\n", code, count);
    if (anyPoint) {
      std::printf("first point: %.4f %.4f %.4f\n", first[0], first[1], first[2]);
      std::printf("last point: %.4f %.4f %.4f\n", last[0], last[1], last[2]);
    }
    for (const auto& [feed, extent] : perFeed)
      std::printf("feed %d: %lld moves, x %.4f .. %.4f, y %.4f .. %.4f, z %.4f .. %.4f\n", feed, extent.moves,
                  extent.lo[0], extent.hi[0], extent.lo[1], extent.hi[1], extent.lo[2], extent.hi[2]);
  }
};

Summary theSummary;

void Summarise(int code, const void* payload) {
  // Progress says when a poll fell into a run, not what the kernel did.
  if (code != CallbackCode::Progress) ++theSummary.perCode[code];
  switch (code) {
    case CallbackCode::ToolpathHeader: {
      const auto header = Read<ToolpathHeaderPayload>(payload);
      theSummary.header = true;
      theSummary.counts[0] = header.lineCount;
      theSummary.counts[1] = header.arcCount;
      break;
    }
    case CallbackCode::Point: {
      const auto point = Read<PointPayload>(payload);
      theSummary.Point({point.x, point.y, point.z}, point.feedType);
      break;
    }
    case CallbackCode::Arc: {
      const auto arc = Read<ArcPayload>(payload);
      theSummary.Point({arc.end[0], arc.end[1], arc.end[2]}, arc.feedType);
      break;
    }
    default: break;
  }
}

void Print(int code, const void* payload);

// Writes a reply word into the kernel's record.
template <class Payload>
void Reply(void* payload, std::int16_t reply) {
  auto record = Read<Payload>(payload);
  record.reply = reply;
  std::memcpy(payload, &record, sizeof record);
}

void Callback(int code, void* payload) {
  // kernel-run stops only in its replies, so it needs no wake to be heard at once.
  if (code == CallbackCode::StopWake) return;
  if (code == CallbackCode::Message) {
    if (!messages || summary) return;
    const auto message = Read<MessagePayload>(payload);
    std::printf("%d %d %s\n", code, message.severity, ToUtf8(message.text, static_cast<std::size_t>(message.length)).c_str());
    std::fflush(stdout);
    return;
  }
  if (code == CallbackCode::Status) ReportStatus(payload);
  if (summary) Summarise(code, payload);
  // The replies are written after the fields are printed, so that a transcript shows the kernel's zeros.
  Print(code, payload);
  if (code == CallbackCode::Progress && !progressAnswered &&
      (stopOnProgress || (stopOnPlan != 0 && Read<ProgressPayload>(payload).planType == stopOnPlan))) {
    progressAnswered = true;
    stopAsked = true;
    Reply<ProgressPayload>(payload, 1);
  }
  if (code == CallbackCode::ToolpathHeader && refuseToolpath) Reply<ToolpathHeaderPayload>(payload, 1);
}

void Print(int code, const void* payload) {
  if (summary) return;
  std::printf("%d", code);
  switch (code) {
    case CallbackCode::Status: {
      const auto status = Read<StatusPayload>(payload);
      std::printf(" %d %d", status.value, status.status);
      break;
    }
    case CallbackCode::Progress: {
      const auto progress = Read<ProgressPayload>(payload);
      std::printf(" %d %d %d", progress.planType, progress.percent, progress.reply);
      break;
    }
    case CallbackCode::ToolpathHeader: {
      const auto header = Read<ToolpathHeaderPayload>(payload);
      std::printf(" %d %d %d %d", header.lineCount, header.arcCount, header.reserved, header.reply);
      break;
    }
    case CallbackCode::Point: {
      const auto point = Read<PointPayload>(payload);
      const double xyz[3] = {point.x, point.y, point.z};
      PrintDoubles(xyz, 3);
      std::printf(" %d", point.feedType);
      break;
    }
    case CallbackCode::Arc: {
      const auto arc = Read<ArcPayload>(payload);
      PrintArc(arc);
      std::printf(" %d", arc.feedType);
      break;
    }
    case CallbackCode::BoundaryPoint: {
      const auto point = Read<BoundaryPointPayload>(payload);
      const double xyz[3] = {point.x, point.y, point.z};
      PrintDoubles(xyz, 3);
      break;
    }
    case CallbackCode::BoundaryArc: PrintArc(Read<BoundaryArcPayload>(payload)); break;
    default: break;
  }
  std::printf("\n");
  std::fflush(stdout);
}

// The macro's path as the kernel takes it: UTF-8, and any byte of no UTF-8 sequence (a Latin-1 letter in a
// folder's name) as the lone surrogate U+DC80..U+DCFF that the kernel turns back into that byte.
std::u16string ToUtf16(const std::string& text) {
  std::u16string result;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    const unsigned char lead = bytes[i];
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
    char32_t code = length > 1 ? (lead & (0x3F >> (length - 1))) : lead;
    bool valid = length > 0 && i + length <= n;
    for (std::size_t k = 1; valid && k < length; ++k) {
      valid = (bytes[i + k] & 0xC0) == 0x80;
      code = (code << 6) | (bytes[i + k] & 0x3F);
    }
    valid = valid && !(length == 3 && code < 0x800) && !(length == 4 && code < 0x10000) && code <= 0x10FFFF &&
            !(code >= 0xD800 && code < 0xE000);
    if (!valid) {
      result.push_back(static_cast<char16_t>(0xDC00 + lead));
      ++i;
      continue;
    }
    i += length;
    if (code >= 0x10000) {
      code -= 0x10000;
      result.push_back(static_cast<char16_t>(0xd800 + (code >> 10)));
      result.push_back(static_cast<char16_t>(0xdc00 + (code & 0x3ff)));
    } else {
      result.push_back(static_cast<char16_t>(code));
    }
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  // Past a file-size limit the kernel's writes fail and are reported, rather than the signal ending the run.
  std::signal(SIGXFSZ, SIG_IGN);
  // A tape written into a FIFO whose reader goes away fails with its reason, not the run with a signal.
  std::signal(SIGPIPE, SIG_IGN);
  std::string macro;
  bool allowUnknownParameters = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--help" || argument == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (argument == "--summary") summary = true;
    else if (argument == "--stop-on-progress") stopOnProgress = true;
    else if (argument == "--stop-on-plan" && i + 1 < argc) stopOnPlan = std::atoi(argv[++i]);
    else if (argument == "--refuse-toolpath") refuseToolpath = true;
    else if (argument == "--verbose") ::setenv("MILLROOK_KERNEL_LOG", "all", 1);
    else if (argument == "--poll-interval" && i + 1 < argc) ::setenv("MILLROOK_POLL_INTERVAL_MS", argv[++i], 1);
    else if (argument == "--messages") messages = true;
    else if (argument == "--allow-unknown-parameters") allowUnknownParameters = true;
    else if (argument.starts_with("-") || !macro.empty()) {
      std::fprintf(stderr, "kernel-run: unknown option or second macro: %s\n%s", argument.c_str(), kUsage);
      return 2;
    } else macro = argument;
  }
  if (macro.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  ::setenv("MILLROOK_KERNEL_LOG", "stderr", 0);
  ::setenv("MILLROOK_UNKNOWN_PARAMETERS", allowUnknownParameters ? "ignore" : "refuse", 1);
  char self[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return 2;
  self[length] = '\0';
  const std::filesystem::path library = std::filesystem::path(self).parent_path() / "libkernel.so";
  void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    std::fprintf(stderr, "kernel-run: %s\n", ::dlerror());
    return 2;
  }
  auto entry = reinterpret_cast<EntryFunction>(::dlsym(handle, "entry"));
  if (!entry) {
    std::fprintf(stderr, "kernel-run: %s\n", ::dlerror());
    return 2;
  }
  const std::u16string path = ToUtf16(std::filesystem::absolute(macro).string());
  entry(path.c_str(), Callback);
  if (summary) theSummary.Print();
  ::dlclose(handle);
  return runFailed ? 1 : 0;
}
