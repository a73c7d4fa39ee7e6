/*
 * Builds the sheets of the linking plan types and draws their direction pictures. The maker at the
 * end picks a class by type number, and that class's constructor fills the sheet with its tabs and
 * extra pages. For a picture, the plan's direction settings and the measures derived from the size
 * are gathered in one Preview, which a drawing helper chosen by plan type turns into lines and
 * arcs. Saving as defaults also registers the plan under the common linker type, so the linking
 * sheets share that prototype.
 */
#include "UI/PlanDialogLinking.h"

#include <cmath>
#include <numbers>

#include "Database/EntityDatabase.h"
#include "UI/PlanDialogPages.h"
#include "UI/PlanDialogPasses.h"
#include "Runtime/KernelSettings.h"
#include "Runtime/Ids.h"

namespace {

constexpr std::int32_t kCommonParametersLinker = 5215;
constexpr double kPi = std::numbers::pi;

// The direction settings every preview reads, and the picture's measures.
struct Preview {
  std::int32_t style = 0;
  bool reverse = false;
  bool northwards = true;
  bool maintain = true;
  double size = 0.0;
  double arrow = 0.0;
  CVector2d centre;
  double inner = 0.0;
  double outer = 0.0;
  double gap = 0.0;
  double offset = 0.0;
};

CVector2d Polar(const CVector2d& centre, double radius, double angle) {
  return {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
}

// The passes plan's value of a parameter; false when there is no passes plan or it has no such value.
template <class T>
bool PassesValue(EvaPlan& evaluator, ParameterId id, T& value) {
  // Without a linked passes plan the caller's value stays as it was. Otherwise a second evaluator
  // is opened on the linked plan, one level deeper than the caller's, and the parameter is read
  // from there.
  CEntityKey passes;
  if (!evaluator.GetParameter(ParameterId::MachiningPasses, passes) || passes.IsNull()) return false;
  EvaPlan plan(evaluator.GetDatabase(), passes, evaluator.Depth() + 1);
  return plan.GetParameter(id, value);
}

// Parallel passes across the picture at the angle; their arrows one way or alternating.
void DrawRaster(CDrawContext& context, const Preview& p, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  const int passes = 5;
  const double half = p.size * 0.4;
  for (int i = 0; i < passes; ++i) {
    const int k = p.northwards ? i : passes - 1 - i;
    // Spreads the passes evenly from -half to half: for a size of 100 they lie at -40, -20, 0, 20
    // and 40. The offset is measured along the normal (-s, c), so the whole set turns with the
    // angle.
    const double across = -half + 2.0 * half * i / (passes - 1);
    bool backwards = p.reverse;
    // Style 1 alternates: passes 1 and 3 run against the other three. Reversing flips all five, so
    // the alternation stays.
    if (p.style == 1 && k % 2 == 1) backwards = !backwards;
    const CVector2d a{p.centre.x - half * c - across * s, p.centre.y - half * s + across * c};
    const CVector2d b{p.centre.x + half * c - across * s, p.centre.y + half * s + across * c};
    context.DrawArrow(backwards ? b : a, backwards ? a : b, p.arrow);
  }
}

void DrawSpiral(CDrawContext& context, const Preview& p, bool clockwise) {
  const CVector2d in = Polar(p.centre, p.inner, kPi / 2.0), out = Polar(p.centre, p.outer, kPi / 2.0);
  context.DrawArrow(p.northwards ? in : out, p.northwards ? out : in, p.arrow);
  const double radius = (p.inner + p.outer) / 2.0;
  // These styles show two half turns of different radius instead of one ring, the left one drawn
  // inside the mean radius and the right one outside. With a size of 160 the mean is 50, giving 47
  // and 53.016. Both arcs stop pi/16 short of the top, leaving room for the arrow there, and
  // neither direction flag is read.
  if (p.style >= 1 && p.style <= 3) {
    context.DrawArc(p.centre, radius - p.gap, kPi / 2.0 + kPi / 16.0, 3.0 * kPi / 2.0);
    context.DrawArc(p.centre, radius + p.gap + p.offset, -kPi / 2.0, kPi / 2.0 - kPi / 16.0);
    return;
  }
  const bool sense = p.reverse == clockwise;
  const double from = kPi / 2.0 + kPi / 16.0, to = from + (sense ? -1.0 : 1.0) * (2.0 * kPi - kPi / 8.0);
  context.DrawArc(p.centre, radius, from, to);
  context.DrawArrow(Polar(p.centre, radius, to - (sense ? -1.0 : 1.0) * kPi / 16.0), Polar(p.centre, radius, to), p.arrow);
}

// Spokes in three groups, the arc step apart within a group and a third of pi between groups.
void DrawRadial(CDrawContext& context, const Preview& p) {
  const double sense = p.northwards ? 1.0 : -1.0;
  double angle = 0.0;
  for (int group = 0; group < 3; ++group) {
    for (int spoke = 0; spoke < 3; ++spoke) {
      // Neighbouring spokes of a group point opposite ways: out, in, out, or the reverse when the
      // direction is reversed.
      const bool outward = (spoke % 2 == 0) != p.reverse;
      const CVector2d in = Polar(p.centre, p.inner, angle), out = Polar(p.centre, p.outer, angle);
      context.DrawArrow(outward ? in : out, outward ? out : in, p.arrow);
      angle += sense * kPi / 16.0;
    }
    // The last spoke has already added its own step, so groups start 93.75 degrees apart (three
    // steps of 11.25 plus 60): at 0, 93.75 and 187.5, or at the negative angles when not heading
    // northwards.
    angle += sense * kPi / 3.0;
  }
}

// Nested offsets around the centre, each with its direction arrow.
void DrawConstantStepover(CDrawContext& context, const Preview& p) {
  for (int ring = 0; ring < 3; ++ring) {
    // For a size of 160 the rings have radii 20, 50.016 and 80.032.
    const double radius = p.inner + ring * (p.outer - p.inner) / 2.0 + ring * p.offset;
    bool counter = !p.reverse;
    if (p.style == 1 && ring % 2 == 1) counter = !counter;
    // The sweep is 337.5 degrees, which leaves an opening of 22.5 beside the top. A
    // counter-clockwise ring runs from 90 to 427.5 degrees, and its arrow covers the last 11.25 of
    // them, so the head sits at the open end.
    const double from = kPi / 2.0, to = from + (counter ? 1.0 : -1.0) * (2.0 * kPi - kPi / 8.0);
    context.DrawArc(p.centre, radius, from, to);
    context.DrawArrow(Polar(p.centre, radius, to - (counter ? 1.0 : -1.0) * kPi / 16.0), Polar(p.centre, radius, to),
                      p.arrow);
  }
}

}  // namespace

CGeneralLinkerDlg::CGeneralLinkerDlg(CEntityDatabase* database, CEntityKey plan) : CPlanBaseDlg(database, plan) {}

CGeneralLinkerDlg::~CGeneralLinkerDlg() = default;

std::vector<ParameterId> CGeneralLinkerDlg::PageParameters(std::size_t index) {
  // The leading :: is needed because this method hides the free function of the same name. The
  // template list holds the tabs first and the extra pages after them; on a grid sheet with seven
  // tabs, position 7 is the extra page 6986.
  return ::PageParameters(Evaluator().Plan(), PageTemplates(), index);
}

void CGeneralLinkerDlg::SaveAsDefaults() {
  CPlanBaseDlg::SaveAsDefaults();
  // The same plan now serves as prototype for two types, its own and the common linker's.
  GetDatabase()->SetPlanPrototype(kCommonParametersLinker, PlanKey());
}

void CGeneralLinkerDlg::StorePlan(CEntityKey& key, CEntityDatabase* database, bool createOutputs,
                                  bool saveAsDefaults) {
  CPlanBaseDlg::StorePlan(key, database, createOutputs, saveAsDefaults);
  // Runs after the base call, which is given the key by reference for the plan it stores. Both the
  // kernel setting and the caller's flag must be on, otherwise the common prototype stays as it
  // is.
  if (AutoSaveAsDefaults() && saveAsDefaults) GetDatabase()->SetPlanPrototype(kCommonParametersLinker, key);
}

void CGeneralLinkerDlg::DrawDirectionPreview(CDrawContext& context, double size) {
  Preview p;
  EvaPlan& evaluator = Evaluator();
  // All four settings must be readable; if one is not, nothing is drawn.
  if (!evaluator.GetParameter(ParameterId::LinkDirectionStyle, p.style) ||
      !evaluator.GetParameter(ParameterId::LinkReverseDirection, p.reverse) ||
      !evaluator.GetParameter(ParameterId::LinkHeadNorthwards, p.northwards) ||
      !evaluator.GetParameter(ParameterId::LinkDMMaintainDirection, p.maintain))
    return;
  // With a size of 160 the centre is (80, 80), the inner radius 20, the outer 80, the gap 3 and
  // the offset 0.016.
  p.size = size;
  p.arrow = size / 15.0;
  p.centre = {size / 2.0, size / 2.0};
  p.inner = size / 8.0;
  p.outer = size / 2.0;
  p.gap = 0.05 * (size / 2.0 - size / 8.0);
  p.offset = size * 0.0001;
  switch (PlanType()) {
    case 5152: DrawConstantStepover(context, p); break;
    case 5163: {
      double angle = 0.0;
      // The passes plan gives the angle in degrees while the helper takes radians, so 90 becomes
      // pi/2.
      if (PassesValue(evaluator, ParameterId::RasterAngle, angle)) DrawRaster(context, p, angle * kPi / 180.0);
      break;
    }
    case 5164: {
      bool clockwise = false;
      if (PassesValue(evaluator, ParameterId::SpiralClockwise, clockwise)) DrawSpiral(context, p, clockwise);
      break;
    }
    case 5165: DrawRadial(context, p); break;
    case 5167: {
      CEntityKey passes;
      // The passes plan only has to exist here; none of its values is read and the lines are drawn
      // at angle 0.
      if (evaluator.GetParameter(ParameterId::MachiningPasses, passes) && !passes.IsNull()) DrawRaster(context, p, 0.0);
      break;
    }
    default: break;
  }
}

// ---- the strategies' pages

namespace {
// Strategy page, link page, then the five pages the grid strategies share.
constexpr std::initializer_list<std::int32_t> kGridExtra = {6986, 7000, 7252, 7004};
constexpr std::initializer_list<std::int32_t> kAreaExtra = {6986, 7000, 7009};
}  // namespace

CGridLinkingDlg::CGridLinkingDlg(CEntityDatabase* database, CEntityKey plan) : CGeneralLinkerDlg(database, plan) {
  // The order in the first list is the order of the tabs. The boundary and pencil sheets differ
  // from this one only in the first tab, the constant stepover sheet in the first two.
  AddPages({6974, 7260, 6977, 6961, 6983, 6980, 7256}, kGridExtra);
}
CBoundaryLinkingDlg::CBoundaryLinkingDlg(CEntityDatabase* database, CEntityKey plan) : CGeneralLinkerDlg(database, plan) {
  AddPages({7017, 7260, 6977, 6961, 6983, 6980, 7256}, kGridExtra);
}
CConstantStepoverLinkingDlg::CConstantStepoverLinkingDlg(CEntityDatabase* database, CEntityKey plan)
    : CGeneralLinkerDlg(database, plan) {
  AddPages({6726, 7270, 6977, 6961, 6983, 6980, 7256}, kGridExtra);
}
CPencilLinkingDlg::CPencilLinkingDlg(CEntityDatabase* database, CEntityKey plan) : CGeneralLinkerDlg(database, plan) {
  AddPages({6715, 7260, 6977, 6961, 6983, 6980, 7256}, kGridExtra);
}
CAreaClearanceLinkingDlg::CAreaClearanceLinkingDlg(CEntityDatabase* database, CEntityKey plan)
    : CGeneralLinkerDlg(database, plan) {
  AddPages({6724, 7209, 7202, 6977, 7028, 7256}, kAreaExtra);
}
CCoreRoughingLinkingDlg::CCoreRoughingLinkingDlg(CEntityDatabase* database, CEntityKey plan)
    : CGeneralLinkerDlg(database, plan) {
  AddPages({6724, 7209, 7202, 6977, 7028, 7256}, kAreaExtra);
}
CHorizontalAreaLinkingDlg::CHorizontalAreaLinkingDlg(CEntityDatabase* database, CEntityKey plan)
    : CGeneralLinkerDlg(database, plan) {
  AddPages({6724, 7209, 7202, 6977, 7258, 7256}, kAreaExtra);
}
CWaterlineLinkingDlg::CWaterlineLinkingDlg(CEntityDatabase* database, CEntityKey plan) : CGeneralLinkerDlg(database, plan) {
  AddPages({7215, 7270, 6977, 7002, 7256}, {6986, 7000, 7253, 7211});
}
CDrillingCycleLinkingDlg::CDrillingCycleLinkingDlg(CEntityDatabase* database, CEntityKey plan)
    : CGeneralLinkerDlg(database, plan) {
  AddPages({7581}, {});
}

std::unique_ptr<CPlanBaseDlg> CreateLinkingPlanDialog(CEntityDatabase* database, CEntityKey plan) {
  switch (database->GetEntityTypeNumber(plan)) {
    case 5163: return std::make_unique<CRasterLinkingDlg>(database, plan);
    case 5164: return std::make_unique<CSpiralLinkingDlg>(database, plan);
    case 5165: return std::make_unique<CRadialLinkingDlg>(database, plan);
    case 5167: return std::make_unique<CMorphedLinkingDlg>(database, plan);
    case 5166: return std::make_unique<CBoundaryLinkingDlg>(database, plan);
    case 5152: return std::make_unique<CConstantStepoverLinkingDlg>(database, plan);
    case 5186: return std::make_unique<CPencilLinkingDlg>(database, plan);
    case 5149: return std::make_unique<CAreaClearanceLinkingDlg>(database, plan);
    case 5217: return std::make_unique<CCoreRoughingLinkingDlg>(database, plan);
    case 5196: return std::make_unique<CHorizontalAreaLinkingDlg>(database, plan);
    case 5148: return std::make_unique<CWaterlineLinkingDlg>(database, plan);
    case 5223: return std::make_unique<CDrillingCycleLinkingDlg>(database, plan);
    // The common linker gets the plain sheet, without pages added here. Answering for it at this
    // point also keeps the factory from asking its later makers.
    case kCommonParametersLinker: return std::make_unique<CPlanBaseDlg>(database, plan);
    // Null tells the factory that this is no linking plan, and its search goes on.
    default: return nullptr;
  }
}
