/*
 * Builds the text of a kernel macro line by line in MacroText and saves it to disk. A build clears
 * the list, writes the header and the preparation plans ekPlan0 to ekPlan3, appends a strategy's
 * passes and linking plans from ekPlan4 on, and closes with the return of the last plan. Plans
 * refer to each other by number alone, so the blocks must be written in this order and the number
 * returned must be that of the last linking plan. BuildMacro picks the strategy's method from the
 * strategy table; RasterMacro and WaterLineMacro call their blocks directly.
 */
#include "compute/MacroWriter.h"

#include <QLocale>

#include <initializer_list>

#include "abi/KernelParameters.h"
#include "abi/KernelPlanTypes.h"
#include "base/GeneralUtils.h"
#include "compute/StrategyTable.h"

namespace {

using P = ParameterId;
using T = TKernelPlanType;

// Lengths, angles and the offset count go into the macro through this one metric format, so a
// change of its precision changes the text of every strategy.
QString L(double value) { return FormatLengthFine(TUnits::Metric, value); }
QString B(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
QString I(int value) { return QString::number(value); }

// A plan parameter and the text of its value, as a macro passes them to CreatePlan.
struct TMacroValue {
  ParameterId Id;
  QString Value;
};
using TMacroValues = std::initializer_list<TMacroValue>;

// Adds the quotes but escapes nothing, so it suits parameter names, numbers and booleans. Text
// that may hold a quote or a backslash has to go through Escaped first, as the model path does.
QString Quoted(const QString& item) { return u'"' + item + u'"'; }

QString Name(ParameterId id) {
  const std::string_view name = ParameterName(id);
  // The view carries its own length, which is passed on so that the conversion does not depend on
  // a terminating zero.
  return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

// A plan's inputs: `"Surfaces", "ConstraintBoundaries"`.
QString Names(std::initializer_list<ParameterId> ids) {
  // The order of the ids counts: where a plan takes several inputs, the callers list the entities
  // in the same order, such as ConstraintBoundaries with ekPlan3 and Surfaces with ekPlan2.
  QStringList quoted;
  for (const ParameterId id : ids) quoted.append(Quoted(Name(id)));
  return quoted.join(QStringLiteral(", "));
}

// The names list and the values list of a plan's parameters: `[s: "A", "B"], [s: "1", "2"]`.
QString Lists(TMacroValues values) {
  // The two lists run in parallel: the value at a position belongs to the name at the same
  // position, so both are filled in one loop. The initializer list is only a view of the caller's
  // braces and must not be kept after the call.
  QStringList names, texts;
  for (const TMacroValue& v : values) {
    names.append(Quoted(Name(v.Id)));
    texts.append(Quoted(v.Value));
  }
  return QStringLiteral("[s: %1], [s: %2]").arg(names.join(QStringLiteral(", ")), texts.join(QStringLiteral(", ")));
}

// The kernel is given the enumerator's number, not its name, so renumbering TKernelPlanType
// changes which plan a macro asks for.
QString Type(TKernelPlanType type) { return QString::number(static_cast<std::int32_t>(type)); }

// One level of the macro's string escapes.
QString Escaped(const QString& text) {
  // One pass over the source characters, so a backslash added here is never escaped again; a chain
  // of whole-string replacements would depend on its order.
  QString out;
  for (const QChar c : text) {
    if (c == u'\\') out += QStringLiteral("\\\\");
    else if (c == u'"') out += QStringLiteral("\\\"");
    else if (c == u'\n') out += QStringLiteral("\\n");
    else if (c == u'\r') out += QStringLiteral("\\r");
    else if (c == u'\t') out += QStringLiteral("\\t");
    else out += c;
  }
  return out;
}

// The values that several plans share, worked out once from the parameters and the cutter. The
// rest amount lifts the lower Z limit but not the upper one: with BoundsMin.Z -20 and RestAmount
// 0.5, zLo is -19.5. A ball nose of radius 3 gives corner radius c = 3 and diameter d = 6; any
// other cutter has c = 0. These are copies, so later changes to the parameters do not reach them.
struct Shorthand {
  double zLo, zHi, t, sh, rr, c, d;
  Shorthand(const TMachiningParams& p, const TMacroTool& tool)
      : zLo(static_cast<double>(p.BoundsMin.Z) + p.RestAmount), zHi(p.BoundsMax.Z), t(p.RestAmount),
        sh(p.SafeHeight), rr(p.RampInRadius), c(tool.BallNose ? tool.Radius : 0), d(2 * tool.Radius) {}
};

// The passes plan (ekPlan4) on the boundaries and the surfaces.
void PassesPlan(QStringList& text, const char* comment, TKernelPlanType type, TMacroValues values) {
  // Every strategy's first own plan is ekPlan4, limited by the bounding box ekPlan3 and working on
  // the tessellated surfaces of ekPlan2. Both must already stand in the text.
  text << QString::fromLatin1(comment)
       << QStringLiteral("entity ekPlan4 = CreatePlan(%1, [s: %2], [e: ekPlan3, ekPlan2],%3, bDisplayDialogs);")
              .arg(Type(type), Names({P::ConstraintBoundaries, P::Surfaces}), Lists(values));
}

// The linking plan ekPlan<plan> of the passes of ekPlan<input>.
void LinkingPlan(QStringList& text, const char* comment, TKernelPlanType type, int plan, int input,
                 TMacroValues values) {
  // The numbers are turned into strings first so that one call of arg fills all five places in a
  // single pass. The input plan has to be written before this one, since the macro names it as an
  // entity.
  text << QString::fromLatin1(comment)
       << QStringLiteral("entity ekPlan%1 = CreatePlan(%2, [s: %3], [e: ekPlan%4], %5, bDisplayDialogs);")
              .arg(I(plan), Type(type), Names({P::MachiningPasses}), I(input), Lists(values));
}

}  // namespace

// A tool without a positive diameter still gets a usable radius: diameter 6 gives 3, while 0 gives
// 3.175. Only ctBallNose sets the flag, so other cutter types are described with a flat end.
TMacroTool TMacroTool::From(const TToolData& tool) {
  return {tool.Diameter() > 0 ? tool.Diameter() / 2 : 3.175, tool.ToolType() == TCutterTypes::ctBallNose};
}

// The clock is kept and asked anew for each header, so a long-lived writer dates each macro with
// the day it is written. It must hold a callable function.
TMacroWriter::TMacroWriter(std::function<QDate()> today) : today_(std::move(today)) {}

void TMacroWriter::WriteMacroHeader() {
  // The C locale keeps the month name in English whatever the user's language, so the text does
  // not vary between machines. The brace opened here is closed by WriteMacroReturn.
  MacroText << QStringLiteral("// KESTRUM v5.0.14")
            << QStringLiteral("// ") + QLocale::c().toString(today_(), QStringLiteral("dd MMMM yyyy"))
            << QStringLiteral("entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)")
            << QStringLiteral("{") << QStringLiteral("bool bDisplayDialogs = false;") << QString();
}

// The value is a string literal inside a string literal, so backslashes double twice. The path
// C:\a.stl becomes "C:\\a.stl" after the inner level and "\"C:\\\\a.stl\"" after the outer one.
QString TMacroWriter::QuotedLoaderPath(const QString& stlPath) {
  return QStringLiteral("\"") + Escaped(QStringLiteral("\"") + Escaped(stlPath) + QStringLiteral("\"")) +
         QStringLiteral("\"");
}

void TMacroWriter::WritePreparationPlans(const QString& stlPath, const TMachiningParams& plan) {
  // Each plan feeds the next: the loaded entities, their top surfaces, the tessellation, then the
  // box. All arguments of a statement go in by one arg call, so a path holding %1 or %2 is
  // inserted as it is and not taken for a place marker. The box carries only X and Y; the Z limits
  // are passed to the passes plans instead.
  MacroText << QStringLiteral("// Database Loader Plan")
            << QStringLiteral("entity ekPlan0 = CreatePlan(%1, [s: ], [e: ], [s: %2], [s: %3], bDisplayDialogs);")
                   .arg(Type(T::DatabaseLoaderPlan), Names({P::FileName}), QuotedLoaderPath(stlPath))
            << QStringLiteral("// Detect Top Surfaces Plan")
            << QStringLiteral("entity ekPlan1 = CreatePlan(%1, [s: %2], [e: ekPlan0], [s: ], [s: ], bDisplayDialogs);")
                   .arg(Type(T::DetectTopSurfacesPlan), Names({P::Entities}))
            << QStringLiteral("// Surface Tessellation Plan")
            << QStringLiteral("entity ekPlan2 = CreatePlan(%1, [s: %2], [e: ekPlan1], [s: ], [s: ], bDisplayDialogs);")
                   .arg(Type(T::SurfaceTessellationPlan), Names({P::Geometry}))
            << QStringLiteral("// Bounding Box Plan")
            << QStringLiteral("entity ekPlan3 = CreatePlan(%1, [s: %2], [e: ekPlan2], %3, bDisplayDialogs);")
                   .arg(Type(T::BoundingBoxPlan), Names({P::Surfaces}),
                        Lists({{P::XMin, L(plan.BoundsMin.X)}, {P::XMax, L(plan.BoundsMax.X)},
                               {P::YMin, L(plan.BoundsMin.Y)}, {P::YMax, L(plan.BoundsMax.Y)}}));
}

// Ends the function begun by the header, so nothing may be appended after it. The number must be
// that of a plan already written.
void TMacroWriter::WriteMacroReturn(int plan) {
  MacroText << QStringLiteral("return [e: ekPlan%1];").arg(plan) << QStringLiteral("}");
}

// Clearing first lets one writer make several macros in turn; without it the next macro would
// follow the last one in the same text.
void TMacroWriter::Begin(const TMachiningParams& plan, const QString& stlPath) {
  MacroText.clear();
  WriteMacroHeader();
  WritePreparationPlans(stlPath, plan);
}

// The Z limits come from the caller and not from the shorthand, so that a run can cut just a slice
// of the depth. The rest amount still reaches the kernel as the tool thickness.
void TMacroWriter::RasterBlock(const TMachiningParams& p, const TMacroTool& tool, double zLo, double zHi) {
  const Shorthand s(p, tool);
  PassesPlan(MacroText, "// Raster Passes Plan", T::RasterPassesPlan,
             {{P::ToolCornerRadius, L(s.c)}, {P::PosZLo, L(zLo)}, {P::PosZHi, L(zHi)},
              {P::ContactAngleLo, L(p.AngleLo)}, {P::ContactAngleHi, L(p.AngleHi)}, {P::RasterAngle, I(p.Angle)},
              {P::MachStepover, L(p.StepOverMM)}, {P::PosContactOnly, B(p.ContactOnly)}, {P::ToolBodyLength, "100"},
              {P::ToolFluteLength, "55"}, {P::ToolShankDiameter, L(s.d)}, {P::ToolCutterDiameter, L(s.d)},
              {P::ToolThickness, L(s.t)}});
  // The direction is written as its enumerator's number, so the values of that enumeration are
  // part of the macro's text.
  LinkingPlan(MacroText, "// Raster Linking Plan", T::RasterLinkerPlan, 5, 4,
              {{P::LinkSafeZ, L(s.sh)}, {P::LinkZClearance, L(s.sh)}, {P::LinkVerticalLeadInRadius, L(s.rr)},
               {P::LinkRetractStyle, "2"}, {P::LinkRampHeightOffset, L(s.sh)},
               {P::LinkDirectionStyle, I(static_cast<int>(p.MachiningDirection))}});
}

// Always covers the whole depth from zLo to zHi, unlike the raster block, and is shared by
// WaterLineMacro and the strategy table's WaterLinePlans.
void TMacroWriter::WaterLineBlock(const TMachiningParams& p, const TMacroTool& tool) {
  const Shorthand s(p, tool);
  PassesPlan(MacroText, "// WaterLine Passes Plan", T::WaterlinePassesPlan,
             {{P::ToolCornerRadius, L(s.c)}, {P::PosZLo, L(s.zLo)}, {P::PosZHi, L(s.zHi)},
              {P::ContactAngleLo, L(p.AngleLo)}, {P::ContactAngleHi, L(p.AngleHi)}, {P::Stepdown, L(p.StepDown)},
              {P::PosContactOnly, B(p.ContactOnly)}, {P::ToolBodyLength, "100"}, {P::ToolFluteLength, "55"},
              {P::AdaptiveStepdown, B(p.AdaptiveStepdown)}, {P::ToolShankDiameter, L(s.d)},
              {P::ToolCutterDiameter, L(s.d)}, {P::ToolThickness, L(s.t)}});
  // The stay-on-surface limit follows the step down: a step of 0.5 gives 2. The direction here
  // comes from MachiningStyle, where the raster block uses MachiningDirection.
  LinkingPlan(MacroText, "// Waterline Linking Plan", T::WaterlineLinkingPlan, 5, 4,
              {{P::MaxRampAngle, "0"}, {P::LinkSafeZ, L(s.sh)}, {P::LinkZClearance, L(s.sh)},
               {P::LinkMaxStayOnSurface, L(4 * p.StepDown)}, {P::LinkVerticalLeadInRadius, L(s.rr)},
               {P::LinkRampHeightOffset, L(s.sh)},
               {P::LinkWaterlineDirectionStyle, I(static_cast<int>(p.MachiningStyle))}});
}

// Writes three plans instead of two: pencil passes (ekPlan4), offsets grown from them (ekPlan5)
// and the linking (ekPlan6). With limitOffsets the offset passes are contact-only whatever the
// parameter says; without it the parameter decides.
void TMacroWriter::OffsetBlock(const TMachiningParams& p, const TMacroTool& tool, bool limitOffsets) {
  const Shorthand s(p, tool);
  PassesPlan(MacroText, "// Pencil Passes Plan", T::PencilPassesPlan,
             {{P::ToolCornerRadius, L(s.c)}, {P::PosZLo, L(s.zLo)}, {P::PosZHi, L(s.zHi)}, {P::PosContactOnly, "false"},
              {P::ToolBodyLength, "100"}, {P::ToolFluteLength, "55"}, {P::MachConstStepoverHorizontal, L(p.StepOverMM)},
              {P::ToolShankDiameter, L(s.d)}, {P::ToolCutterDiameter, L(s.d)}, {P::ToolThickness, L(s.t)}});
  // Written out here because its entities pair the boundaries of ekPlan3 with the passes of
  // ekPlan4, a combination neither helper produces.
  MacroText << QStringLiteral("// Constant Stepover Passes From Passes Plan")
            << QStringLiteral("entity ekPlan5 = CreatePlan(%1, [s: %2], [e: ekPlan3, ekPlan4], %3, bDisplayDialogs);")
                   .arg(Type(T::ConstantStepoverPassesFromPassesPlan),
                        Names({P::ConstraintBoundaries, P::MachiningPassesIn}),
                        Lists({{P::MachConstNumberOfOffsets, L(p.NumOffsets)},
                               {P::PosContactOnly, B(limitOffsets || p.ContactOnly)},
                               {P::MachConstLimitOffsets, B(limitOffsets)},
                               {P::MachConstStepoverHorizontal, L(p.StepOverMM)},
                               {P::MachConstStepover2D, B(!p.VerticalStepover)}}));
  // Links the offset passes of ekPlan5, so the macro has to return ekPlan6.
  LinkingPlan(MacroText, "// Constant Surface Stepover Linking Plan", T::ConstantSurfaceStepoverLinkingPlan, 6, 5,
              {{P::LinkSafeZ, L(s.sh)}, {P::LinkZClearance, L(s.sh)}, {P::LinkVerticalLeadInRadius, L(s.rr)},
               {P::LinkRampHeightOffset, L(s.sh)}, {P::LinkDirectionStyle, I(static_cast<int>(p.MachiningDirection))}});
}

// For runs whose Z range the caller chooses. The plan is const here, so several runs can be
// written from the same parameters without one affecting the next.
void TMacroWriter::RasterMacro(const TMachiningParams& plan, const TMacroTool& tool, const QString& stlPath,
                               double zLo, double zHi) {
  Begin(plan, stlPath);
  RasterBlock(plan, tool, zLo, zHi);
  WriteMacroReturn(5);
}

void TMacroWriter::WaterLineMacro(const TMachiningParams& plan, const TMacroTool& tool, const QString& stlPath) {
  Begin(plan, stlPath);
  WaterLineBlock(plan, tool);
  WriteMacroReturn(5);
}

// The parameters are not const because a strategy may change them; base raster leaves a new
// BoundsMax.Z behind.
void TMacroWriter::BuildMacro(TMachiningType type, TMachiningParams& p, const TMacroTool& tool,
                              const QString& stlPath) {
  Begin(p, stlPath);
  // The strategy's method runs first, as the argument, and appends its plans; only then is the
  // return line written with the number it gave back.
  WriteMacroReturn((this->*StrategyOf(type).WritePlans)(p, tool));
}

// The corner radius is always 0, even for a ball nose, and no upper Z limit is passed. The ramp is
// given by an angle and RampHeightOffset instead of the vertical lead-in radius that the other
// strategies use.
int TMacroWriter::AreaClearancePlans(TMachiningParams& p, const TMacroTool& tool) {
  const Shorthand s(p, tool);
  PassesPlan(MacroText, "// Area Clearance Passes Plan", T::AreaClearancePassesPlan,
             {{P::ToolCornerRadius, L(0)}, {P::PosZLo, L(s.zLo)}, {P::Stepdown, L(p.StepDown)},
              {P::PosContactOnly, "false"}, {P::ToolBodyLength, "100"}, {P::ToolFluteLength, "55"},
              {P::AdaptiveStepdown, B(p.AdaptiveStepdown)}, {P::ToolShankDiameter, L(s.d)},
              {P::ToolCutterDiameter, L(s.d)}, {P::ToolThickness, L(s.t)}});
  LinkingPlan(MacroText, "// Area Clearance Linking Plan", T::AreaClearanceLinkingPlan, 5, 4,
              {{P::MaxRampAngle, "15"}, {P::RampHeightOffset, L(s.sh)}, {P::LinkSafeZ, L(s.sh)},
               {P::LinkZClearance, L(s.sh)}, {P::LinkClearSurfaceBy, L(s.sh)}, {P::ProfileRampStyle, "0"}});
  return 5;
}

// Contact-only is fixed to false, so the user's ContactOnly has no effect on this strategy.
int TMacroWriter::HorizontalAreaPlans(TMachiningParams& p, const TMacroTool& tool) {
  const Shorthand s(p, tool);
  PassesPlan(MacroText, "// Horizontal Area Passes Plan", T::HorizontalAreaPassesPlan,
             {{P::ToolCornerRadius, L(s.c)}, {P::PosZLo, L(s.zLo)}, {P::PosZHi, L(s.zHi)},
              {P::Stepdown, L(p.StepDown)}, {P::PosContactOnly, "false"}, {P::ToolBodyLength, "100"},
              {P::ToolFluteLength, "55"}, {P::AdaptiveStepdown, B(p.AdaptiveStepdown)},
              {P::ToolShankDiameter, L(s.d)}, {P::ToolCutterDiameter, L(s.d)}, {P::ToolThickness, L(s.t)}});
  LinkingPlan(MacroText, "// Horizontal Linking Plan", T::HorizontalAreaPassesLinkingPlan, 5, 4,
              {{P::LinkSafeZ, L(s.sh)}, {P::LinkZClearance, L(s.sh)}, {P::ProfileRampStyle, "0"},
               {P::LinkVerticalLeadInRadius, L(s.rr)}, {P::LinkRampHeightOffset, L(s.sh)}});
  return 5;
}

int TMacroWriter::RasterPlans(TMachiningParams& p, const TMacroTool& tool) {
  const Shorthand s(p, tool);
  RasterBlock(p, tool, s.zLo, s.zHi);
  return 5;
}

int TMacroWriter::BaseRasterPlans(TMachiningParams& p, const TMacroTool& tool) {
  const Shorthand s(p, tool);
  const double angleLo = p.AngleLo, angleHi = p.AngleHi;
  p.AngleLo = 0;
  p.AngleHi = 90;
  // Stored as a float first and then read back for the block, so that the macro and the plan the
  // caller keeps hold the same rounded height.
  p.BoundsMax.Z = static_cast<float>(s.zLo + 0.1);
  RasterBlock(p, tool, s.zLo, p.BoundsMax.Z);
  // The angles were changed only for the block, which reads them from the parameters, so the
  // caller's own values are put back. BoundsMax.Z is left as set.
  p.AngleLo = angleLo;
  p.AngleHi = angleHi;
  return 5;
}

// Differs from ParallelPencilPlans only in the flag: here the offsets are not limited, and
// ContactOnly is left to the parameter.
int TMacroWriter::CornerOffsetPlans(TMachiningParams& p, const TMacroTool& tool) {
  OffsetBlock(p, tool, false);
  return 6;
}

int TMacroWriter::ParallelPencilPlans(TMachiningParams& p, const TMacroTool& tool) {
  OffsetBlock(p, tool, true);
  return 6;
}

// The passes start from the 2D boundaries, so no pencil plan is needed and the linking is ekPlan5.
// The 2D stepover switch, the inverse of VerticalStepover, is passed to the linking plan here,
// while OffsetBlock passes it to the offset passes.
int TMacroWriter::ConstStepoverPlans(TMachiningParams& p, const TMacroTool& tool) {
  const Shorthand s(p, tool);
  PassesPlan(MacroText, "// Constant Stepover Passes From 2D Boundaries Plan",
             T::ConstantStepoverPassesFrom2DBoundariesPlan,
             {{P::ToolCornerRadius, L(s.c)}, {P::PosZLo, L(s.zLo)}, {P::PosZHi, L(s.zHi)},
              {P::PosContactOnly, B(p.ContactOnly)}, {P::ToolBodyLength, "100"}, {P::ToolFluteLength, "55"},
              {P::MachConstStepoverHorizontal, L(p.StepOverMM)}, {P::ToolShankDiameter, L(s.d)},
              {P::ToolCutterDiameter, L(s.d)}, {P::ToolThickness, L(s.t)}});
  LinkingPlan(MacroText, "// Constant Surface Stepover Linking Plan", T::ConstantSurfaceStepoverLinkingPlan, 5, 4,
              {{P::LinkSafeZ, L(s.sh)}, {P::LinkZClearance, L(s.sh)}, {P::LinkClearSurfaceBy, L(s.sh)},
               {P::LinkVerticalLeadInRadius, L(s.rr)}, {P::LinkRampHeightOffset, L(s.sh)},
               {P::MachConstStepover2D, B(!p.VerticalStepover)},
               {P::LinkDirectionStyle, I(static_cast<int>(p.MachiningDirection))}});
  return 5;
}

// Uses the same kind of passes plan as OffsetBlock but links it directly, without offsets between,
// hence plan 5 and no stepover value.
int TMacroWriter::PencilPlans(TMachiningParams& p, const TMacroTool& tool) {
  const Shorthand s(p, tool);
  PassesPlan(MacroText, "// Pencil Passes Plan", T::PencilPassesPlan,
             {{P::ToolCornerRadius, L(s.c)}, {P::PosZLo, L(s.zLo)}, {P::PosZHi, L(s.zHi)},
              {P::PosContactOnly, "false"}, {P::ToolBodyLength, "100"}, {P::ToolFluteLength, "55"},
              {P::ToolShankDiameter, L(s.d)}, {P::ToolCutterDiameter, L(s.d)}});
  LinkingPlan(MacroText, "// Pencil Linking Plan", T::PencilLinkingPlan, 5, 4,
              {{P::LinkSafeZ, L(s.sh)}, {P::LinkZClearance, L(s.sh)}, {P::LinkRampHeightOffset, L(s.sh)},
               {P::LinkVerticalLeadInRadius, L(s.rr)}});
  return 5;
}

int TMacroWriter::WaterLinePlans(TMachiningParams& p, const TMacroTool& tool) {
  WaterLineBlock(p, tool);
  return 5;
}

// Takes the same stepover parameter and linking values as the raster, but no raster angle and no
// contact-angle range.
int TMacroWriter::SpiralPlans(TMachiningParams& p, const TMacroTool& tool) {
  const Shorthand s(p, tool);
  PassesPlan(MacroText, "// Spiral Passes Plan", T::SpiralPassesPlan,
             {{P::ToolCornerRadius, L(s.c)}, {P::PosZLo, L(s.zLo)}, {P::PosZHi, L(s.zHi)},
              {P::MachStepover, L(p.StepOverMM)}, {P::PosContactOnly, B(p.ContactOnly)}, {P::ToolBodyLength, "100"},
              {P::ToolFluteLength, "55"}, {P::ToolShankDiameter, L(s.d)}, {P::ToolCutterDiameter, L(s.d)},
              {P::ToolThickness, L(s.t)}});
  LinkingPlan(MacroText, "// Spiral Linking Plan", T::SpiralLinkerPlan, 5, 4,
              {{P::LinkSafeZ, L(s.sh)}, {P::LinkZClearance, L(s.sh)}, {P::LinkVerticalLeadInRadius, L(s.rr)},
               {P::LinkRetractStyle, "2"}, {P::LinkRampHeightOffset, L(s.sh)},
               {P::LinkDirectionStyle, I(static_cast<int>(p.MachiningDirection))}});
  return 5;
}

// A strategy with a single run ignores the level; for the others the number keeps the files of the
// several runs apart.
QString TMacroWriter::MacroFileName(TMachiningType type, int level) {
  const TStrategy& strategy = StrategyOf(type);
  const QString run = strategy.Runs == TKernelRuns::One ? QString() : QString::number(level);
  return QStringLiteral("temp_") + QString::fromLatin1(strategy.MacroStem) + run + QStringLiteral(".mco");
}

TMacroSaveResult TMacroWriter::SaveMacroFile(const QString& path) const {
  // Checked beforehand so that an unwritable path gives a message for the user. A write that fails
  // later also returns false, but with an empty message.
  if (!CanWriteToFile(path))
    return {false, QStringLiteral("Could not create temp file: \r") + path + QStringLiteral("\r\r")};
  QString text;
  // The last line gets its line end too. The text is saved as UTF-8, so a model path with
  // characters outside Latin-1 is kept whole.
  for (const QString& line : MacroText) text += line + QStringLiteral("\r\n");
  return {static_cast<bool>(WriteFileAtomically(path, text.toUtf8())), {}};
}
