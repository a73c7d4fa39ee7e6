// Reads arbitrary bytes as the archive record of one toolpath kind, of a frag or of a frag adjacency (chosen by
// the first byte): every reader must refuse what it cannot use with an archive error, never read past the bytes
// or size memory by an unchecked count.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "BytesArchive.h"
#include "Database/Archive/EntityArchive.h"
#include "Database/EntityFactory.h"
#include "Machining/ToolpathClasses.h"
#include "Runtime/Exceptions.h"
#include "Tessellation/TessellationClasses.h"

namespace {

constexpr std::int32_t kTypes[] = {5070, 5072, 5073, 5076, 5077, 5078, 5088, 5089, 5113, 5114, 5115, 5117, 5037, 5087, 9012};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool registered = [] {
    RegisterTessellationEntityClasses();
    RegisterToolpathClasses();
    return true;
  }();
  (void)registered;
  if (size == 0) return 0;
  std::unique_ptr<CEntityBase> entity(CreateEntityObject(kTypes[data[0] % std::size(kTypes)]));
  BytesArchive archive(data + 1, size - 1);
  try {
    entity->Read(archive);
  } catch (const CException&) {
  }
  return 0;
}
