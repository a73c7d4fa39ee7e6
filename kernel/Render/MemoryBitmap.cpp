/*
 * Holds the pixel buffer and saves it by turning an image type into a MIME type, that into an
 * encoder number, and calling that encoder. Width, height and depth are non-zero only while pixels
 * are held.
 */
#include "Render/MemoryBitmap.h"

#include <algorithm>

#include "Render/ImageEncoders.h"

namespace {
// Indexed by the ImageType values, so the order must match them.
const char16_t* const kMimeTypes[] = {u"image/bmp", u"image/gif", u"image/jpeg", u"image/png"};

char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool SameWithoutCase(std::u16string_view a, std::u16string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return Lower(x) == Lower(y); });
}
}  // namespace

// The old picture is freed first, so a refused size or depth leaves the object empty. A minimum of
// 24 gives 32 bits; 33 is refused. New pixels are all zero.
bool CMemoryBitmap::Create(int cx, int cy, int minimumBitCount) {
  Release();
  const int bitCount = std::max(32, minimumBitCount);
  if (cx <= 0 || cy <= 0 || bitCount > 32) return false;
  bits_.assign(static_cast<std::size_t>(cx) * static_cast<std::size_t>(cy) * 4u, 0);
  width_ = cx;
  height_ = cy;
  bitCount_ = bitCount;
  return true;
}

void CMemoryBitmap::Release() {
  bits_.clear();
  bits_.shrink_to_fit();
  width_ = height_ = bitCount_ = 0;
}

bool CMemoryBitmap::SaveImage(const CString& fileName, int imageType) const {
  if (imageType < 0 || imageType > 3) return false;
  int encoder = -1;
  if (GetEncoderClsid(kMimeTypes[imageType], encoder) == -1) return false;
  return SaveImageWithEncoder(fileName, encoder);
}

bool CMemoryBitmap::SaveImageWithEncoder(const CString& fileName, int encoder) const {
  if (encoder < 0 || encoder >= ImageEncoderCount() || bits_.empty()) return false;
  return ImageEncoderAt(encoder).write(fileName.ToUtf8(), CImageRows{bits_.data(), width_, height_});
}

int GetEncoderClsid(const CString& mimeType, int& encoder) {
  for (int i = 0; i < ImageEncoderCount(); ++i) {
    if (SameWithoutCase(ImageEncoderAt(i).mimeType, mimeType.str())) {
      encoder = i;
      return i;
    }
  }
  // `encoder` keeps its former value when nothing matches.
  return -1;
}
