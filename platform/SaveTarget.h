#pragma once
// Where a save to a path lands: a symbolic link is saved through, so the file it names gets the new contents
// and the link stays a link.

#include <string>

namespace platform {

// `path` with every symbolic link it ends in followed to the file it names (a relative link read from the
// link's folder); `path` itself when it is no link. A chain that loops gives `path`, whose save then fails.
std::string SaveTarget(const std::string& path);

}  // namespace platform
