#pragma once
// Packs triangles, given one by one as three point indices, into strips and fans of vertex words. The high byte
// of a primitive's first word says what follows: 0x01 an independent triangle, 0x02 a strip (w0 w1 w2),
// (w2 w1 w3), (w2 w3 w4), ..., 0x03 a fan (w0 w1 w2), (w0 w2 w3), ..., 0x04 an independent triangle that was
// asked for; continuation words have 0 there.

#include <array>
#include <cstdint>
#include <vector>

namespace TriangleCode {
constexpr std::uint32_t kTriangle = 0x01000000u;
constexpr std::uint32_t kStrip = 0x02000000u;
constexpr std::uint32_t kFan = 0x03000000u;
constexpr std::uint32_t kRequestedTriangle = 0x04000000u;
}  // namespace TriangleCode

class TriangleStripEncoder {
public:
  TriangleStripEncoder(std::vector<std::uint32_t>* output, bool allowReversed);
  ~TriangleStripEncoder();
  TriangleStripEncoder(const TriangleStripEncoder&) = delete;
  TriangleStripEncoder& operator=(const TriangleStripEncoder&) = delete;

  // Grows the pending primitive with the triangle when it shares an edge in a consistent orientation;
  // `independent` writes it on its own, after the pending primitive.
  void AddTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c, bool independent = false);
  bool TryExtend(std::uint32_t t0, std::uint32_t t1, std::uint32_t t2);
  void Flush();

private:
  void InsertAt(std::size_t k, std::uint32_t x) { pending_.insert(pending_.begin() + static_cast<std::ptrdiff_t>(k), x); }

  std::vector<std::uint32_t>* output_;
  std::vector<std::uint32_t> pending_;
  bool allowReversed_;
  int state_ = 0;  // 0 empty, 1 one triangle, 2-4 fans of two, three, four or more, 5 strip
  bool reversed_ = false;
};

// The triangles of an encoded list, each in its stored orientation; false (with what was decoded so far) when
// a primitive is cut short or starts with an unknown code.
bool DecodeTriangles(const std::vector<std::uint32_t>& words, std::vector<std::array<std::uint32_t, 3>>& triangles);
