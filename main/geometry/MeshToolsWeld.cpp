// Welding a triangle soup: equal vertices merged, normals per vertex, the triangles gathered into strips.
#include <QString>

#include <algorithm>
#include <bit>
#include <cmath>
#include <unordered_map>

#include "geometry/MeshTools.h"

namespace {

using TTriangle = std::array<int, 3>;

// Two vertices weld only when all three coordinates have the same bits; there is no tolerance, so
// corners that differ in the last digit stay apart.
struct TVertexKey {
  std::uint32_t X, Y, Z;
  friend bool operator==(const TVertexKey&, const TVertexKey&) = default;
};

// Each coordinate is spread by its own multiplier, so points with swapped coordinates tend to land
// in different buckets. The last fold brings the upper half down, where a 32-bit size_t or a
// low-bit bucket choice would lose it.
struct TVertexKeyHash {
  std::size_t operator()(const TVertexKey& k) const {
    std::uint64_t h = k.X * 0x9E3779B97F4A7C15ull;
    h ^= (h >> 29) ^ (k.Y * 0xBF58476D1CE4E5B9ull);
    h ^= (h >> 31) ^ (k.Z * 0x94D049BB133111EBull);
    return static_cast<std::size_t>(h ^ (h >> 32));
  }
};

// Bit patterns as the key, with -0 read as 0 so that the two zeros weld.
std::uint32_t KeyOf(float value) { return std::bit_cast<std::uint32_t>(value == 0.0f ? 0.0f : value); }

// The smaller index goes in the low half, so direction does not matter: edges 3-7 and 7-3 both
// give 7 high and 3 low, and neighbours find each other whichever way they run.
std::uint64_t EdgeKey(int a, int b) {
  const auto lo = static_cast<std::uint32_t>(std::min(a, b)), hi = static_cast<std::uint32_t>(std::max(a, b));
  return (std::uint64_t{hi} << 32) | lo;
}

// Whether triangle t, taken as a cycle, runs p -> q -> r.
bool RunsAs(const TTriangle& t, int p, int q, int r) {
  for (int k = 0; k < 3; ++k)
    if (t[k] == p && t[(k + 1) % 3] == q && t[(k + 2) % 3] == r) return true;
  return false;
}

// Gives -1 when no corner differs from p and q, which Extend takes as a triangle that cannot
// continue the strip.
int ThirdVertex(const TTriangle& t, int p, int q) {
  for (const int v : t)
    if (v != p && v != q) return v;
  return -1;
}

// Gathers triangles greedily: each unused triangle in list order starts a strip, which grows until
// no unused neighbour fits its last edge. The used marks are never cleared, so one object yields
// its strips once.
class TStripper {
public:
  explicit TStripper(const std::vector<TTriangle>& triangles) : triangles_(triangles), used_(triangles.size(), false) {
    // Every triangle is entered under its three edges. A multimap is needed because neighbours
    // share an edge, and nothing limits an edge to two triangles.
    for (std::size_t t = 0; t < triangles.size(); ++t)
      for (int k = 0; k < 3; ++k) edges_.emplace(EdgeKey(triangles[t][k], triangles[t][(k + 1) % 3]), t);
  }

  // Strips of two or more triangles; the triangles no strip took go to `loose`.
  std::vector<std::vector<int>> Strips(std::vector<int>& loose) {
    std::vector<std::vector<int>> strips;
    for (std::size_t t = 0; t < triangles_.size(); ++t) {
      if (used_[t]) continue;
      used_[t] = true;
      // The seed keeps its stored corner order, so the strip can grow only across the edge between
      // its second and third corners.
      std::vector<int> strip(triangles_[t].begin(), triangles_[t].end());
      Extend(strip);
      // Three indices mean that nothing was added to the seed, so it joins the plain triples of
      // the loose group.
      if (strip.size() > 3) {
        strips.push_back(std::move(strip));
      } else {
        loose.insert(loose.end(), strip.begin(), strip.end());
      }
    }
    return strips;
  }

private:
  void Extend(std::vector<int>& strip) {
    for (;;) {
      const std::size_t n = strip.size();
      const int p = strip[n - 2], q = strip[n - 1];
      // The next triangle k = n - 2 of the strip runs p, q, r when k is even, q, p, r when odd.
      const bool even = (n - 2) % 2 == 0;
      bool extended = false;
      const auto [first, last] = edges_.equal_range(EdgeKey(p, q));
      for (auto it = first; it != last; ++it) {
        const std::size_t t = it->second;
        if (used_[t]) continue;
        const int r = ThirdVertex(triangles_[t], p, q);
        // Only a neighbour with matching winding is taken. After 0, 1, 2 the next triangle is odd
        // and must run 2, 1, r: (2, 1, 3) fits and makes 0, 1, 2, 3, while (1, 2, 3) faces the
        // other way and is left for another strip.
        if (r < 0 || !(even ? RunsAs(triangles_[t], p, q, r) : RunsAs(triangles_[t], q, p, r))) continue;
        used_[t] = true;
        strip.push_back(r);
        extended = true;
        break;
      }
      if (!extended) return;
    }
  }

