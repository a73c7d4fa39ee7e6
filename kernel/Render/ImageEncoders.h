#pragma once
// The image file encoders by MIME type, in the order they are looked up: each writes bottom-up 32-bit
// blue-green-red-alpha rows to a file and answers whether the whole file was written.

#include <cstdint>
#include <string>

struct CImageRows {
  const std::uint8_t* bits = nullptr;  // bottom row first
  int width = 0;
  int height = 0;
  // The top-down row y.
  const std::uint8_t* Row(int y) const {
    return bits + static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(width) * 4u;
  }
};

struct CImageEncoder {
  const char16_t* mimeType;
  bool (*write)(const std::string& path, const CImageRows& rows);
};

int ImageEncoderCount();
const CImageEncoder& ImageEncoderAt(int index);
