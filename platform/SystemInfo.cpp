/*
 * Turns kernel text files and libc queries into plain numbers and strings. The reading functions
 * fetch a /proc or cgroup file whole and hand its text to parsers that touch no file, so the
 * parsers work on text from anywhere. A file that cannot be opened reads as empty text, which the
 * parsers report as missing, and the callers then try another source or give zero or empty.
 * Nothing is cached: a repeated call reads the system again.
 */
#include "platform/SystemInfo.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <pwd.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

// Reads up to the end of the stream instead of asking for the size first, since files in /proc
// report a size of zero.
std::string ReadSmallFile(const char* path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The value of "Name:   1234 kB" in a /proc status text, in the unit given (kB becomes bytes); -1 when missing.
std::int64_t FieldOf(std::string_view text, std::string_view name) {
  std::size_t at = 0;
  // A hit counts only at the start of a line and with a colon right behind it. Looking for "Swap"
  // passes over "SwapTotal: 5", because a 'T' stands where the colon must be.
  while ((at = text.find(name, at)) != std::string_view::npos) {
    if ((at == 0 || text[at - 1] == '\n') && at + name.size() < text.size() && text[at + name.size()] == ':') break;
    at += name.size();
  }
  if (at == std::string_view::npos) return -1;
  // from_chars skips no blanks itself, so the padding after the colon is stepped over here.
  std::size_t first = at + name.size() + 1;
  while (first < text.size() && (text[first] == ' ' || text[first] == '\t')) ++first;
  std::uint64_t value = 0;
  const auto parsed = std::from_chars(text.data() + first, text.data() + text.size(), value);
  if (parsed.ec != std::errc()) return -1;
  const std::string_view rest = text.substr(static_cast<std::size_t>(parsed.ptr - text.data()));
  // "MemTotal:  2 kB" gives 2048, while a line without a unit, such as TracerPid, keeps its number
  // as it is.
  if (rest.starts_with(" kB")) value *= 1024;
  return static_cast<std::int64_t>(value);
}

// Keeps the -1 of a missing field from becoming a huge unsigned number in the sums below.
std::uint64_t OrZero(std::int64_t value) { return value < 0 ? 0 : static_cast<std::uint64_t>(value); }

// The user part of the address space: 47 bits on x86-64 and on the usual arm64 kernels.
constexpr std::uint64_t kUserAddressSpace = std::uint64_t(1) << 47;

}  // namespace

unsigned ProcessorCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // Affinity comes first because a process may be held to fewer processors than are online. The
  // call fails where the kernel's mask is larger than cpu_set_t, and the online count then serves.
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<unsigned>(count);
  }
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<unsigned>(online) : 1;
}

MemoryFigures ParseMemInfo(std::string_view text) {
  MemoryFigures figures;
  figures.totalPhysical = OrZero(FieldOf(text, "MemTotal"));
  std::int64_t available = FieldOf(text, "MemAvailable");
  if (available < 0) available = FieldOf(text, "MemFree");  // kernels before 3.14
  figures.availablePhysical = OrZero(available);
  figures.totalCommit = figures.totalPhysical + OrZero(FieldOf(text, "SwapTotal"));
  figures.availableCommit = figures.availablePhysical + OrZero(FieldOf(text, "SwapFree"));
  return figures;
}

MemoryFigures ReadMemoryFigures() {
  MemoryFigures figures = ParseMemInfo(ReadSmallFile("/proc/meminfo"));
  // A zero total means the text was unreadable or lacked the field. The page counts of sysconf
  // know no swap, so commit equals physical here.
  if (figures.totalPhysical == 0) {
    const auto page = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    figures.totalPhysical = static_cast<std::uint64_t>(sysconf(_SC_PHYS_PAGES)) * page;
    figures.availablePhysical = static_cast<std::uint64_t>(sysconf(_SC_AVPHYS_PAGES)) * page;
    figures.totalCommit = figures.totalPhysical;
    figures.availableCommit = figures.availablePhysical;
  }
  figures.totalVirtual = kUserAddressSpace;
  rlimit limit{};
  // An address-space limit (ulimit -v) only ever lowers the total.
  if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < figures.totalVirtual)
    figures.totalVirtual = limit.rlim_cur;
  const std::uint64_t used = OrZero(FieldOf(ReadSmallFile("/proc/self/status"), "VmSize"));
  // The comparison guards an unsigned subtraction, which would wrap if the limit were set below
  // what is already mapped.
  figures.availableVirtual = used < figures.totalVirtual ? figures.totalVirtual - used : 0;
  return figures;
}

