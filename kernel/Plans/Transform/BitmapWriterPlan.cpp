/*
 * Renders the outputs of the input plans into one PNG picture and provides the dialog page on
 * which its view is chosen. Execute calls Render, which checks the picture size, has
 * CollectDrawables build and measure the display evaluators, fits them to the picture, draws them
 * with optional axes and reads the pixels back; Execute then saves the result through a temporary
 * file. The light and axis helpers issue OpenGL calls, so they need the context that Render makes
 * current. The dialog recognises a standard view by comparing texts made by
 * StandardViewAnglesText, which also writes the plan's default view.
 */
#include "Plans/Transform/BitmapWriterPlan.h"

#include "Render/VRMLWriter.h"

#include <GL/gl.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <string>

#include "Database/ColourDefinition.h"
#include "Database/Archive/EntityArchive.h"
#include "Database/EntityDatabase.h"
#include "Database/MeasureVectorRange.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Macro/MacroType.h"
#include "PlanFramework/JobSizeCheck.h"
#include "PlanFramework/PlanOfPlans.h"
#include "Plans/Transform/WriterPlanInput.h"
#include "PlanFramework/PlanParameter.h"
#include "PlanFramework/PlanProgress.h"
#include "Render/GLFunctions.h"
#include "Render/MeasureSink.h"
#include "Render/OpenGLDrawContext.h"
#include "Render/RenderingState.h"
#include "Runtime/Exceptions.h"
#include "Runtime/FileException.h"
#include "Runtime/KernelSettings.h"
#include "Runtime/LengthUnits.h"
#include "Runtime/Messages.h"
#include "Runtime/NumberText.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/SafeFileReplacement.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Drawing/ColourMaterial.h"
#include "Tessellation/Evaluators/EvaTessBase.h"
#include "Runtime/Ids.h"

namespace {

// Written ahead of the plan's data and compared on reading; a change to what Write stores needs a
// new number here.
constexpr std::int32_t kClassVersion = 1;
constexpr double kDegree = 3.141592653589793 / 180.0;
// Views are numbered from 0 to 9; the dialog's list and the search for a matching view both run
// over this range.
constexpr int kStandardViewCount = 10;
constexpr int kDefaultView = 6;
// A pixel is held three times as read back and twice by the renderer (colour and depth), and once more as the
// encoder's rows: about 20 bytes. The renderer draws 16384 x 16384 at the most.
constexpr double kBytesPerPixel = 20.0;
// 268,435,456 pixels, which at 20 bytes each is about 5.4 GB; the default 600 x 450 picture needs
// 5.4 MB.
constexpr double kMaxPixels = 16384.0 * 16384.0;

// Plans whose first output is a toolpath or passes collection.
constexpr std::int32_t kToolpathPlans[] = {5124, 5132, 5133, 5135, 5138, 5142, 5143, 5144, 5145, 5146, 5148, 5149,
                                           5151, 5152, 5163, 5164, 5165, 5166, 5167, 5171, 5173, 5174, 5178, 5179,
                                           5186, 5189, 5196, 5198, 5207, 5209, 5214, 5215, 5216, 5217, 5223, 5224};
constexpr std::int32_t kStockModelPlan = 5141;
constexpr std::int32_t kSurfacePlans[] = {5156, 5177, 5190, 5197};

bool IsIn(std::int32_t type, std::span<const std::int32_t> types) {
  return std::find(types.begin(), types.end(), type) != types.end();
}

CString DegreesText(double degrees, int decimals) {
  return FormatReal(degrees, decimals, false, GetDecimalSeparator().str(), true, false);
}

// The product is formed in double precision and only the result is rounded to float.
CVector3f Cross(const CVector3f& a, const CVector3f& b) { return ToVector3f(CrossProduct(ToVector3d(a), ToVector3d(b))); }

// A zero vector comes back as zero instead of NaN. RenderAxis and DrawArrow depend on this when an
// axis points straight along the view direction and the cross product vanishes.
CVector3f Unit(const CVector3f& v) {
  double length = std::sqrt(v.Dot(v));
  if (length == 0.0) length = 1.0;
  return v / length;
}

// Pads to at least four digits, so 0x502 becomes "0502". A 32-bit value takes at most eight digits
// and the terminator, well within the buffer.
std::string NumberToHex(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%04x", static_cast<unsigned>(value));
  return text;
}

// The result is an expression in the macro language, not a path: the directory, prefix and
// instance number are filled in when the parameter is evaluated.
CString FileNameDefault() {
  return u"GetProjectDirectory() + GetProjectPrefix() + IntToStringEx(PlanInstance(), 2) + \".png\"";
}

}  // namespace

