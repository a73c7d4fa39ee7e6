#include "Tessellation/RawSurfaceBuilder.h"

#include <algorithm>

#include "Database/ColourDefinition.h"
#include "Database/EntityAttributesHolder.h"
#include "Database/EntityDatabase.h"
#include "Runtime/Messages.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/RawNetCleaning.h"

namespace {
constexpr std::int32_t kColourDefinitionType = 5100;
constexpr int kCustomColourNameId = 411;
}  // namespace

CEntityKey CreateCustomColourDefinition(CEntityDatabase* database, std::uint32_t packedColour) {
  CEntityKey key;
  {
    CEntityHolderW<CColorDefinition> colour(database, key, kColourDefinitionType);
    colour->SetFromPackedColor(packedColour);
    CEntityAttributesHolderW attributes(*colour, true);
    attributes->SetName(LoadResourceString(kCustomColourNameId));
    attributes->SetNumber(static_cast<std::int32_t>(packedColour));
  }
  database->MarkEntityChanged(key);
  return key;
}

void BuildRawSurfaces(CEntityDatabase* database, EntityList& keys, std::int32_t typeNumber,
                      std::vector<CRawVertexRecord>& records, const CString& name, std::int32_t facetsPerEntity,
                      bool coloured, std::uint32_t packedColour) {
  const std::size_t total = records.size() - records.size() % 3;
  const std::size_t chunk =
      facetsPerEntity > 0 ? static_cast<std::size_t>(facetsPerEntity) * 3 : std::max<std::size_t>(total, 1);
  for (std::size_t start = 0; start < total; start += chunk) {
    const std::size_t stop = std::min(start + chunk, total);
    std::vector<CVector3f> vertices;
    CTessStrip strip;
    CleanRawTriangles(vertices, strip, records.data() + start, records.data() + stop);

    CEntityKey key;
    {
      CEntityHolderW<CTessRawSurface> surface(database, key, typeNumber);
      keys.Add(key);
      surface->vertices = std::move(vertices);
      surface->strips.push_back(std::move(strip));
      surface->UpdateBoxes();
      CEntityAttributesHolderW attributes(*surface, true);
      attributes->SetName(name);
      if (coloured) attributes->SetColourAt(0, CreateCustomColourDefinition(database, packedColour));
    }
    database->MarkEntityChanged(key);
  }
}