  // Held by reference, so the triangle list must outlive the stripper and stay unchanged.
  const std::vector<TTriangle>& triangles_;
  std::vector<bool> used_;
  std::unordered_multimap<std::uint64_t, std::size_t> edges_;
};

}  // namespace

void WeldLoadedMesh(TFreeForm& form) {
  const TAffineVectorList soup = form.Triangles();
  TMeshObject welded;
  welded.FaceGroupMode = true;
  std::unordered_map<TVertexKey, int, TVertexKeyHash> seen;
  seen.reserve(soup.size() / 2);
  std::vector<TTriangle> triangles;
  triangles.reserve(soup.size() / 3);
  for (std::size_t k = 0; k + 2 < soup.size(); k += 3) {
    std::array<TVertexKey, 3> keys;
    for (std::size_t c = 0; c < 3; ++c) {
      const TVector3f& v = soup[k + c];
      keys[c] = {KeyOf(v.X), KeyOf(v.Y), KeyOf(v.Z)};
    }
    // A triangle with two equal corners has no face to draw.
    if (keys[0] == keys[1] || keys[1] == keys[2] || keys[0] == keys[2]) continue;
    TTriangle t;
    for (std::size_t c = 0; c < 3; ++c) {
      // The proposed index is the current vertex count, which is where a new vertex is about to be
      // stored. A key already seen keeps its first index. Corners of skipped triangles never get
      // here, so every welded vertex belongs to some triangle.
      const auto [it, added] = seen.try_emplace(keys[c], static_cast<int>(welded.Vertices.size()));
      if (added) welded.Vertices.push_back(soup[k + c]);
      t[c] = it->second;
    }
    triangles.push_back(t);
  }

  // Normals: each face's cross product, whose length is twice its area, summed at its corners.
  std::vector<std::array<double, 3>> sums(welded.Vertices.size(), {0, 0, 0});
  for (const TTriangle& t : triangles) {
    const TVector3f& a = welded.Vertices[static_cast<std::size_t>(t[0])];
    const TVector3f& b = welded.Vertices[static_cast<std::size_t>(t[1])];
    const TVector3f& c = welded.Vertices[static_cast<std::size_t>(t[2])];
    const double ux = b.X - a.X, uy = b.Y - a.Y, uz = b.Z - a.Z, vx = c.X - a.X, vy = c.Y - a.Y, vz = c.Z - a.Z;
    const std::array<double, 3> n{uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx};
    for (const int v : t)
      for (int c2 = 0; c2 < 3; ++c2) sums[static_cast<std::size_t>(v)][static_cast<std::size_t>(c2)] += n[static_cast<std::size_t>(c2)];
  }
  welded.Normals.reserve(sums.size());
  for (const auto& n : sums) {
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // The sum can be zero when faces cancel out or the corners lie on one line; the normal is then
    // left zero rather than divided by zero.
    welded.Normals.push_back(length > 0 ? TVector3f{static_cast<float>(n[0] / length), static_cast<float>(n[1] / length),
                                                    static_cast<float>(n[2] / length)}
                                        : TVector3f{});
  }

  TFaceGroup loose;
  std::vector<std::vector<int>> strips = TStripper(triangles).Strips(loose.Indices);
  loose.MaterialName = QStringLiteral("0");
  // Group 0 is added even when it is empty, so the strips are numbered from 1.
  welded.FaceGroups.push_back(std::move(loose));
  for (std::vector<int>& strip : strips) {
    TFaceGroup group;
    group.Mode = TFaceGroup::TMode::Strip;
    group.Indices = std::move(strip);
    // The size is read before the group is appended, so it is the group's own number: group 15
    // gets "15" and group 16 gets "0" again.
    group.MaterialName = QString::number(welded.FaceGroups.size() % 16);
    welded.FaceGroups.push_back(std::move(group));
  }
  form.MeshObjects.clear();
  form.MeshObjects.push_back(std::move(welded));
}