// Serves usage files as well as limit files. Digits are read up to the first other character, so
// the newline at the end does no harm.
std::uint64_t ParseCgroupLimit(std::string_view text) {
  std::size_t first = 0;
  while (first < text.size() && (text[first] == ' ' || text[first] == '\t')) ++first;
  std::uint64_t value = 0;
  const auto parsed = std::from_chars(text.data() + first, text.data() + text.size(), value);
  if (parsed.ec != std::errc() || value >= (std::uint64_t(1) << 62)) return 0;
  return value;
}

std::string CgroupPathOf(std::string_view text, std::string_view controller) {
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    // Moved on before the checks, so that a malformed line skipped by `continue` is not read again
    // for ever.
    at = end + 1;
    const std::size_t colon1 = line.find(':');
    const std::size_t colon2 = colon1 == std::string_view::npos ? colon1 : line.find(':', colon1 + 1);
    if (colon2 == std::string_view::npos) continue;
    const std::string_view controllers = line.substr(colon1 + 1, colon2 - colon1 - 1);
    bool match = controller.empty() ? line.substr(0, colon1) == "0" && controllers.empty() : false;
    // Whole names between commas are compared: in "4:cpu,cpuacct:/x" the name "cpuacct" matches
    // the second item and "acct" matches none. After the last name `c` lies past the size, which
    // ends the loop.
    for (std::size_t c = 0; !controller.empty() && c <= controllers.size();) {
      std::size_t comma = controllers.find(',', c);
      if (comma == std::string_view::npos) comma = controllers.size();
      if (controllers.substr(c, comma - c) == controller) match = true;
      c = comma + 1;
    }
    // Everything after the second colon is the path, so colons within it are kept.
    if (match) return std::string(line.substr(colon2 + 1));
  }
  return std::string();
}

namespace {
// The limit file of the group, or of the mount root when the group's own path is not visible (a container
// sees its own group as the root).
CgroupMemory ReadCgroupFiles(const std::string& mount, const std::string& path, const char* limitName,
                             const char* usageName) {
  CgroupMemory memory;
  for (const std::string& folder : {mount + path, mount}) {
    std::ifstream probe(folder + "/" + limitName);
    if (!probe) continue;
    memory.limit = ParseCgroupLimit(ReadSmallFile((folder + "/" + limitName).c_str()));
    memory.usage = ParseCgroupLimit(ReadSmallFile((folder + "/" + usageName).c_str()));
    return memory;
  }
  return memory;
}
}  // namespace

CgroupMemory ReadCgroupMemory() {
  const std::string text = ReadSmallFile("/proc/self/cgroup");
  CgroupMemory memory = ReadCgroupFiles("/sys/fs/cgroup", CgroupPathOf(text, ""), "memory.max", "memory.current");
  // A zero limit means either that no v2 file was found or that it sets no limit; the v1 tree is
  // tried in both cases.
  if (memory.limit == 0)
    memory = ReadCgroupFiles("/sys/fs/cgroup/memory", CgroupPathOf(text, "memory"), "memory.limit_in_bytes",
                             "memory.usage_in_bytes");
  return memory;
}

std::string UserFullName() {
  const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // getpwuid_r returns 0 with `found` null when the user id has no account, so both are tested.
  // The entry's strings lie in `buffer`, and the result must be a copy.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_gecos)
    return std::string();
  std::string comment = found->pw_gecos;
  // Without a comma, find gives npos and substr keeps the whole text.
  return comment.substr(0, comment.find(','));
}

// The kernel writes TracerPid 0 when nothing traces the process, and an unreadable file gives -1;
// both count as not attached.
bool IsDebuggerAttached() {
  const std::int64_t tracer = FieldOf(ReadSmallFile("/proc/self/status"), "TracerPid");
  return tracer > 0;
}

}  // namespace platform
