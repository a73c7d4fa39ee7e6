#pragma once
// One OpenGL light of an off-screen picture: its colours, position (w = 0 for a directional light), whether the
// position is given in eye coordinates, and whether it is switched on.

#include <cstdint>

struct CGLLight {
  float ambient[4];
  float diffuse[4];
  float specular[4];
  float position[4];
  std::int32_t spotExponent;
  bool fixedToEye;
  bool enabled;

  void SetAmbient(float r, float g, float b, float a) { Set(ambient, r, g, b, a); }
  void SetDiffuse(float r, float g, float b, float a) { Set(diffuse, r, g, b, a); }
  void SetSpecular(float r, float g, float b, float a) { Set(specular, r, g, b, a); }
  void SetPosition(float x, float y, float z, float w) { Set(position, x, y, z, w); }
  const float* GetPosition() const { return position; }
  void SetFixedToEye(bool on) { fixedToEye = on; }
  bool IsFixedToEye() const { return fixedToEye; }
  void SetEnabled(bool on) { enabled = on; }
  bool IsEnabled() const { return enabled; }

private:
  static void Set(float* v, float a, float b, float c, float d) {
    v[0] = a;
    v[1] = b;
    v[2] = c;
    v[3] = d;
  }
};

// Sets the record as OpenGL light `index` (GL_LIGHT0 + index) with the given spot exponent; a light fixed to the
// eye is placed under the identity model-view matrix. Needs a current context.
void ApplyGLLight(const CGLLight& light, int index, int spotExponent);

// The one light the kernel's pictures are lit by: no ambient part, half-strength diffuse and specular, shining
// from just off the viewer's direction, fixed to the eye and switched on.
CGLLight PictureLight();
