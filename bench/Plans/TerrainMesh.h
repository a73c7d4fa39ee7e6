#pragma once
// The generated surface of the plan benchmarks: a smooth terrain over 100 x 100 mm as a binary STL file.

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace bench_plans {

constexpr double kTerrainSize = 100.0;

// A smooth terrain of n x n cells, two triangles each, as a binary STL file.
inline void WriteTerrain(const std::filesystem::path& path, int n) {
  const double cell = kTerrainSize / n;
  auto height = [](double x, double y) {
    return 5.0 * std::sin(x * 0.08) * std::cos(y * 0.06) + 3.0 * std::exp(-((x - 50) * (x - 50) + (y - 50) * (y - 50)) / 200.0) +
           10.0;
  };
  std::vector<float> h(static_cast<std::size_t>((n + 1) * (n + 1)));
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) h[static_cast<std::size_t>(i * (n + 1) + j)] = static_cast<float>(height(i * cell, j * cell));
  std::string bytes(80, '\0');
  const std::uint32_t count = static_cast<std::uint32_t>(2 * n * n);
  bytes.append(reinterpret_cast<const char*>(&count), 4);
  auto vertex = [&](int i, int j, float* out) {
    out[0] = static_cast<float>(i * cell), out[1] = static_cast<float>(j * cell);
    out[2] = h[static_cast<std::size_t>(i * (n + 1) + j)];
  };
  auto facet = [&](int a[2], int b[2], int c[2]) {
    float f[12] = {0, 0, 1};
    vertex(a[0], a[1], f + 3), vertex(b[0], b[1], f + 6), vertex(c[0], c[1], f + 9);
    bytes.append(reinterpret_cast<const char*>(f), sizeof f);
    bytes.append(2, '\0');
  };
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      int p00[2] = {i, j}, p10[2] = {i + 1, j}, p11[2] = {i + 1, j + 1}, p01[2] = {i, j + 1};
      facet(p00, p10, p11);
      facet(p00, p11, p01);
    }
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace bench_plans
