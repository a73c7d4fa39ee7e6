#pragma once
// Binary STL files built byte by byte, so that each test shows exactly the header, count and facets it reads.

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace stl_testing {

struct Facet {
  std::array<float, 3> normal{0, 0, 1};
  std::array<std::array<float, 3>, 3> corners{};
  std::uint16_t attribute = 0;
};

// A facet of the unit triangle moved along x by `shift`.
inline Facet UnitFacet(float shift = 0, std::uint16_t attribute = 0) {
  Facet f;
  f.corners = {{{shift, 0, 0}, {shift + 1, 0, 0}, {shift, 1, 0}}};
  f.attribute = attribute;
  return f;
}

inline void PutFloat(std::string& bytes, float value) {
  char raw[4];
  std::memcpy(raw, &value, 4);
  bytes.append(raw, 4);
}

inline void PutUint32(std::string& bytes, std::uint32_t value) {
  for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<char>((value >> (8 * k)) & 0xFF));
}

// The header is padded with NULs to 80 bytes; `count` overrides the facet count word when not -1.
inline std::string BinarySTL(const std::string& header, const std::vector<Facet>& facets, std::int64_t count = -1) {
  std::string bytes = header.substr(0, 80);
  bytes.resize(80, '\0');
  PutUint32(bytes, count < 0 ? static_cast<std::uint32_t>(facets.size()) : static_cast<std::uint32_t>(count));
  for (const Facet& f : facets) {
    for (float v : f.normal) PutFloat(bytes, v);
    for (const auto& corner : f.corners)
      for (float v : corner) PutFloat(bytes, v);
    bytes.push_back(static_cast<char>(f.attribute & 0xFF));
    bytes.push_back(static_cast<char>(f.attribute >> 8));
  }
  return bytes;
}

}  // namespace stl_testing
