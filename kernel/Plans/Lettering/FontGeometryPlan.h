#pragma once
// Font Geometry (5162): a line of text becomes closed IGES curves for engraving. Each contour of each glyph
// outline is one composite curve of copious data, B-spline spans and a closing line, in millimetres, the pen
// moving by each glyph's advance; CR returns to x 0, LF moves one em down.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "Database/Lists.h"
#include "Geometry/Coordinates.h"
#include "UI/PlanDialogBase.h"
#include "PlanFramework/EvaPlan.h"
#include "Plans/MachiningBase/MachiningBasePlan.h"

class CFontGeometryPlan : public CMachiningBasePlan {
public:
  static constexpr std::int32_t kTypeNumber = 5162;
  static constexpr std::int32_t kClassVersion = 1;
  // The height of the default interface font, as a font height (negative: pixels at 96 per inch).
  static constexpr std::int32_t kDefaultFontHeight = -11;

  CFontGeometryPlan();
  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;
  bool CreateOutputs(EvaPlan& evaluator) override;
};

// The font the plan's parameters describe, field by field as a Windows font description holds them (the
// one-byte fields keep their low byte; the face at most 31 characters).
struct CLogFont {
  std::int32_t height = 0, width = 0, escapement = 0, orientation = 0, weight = 0;
  std::uint8_t italic = 0, underline = 0, strikeOut = 0, charSet = 0, outPrecision = 0, clipPrecision = 0,
               quality = 0, pitchAndFamily = 0;
  CString faceName;
};
// Zero in every field a parameter the plan cannot give leaves.
CLogFont GetLogFont(EvaPlan& plan);

class EvaFontGeometryPlan : public EvaPlan {
public:
  using EvaPlan::EvaPlan;
  bool Execute(CPlanProgress* progress) override;

  // Millimetres per font unit for a font height and em square: points, then 25.4 / 72 mm per point. A height
  // of 0 is the default height; a negative one is in pixels at 96 per inch.
  static double Scale(std::int32_t fontHeight, int unitsPerEm);
  // How much wider than the face draws them its letters are made: a font width of 0 keeps the face's
  // proportions, any other is the average character width asked for, in the units of the font height (so a
  // width asks the same of a face whatever the height); the face's own average is `averageWidth` font units.
  static double WidthFactor(std::int32_t fontWidth, std::int32_t fontHeight, int unitsPerEm, double averageWidth);
  // Adds one composite curve per contour of the outline records at pen position `pen` (font units); false
  // when a record runs past the end of the buffer (the contours before it stay).
  bool AddGlyphOutline(std::size_t size, const std::uint8_t* buffer, CVector2d pen, double scale);
  // The same with the letters' x scaled apart from their y.
  bool AddGlyphOutline(std::size_t size, const std::uint8_t* buffer, CVector2d pen, double scaleX, double scaleY);

private:
  struct Contour;
  void AddQuadraticSpline(Contour& contour, const CVector2d* points, std::size_t count, bool last);
  void AddCubicSpline(Contour& contour, const CVector2d* points, std::size_t count, bool last);
  void AddClosingLine(Contour& contour, CVector2d last);
  CEntityKey MakeCurve(std::int32_t type, const std::function<void(CEntityBase&)>& fill);
};

// The plan's page: its parameters, with the text shown in the font they describe.
class CFontGeometryGeneralPage : public CPlanBasePage {
public:
  static constexpr std::int32_t kTemplateNumber = 6803;
  explicit CFontGeometryGeneralPage(EvaPlan* evaluator) : CPlanBasePage(evaluator, kTemplateNumber, 0) {}
  bool OnInitDialog() override;
  bool DoDataExchange(bool saving) override;
  void UpdateControls(bool force) override;

private:
  // The font made from the plan's font parameters goes on the Text control.
  void ShowTextFont();
};

class CFontGeometryDlg : public CPlanBaseDlg {
public:
  static constexpr std::int32_t kTemplateNumber = CFontGeometryGeneralPage::kTemplateNumber;
  CFontGeometryDlg(CEntityDatabase* database, CEntityKey plan);
};

// The plan, its evaluator and its dialog in the factories; safe to call repeatedly.
void RegisterFontGeometryPlan();
