#pragma once
// An OpenGL context that draws into memory without a window: an EGL pbuffer on the display-free (surfaceless)
// platform where Mesa offers it, with the legacy OpenGL API bound. The viewport, the orthographic projection
// and the display lists made in the context belong to it; the drawn picture is read back into the bitmap rows.

#include <cstdint>
#include <vector>

#include "Geometry/Coordinates.h"
#include "Geometry/Quaternion.h"
#include "Render/MemoryBitmap.h"

class COutlineFont;

struct CRenderingFormat {
  static constexpr int kWindow = 1;
  static constexpr int kBitmap = 2;
  static constexpr int kDoubleBufferedWindow = 3;
  int kind = kBitmap;
  std::uint32_t flags = 0x28;
  std::uint8_t depthBits = 32;

  static constexpr CRenderingFormat Bitmap() { return {kBitmap, 0x28, 32}; }
};

struct CPixelRect {
  int left = 0, top = 0, right = 1, bottom = 1;
};

class CRenderingState : public CMemoryBitmap {
public:
  // A reference device of 96 pixels per inch.
  static constexpr float kPixelsPerMillimetre = 96.0f / 25.4f;

  CRenderingState() = default;
  ~CRenderingState() override;

  // Sets the rectangle (0, 0, cx, cy), the size and the origin (0, cy) a rendering of cx by cy uses.
  void SetGeometry(int cx, int cy);
  // Releases first, then makes the bitmap and the context. Only the memory bitmap kind is built: window
  // drawing has no place in the kernel.
  bool Create(const CRenderingFormat& format, bool acceptAccelerated, int minimumBitCount);
  // False when the context cannot be made current on this thread; the GL calls that would follow must not run.
  bool MakeCurrent();
  bool SetViewport();
  // One model unit is `scale` millimetres of the reference device; cx or cy 0 keeps the identity.
  bool SetOrthoProjection(float scale, double nearPlane, double farPlane);
  // A model point p lands at R(p + translation).
  bool SetModelView(const CQuaternion& rotation, const CVector3f& translation);
  // Packed colour with red in the low byte.
  bool InitGLState(std::uint32_t background);
  // Copies the finished picture into the bitmap rows.
  bool ReadPixels();
  // Why the last Create or ReadPixels failed: the EGL error of the surface or context, the first OpenGL error
  // of the drawing (GL_OUT_OF_MEMORY for a picture the renderer found no memory for); 0 when none was given.
  int CreateError() const { return createError_; }
  int ReadError() const { return readError_; }

  void AddDisplayList(int name) { displayLists_.push_back(name); }
  bool HasDisplayList(int name) const;
  void Release() override;

  bool HasContext() const { return context_ != nullptr; }
  // The two further bitmaps of the drawing bitmap's size and depth, made and released with it; nothing draws
  // into them.
  const CMemoryBitmap& FurtherBitmap(int index) const { return further_[index]; }
  int Kind() const { return kind_; }

  CPixelRect rect;
  int cx = 1, cy = 1;
  int originX = 1, originY = 1;
  float pixelsPerMmX = 0.0f, pixelsPerMmY = 0.0f;
  // The font whose outlines letter the picture; not owned, null for none.
  COutlineFont* font = nullptr;

private:
  void* display_ = nullptr;
  void* surface_ = nullptr;
  void* context_ = nullptr;
  std::vector<int> displayLists_;
  CMemoryBitmap further_[2];
  int kind_ = 0;
  int createError_ = 0;
  int readError_ = 0;
};
