// Reads arbitrary bytes as the archive record of one tessellated entity kind (chosen by the first byte): every
// reader must refuse what it cannot use with the archive error, never read past the bytes or size memory by an
// unchecked count.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "BytesArchive.h"
#include "Database/Archive/EntityArchive.h"
#include "Runtime/Exceptions.h"
#include "Tessellation/Entities/TessBoundary.h"
#include "Tessellation/Entities/TessCurves.h"
#include "Tessellation/Entities/TessGridSurface.h"
#include "Tessellation/Entities/TessSimpleNet.h"
#include "Tessellation/Entities/TriangulatedSurface.h"
#include "Tessellation/Entities/WorkPlane.h"

namespace {

std::unique_ptr<CEntityBase> Make(std::uint8_t choice) {
  switch (choice % 13) {
    case 0: return std::make_unique<CTessBoundary>();
    case 1: return std::make_unique<CTessSimpleCurve>();
    case 2: return std::make_unique<CTessPCurve>();
    case 3: return std::make_unique<CTessWorkPlane>();
    case 4: return std::make_unique<CTriangulatedSurface>();
    case 5: return std::make_unique<CFullTriangulatedSurface>();
    case 6: return std::make_unique<CTriangulatedSurfacePCurve>();
    case 7: return std::make_unique<CTessLinearBase>(5036);
    case 8: return std::make_unique<CTessUntrimmedSurface>();
    case 9: return std::make_unique<CTessTrimmedSurface>();
    case 11: return std::make_unique<CTessSimpleNet>();
    case 12: return std::make_unique<CTessBadTrimmedSurface>();
    default: return std::make_unique<CTessLinearBase>(5076);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::unique_ptr<CEntityBase> entity = Make(data[0]);
  BytesArchive archive(data + 1, size - 1);
  try {
    entity->Read(archive);
  } catch (const CException&) {
  }
  return 0;
}
