// Detects the file type of arbitrary bytes, as the database loader does before it loads anything: the archive
// headers, then the content tests of the outside formats, then the extension.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "Entry/MeshDatabaseReaders.h"
#include "Plans/Loading/DatabaseFileType.h"
#include "Plans/Loading/DatabasePlans.h"

namespace {

// The tests map their file, so each input is written to one scratch file first.
std::string ScratchPath() {
  const char* folder = std::getenv("TMPDIR");
  return std::string(folder && *folder ? folder : "/tmp") + "/millrook-fuzz-type-" + std::to_string(getpid()) + ".dat";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = [] {
    RegisterDatabasePlans();
    // The mesh formats are recognised by their readers' own tests.
    RegisterMeshDatabaseReaders();
    return ScratchPath();
  }();
  if (FILE* out = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, out);
    std::fclose(out);
  } else {
    return 0;
  }
  const int type = DetectDatabaseFileType(nullptr, CString::FromUtf8(path));
  if (type < DatabaseFileType::NotLoadable || type > DatabaseFileType::OwnArchive) std::abort();
  return 0;
}
