#pragma once
// A picture in memory: bottom-up rows of 32-bit pixels (blue, green, red, alpha bytes), as the renderer reads
// them back, and its saving as a BMP, GIF, JPEG or PNG file through the encoder of the image's MIME type.

#include <cstdint>
#include <vector>

#include "Runtime/KString.h"

namespace ImageType {
constexpr int Bmp = 0;
constexpr int Gif = 1;
constexpr int Jpeg = 2;
constexpr int Png = 3;
}  // namespace ImageType

class CMemoryBitmap {
public:
  CMemoryBitmap() = default;
  virtual ~CMemoryBitmap() = default;
  CMemoryBitmap(const CMemoryBitmap&) = delete;
  CMemoryBitmap& operator=(const CMemoryBitmap&) = delete;

  // Pixel rows of cx by cy at the larger of 32 bits and the minimum bit count; false for an empty size or a
  // depth beyond 32 bits.
  bool Create(int cx, int cy, int minimumBitCount);
  // Frees the pixels; safe on a fresh object and when called again.
  virtual void Release();

  // Type 0 "image/bmp", 1 "image/gif", 2 "image/jpeg", 3 "image/png"; any other type writes nothing.
  bool SaveImage(const CString& fileName, int imageType) const;
  bool SaveImageWithEncoder(const CString& fileName, int encoder) const;

  bool HasBits() const { return !bits_.empty(); }
  int BitmapWidth() const { return width_; }
  int BitmapHeight() const { return height_; }
  int BitCount() const { return bitCount_; }
  // Row 0 is the bottom row.
  std::uint8_t* Bits() { return bits_.data(); }
  const std::uint8_t* Bits() const { return bits_.data(); }

private:
  std::vector<std::uint8_t> bits_;
  int width_ = 0;
  int height_ = 0;
  int bitCount_ = 0;
};

// The index of the first encoder whose MIME type matches without regard to case, or -1.
int GetEncoderClsid(const CString& mimeType, int& encoder);
