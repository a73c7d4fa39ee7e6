#pragma once
// Makes raw surface entities from a reader's vertex soup: the soup is cut into runs of at most a given number
// of facets, each run cleaned into an indexed net and stored as one named (and optionally coloured) entity.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "Database/EntityKey.h"
#include "Database/Lists.h"
#include "Runtime/KString.h"
#include "Tessellation/RawSurfaces/RawSurface.h"

class CEntityDatabase;
class CProgressScope;

// The facets per entity the mesh readers use.
constexpr std::int32_t kRawSurfaceFacetsPerEntity = 512000;

// `typeNumber` is 5034 or 5038; `facetsPerEntity` -1 puts everything into one entity. The packed colour has
// red in byte 0, green in byte 1, blue in byte 2 and alpha in byte 3. The records are reordered. An empty
// soup makes nothing. With a progress scope the run's stop request is checked before each run and while it is
// cleaned. Any failure, a stop included, takes the entities this call made out of the database and the list
// again before it leaves, so the caller never sees part of a mesh.
void BuildRawSurfaces(CEntityDatabase* database, EntityList& keys, std::int32_t typeNumber,
                      std::span<CRawVertexRecord> records, const CString& name, std::int32_t facetsPerEntity,
                      bool coloured, std::uint32_t packedColour, CProgressScope* progress = nullptr);

// How many threads read and clean one soup, 0 (the default) for every core: its runs are cleaned side by
// side, and the threads left over share out each run's own sorts and scans. Soups of fewer than 100,000
// facets are read and cleaned on the calling thread. The entities, their order, their bytes and the log lines
// are the same whatever the number.
void SetRawCleaningThreads(int threads);
// The threads a reader shares the reading of a soup of `facets` facets among, by the setting above.
unsigned RawSoupThreads(std::size_t facets);

// Takes surfaces made by BuildRawSurfaces out of the database with the attributes of their own and, when they
// were made coloured, the colour definitions made for them.
void RemoveRawSurfaces(CEntityDatabase* database, const EntityList& surfaces, bool coloured);

// A new colour definition of the packed colour, named "IGES Custom Colour" and numbered with the colour.
CEntityKey CreateCustomColourDefinition(CEntityDatabase* database, std::uint32_t packedColour);
