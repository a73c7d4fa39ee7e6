#pragma once
// A PNG file decoded with libpng into top-down 8-bit RGB pixels, for tests that look at rendered pictures.

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace testing_support {

struct Rgb {
  int r = 0, g = 0, b = 0;
};

struct PngImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // top row first
  bool ok = false;

  // Pixel (x, y) with y counted from the top row.
  Rgb At(int x, int y) const {
    const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 3u;
    return {rgb[at], rgb[at + 1], rgb[at + 2]};
  }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

inline bool Near(const Rgb& a, const Rgb& b, int tolerance) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// Whether a pixel within `radius` of (x, y) has the colour.
inline bool ColourNear(const PngImage& image, int x, int y, int radius, const Rgb& colour, int tolerance) {
  for (int dy = -radius; dy <= radius; ++dy)
    for (int dx = -radius; dx <= radius; ++dx)
      if (image.Inside(x + dx, y + dy) && Near(image.At(x + dx, y + dy), colour, tolerance)) return true;
  return false;
}

inline PngImage ReadPng(const std::string& path) {
  PngImage image;
  png_image decoded{};
  decoded.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&decoded, path.c_str())) return image;
  decoded.format = PNG_FORMAT_RGB;
  image.width = static_cast<int>(decoded.width);
  image.height = static_cast<int>(decoded.height);
  image.rgb.resize(PNG_IMAGE_SIZE(decoded));
  image.ok = png_image_finish_read(&decoded, nullptr, image.rgb.data(), 0, nullptr) != 0;
  png_image_free(&decoded);
  return image;
}

}  // namespace testing_support
