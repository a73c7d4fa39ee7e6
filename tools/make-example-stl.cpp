// Writes the bundled example part: a block with one step, a hemisphere standing on its upper level, as one
// closed, outward-facing binary STL surface. Every facet edge is shared by exactly two facets, so the part is
// watertight without any tolerance: shared points are computed once and reused.
//   make-example-stl examples/stepped_block.stl

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Point = std::array<double, 3>;
using Facet = std::array<Point, 3>;

constexpr double kPi = 3.14159265358979323846;
constexpr double kLength = 100, kWidth = 60, kLowerHeight = 20, kUpperHeight = 40, kStepX = 60;
constexpr double kRadius = 15;
constexpr int kSegments = 64;  // around the hemisphere, a multiple of 4
constexpr int kBands = 16;     // from the base circle to the top

std::vector<Facet> facets;

void Triangle(const Point& a, const Point& b, const Point& c) { facets.push_back({a, b, c}); }
// A planar quadrilateral given counter-clockwise as seen from outside.
void Quad(const Point& a, const Point& b, const Point& c, const Point& d) {
  Triangle(a, b, c);
  Triangle(a, c, d);
}

// The stepped side outline at depth y, counter-clockwise seen from -y.
void SideOutline(double y, bool front) {
  const Point p0{0, y, 0}, p1{kLength, y, 0}, p2{kLength, y, kLowerHeight}, p3{kStepX, y, kLowerHeight},
      p4{kStepX, y, kUpperHeight}, p5{0, y, kUpperHeight};
  const Point ring[] = {p1, p2, p3, p4, p5};
  for (int i = 0; i + 1 < 5; ++i) {
    if (front) Triangle(p0, ring[i], ring[i + 1]);
    else Triangle(p0, ring[i + 1], ring[i]);
  }
}

void Block() {
  Quad({0, 0, 0}, {0, kWidth, 0}, {kLength, kWidth, 0}, {kLength, 0, 0});                      // bottom
  Quad({kStepX, 0, kLowerHeight}, {kLength, 0, kLowerHeight}, {kLength, kWidth, kLowerHeight},  // lower level
       {kStepX, kWidth, kLowerHeight});
  Quad({kLength, 0, 0}, {kLength, kWidth, 0}, {kLength, kWidth, kLowerHeight}, {kLength, 0, kLowerHeight});  // end
  Quad({kStepX, 0, kLowerHeight}, {kStepX, kWidth, kLowerHeight}, {kStepX, kWidth, kUpperHeight},            // riser
       {kStepX, 0, kUpperHeight});
  Quad({0, 0, 0}, {0, 0, kUpperHeight}, {0, kWidth, kUpperHeight}, {0, kWidth, 0});  // back end
  SideOutline(0, true);
  SideOutline(kWidth, false);
}

// The hemisphere's base circle cut out of the upper level, and the hemisphere over it.
void Dome() {
  const double cx = kStepX / 2, cy = kWidth / 2, z0 = kUpperHeight;
  std::vector<std::vector<Point>> rings(kBands);
  for (int m = 0; m < kBands; ++m) {
    const double elevation = (kPi / 2) * m / kBands;
    for (int i = 0; i < kSegments; ++i) {
      const double angle = 2 * kPi * i / kSegments;
      const double r = kRadius * std::cos(elevation);
      rings[m].push_back({cx + r * std::cos(angle), cy + r * std::sin(angle), z0 + kRadius * std::sin(elevation)});
    }
  }
  const Point apex{cx, cy, z0 + kRadius};

  // The upper level: each corner of its square fans over a quarter of the circle, and each side of the square
  // closes on the circle point facing its middle.
  const Point corners[4] = {{kStepX, kWidth, z0}, {0, kWidth, z0}, {0, 0, z0}, {kStepX, 0, z0}};
  const std::vector<Point>& base = rings[0];
  const int quarter = kSegments / 4;
  for (int k = 0; k < 4; ++k) {
    for (int i = k * quarter; i < (k + 1) * quarter; ++i)
      Triangle(base[static_cast<std::size_t>(i)], corners[k], base[static_cast<std::size_t>((i + 1) % kSegments)]);
    Triangle(base[static_cast<std::size_t>(k * quarter)], corners[(k + 3) % 4], corners[k]);
  }

  for (int m = 0; m + 1 < kBands; ++m) {
    for (int i = 0; i < kSegments; ++i) {
      const std::size_t a = static_cast<std::size_t>(i), b = static_cast<std::size_t>((i + 1) % kSegments);
      Quad(rings[m][a], rings[m][b], rings[m + 1][b], rings[m + 1][a]);
    }
  }
  for (int i = 0; i < kSegments; ++i)
    Triangle(rings[kBands - 1][static_cast<std::size_t>(i)], rings[kBands - 1][static_cast<std::size_t>((i + 1) % kSegments)],
             apex);
}

void PutFloat(std::string& out, double value) {
  const float f = static_cast<float>(value);
  char raw[4];
  std::memcpy(raw, &f, 4);
  out.append(raw, 4);
}

std::string BinarySTL() {
  std::string out = "MillrookPRO example part: stepped block with a hemisphere";
  out.resize(80, '\0');
  const auto count = static_cast<std::uint32_t>(facets.size());
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>((count >> (8 * k)) & 0xFF));
  for (const Facet& f : facets) {
    const Point u{f[1][0] - f[0][0], f[1][1] - f[0][1], f[1][2] - f[0][2]};
    const Point v{f[2][0] - f[0][0], f[2][1] - f[0][1], f[2][2] - f[0][2]};
    Point n{u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    for (double c : n) PutFloat(out, length > 0 ? c / length : 0);
    for (const Point& p : f)
      for (double c : p) PutFloat(out, c);
    out.append(2, '\0');
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make-example-stl <output.stl>\n");
    return 2;
  }
  Block();
  Dome();
  const std::string bytes = BinarySTL();
  FILE* out = std::fopen(argv[1], "wb");
  if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  std::printf("%s: %zu facets\n", argv[1], facets.size());
  return 0;
}