// Builds a list literal of three angles in degrees, converted from the radians of the rotation.
// The spacing and the number of decimals matter, because SelectStandardView compares these texts
// character by character.
CString StandardViewAnglesText(int view, int decimals) {
  const CRotationAngles angles = CQuaternion::StandardView(view).ToRotationAngles(0);
  return u"[r: " + DegreesText(angles.a / kDegree, decimals) + u", " + DegreesText(angles.b / kDegree, decimals) +
         u", " + DegreesText(angles.c / kDegree, decimals) + u"]";
}

CBitmapWriterPlan::CBitmapWriterPlan() : CPlanBase(kTypeNumber) {
  const std::uint32_t background = KernelSettings::Get().GetGraphicsBackground();
  // The packed colour holds red in its lowest byte, then green, then blue: 0xC08040 gives the
  // defaults 64, 128 and 192. Render packs the three parameters in the same order.
  const auto byteText = [&](int shift) { return CString::FromUtf8(std::to_string((background >> shift) & 0xFF)); };
  AddInput(ParameterId::Entities, PlanLinkKind::Dependency);
  AddParameter(ParameterId::FileName, CMacroType(CMacroType::String, CMacroType::Singlet), QuantityKind::FileName,
               FileNameDefault(), u"true", u"true", 3);
  AddIntParameter(ParameterId::BitmapWidth, 600);
  AddIntParameter(ParameterId::BitmapHeight, 450);
  AddParameter(ParameterId::BitmapBackgroundColourR, CMacroType(CMacroType::Int, CMacroType::Singlet),
               QuantityKind::None, byteText(0), u"true", u"true", 0);
  AddParameter(ParameterId::BitmapBackgroundColourG, CMacroType(CMacroType::Int, CMacroType::Singlet),
               QuantityKind::None, byteText(8), u"true", u"true", 0);
  AddParameter(ParameterId::BitmapBackgroundColourB, CMacroType(CMacroType::Int, CMacroType::Singlet),
               QuantityKind::None, byteText(16), u"true", u"true", 0);
  // An orthographic projection accepts a negative near plane, so the default range keeps geometry
  // on both sides of the view's origin.
  AddRealExpressionParameter(ParameterId::BitmapNearplane, QuantityKind::None, u"-5000.0", u"true", u"true", 1);
  AddRealExpressionParameter(ParameterId::BitmapFarplane, QuantityKind::None, u"5000.0", u"true", u"true", 1);
  AddBoolParameter(ParameterId::DrawAxes, true);
  // A rotation needs all three angles: a shorter list is refused before the plan runs.
  AddParameter(ParameterId::ViewToolAxis, CMacroType(CMacroType::Real, 0), QuantityKind::None,
               StandardViewAnglesText(kDefaultView, 15), u"size(%1) == 3", u"true", 1);
  AddIntParameter(ParameterId::BitmapDrawType, 2);
}

// The version goes first, ahead of the base class's data, and Read has to take them in the same
// order.
void CBitmapWriterPlan::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  CPlanBase::Write(archive);
}

