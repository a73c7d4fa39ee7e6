#pragma once
// Renders the toolpaths, passes, stock models and tessellated surfaces of a plan of plans off screen, from a
// chosen rotation, fitted to the picture and lit, with lettered axes, into a PNG file. The plan's result is the
// file; it has no outputs.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Database/Lists.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Geometry/Box3f.h"
#include "Geometry/Quaternion.h"
#include "UI/PlanDialogBase.h"
#include "UI/PlanParameterCtrl.h"
#include "PlanFramework/EvaPlan.h"
#include "PlanFramework/PlanBase.h"
#include "Runtime/Ids.h"
#include "Render/GLLight.h"
#include "Render/OutlineFont.h"

class CProgressScope;
class CRenderingState;
struct CRenderingFormat;
class EvaTessBase;

class CBitmapWriterPlan : public CPlanBase {
public:
  static constexpr std::int32_t kTypeNumber = 5202;
  CBitmapWriterPlan();
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
};

// The axis display settings, read once per rendering.
struct CAxesSettings {
  int origin = 0;
  int depth = 2;
  bool fixedLength = false;
  double length = 20.0;
  bool lettering = true;
  bool graticule = false;
  double graticuleDistance = 5.0;
  static CAxesSettings FromKernelSettings();
};

class EvaBitmapWriterPlan : public EvaPlan {
public:
  static constexpr int kMaxTicks = 1001;
  using EvaPlan::EvaPlan;
  bool Execute(CPlanProgress* progress) override;
  virtual int GetXGlyph() const { return 88; }
  virtual int GetYGlyph() const { return 89; }
  virtual int GetZGlyph() const { return 90; }

  bool Render(CRenderingState& state, const CRenderingFormat& format, const CQuaternion& rotation,
              const EntityList& plans, CProgressScope& progress);
  bool CollectDrawables(const EntityList& plans, std::vector<EvaluatorHolder<EvaTessBase>>& drawables, CBox3f& box,
                        const CQuaternion& rotation, CProgressScope& progress);
  void SetupLights();
  // Ends the run with the picture's file, size and the renderer's reason (error: its EGL or OpenGL error, 0 none).
  [[noreturn]] void RefuseUndrawnPicture(int width, int height, int error);
  void RenderAxes(CRenderingState& state, const CQuaternion& rotation, const CVector3f& translation, float scale,
                  COutlineFont& font);
  // The point of the plane through the model origin shown at (a, b) half extents from the picture's centre.
  CVector3f GetAxesOrigin(const CRenderingState& state, const CQuaternion& rotation, const CVector3f& translation,
                          float scale, double a, double b) const;
  void RenderAxis(const CVector3f& origin, const CVector3f& direction, double length, double head, int list,
                  const CQuaternion& rotation);
  void DrawArrow(const CVector3f& start, const CVector3f& end, double head, const CQuaternion& rotation);
  // The surface draw type of a BitmapDrawType value; one outside the map joins it as 0.
  int SurfaceDrawType(int bitmapDrawType);

  std::map<int, int> drawTypeMap{{0, 2}, {1, 11}, {2, 13}, {3, 14}, {4, 15}};
  COutlineGlyphMetrics glyphMetrics[4];
  std::vector<CGLLight> lights;
  CAxesSettings axes;
  // Ticks drawn by the last rendering's graticule, per axis.
  int ticksDrawn = 0;
};

class CBitmapWriterGeneralPage : public CPlanBasePage {
public:
  static constexpr std::int32_t kTemplateNumber = 6702;
  static constexpr std::int32_t kColourButton = 7331;
  static constexpr std::int32_t kViewCombo = 7334;
  static constexpr int kNoStandardView = 10;
  explicit CBitmapWriterGeneralPage(EvaPlan* evaluator) : CPlanBasePage(evaluator, kTemplateNumber, 0) {}
  // The parameter controls, then the colour button and the view list.
  void UpdateControls(bool force) override;
  void RevertControls() override;
  // ViewToolAxis is the list of the standard views.
  void BindParameterControl(ParameterId parameterId) override;
  // The combo index of the standard view whose angles the plan's ViewToolAxis text names, else 10.
  int SelectStandardView();
  // The ViewToolAxis text the view list shows.
  CString ViewText() const;
  // The colour button's colour: blue << 16 | green << 8 | red, the top byte 1.
  std::uint32_t buttonColour = 0;
  bool ColourButton(std::uint32_t& colour) const override {
    colour = buttonColour & 0xFFFFFFu;
    return true;
  }
  int viewSelection = kNoStandardView;
  // A standard view was chosen from the list on this sheet.
  bool viewChosen = false;
};

// The standard views as a list: choosing one sets ViewToolAxis to its angles. Angles of no standard view are
// listed as one more entry, whose choice changes nothing.
class CStandardViewCtrl : public CPlanParameterCtrl {
public:
  CStandardViewCtrl(EvaPlan* plan, CBitmapWriterGeneralPage& page);
  Kind GetKind() const override { return Kind::ComboBox; }
  void Refresh(bool force) override;
  void Apply() override;

private:
  CBitmapWriterGeneralPage& page_;
};

class CBitmapWriterDlg : public CPlanBaseDlg {
public:
  CBitmapWriterDlg(CEntityDatabase* database, CEntityKey plan);
  std::unique_ptr<CBitmapWriterGeneralPage> general;
};

// "[r: a, b, c]": the angles of a standard view in degrees, with the given decimals and no trailing zeros.
CString StandardViewAnglesText(int view, int decimals);
