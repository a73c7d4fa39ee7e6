#pragma once
// The indexed meshes of the TRI, DMT and TTR readers become raw surfaces ("Raw Triangulation") through one
// rule: the points as read, the triangles packed into one strip with reversal allowed, no name. The entities a
// load makes are taken out again when the load fails, so a failed load leaves the database as it found it.

#include <memory>
#include <cstdint>
#include <span>
#include <vector>

#include "Database/EntityKey.h"
#include "Database/Lists.h"
#include "Geometry/Coordinates.h"
#include "Geometry/Polylines/TriangleStripEncoder.h"
#include "Tessellation/Entities/TessStrip.h"

class CEntityDatabase;

// A strip word holds a point index in 24 bits: a mesh with more points cannot be stored.
constexpr std::uint64_t kMaxIndexedMeshPoints = std::uint64_t{StripWord::kIndexMask} + 1;

// Packs 0-based triangles into strip words as they are added, reversal allowed.
class CIndexedMeshStrip {
public:
  CIndexedMeshStrip();
  ~CIndexedMeshStrip();
  CIndexedMeshStrip(const CIndexedMeshStrip&) = delete;
  CIndexedMeshStrip& operator=(const CIndexedMeshStrip&) = delete;

  void AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) { encoder_->AddTriangle(a, b, c); }
  // Ends the packing; the strip's box is left for the entity to set.
  CTessStrip Finish();

private:
  std::vector<std::uint32_t> words_;
  std::unique_ptr<TriangleStripEncoder> encoder_;
};

// The surfaces of one load: kept until the load succeeds, taken out of the database when it does not.
class CLoadedMeshEntities {
public:
  explicit CLoadedMeshEntities(CEntityDatabase* database) : database_(database) {}
  ~CLoadedMeshEntities();
  CLoadedMeshEntities(const CLoadedMeshEntities&) = delete;
  CLoadedMeshEntities& operator=(const CLoadedMeshEntities&) = delete;

  // The list raw surface builders append to.
  EntityList& Made() { return made_; }
  // A new raw surface (type 5038) with the points and the strip, marked changed. Failure to create it raises
  // 8007.
  void CreateMesh(std::span<const CVector3f> points, const CTessStrip& strip);
  // The load succeeded: the keys go to `keys` and stay in the database.
  void Commit(EntityList& keys);

private:
  CEntityDatabase* database_;
  EntityList made_{false};
  bool committed_ = false;
};
