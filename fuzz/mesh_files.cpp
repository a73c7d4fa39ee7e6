// Recognises and loads arbitrary bytes as a RAW, TRI, DMT or TTR file, the first byte choosing the reader: the
// test with errors off, then the load with errors on, into one database whose surfaces are removed again
// after each input. A failed load must leave no surface behind.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

#include "Database/EntityDatabase.h"
#include "ReaderFuzzing.h"
#include "Formats/Mesh/DMTFile.h"
#include "Formats/Mesh/RAWFile.h"
#include "Formats/Mesh/TRIFile.h"
#include "Formats/Mesh/TTRFile.h"
#include "Runtime/ProgressScope.h"
#include "Tessellation/RawSurfaces/RawSurface.h"
#include "Tessellation/RawSurfaces/RawSurfaceClasses.h"

namespace {

CEntityDatabase& Database() { return ReaderFuzzDatabase([] { RegisterRawSurfaceClasses(); }); }

std::string ScratchPath() { return ReaderFuzzScratchPath("mesh"); }

int RawSurfaces(CEntityDatabase& database) {
  EntityList all(false);
  database.GetKeysOfType(all, RawSurfaceType::Raw);
  return all.GetCount();
}

template <class Reader, class Test>
void RecogniseAndLoad(const std::string& path, Test isFile) {
  CEntityDatabase& database = Database();
  Reader file(CString::FromUtf8(path));
  file.SetCollectErrors(false);
  (file.*isFile)();
  file.SetCollectErrors(true);
  EntityList keys(false);
  CProgressScope progress = CProgressScope::ConstructSilent();
  const bool loaded = file.Load(&database, keys, progress);
  if (!loaded && RawSurfaces(database) != 0) std::abort();
  database.RemoveEntities(keys);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const std::string path = ScratchPath();
  if (FILE* out = std::fopen(path.c_str(), "wb")) {
    if (size > 1) std::fwrite(data + 1, 1, size - 1, out);
    std::fclose(out);
  } else {
    return 0;
  }
  switch (data[0] % 4) {
    case 0: RecogniseAndLoad<CRAWFile>(path, &CRAWFile::IsRAWFile); break;
    case 1: RecogniseAndLoad<CTRIFile>(path, &CTRIFile::IsTRIFile); break;
    case 2: RecogniseAndLoad<CDMTFile>(path, &CDMTFile::IsDMTFile); break;
    default: RecogniseAndLoad<CTTRFile>(path, &CTTRFile::IsTTRFile); break;
  }
  std::remove(path.c_str());
  return 0;
}
