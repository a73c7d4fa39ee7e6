#pragma once
// Where loaded code lives: the file of the module that holds an address, and the main executable.

#include <cstdint>
#include <string>

namespace platform {

// The full path of the process's main executable, empty when unknown.
std::string ExecutablePath();
// The full path of the shared object or executable that contains `address`; the main executable for null;
// empty when the address belongs to no module.
std::string ModulePathOf(const void* address);

// An address inside a module: which of the module's loadable segments (counted from 1) holds it and the offset
// within that segment. Segment 0 and an empty path when the address belongs to no module.
struct LogicalAddress {
  unsigned segment = 0;
  std::uintptr_t offset = 0;
  const char* modulePath = "";  // owned by the dynamic loader; valid while the module stays loaded
  const char* symbol = nullptr;  // the nearest exported symbol at or below the address, when there is one
  std::uintptr_t symbolOffset = 0;
};
// Reads only what the loader has already mapped, so it may be used while a crash report is written.
LogicalAddress FindLogicalAddress(const void* address);

}  // namespace platform
