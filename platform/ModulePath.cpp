/*
 * Asks the dynamic loader which module holds an address. ModulePathOf compares that module's base
 * with the main executable's and takes the name from ExecutablePath when they match.
 * FindLogicalAddress goes on to the program headers mapped at the base, giving a segment and
 * offset that do not depend on where the module was loaded.
 */
#include "platform/ModulePath.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <climits>
#include <cstdlib>
#include <unistd.h>

namespace platform {

std::string ExecutablePath() {
  std::string path(256, '\0');
  for (;;) {
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length < 0) return std::string();
    // readlink cuts a long path without an error and adds no NUL, so a result that fills all 256
    // bytes may be incomplete and is read again into 512.
    if (static_cast<std::size_t>(length) < path.size()) {
      path.resize(static_cast<std::size_t>(length));
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::string ModulePathOf(const void* address) {
  if (!address) return ExecutablePath();
  Dl_info info{};
  if (!::dladdr(address, &info) || !info.dli_fname) return std::string();
  // The loader names the main executable as it was started (or not at all); the link names it in full.
  const void* mainBase = nullptr;
  // A null name gives a handle to the main program. Its dynamic section lies inside the
  // executable, so dladdr on that address yields the executable's base.
  if (void* self = ::dlopen(nullptr, RTLD_LAZY | RTLD_NOLOAD)) {
    link_map* map = nullptr;
    if (::dlinfo(self, RTLD_DI_LINKMAP, &map) == 0 && map) {
      Dl_info mainInfo{};
      if (map->l_ld && ::dladdr(map->l_ld, &mainInfo)) mainBase = mainInfo.dli_fbase;
    }
    ::dlclose(self);
  }
  if (info.dli_fbase == mainBase || !*info.dli_fname) return ExecutablePath();
  char resolved[PATH_MAX];
  // realpath fails when the file has since been moved or deleted; the loader's own name is then
  // returned as it is.
  if (::realpath(info.dli_fname, resolved)) return resolved;
  return info.dli_fname;
}

LogicalAddress FindLogicalAddress(const void* address) {
  LogicalAddress result;
  Dl_info info{};
  if (!address || !::dladdr(address, &info) || !info.dli_fbase) return result;
  result.modulePath = info.dli_fname ? info.dli_fname : "";
  if (info.dli_sname && info.dli_saddr) {
    result.symbol = info.dli_sname;
    result.symbolOffset = reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(info.dli_saddr);
  }
  const auto* base = static_cast<const unsigned char*>(info.dli_fbase);
  const auto* header = reinterpret_cast<const ElfW(Ehdr)*>(base);
  const auto* segments = reinterpret_cast<const ElfW(Phdr)*>(base + header->e_phoff);
  // dli_fbase is where the lowest segment was mapped; segment addresses are relative to the load bias.
  std::uintptr_t lowest = UINTPTR_MAX;
  for (unsigned i = 0; i < header->e_phnum; ++i)
    if (segments[i].p_type == PT_LOAD && segments[i].p_vaddr < lowest) lowest = segments[i].p_vaddr;
  if (lowest == UINTPTR_MAX) return result;
  const std::uintptr_t page = static_cast<std::uintptr_t>(::getpagesize());
  // Mappings start on a page boundary, hence the rounding. A library whose lowest address is 0 has
  // its base as bias; an executable linked and mapped at 0x400000 has bias 0.
  const std::uintptr_t bias = reinterpret_cast<std::uintptr_t>(base) - (lowest & ~(page - 1));
  const std::uintptr_t relative = reinterpret_cast<std::uintptr_t>(address) - bias;
  unsigned loadIndex = 0;
  for (unsigned i = 0; i < header->e_phnum; ++i) {
    if (segments[i].p_type != PT_LOAD) continue;
    ++loadIndex;
    // Memory size normally exceeds file size where zero-filled data follows, and addresses there
    // belong to the segment too.
    const std::uintptr_t size =
        segments[i].p_memsz > segments[i].p_filesz ? segments[i].p_memsz : segments[i].p_filesz;
    if (relative >= segments[i].p_vaddr && relative < segments[i].p_vaddr + size) {
      result.segment = loadIndex;
      // With p_vaddr 0x1000, a relative address of 0x1234 gives offset 0x234.
      result.offset = relative - segments[i].p_vaddr;
      return result;
    }
  }
  // The module is known but no loadable segment covers the address: the path stays filled in and
  // segment is 0.
  return result;
}

}  // namespace platform