void CBitmapWriterPlan::Read(EntityArchive& archive) {
  // Any number but the current one is refused, a lower one included, before the base class reads
  // anything.
  if (archive.ReadInt() != kClassVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  CPlanBase::Read(archive);
}

CAxesSettings CAxesSettings::FromKernelSettings() {
  const KernelSettings& settings = KernelSettings::Get();
  CAxesSettings axes;
  axes.origin = settings.GetAxesOrigin();
  axes.depth = settings.GetAxesDepth();
  axes.fixedLength = settings.GetAxesFixedLength();
  // Used only when fixedLength is set; otherwise RenderAxes derives the length from the visible
  // area.
  axes.length = settings.GetRulerLength();
  axes.lettering = settings.GetAxesLettering();
  axes.graticule = settings.GetAxesGraticule();
  axes.graticuleDistance = settings.GetGraticuleDistance();
  return axes;
}

// A type without an entry is added to the map with 0. CollectDrawables still draws such a surface
// plan, because its transparent type stays 13 and only a plan with both types at 0 is left out.
int EvaBitmapWriterPlan::SurfaceDrawType(int bitmapDrawType) {
  const auto [at, inserted] = drawTypeMap.try_emplace(bitmapDrawType, 0);
  return at->second;
}

// An empty input counts as success and writes no file, while a view of fewer than three angles
// gives false. Failures in saving are thrown as file exceptions that carry the system's error
// number.
bool EvaBitmapWriterPlan::Execute(CPlanProgress* progress) {
  const EntityList plans = WriterPlanInput(*this, ParameterId::Entities);
  if (plans.GetCount() == 0) return true;

  const CString fileName = GetStringParameter(ParameterId::FileName);
  RealList angles;
  GetListParameter(ParameterId::ViewToolAxis, angles);
  if (angles.GetCount() < 3) return false;
  // The parameter holds degrees and the rotation takes radians, the reverse of the conversion in
  // StandardViewAnglesText.
  const CQuaternion rotation(CRotationAngles(angles[0] * kDegree, angles[1] * kDegree, angles[2] * kDegree));

  CProgressScope silent = CProgressScope::ConstructSilent();
  // A caller may pass no progress; the silent scope then stands in, so the code below can report
  // without testing for null.
  CProgressScope& run = progress ? static_cast<CProgressScope&>(*progress) : silent;
  CRenderingState state;
  if (!Render(state, CRenderingFormat::Bitmap(), rotation, plans, run)) return false;

  // The picture goes to a temporary file beside the target, which it replaces only when complete. A picture
  // that cannot be saved fails the run: the plan must not report a file it did not write.
  CSafeFileReplacement replacement(fileName);
  if (replacement.TemporaryPath().IsEmpty()) throw CFileException(errno ? errno : ENOENT, fileName);
  // The system's reason (a full disk, a size limit) where the encoder left one.
  errno = 0;
  if (!state.SaveImage(replacement.TemporaryPath(), ImageType::Png)) throw CFileException(errno ? errno : EIO, fileName);
  run.SetProgress(1.0f);
  // Must stay after the successful save: until this call the target keeps its former content.
  replacement.Commit();
  return true;
}

// Builds a display evaluator for the first output of each plan whose type is known, and measures
// all of them together. The resulting box lies along the axes of the rotation, not those of the
// model, so its width and height are those of the picture's content.
bool EvaBitmapWriterPlan::CollectDrawables(const EntityList& plans,
                                           std::vector<EvaluatorHolder<EvaTessBase>>& drawables, CBox3f& box,
                                           const CQuaternion& rotation, CProgressScope& progress) {
  CEntityDatabase* database = GetDatabase();
  CMeasureVectorRange alongX(ToVector3f(rotation.AxisX())), alongY(ToVector3f(rotation.AxisY())),
      alongZ(ToVector3f(rotation.AxisZ()));
  // These three ranges are shared by the sinks of all drawables, so they widen from plan to plan
  // and end up covering everything drawn.
  CMeasureVectorRange* const measures[] = {&alongX, &alongY, &alongZ};
  const int n = plans.GetCount();
  for (int i = 0; i < n; ++i) {
    const CTypedDtbObjectPtrR<CPlanBase> plan(database, plans[i], true);
    const std::int32_t type = plan->GetPlanType();
    // Both types staying 0 marks a plan of another kind; it is skipped without an error, though it
    // still advances the progress.
    int drawType = 0, transparentDrawType = 0;
    if (IsIn(type, kToolpathPlans)) {
      drawType = transparentDrawType = 4;
    } else if (type == kStockModelPlan) {
      drawType = transparentDrawType = 13;
    } else if (IsIn(type, kSurfacePlans)) {
      std::int32_t bitmapDrawType = 2;
      GetParameter(ParameterId::BitmapDrawType, bitmapDrawType);
      drawType = SurfaceDrawType(bitmapDrawType);
      transparentDrawType = 13;
    }
    if (drawType != 0 || transparentDrawType != 0) {
      EvaluatorHolder<EvaTessBase> drawable;
      drawable.Assign(CreateDisplayEvaluator(database, plan->GetOutputKeyAt(0), drawType, transparentDrawType, Depth()));
      // A collection is measured through its children, which are brought up to date first; any
      // other evaluator spools its own vertices.
      if (auto* collection = dynamic_cast<EvaTessBaseCollection*>(drawable.get())) {
        collection->UpdateChildren(true);
        CMeasureSink sink(measures);
        collection->SpoolAllChildren(sink);
      } else {
        CMeasureSink sink(measures);
        drawable->SpoolVertices(sink);
      }
      drawables.push_back(drawable);
    }
    progress.SetProgress(static_cast<float>(i + 1) / static_cast<float>(n));
  }
  box.xmin = alongX.Minimum();
  box.xmax = alongX.Maximum();
  box.ymin = alongY.Minimum();
  box.ymax = alongY.Maximum();
  box.zmin = alongZ.Minimum();
  box.zmax = alongZ.Maximum();
  box.count = 6;
  return true;
}

// The steps depend on their order: the size check comes before anything large is made, the box
// before the scale, and the current context before any OpenGL call. A failed setup of the
// projection or model view returns false, while a context or a read-back that fails throws with
// the picture's size.
bool EvaBitmapWriterPlan::Render(CRenderingState& state, const CRenderingFormat& format, const CQuaternion& rotation,
                                 const EntityList& plans, CProgressScope& progress) {
  CEntityDatabase* database = GetDatabase();
  std::int32_t height = 450, width = 600, red = 255, green = 255, blue = 255;
  GetParameter(ParameterId::BitmapHeight, height);
  GetParameter(ParameterId::BitmapWidth, width);
  // The picture's buffers are refused before any is made: a large one fills the memory for a minute first.
  if (width > 0 && height > 0)
    CheckJobSize(ParameterId::BitmapWidth, width, double(width) * double(height), kBytesPerPixel, kMaxPixels,
                 u"pixels");

  std::vector<EvaluatorHolder<EvaTessBase>> drawables;
  CBox3f box;
  CollectDrawables(plans, drawables, box, rotation, progress);

  double nearPlane = -5000.0, farPlane = 5000.0;
  GetParameter(ParameterId::BitmapNearplane, nearPlane);
  GetParameter(ParameterId::BitmapFarplane, farPlane);
  GetParameter(ParameterId::BitmapBackgroundColourR, red);
  GetParameter(ParameterId::BitmapBackgroundColourG, green);
  GetParameter(ParameterId::BitmapBackgroundColourB, blue);
  // Each component keeps its low byte only, so a parameter value of 300 becomes 44 and cannot
  // spill into the next colour.
  const std::uint32_t background = (static_cast<std::uint32_t>(red) & 0xFF) |
                                    ((static_cast<std::uint32_t>(green) & 0xFF) << 8) |
                                    ((static_cast<std::uint32_t>(blue) & 0xFF) << 16);

  COutlineFont font(FindSystemFontFile());
  lights.push_back(PictureLight());

  state.SetGeometry(width, height);
  if (!state.Create(format, false, 0) || !state.MakeCurrent()) RefuseUndrawnPicture(width, height, state.CreateError());
  state.font = &font;

  // The box fills the picture along its tighter axis, without margin.
  const float k = 1.0f / std::max(state.pixelsPerMmX, state.pixelsPerMmY);
  const float sx = k * static_cast<float>(width) / (box.xmax - box.xmin);
  const float sy = k * static_cast<float>(height) / (box.ymax - box.ymin);
  const float scale = std::min(sx, sy);
  // Negated, so that the shift brings the middle of the box to the origin. The box was measured
  // along the rotation's axes, hence the centre passes through the rotation before it serves as
  // the translation.
  const CVector3f centre(-(box.xmin + box.xmax) / 2.0f, -(box.ymin + box.ymax) / 2.0f, -(box.zmin + box.zmax) / 2.0f);
  const CVector3f translation = rotation.Rotate(centre);

  // The chain stops at the first step that fails, and nothing is drawn then.
  bool drawn = state.InitGLState(background) && state.SetViewport() &&
               state.SetOrthoProjection(scale, nearPlane, farPlane) && state.SetModelView(rotation, translation);
  if (drawn) {
    // Toolpaths lie on the surfaces they machine: the filled faces step back so the lines on them show.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.0f, 1.0f);
    SetupLights();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The background is also stored as a colour entity, because the draw context takes a key and
    // not a packed value. The inner block ends the write access before the entity is marked as
    // changed and its key is used.
    CEntityKey backgroundKey;
    {
      CEntityHolderW<CColorDefinition> colour(database, backgroundKey, 5100);
      colour->SetFromPackedColor(background);
    }
    database->MarkEntityChanged(backgroundKey);
    {
      COpenGLDrawContext context(rotation, translation, scale, database, &state, backgroundKey);
      for (EvaluatorHolder<EvaTessBase>& drawable : drawables) {
        drawable->Draw(context, 1.0f, true);
        context.EndPrimitive();
      }
      bool drawAxes = true;
      GetParameter(ParameterId::DrawAxes, drawAxes);
      if (drawAxes) {
        {
          const CTypedDtbObjectPtrR<CColorDefinition> axesColour(database, database->GetAxesColourKey(), true);
          ApplyAsMaterial(*axesColour, 4, context);
        }
        RenderAxes(state, rotation, translation, scale, font);
      }
    }
    database->SetModifiedFlags(true);
    // Waits until the drawing commands have completed, so that the pixels read next belong to the
    // finished picture.
    glFinish();
    drawn = state.ReadPixels();
    if (!drawn) RefuseUndrawnPicture(width, height, state.ReadError());
  }
  // The state belongs to the caller and outlives the local font, so it must not keep the pointer.
  state.font = nullptr;
  return drawn;
}

// Both paths throw, and Render relies on that: it has no handling of its own after the call. The
// error may come from creating the context or from reading the pixels, so EGL and OpenGL codes
// both arrive here; 0 is reported as no error given.
void EvaBitmapWriterPlan::RefuseUndrawnPicture(int width, int height, int error) {
  // EGL_BAD_ALLOC, GL_OUT_OF_MEMORY: the renderer's own buffers did not fit, though the plan's check let them by.
  constexpr int kEglBadAlloc = 0x3003;
  const CString fileName = GetStringParameter(ParameterId::FileName);
  if (error == kEglBadAlloc || error == GL_OUT_OF_MEMORY)
    throw CPlanAbortException(FormatResourceString(MessageId::PictureOutOfMemory, fileName, width, height));
  const std::string code = error ? "error 0x" + NumberToHex(error) : std::string("no error given");
  throw CPlanAbortException(FormatResourceString(MessageId::PictureNotDrawn, fileName, width, height,
                                                 CString::FromUtf8(code)));
}

// OpenGL transforms a light's position by the model view matrix in force when the light is set, so
// moving this call ahead of SetModelView in Render may move the lights. Two-sided lighting also
// lights faces seen from behind, and colour material lets the current colour drive the material.
void EvaBitmapWriterPlan::SetupLights() {
  glEnable(GL_LIGHTING);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
  glMatrixMode(GL_MODELVIEW);
  for (std::size_t i = 0; i < lights.size(); ++i) ApplyGLLight(lights[i], static_cast<int>(i), 30);
  glEnable(GL_COLOR_MATERIAL);
  const float ambient[4] = {0.3f, 0.3f, 0.3f, 1.0f};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
}

// Finds the point that appears at the fraction (a, b) of the half width and half height from the
// picture's middle; 0, 0 is the middle itself. Subtracting the translation's share along each axis
// cancels the shift that the model view adds: the dot product of x with the result plus t is a *
// hw. The point has no part along the viewing axis.
CVector3f EvaBitmapWriterPlan::GetAxesOrigin(const CRenderingState& state, const CQuaternion& rotation,
                                             const CVector3f& t, float scale, double a, double b) const {
  const double hw = (state.cx / state.pixelsPerMmX) / scale / 2.0, hh = (state.cy / state.pixelsPerMmY) / scale / 2.0;
  const CVector3d x = rotation.AxisX(), y = rotation.AxisY();
  const CVector3d tt = ToVector3d(t);
  return ToVector3f(x * (a * hw - x.Dot(tt)) + y * (b * hh - y.Dot(tt)));
}

// Sizes the axes from the visible area unless a fixed length is set, prepares the letters once and
// draws the three axes in one or two passes. Display lists 1, 2 and 3 hold the letters of X, Y and
// Z, and list number 0 tells RenderAxis to draw none.
void EvaBitmapWriterPlan::RenderAxes(CRenderingState& state, const CQuaternion& rotation, const CVector3f& t,
                                     float scale, COutlineFont& font) {
  axes = CAxesSettings::FromKernelSettings();
  ticksDrawn = 0;
  const CVector3f origin = axes.origin == 1 ? GetAxesOrigin(state, rotation, t, scale, 0.0, 0.0) : CVector3f();
  const double visibleWidth = (state.cx / state.pixelsPerMmX) / scale;
  const double visibleHeight = (state.cy / state.pixelsPerMmY) / scale;
  // A picture of 600 pixels at 4 per mm and a scale of 0.5 shows 300 units across; with 225 units
  // of height the axes become 0.45 * 225 = 101.25 long.
  const double length = axes.fixedLength ? axes.length : 0.45 * std::min(visibleWidth, visibleHeight);
  const double head = length / 30.0;
  // Written as a negated comparison so that a NaN length is turned away along with the tiny ones.
  if (!(length >= 0.0002)) return;
  const int letters[3] = {GetXGlyph(), GetYGlyph(), GetZGlyph()};
  if (axes.lettering && (!state.HasDisplayList(1) || !state.HasDisplayList(2) || !state.HasDisplayList(3))) {
    // Without a font the axes are drawn unlettered.
    for (int i = 0; i < 3; ++i) {
      if (font.MakeGlyphList(static_cast<char32_t>(letters[i]), static_cast<unsigned>(i + 1), glyphMetrics[i]))
        state.AddDisplayList(i + 1);
    }
  }
  const auto drawAll = [&] {
    RenderAxis(origin, CVector3f(1, 0, 0), length, head, state.HasDisplayList(1) ? 1 : 0, rotation);
    RenderAxis(origin, CVector3f(0, 1, 0), length, head, state.HasDisplayList(2) ? 2 : 0, rotation);
    RenderAxis(origin, CVector3f(0, 0, 1), length, head, state.HasDisplayList(3) ? 3 : 0, rotation);
  };
  {
    // With a depth setting of 1 this single pass is drawn on top. The scope closes before the
    // hidden-line pass, which a setting of 2 adds, so the two modes never overlap.
    const CGLOnTopScope onTop(axes.depth == 1);
    drawAll();
  }
  if (axes.depth == 2) {
    const CGLHiddenLineScope hidden(true);
    drawAll();
  }
}

void EvaBitmapWriterPlan::RenderAxis(const CVector3f& origin, const CVector3f& d, double length, double head,
                                     int list, const CQuaternion& rotation) {
  const CVector3f end = origin + d * length;
  DrawArrow(origin, end, head, rotation);
  // Perpendicular to the axis and to the viewing direction, so letters and ticks are offset within
  // the picture plane and not towards the viewer.
  const CVector3f side = Unit(Cross(d, ToVector3f(rotation.AxisZ())));
  if (axes.lettering && list > 0) {
    const COutlineGlyphMetrics& metrics = glyphMetrics[list - 1];
    // For an axis of length 30 the head is 1: the letter's middle sits 29.5 along the axis and 1.5
    // to the side, and the glyph is scaled by 2.5.
    const CVector3f anchor = origin + d * (length - 0.5 * head) + side * (1.5 * head);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // OpenGL applies the last transformation first: the glyph is centred on its black box, turned
    // against the view's rotation so that it faces the viewer, scaled, and then moved to the
    // anchor.
    glTranslatef(anchor.x, anchor.y, anchor.z);
    const float size = static_cast<float>(2.5 * head);
    glScalef(size, size, size);
    GLMultRotation(rotation.Conjugate());
    glTranslated(-0.5 * metrics.blackBoxX, -0.5 * metrics.blackBoxY, 0.0);
    glCallList(static_cast<GLuint>(list));
    glPopMatrix();
  }
  if (axes.graticule) {
    // Ticks stop two heads short of the tip. With length 30, head 1 and a distance of 10 the limit
    // is 28, so ticks fall at 10 and 20. A distance of zero or less would never reach the limit
    // and is turned away, and kMaxTicks bounds the count for very small ones.
    const double step = axes.graticuleDistance, limit = length - 2.0 * head;
    if (!(step < limit) || step <= 0.0) return;
    int ticks = 0;
    for (double distance = step; distance < limit && ticks < kMaxTicks; distance += step, ++ticks) {
      const CVector3f p = origin + d * distance;
      GLDrawLine(p + side * (head / 2.0), p - side * (head / 2.0));
    }
    // Keeps the largest count of the three axes, so a second pass over the same axes does not
    // raise it.
    ticksDrawn = std::max(ticksDrawn, ticks);
  }
}

void EvaBitmapWriterPlan::DrawArrow(const CVector3f& start, const CVector3f& end, double head,
                                    const CQuaternion& rotation) {
  GLDrawLine(start, end);
  const CVector3f axisZ = ToVector3f(rotation.AxisZ());
  const CVector3f n = Unit(Cross(end - start, axisZ));
  // This is the arrow's direction as seen in the picture, with unit length. The head is therefore
  // drawn flat in the picture plane and keeps its full size even when the axis leans towards the
  // viewer. For an axis straight along the view both vectors are zero and the triangle shrinks to
  // a point.
  const CVector3f f = Cross(axisZ, n);
  const CVector3f a = end - f * head - n * (head / 2.1), b = end - f * head + n * (head / 2.1);
  glBegin(GL_TRIANGLES);
  glVertex3f(end.x, end.y, end.z);
  glVertex3f(a.x, a.y, a.z);
  glVertex3f(b.x, b.y, b.z);
  glEnd();
}

// Only the view angles get the list of standard views, and only when the plan has that parameter;
// everything else is bound by the base class.
void CBitmapWriterGeneralPage::BindParameterControl(ParameterId parameterId) {
  if (parameterId != ParameterId::ViewToolAxis || !Evaluator()->HasParameter(parameterId)) {
    CPlanBasePage::BindParameterControl(parameterId);
    return;
  }
  AddControl(std::make_unique<CStandardViewCtrl>(Evaluator(), *this));
}

void CBitmapWriterGeneralPage::RevertControls() {
  CPlanBasePage::RevertControls();
  // Forced, so that the colour and the view selection are worked out again from the reverted
  // values.
  UpdateControls(true);
}

CStandardViewCtrl::CStandardViewCtrl(EvaPlan* plan, CBitmapWriterGeneralPage& page)
    : CPlanParameterCtrl(ParameterId::ViewToolAxis, plan), page_(page) {}

// Lists the standard views and, when the current angles match none of them, their own text as an
// extra last item. That item lands at index 10, so indexing by the selection relies on
// kNoStandardView being that same number.
void CStandardViewCtrl::Refresh(bool force) {
  if (NeedsShowing(force)) {
    Evaluate();
    CControlWindow& window = Window();
    window.items.clear();
    for (int view = 0; view < kStandardViewCount; ++view) window.items.push_back(StandardViewDescription(view));
    window.selection = page_.SelectStandardView();
    if (window.selection == CBitmapWriterGeneralPage::kNoStandardView) window.items.push_back(page_.ViewText());
    window.text = window.items[static_cast<std::size_t>(window.selection)];
    SetModified(false);
  }
  UpdateEnabled();
}

void CStandardViewCtrl::Apply() {
  if (!IsModified()) return;
  const int view = Window().selection;
  if (view >= 0 && view < kStandardViewCount) {
    // Set ahead of the text, because ViewText reads the sheet's text only once a view has been
    // chosen. The 15 decimals are one of the two forms that SelectStandardView recognises.
    page_.viewChosen = true;
    SetText(StandardViewAnglesText(view, 15));
  } else {
    // The extra item stands for the angles already in force, so choosing it changes nothing and
    // only clears the modified mark.
    SetModified(false);
  }
}

void CBitmapWriterGeneralPage::UpdateControls(bool force) {
  CPlanBasePage::UpdateControls(force);
  EvaPlan* plan = Evaluator();
  std::int32_t red = 0, green = 0, blue = 0;
  plan->GetParameter(ParameterId::BitmapBackgroundColourB, blue);
  plan->GetParameter(ParameterId::BitmapBackgroundColourG, green);
  plan->GetParameter(ParameterId::BitmapBackgroundColourR, red);
  // The colour bytes follow the plan's packing, with a 1 in the top byte: red 64, green 128 and
  // blue 192 give 0x01C08040.
  buttonColour = 0x01000000u | ((static_cast<std::uint32_t>(blue) & 0xFF) << 16) |
                 ((static_cast<std::uint32_t>(green) & 0xFF) << 8) | (static_cast<std::uint32_t>(red) & 0xFF);
  viewSelection = SelectStandardView();
}

CString CBitmapWriterGeneralPage::ViewText() const {
  // The view chosen from the list, else the plan's own.
  if (Sheet() && viewChosen) return Sheet()->GetParameterText(ParameterId::ViewToolAxis);
  return Evaluator()->FindParameter(ParameterId::ViewToolAxis).defaultExpression;
}

// Compares texts and not numbers, so equal angles typed with other spacing or decimals count as no
// standard view. The first view that matches wins.
int CBitmapWriterGeneralPage::SelectStandardView() {
  EvaPlan* plan = Evaluator();
  if (!plan->HasParameter(ParameterId::ViewToolAxis)) return kNoStandardView;
  const CString text = ViewText();
  // The angles as shown, or as a chosen view (and the default) writes them.
  for (int view = 0; view < kStandardViewCount; ++view)
    if (text == StandardViewAnglesText(view, GetDisplayDecimalPlaces()) || text == StandardViewAnglesText(view, 15))
      return view;
  return kNoStandardView;
}

CBitmapWriterDlg::CBitmapWriterDlg(CEntityDatabase* database, CEntityKey plan) : CPlanBaseDlg(database, plan) {
  general = std::make_unique<CBitmapWriterGeneralPage>(&Evaluator());
  // The dialog keeps ownership through general and hands over a bare pointer, so the page must
  // live as long as it is in use there.
  AddPage(general.get());
}
