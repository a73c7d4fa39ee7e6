// Recognises and loads arbitrary bytes as an STL file: the test with errors off, then the load with errors on,
// into one database whose surfaces are removed again after each input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

#include "Database/EntityDatabase.h"
#include "ReaderFuzzing.h"
#include "Formats/Mesh/STLFile.h"
#include "Runtime/ProgressScope.h"
#include "Tessellation/RawSurfaces/RawSurfaceClasses.h"

namespace {

CEntityDatabase& Database() { return ReaderFuzzDatabase([] { RegisterRawSurfaceClasses(); }); }

std::string ScratchPath() { return ReaderFuzzScratchPath("stl"); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = ScratchPath();
  if (FILE* out = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, out);
    std::fclose(out);
  } else {
    return 0;
  }
  CEntityDatabase& database = Database();
  {
    CSTLFile file(CString::FromUtf8(path));
    file.SetCollectErrors(false);
    file.IsSTLFile();
    file.SetCollectErrors(true);
    EntityList keys(false);
    CProgressScope progress = CProgressScope::ConstructSilent();
    if (file.Load(&database, keys, progress)) database.RemoveEntities(keys);
  }
  std::remove(path.c_str());
  return 0;
}
