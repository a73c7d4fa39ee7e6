/*
 * Sets up an offscreen OpenGL context through EGL and copies what was drawn in it into the
 * object's own bitmap. SetGeometry has to come before Create, because the bitmaps and the pbuffer
 * take their size from cx and cy. The viewport, projection, model view and state setters then act
 * on the context, each making it current first, and ReadPixels fetches the result. Release undoes
 * whatever stage was reached and serves Create, its failure paths and the destructor alike.
 */
#include "Render/RenderingState.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <algorithm>
#include <cstring>

#include "Render/GLFunctions.h"

namespace {

// One display for the process, never terminated: terminating it would pull the ground from under every other
// thread's context.
EGLDisplay SharedDisplay() {
  static EGLDisplay display = [] {
    EGLDisplay found = EGL_NO_DISPLAY;
    // Asked without a display, EGL lists its client extensions, or returns null where it has no
    // such list, hence the null test.
    const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (extensions && std::strstr(extensions, "EGL_MESA_platform_surfaceless")) {
      auto getPlatformDisplay =
          reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
      if (getPlatformDisplay) found = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    }
    if (found == EGL_NO_DISPLAY) found = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    if (found != EGL_NO_DISPLAY && !eglInitialize(found, nullptr, nullptr)) found = EGL_NO_DISPLAY;
    return found;
  }();
  return display;
}

// The first configuration that draws RGBA into a pbuffer with the legacy API and at least the depth asked for,
// the deepest buffer the driver has standing in when it has none as deep.
bool ChooseConfig(EGLDisplay display, int depthBits, EGLConfig& config) {
  // EGL_DEPTH_SIZE is a minimum, so a request for 32 bits finds nothing on a driver whose deepest
  // buffer has 24, and the next pass settles for that.
  for (int depth : {depthBits, 24, 16}) {
    const EGLint wanted[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_RED_SIZE, 8,
                             EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8, EGL_DEPTH_SIZE, depth, EGL_NONE};
    EGLint count = 0;
    if (eglChooseConfig(display, wanted, &config, 1, &count) && count > 0) return true;
  }
  return false;
}

}  // namespace

CRenderingState::~CRenderingState() { Release(); }

// For 640 by 480 the rectangle's bottom and originY are both 480, so SetViewport arrives at the
// lower left corner (0, 0).
void CRenderingState::SetGeometry(int width, int height) {
  rect = {0, 0, width, height};
  cx = width;
  cy = height;
  originX = 0;
  originY = height;
}

bool CRenderingState::Create(const CRenderingFormat& format, bool, int minimumBitCount) {
  Release();
  createError_ = 0;
  kind_ = format.kind;
  if (kind_ != CRenderingFormat::kBitmap || !CMemoryBitmap::Create(cx, cy, minimumBitCount) ||
      !further_[0].Create(cx, cy, minimumBitCount) || !further_[1].Create(cx, cy, minimumBitCount)) {
    Release();
    return false;
  }
  EGLDisplay display = SharedDisplay();
  EGLConfig config{};
  if (display == EGL_NO_DISPLAY || !eglBindAPI(EGL_OPENGL_API) || !ChooseConfig(display, format.depthBits, config)) {
    // Read before Release, whose own EGL calls would replace the error.
    createError_ = eglGetError();
    Release();
    return false;
  }
  display_ = display;
  const EGLint size[] = {EGL_WIDTH, cx, EGL_HEIGHT, cy, EGL_NONE};
  surface_ = eglCreatePbufferSurface(display, config, size);
  context_ = surface_ ? eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr) : nullptr;
  if (!surface_ || !context_) {
    createError_ = eglGetError();
    Release();
    return false;
  }
  pixelsPerMmX = pixelsPerMmY = kPixelsPerMillimetre;
  return true;
}

bool CRenderingState::MakeCurrent() {
  if (!context_) return false;
  if (eglGetCurrentContext() == context_) return true;
  // The bound API is per-thread state, so a thread other than the creating one has to bind it too.
  eglBindAPI(EGL_OPENGL_API);
  return eglMakeCurrent(display_, surface_, surface_, context_) == EGL_TRUE;
}

bool CRenderingState::SetViewport() {
  if (!MakeCurrent()) return false;
  glViewport(rect.left - originX, originY - rect.bottom, cx, cy);
  // glClear ignores the viewport but obeys the scissor box, so both get the same rectangle.
  glScissor(rect.left - originX, originY - rect.bottom, cx, cy);
  return true;
}

bool CRenderingState::SetOrthoProjection(float scale, double nearPlane, double farPlane) {
  if (!MakeCurrent()) return false;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // At scale 2, a width of 960 pixels is 254 mm of the device and spans 127 model units, so
  // halfWidth is about 63.5.
  const double halfWidth = (1.0 / scale) * (cx / pixelsPerMmX) * 0.5;
  const double halfHeight = (1.0 / scale) * (cy / pixelsPerMmY) * 0.5;
  if (halfWidth != 0.0 && halfHeight != 0.0) glOrtho(-halfWidth, halfWidth, -halfHeight, halfHeight, nearPlane, farPlane);
  glMatrixMode(GL_MODELVIEW);
  return true;
}

bool CRenderingState::SetModelView(const CQuaternion& rotation, const CVector3f& translation) {
  if (!MakeCurrent()) return false;
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  // OpenGL multiplies each new matrix on the right, so the translation, issued last, reaches the
  // point first.
  GLMultRotation(rotation);
  glTranslatef(translation.x, translation.y, translation.z);
  return true;
}

bool CRenderingState::InitGLState(std::uint32_t colour) {
  if (!MakeCurrent()) return false;
  glFrontFace(GL_CCW);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_SCISSOR_TEST);
  glEnable(GL_BLEND);
  const float unit = 1.0f / 255.0f;
  glClearColor(static_cast<float>(colour & 0xFF) * unit, static_cast<float>((colour >> 8) & 0xFF) * unit,
               static_cast<float>((colour >> 16) & 0xFF) * unit, 0.0f);
  glEnable(GL_NORMALIZE);
  return true;
}

bool CRenderingState::ReadPixels() {
  if (!HasBits() || !MakeCurrent()) return false;
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, cx, cy, GL_BGRA, GL_UNSIGNED_BYTE, Bits());
  // This also picks up an error left by earlier drawing, so a picture that failed before the copy
  // is refused as well.
  readError_ = static_cast<int>(glGetError());
  return readError_ == GL_NO_ERROR;
}

bool CRenderingState::HasDisplayList(int name) const {
  return std::find(displayLists_.begin(), displayLists_.end(), name) != displayLists_.end();
}

void CRenderingState::Release() {
  if (context_) {
    // Lists can only be deleted while their context is current.
    if (!displayLists_.empty() && MakeCurrent()) {
      for (int name : displayLists_) glDeleteLists(static_cast<GLuint>(name), 1);
    }
    displayLists_.clear();
    // EGL puts off destroying a context that is still current, so it is unbound first.
    if (eglGetCurrentContext() == context_) eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
    context_ = nullptr;
  }
  if (surface_) {
    eglDestroySurface(display_, surface_);
    surface_ = nullptr;
  }
  displayLists_.clear();
  CMemoryBitmap::Release();
  further_[0].Release();
  further_[1].Release();
  kind_ = 0;
}
