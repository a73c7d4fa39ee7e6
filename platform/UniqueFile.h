#pragma once
// Unique file names made by the system: the file is created empty, so no other process can take the name.

#include <string>

namespace platform {

// Creates "<folder><prefix>XXXXXX" (a '/' is added after the folder when it has none) and returns its path;
// empty when the folder is unusable.
std::string CreateUniqueFile(const std::string& folder, const std::string& prefix);

}  // namespace platform
