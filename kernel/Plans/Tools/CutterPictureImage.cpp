#include "Plans/Tools/CutterPictureImage.h"

#include <GL/gl.h>

#include <cstring>

#include "Geometry/Quaternion.h"
#include "PlanFramework/EvaPlan.h"
#include "Plans/Tools/CutterPicture.h"
#include "Render/GLLight.h"
#include "Render/OpenGLDrawContext.h"
#include "Render/RenderingState.h"
#include "Runtime/NumericHelpers.h"

namespace {

void SetUpLighting() {
  glDisable(GL_BLEND);
  glEnable(GL_LIGHTING);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
  ApplyGLLight(PictureLight(), 0, 30);
  glEnable(GL_COLOR_MATERIAL);
}

}  // namespace

bool RenderCutterPicture(CCutterImageCtrl& picture, int width, int height, std::uint32_t background,
                         std::vector<std::uint32_t>& pixels) {
  if (width <= 0 || height <= 0) return false;
  CRenderingState state;
  state.SetGeometry(width, height);
  if (!state.Create(CRenderingFormat::Bitmap(), false, 0) || !state.MakeCurrent()) return false;
  // The zoom fits the tool into the picture as its size in millimetres of the reference device.
  picture.SetWindowSize(width / state.pixelsPerMmX, height / state.pixelsPerMmY);
  picture.BuildFromPlan();
  // Seen from the side with the tool's axis upright, the middle of its heights in the middle of the picture.
  const CQuaternion rotation(CVector3d(1, 0, 0), -kHalfPi);
  const CVector3f centre(0.0f, 0.0f, static_cast<float>(-(picture.ViewBottom() + picture.ViewTop()) / 2.0));
  bool drawn = state.InitGLState(background) && state.SetViewport() &&
               state.SetOrthoProjection(picture.Zoom(), -5000.0, 5000.0) && state.SetModelView(rotation, centre);
  if (drawn) {
    SetUpLighting();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Drawing order decides what is seen.
    glDepthFunc(GL_ALWAYS);
    EvaPlan* evaluator = picture.Evaluator();
    {
      COpenGLDrawContext context(rotation, centre, picture.Zoom(), evaluator ? evaluator->GetDatabase() : nullptr,
                                 &state, CEntityKey());
      picture.Draw(context);
      context.EndPrimitive();
    }
    glFinish();
    drawn = state.ReadPixels();
  }
  if (!drawn) return false;
  // The bitmap's rows run from the bottom.
  pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  const std::uint8_t* bits = state.Bits();
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  for (int y = 0; y < height; ++y)
    std::memcpy(pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width),
                bits + static_cast<std::size_t>(height - 1 - y) * row, row);
  return true;
}
