// Recognises and imports arbitrary bytes as CL data: detection with errors off, the scan, and the import into
// toolpath collections, whose frags are then walked move by move; what was made is removed after each input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "Database/EntityCollection.h"
#include "Database/EntityDatabase.h"
#include "Entry/KernelEntry.h"
#include "Post/CLDataFile.h"
#include "Post/PostMoves.h"
#include "ReaderFuzzing.h"
#include "Runtime/ThreadDatabase.h"
#include "Templates/TypedDtbObjectPtrR.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string path = ReaderFuzzScratchPath("cld");
  if (FILE* out = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, out);
    std::fclose(out);
  } else {
    return 0;
  }
  CEntityDatabase& database = ReaderFuzzDatabase([] { RegisterKernelClasses(); });
  CThreadDatabaseScope scope(&database);
  {
    CLDataFile file(CString::FromUtf8(path));
    EntityList keys(false);
    file.OpenAndScan(database, keys);
    for (const CEntityKey key : keys) {
      EntityList frags;
      {
        CEntityHolderR<CEntityCollection> collection(&database, key, true);
        frags = collection->members;
      }
      (void)ReadFragMoves(&database, frags);
      database.RemoveEntities(frags);
    }
    database.RemoveEntities(keys);
  }
  std::remove(path.c_str());
  return 0;
}
