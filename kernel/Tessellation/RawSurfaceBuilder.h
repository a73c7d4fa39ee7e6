#pragma once
// Makes raw surface entities from a reader's vertex soup: the soup is cut into runs of at most a given number
// of facets, each run cleaned into an indexed net and stored as one named (and optionally coloured) entity.

#include <cstdint>
#include <vector>

#include "Database/EntityKey.h"
#include "Database/Lists.h"
#include "Runtime/KString.h"
#include "Tessellation/RawSurface.h"

class CEntityDatabase;

// The facets per entity the mesh readers use.
constexpr std::int32_t kRawSurfaceFacetsPerEntity = 512000;

// `typeNumber` is 5034 or 5038; `facetsPerEntity` -1 puts everything into one entity. The packed colour has
// red in byte 0, green in byte 1, blue in byte 2 and alpha in byte 3. The records are reordered. An empty
// soup makes nothing; a failure in one run leaves the entities of earlier runs in the database and the list.
void BuildRawSurfaces(CEntityDatabase* database, EntityList& keys, std::int32_t typeNumber,
                      std::vector<CRawVertexRecord>& records, const CString& name, std::int32_t facetsPerEntity,
                      bool coloured, std::uint32_t packedColour);

// A new colour definition of the packed colour, named "IGES Custom Colour" and numbered with the colour.
CEntityKey CreateCustomColourDefinition(CEntityDatabase* database, std::uint32_t packedColour);
