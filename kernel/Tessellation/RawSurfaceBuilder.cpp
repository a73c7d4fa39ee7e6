/*
 * Cuts a reader's vertex records into runs of whole facets and stores each run, cleaned into an
 * indexed net, as one named surface entity. BuildRawSurfaces drives the work and gives each
 * coloured surface a colour definition of its own. RemoveRawSurfaces undoes it, and relies on that
 * one-to-one pairing when it deletes a surface's colour with it. The keys of new surfaces gather
 * in a local list, which joins the caller's only after the last run.
 */
#include "Tessellation/RawSurfaceBuilder.h"

#include <algorithm>

#include "Database/ColourDefinition.h"
#include "Database/EntityAttributesHolder.h"
#include "Database/EntityDatabase.h"
#include "Runtime/Messages.h"
#include "Runtime/ProgressScope.h"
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
  // Comes after the block, so both write holders are already destroyed when the change is marked.
  database->MarkEntityChanged(key);
  return key;
}

namespace {

// The entity and the attributes entity it was given of its own, if any.
void RemoveWithOwnAttributes(CEntityDatabase* database, CEntityKey key) {
  // Read first, because the entity can no longer be asked for its attributes once it is removed.
  const CEntityKey attributes = database->GetAttributesKey(key);
  // Attributes equal to the type's own are shared by other entities of that type and must survive.
  const bool own = attributes != database->GetTypeAttributes(database->GetEntityTypeNumber(key));
  database->RemoveEntity(key);
  if (own && !attributes.IsNull()) database->RemoveEntity(attributes);
}

}  // namespace

void RemoveRawSurfaces(CEntityDatabase* database, const EntityList& surfaces, bool coloured) {
  for (CEntityKey key : surfaces) {
    CEntityKey colour;
    if (coloured) {
      // The colour key is copied out before the surface and its attributes go; the holder closes
      // with this block, ahead of the removal.
      CEntityAttributesHolderR attributes(database, key, true);
      if (!attributes.IsNull() && attributes->GetColourCount() > 0) colour = attributes->GetColourAt(0);
    }
    RemoveWithOwnAttributes(database, key);
    if (!colour.IsNull()) RemoveWithOwnAttributes(database, colour);
  }
}

void BuildRawSurfaces(CEntityDatabase* database, EntityList& keys, std::int32_t typeNumber,
                      std::vector<CRawVertexRecord>& records, const CString& name, std::int32_t facetsPerEntity,
                      bool coloured, std::uint32_t packedColour, CProgressScope* progress) {
  // One or two records left over at the end form no facet and are dropped: 3001 records give 3000.
  const std::size_t total = records.size() - records.size() % 3;
  // With 2 facets per entity a chunk is 6 records, so 15 records make runs of 6, 6 and 3.
  const std::size_t chunk =
      facetsPerEntity > 0 ? static_cast<std::size_t>(facetsPerEntity) * 3 : std::max<std::size_t>(total, 1);
  EntityList made(false);
  try {
    for (std::size_t start = 0; start < total; start += chunk) {
      if (progress) progress->SetProgress(-1.0f);
      const std::size_t stop = std::min(start + chunk, total);
      std::vector<CVector3f> vertices;
      CTessStrip strip;
      CleanRawTriangles(vertices, strip, records.data() + start, records.data() + stop, progress);

      CEntityKey key;
      {
        CEntityHolderW<CTessRawSurface> surface(database, key, typeNumber);
        // Noted before the surface is filled, so that a throw further down removes the unfinished
        // entity too.
        made.Append(key);
        surface->vertices = std::move(vertices);
        surface->strips.push_back(std::move(strip));
        surface->UpdateBoxes();
        CEntityAttributesHolderW attributes(*surface, true);
        attributes->SetName(name);
        if (coloured) attributes->SetColourAt(0, CreateCustomColourDefinition(database, packedColour));
      }
      database->MarkEntityChanged(key);
    }
  } catch (...) {
    RemoveRawSurfaces(database, made, coloured);
    throw;
  }
  // Reached only when every run succeeded; after a failure the caller's list is as it was.
  keys.Merge(made);
}
