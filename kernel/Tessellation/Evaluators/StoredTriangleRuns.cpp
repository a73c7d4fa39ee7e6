#include "Tessellation/Evaluators/StoredTriangleRuns.h"

#include <algorithm>

bool StoredMeshOf(const EvaTessArea& area, CStoredMesh& mesh) {
  // The kinds and forms the surface walk feeds from their stored triangles (FeedRawSurface,
  // FeedTriangulatedSurface).
  switch (area.GetEntityType()) {
    case 5034: case 5038:
      if (const auto* raw = dynamic_cast<const EvaTessRawSurface*>(&area)) {
        mesh.strips = raw->Surface().strips.empty() ? nullptr : &raw->Surface().strips;
        mesh.vertices = FeedVertexSourceOf(area, raw->Surface().vertices);
        return true;
      }
      return false;
    case 5045: case 5046:
      if (const auto* surface = dynamic_cast<const EvaTriangulatedSurface*>(&area)) {
        mesh.strips = &surface->Surface().strips;
        mesh.vertices = FeedVertexSourceOf(area, surface->Surface().points);
        return true;
      }
      return false;
    default: return false;
  }
}

std::vector<std::vector<CStoredTriangleRun>> SplitStoredTriangles(const EvaTessArea& area, std::size_t parts) {
  std::vector<std::vector<CStoredTriangleRun>> pieces;
  CStoredMesh mesh;
  if (!StoredMeshOf(area, mesh) || parts == 0) return pieces;
  if (!mesh.strips) {
    // A soup: cut between triangles.
    const std::size_t triangles = mesh.vertices.count / 3;
    for (std::size_t k = 0; k < parts; ++k) {
      const std::size_t first = 3 * (triangles * k / parts), end = 3 * (triangles * (k + 1) / parts);
      if (first < end) pieces.push_back({{CStoredTriangleRun::kSoup, first, end}});
    }
    return pieces;
  }
  std::size_t words = 0;
  for (const CTessStrip& strip : *mesh.strips) words += strip.words.size();
  if (words == 0) return pieces;
  // Piece k takes the words from about words * k / parts on, starting at the first primitive start there: a walk
  // begun at a primitive start needs nothing of the words before it.
  std::size_t offset = 0;  // words of the strips before this one
  std::size_t piece = 0;
  pieces.emplace_back();
  for (std::size_t s = 0; s < mesh.strips->size(); ++s) {
    const std::vector<std::uint32_t>& list = (*mesh.strips)[s].words;
    std::size_t runFirst = 0;
    while (piece + 1 < parts) {
      const std::size_t cut = words * (piece + 1) / parts;
      if (cut >= offset + list.size()) break;
      std::size_t at = cut > offset ? cut - offset : 0;
      while (at < list.size() && StripWord::Kind(list[at]) == 0) ++at;
      if (at >= list.size()) break;
      if (at > runFirst) pieces.back().push_back({s, runFirst, at});
      runFirst = at;
      ++piece;
      pieces.emplace_back();
    }
    if (runFirst < list.size()) pieces.back().push_back({s, runFirst, list.size()});
    offset += list.size();
  }
  pieces.erase(std::remove_if(pieces.begin(), pieces.end(), [](const auto& runs) { return runs.empty(); }), pieces.end());
  return pieces;
}
