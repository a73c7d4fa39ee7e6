/*
 * Copies a light record into OpenGL's fixed-function light state and fills in the record for the
 * default picture light.
 */
#include "Render/GLLight.h"

#include <GL/gl.h>

void ApplyGLLight(const CGLLight& light, int index, int spotExponent) {
  const GLenum id = static_cast<GLenum>(GL_LIGHT0 + index);
  glMatrixMode(GL_MODELVIEW);
  glLighti(id, GL_SPOT_EXPONENT, spotExponent);
  if (light.IsFixedToEye()) {
    // OpenGL transforms a position by the model-view matrix current when glLightfv is called, so
    // the identity must be loaded before GL_POSITION is sent.
    glPushMatrix();
    glLoadIdentity();
  }
  glLightfv(id, GL_AMBIENT, light.ambient);
  glLightfv(id, GL_DIFFUSE, light.diffuse);
  glLightfv(id, GL_SPECULAR, light.specular);
  glLightfv(id, GL_POSITION, light.GetPosition());
  if (light.IsFixedToEye()) glPopMatrix();
  if (light.IsEnabled()) glEnable(id);
}

CGLLight PictureLight() {
  CGLLight light{};
  light.SetAmbient(0.0f, 0.0f, 0.0f, 1.0f);
  light.SetDiffuse(0.5f, 0.5f, 0.5f, 1.0f);
  light.SetSpecular(0.5f, 0.5f, 0.5f, 1.0f);
  light.SetPosition(0.1f, 0.1f, 1.0f, 0.0f);
  light.SetFixedToEye(true);
  light.SetEnabled(true);
  return light;
}
