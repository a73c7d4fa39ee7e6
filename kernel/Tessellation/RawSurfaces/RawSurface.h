#pragma once
// Raw triangle meshes as the mesh readers deliver them: one shared float vertex list and strips of packed
// vertex words over it. A surface without strips is an unindexed soup: vertices 3k, 3k+1, 3k+2 are triangle k.

#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "Geometry/Coordinates.h"
#include "Tessellation/Entities/TessBase.h"
#include "Tessellation/Entities/TessStrip.h"

namespace RawSurfaceType {
constexpr std::int32_t Raw = 5038;
constexpr std::int32_t StereoLithography = 5034;
}  // namespace RawSurfaceType

// One corner of a facet in a reader's vertex soup; three consecutive records are one facet. The slot first
// carries the corner's number in the file (3 x facet + corner); the cleaning overwrites it.
struct CRawVertexRecord {
  CVector3f point;
  std::int32_t slot = 0;
};
using CRawVertex = CRawVertexRecord;

// Leaves the items a vector grows by unwritten, for a reader that sizes its soup first and then fills it on
// several threads: writing each record once before it is filled would be a pass of its own, on one thread.
template <class T>
struct CUnwrittenAllocator : std::allocator<T> {
  CUnwrittenAllocator() = default;
  template <class U>
  CUnwrittenAllocator(const CUnwrittenAllocator<U>&) noexcept {}
  template <class U>
  void construct(U*) noexcept {
    static_assert(std::is_trivially_copyable_v<U> && std::is_trivially_destructible_v<U>);
  }
  template <class U, class... Arguments>
  void construct(U* item, Arguments&&... arguments) {
    ::new (static_cast<void*>(item)) U(std::forward<Arguments>(arguments)...);
  }
};
using CRawVertexSoup = std::vector<CRawVertexRecord, CUnwrittenAllocator<CRawVertexRecord>>;

class CWorkTeam;

class CTessRawSurface : public CTessAreaBase {
public:
  CTessRawSurface() : CTessAreaBase(RawSurfaceType::Raw) {}
  ~CTessRawSurface() override = default;
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
  // The source must be a raw surface; its vertices are taken through the work plane.
  void CopyFrom(const CEntityBase& source, const CEntityKey* workPlaneKey) override;

  // Replaces the vertices by a copy of `points`, appends a copy of `strip` and re-establishes the boxes.
  void AssignMesh(std::span<const CVector3f> points, const CTessStrip& strip);
  // Replaces vertices and strips by the images of `points` under the work plane and copies of `strips`.
  void CopyTransformed(std::span<const CVector3f> points, std::span<const CTessStrip> strips, CEntityKey workPlaneKey);
  // Each strip's box over the vertices of its closed triangles, and the entity box over the strips (over all
  // vertices when there is no strip).
  void UpdateBoxes();
  // The entity box alone, over the strips' boxes as they stand (over all vertices when there is no strip).
  void UpdateEntityBox();

  std::vector<CVector3f> vertices;
  std::vector<CTessStrip> strips;

protected:
  explicit CTessRawSurface(std::int32_t typeNumber) : CTessAreaBase(typeNumber) {}
};

class CTessStereoLithographySurface : public CTessRawSurface {
public:
  CTessStereoLithographySurface() : CTessRawSurface(RawSurfaceType::StereoLithography) {}
  ~CTessStereoLithographySurface() override = default;
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
};

// The box of the vertices a strip visits; a word that points past the vertices adds nothing.
CBox3f StripBox(const CTessStrip& strip, std::span<const CVector3f> vertices);
// The same box, bounds and count, with the words shared among the team's threads.
CBox3f StripBox(const CTessStrip& strip, std::span<const CVector3f> vertices, CWorkTeam& team);

// The raw record alone (the STL record wraps it).
void WriteTessRawSurface(EntityArchive& archive, const CTessRawSurface& entity);
// Versions 1 (a soup without strips, which leaves the strips as they were) and 2.
void ReadTessRawSurface(EntityArchive& archive, CTessRawSurface& entity);
