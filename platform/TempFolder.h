#pragma once
// The temporary-files folder: $TMPDIR when it is a writable folder, else "/tmp/". Always ends in '/'.

#include <string>

namespace platform {
std::string TempFolder();
}
