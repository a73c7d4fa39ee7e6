#include "Tessellation/RawSurfaces/RawSurface.h"

#include <algorithm>

#include "Database/EntityDatabase.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/Entities/TessArchive.h"
#include "Tessellation/Entities/WorkPlane.h"
#include "Tessellation/RawSurfaces/WorkTeam.h"

namespace {
constexpr std::int32_t kRawVersion = 2;
constexpr std::int32_t kSoupVersion = 1;
constexpr std::int32_t kStereoLithographyVersion = 1;
}  // namespace

void WriteTessRawSurface(EntityArchive& archive, const CTessRawSurface& entity) {
  WriteClassVersion(archive, kRawVersion);
  WriteTessAreaBase(archive, entity);
  archive.WriteInt(static_cast<std::int32_t>(entity.vertices.size()));
  for (const CVector3f& p : entity.vertices) WriteVector3f(archive, p);
  archive.WriteInt(static_cast<std::int32_t>(entity.strips.size()));
  for (const CTessStrip& strip : entity.strips) strip.Write(archive);
}

void ReadTessRawSurface(EntityArchive& archive, CTessRawSurface& entity) {
  const std::int32_t version = ReadClassVersion(archive);
  if (version != kSoupVersion && version != kRawVersion) ThrowBadTessRecord();
  ReadTessAreaBase(archive, entity);
  // Counts only bound the first reservation: a corrupt count runs out of archive instead of memory.
  const std::int32_t n = ReadRecordCount(archive);
  std::vector<CVector3f> vertices;
  vertices.reserve(std::min<std::size_t>(static_cast<std::size_t>(n), kReadReserveLimit));
  for (std::int32_t i = 0; i < n; ++i) vertices.push_back(ReadVector3f(archive));
  entity.vertices = std::move(vertices);
  if (version == kSoupVersion) {
    for (const CVector3f& p : entity.vertices)
      if (!BoxHoldsPoint(entity.box, p)) return entity.UpdateBoxes();
    return;
  }
  const std::int32_t m = ReadRecordCount(archive);
  std::vector<CTessStrip> strips;
  strips.reserve(std::min<std::size_t>(static_cast<std::size_t>(m), kReadReserveLimit));
  for (std::int32_t i = 0; i < m; ++i) {
    CTessStrip strip;
    strip.Read(archive);
    CheckStripIndexes(strip, entity.vertices.size());
    strips.push_back(std::move(strip));
  }
  entity.strips = std::move(strips);
  bool held = true;
  for (const CTessStrip& strip : entity.strips) held = held && BoxesHoldStrip(strip, entity.box, entity.vertices);
  if (entity.strips.empty())
    for (const CVector3f& p : entity.vertices) held = held && BoxHoldsPoint(entity.box, p);
  if (!held) entity.UpdateBoxes();
}

void CTessRawSurface::Write(EntityArchive& archive) const { WriteTessRawSurface(archive, *this); }
void CTessRawSurface::Read(EntityArchive& archive) { ReadTessRawSurface(archive, *this); }

void CTessStereoLithographySurface::Write(EntityArchive& archive) const {
  WriteClassVersion(archive, kStereoLithographyVersion);
  WriteTessRawSurface(archive, *this);
}

void CTessStereoLithographySurface::Read(EntityArchive& archive) {
  if (ReadClassVersion(archive) != kStereoLithographyVersion) ThrowBadTessRecord();
  ReadTessRawSurface(archive, *this);
}

namespace {

// The box of the visits of words [first, last), which start a primitive (or the strip).
CBox3f WordsBox(const std::vector<std::uint32_t>& words, std::size_t first, std::size_t last,
                std::span<const CVector3f> vertices) {
  CBox3f box;
  CStripWalk walk;
  for (std::size_t w = first; w < last; ++w) {
    const CStripWalk::Step step = walk.Next(words[w]);
    for (int k = 0; k < step.visitCount; ++k) {
      const auto i = static_cast<std::size_t>(step.visits[k]);
      // Words read from outside may point past the vertices; such a vertex adds nothing.
      if (i < vertices.size()) box.AddPoint(vertices[i]);
    }
  }
  return box;
}

}  // namespace

CBox3f StripBox(const CTessStrip& strip, std::span<const CVector3f> vertices) {
  return WordsBox(strip.words, 0, strip.words.size(), vertices);
}

// Each part starts at a primitive's first word, so its walk visits what the whole walk visits there. A box keeps
// the first of equal lowest (and highest) values it meets, and joining boxes in order keeps the earlier one's,
// so the joined bounds are the whole walk's to the bit, signed zeros included.
CBox3f StripBox(const CTessStrip& strip, std::span<const CVector3f> vertices, CWorkTeam& team) {
  const std::vector<std::uint32_t>& words = strip.words;
  const unsigned parts = team.PartsFor(words.size());
  auto partStart = [&](unsigned part) {
    std::size_t w = PartRange(words.size(), parts, part).first;
    while (w > 0 && w < words.size() && StripWord::Kind(words[w]) == 0) ++w;
    return w;
  };
  std::vector<CBox3f> boxes(parts);
  team.Run(parts, [&](unsigned part) {
    boxes[part] = WordsBox(words, partStart(part), part + 1 < parts ? partStart(part + 1) : words.size(), vertices);
  });
  CBox3f box;
  for (const CBox3f& partBox : boxes) box.AddBox(partBox);
  return box;
}

void CTessRawSurface::UpdateBoxes() {
  for (CTessStrip& strip : strips) strip.box = StripBox(strip, vertices);
  UpdateEntityBox();
}

void CTessRawSurface::UpdateEntityBox() {
  box = CBox3f();
  if (strips.empty()) {
    for (const CVector3f& p : vertices) box.AddPoint(p);
    return;
  }
  for (const CTessStrip& strip : strips) box.AddBox(strip.box);
}

void CTessRawSurface::AssignMesh(std::span<const CVector3f> points, const CTessStrip& strip) {
  vertices.assign(points.begin(), points.end());
  strips.push_back(strip);
  UpdateBoxes();
}

void CTessRawSurface::CopyTransformed(std::span<const CVector3f> points, std::span<const CTessStrip> from,
                                      CEntityKey workPlaneKey) {
  CTypedDtbObjectPtrR<CTessWorkPlane> workPlane(GetDatabase(), workPlaneKey, true);
  std::vector<CVector3f> moved(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) moved[i] = workPlane->TransformPointF(points[i]);
  std::vector<CTessStrip> copied(from.begin(), from.end());
  vertices = std::move(moved);
  strips = std::move(copied);
  UpdateBoxes();
}

void CTessRawSurface::CopyFrom(const CEntityBase& source, const CEntityKey* workPlaneKey) {
  const auto& from = dynamic_cast<const CTessRawSurface&>(source);
  CTessGeometryBase::CopyFrom(source, workPlaneKey);
  // Copying from itself must not lose the vertices it reads from.
  const std::vector<CVector3f> points = from.vertices;
  const std::vector<CTessStrip> copiedStrips = from.strips;
  CopyTransformed(points, copiedStrips, workPlaneKey ? *workPlaneKey : CEntityKey());
}
