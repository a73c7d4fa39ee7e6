/*
 * Packs triangles into strips and stores them as raw surfaces, with the removal of uncommitted
 * surfaces tied to the destructor.
 */
#include "Formats/Mesh/IndexedMeshEntity.h"

#include "Database/EntityDatabase.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/RawSurfaces/RawSurface.h"
#include "Tessellation/RawSurfaces/RawSurfaceBuilder.h"

CIndexedMeshStrip::CIndexedMeshStrip() : encoder_(std::make_unique<TriangleStripEncoder>(&words_, true)) {}

CIndexedMeshStrip::~CIndexedMeshStrip() = default;

CTessStrip CIndexedMeshStrip::Finish() {
  // The encoder writes through a pointer to words_, so it is ended before they are moved out. A
  // new one then starts on the cleared vector.
  encoder_.reset();
  CTessStrip strip;
  strip.words = std::move(words_);
  words_.clear();
  encoder_ = std::make_unique<TriangleStripEncoder>(&words_, true);
  return strip;
}

void CLoadedMeshEntities::CreateMesh(std::span<const CVector3f> points, const CTessStrip& strip) {
  CEntityKey key;
  {
    CEntityHolderW<CTessRawSurface> surface(database_, key, RawSurfaceType::Raw);
    // The key is listed before the mesh is assigned, so a surface whose assignment throws is still
    // removed by the destructor.
    made_.Append(key);
    surface->AssignMesh(points, strip);
  }
  database_->MarkEntityChanged(key);
}

CLoadedMeshEntities::~CLoadedMeshEntities() {
  if (committed_) return;
  try {
    RemoveRawSurfaces(database_, made_, false);
  } catch (...) {
    // A database that cannot take them out is already failing for reasons of its own.
  }
}

void CLoadedMeshEntities::Commit(EntityList& keys) {
  committed_ = true;
  for (CEntityKey key : made_) keys.Add(key);
}
