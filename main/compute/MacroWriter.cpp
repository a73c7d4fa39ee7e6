#include "compute/MacroWriter.h"

#include <QLocale>

#include "base/GeneralUtils.h"

namespace {

QString L(double value) { return FormatLengthFine(TUnits::Metric, value); }
QString B(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
QString I(int value) { return QString::number(value); }

QString Quoted(const QStringList& items) {
  QStringList quoted;
  for (const QString& item : items) quoted.append(u'"' + item + u'"');
  return quoted.join(QStringLiteral(", "));
}

// One level of the macro's string escapes.
QString Escaped(const QString& text) {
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

struct Shorthand {
  double zLo, zHi, t, sh, rr, c, d;
  Shorthand(const TMachiningParams& p, const TMacroTool& tool)
      : zLo(static_cast<double>(p.BoundsMin.Z) + p.RestAmount), zHi(p.BoundsMax.Z), t(p.RestAmount),
        sh(p.SafeHeight), rr(p.RampInRadius), c(tool.BallNose ? tool.Radius : 0), d(2 * tool.Radius) {}
};

}  // namespace

TMacroTool TMacroTool::From(const TToolData& tool) {
  return {tool.Diameter() > 0 ? tool.Diameter() / 2 : 3.175, tool.ToolType() == TCutterTypes::ctBallNose};
}

TMacroWriter::TMacroWriter(std::function<QDate()> today) : today_(std::move(today)) {}

void TMacroWriter::WriteMacroHeader() {
  MacroText << QStringLiteral("// KESTRUM v5.0.14")
            << QStringLiteral("// ") + QLocale::c().toString(today_(), QStringLiteral("dd MMMM yyyy"))
            << QStringLiteral("entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)")
            << QStringLiteral("{") << QStringLiteral("bool bDisplayDialogs = false;") << QString();
}

QString TMacroWriter::QuotedLoaderPath(const QString& stlPath) {
  return QStringLiteral("\"") + Escaped(QStringLiteral("\"") + Escaped(stlPath) + QStringLiteral("\"")) +
         QStringLiteral("\"");
}

void TMacroWriter::WritePreparationPlans(const QString& stlPath, const TMachiningParams& plan) {
  MacroText << QStringLiteral("// Database Loader Plan")
            << QStringLiteral("entity ekPlan0 = CreatePlan(5153, [s: ], [e: ], [s: \"FileName\"], [s: %1], "
                              "bDisplayDialogs);")
                   .arg(QuotedLoaderPath(stlPath))
            << QStringLiteral("// Detect Top Surfaces Plan")
            << QStringLiteral("entity ekPlan1 = CreatePlan(5155, [s: \"Entities\"], [e: ekPlan0], [s: ], [s: ], "
                              "bDisplayDialogs);")
            << QStringLiteral("// Surface Tessellation Plan")
            << QStringLiteral("entity ekPlan2 = CreatePlan(5156, [s: \"Geometry\"], [e: ekPlan1], [s: ], [s: ], "
                              "bDisplayDialogs);")
            << QStringLiteral("// Bounding Box Plan")
            << QStringLiteral("entity ekPlan3 = CreatePlan(5157, [s: \"Surfaces\"], [e: ekPlan2], [s: \"XMin\", "
                              "\"XMax\", \"YMin\", \"YMax\"], [s: %1], bDisplayDialogs);")
                   .arg(Quoted({L(plan.BoundsMin.X), L(plan.BoundsMax.X), L(plan.BoundsMin.Y), L(plan.BoundsMax.Y)}));
}

void TMacroWriter::WriteMacroReturn(int plan) {
  MacroText << QStringLiteral("return [e: ekPlan%1];").arg(plan) << QStringLiteral("}");
}

void TMacroWriter::Begin(const TMachiningParams& plan, const QString& stlPath) {
  MacroText.clear();
  WriteMacroHeader();
  WritePreparationPlans(stlPath, plan);
}

void TMacroWriter::PassesPlan(const char* comment, int type, const QStringList& names, const QStringList& values) {
  MacroText << QString::fromLatin1(comment)
            << QStringLiteral("entity ekPlan4 = CreatePlan(%1, [s: \"ConstraintBoundaries\", \"Surfaces\"], "
                              "[e: ekPlan3, ekPlan2],[s: %2], [s: %3], bDisplayDialogs);")
                   .arg(type)
                   .arg(Quoted(names), Quoted(values));
}

void TMacroWriter::LinkingPlan(const char* comment, int type, int plan, int input, const QStringList& names,
                               const QStringList& values) {
  MacroText << QString::fromLatin1(comment)
            << QStringLiteral("entity ekPlan%1 = CreatePlan(%2, [s: \"MachiningPasses\"], [e: ekPlan%3], [s: %4], "
                              "[s: %5], bDisplayDialogs);")
                   .arg(plan)
                   .arg(type)
                   .arg(input)
                   .arg(Quoted(names), Quoted(values));
}

void TMacroWriter::RasterBlock(const TMachiningParams& p, const TMacroTool& tool, double zLo, double zHi) {
  const Shorthand s(p, tool);
  PassesPlan("// Raster Passes Plan", 5124,
             {"ToolCornerRadius", "PosZLo", "PosZHi", "ContactAngleLo", "ContactAngleHi", "RasterAngle", "MachStepover",
              "PosContactOnly", "ToolBodyLength", "ToolFluteLength", "ToolShankDiameter", "ToolCutterDiameter",
              "ToolThickness"},
             {L(s.c), L(zLo), L(zHi), L(p.AngleLo), L(p.AngleHi), I(p.Angle), L(p.StepOverMM), B(p.ContactOnly), "100",
              "55", L(s.d), L(s.d), L(s.t)});
  LinkingPlan("// Raster Linking Plan", 5163, 5, 4,
              {"LinkSafeZ", "LinkZClearance", "LinkVerticalLeadInRadius", "LinkRetractStyle", "LinkRampHeightOffset",
               "LinkDirectionStyle"},
              {L(s.sh), L(s.sh), L(s.rr), "2", L(s.sh), I(static_cast<int>(p.MachiningDirection))});
}

void TMacroWriter::WaterLineBlock(const TMachiningParams& p, const TMacroTool& tool) {
  const Shorthand s(p, tool);
  PassesPlan("// WaterLine Passes Plan", 5174,
             {"ToolCornerRadius", "PosZLo", "PosZHi", "ContactAngleLo", "ContactAngleHi", "Stepdown", "PosContactOnly",
              "ToolBodyLength", "ToolFluteLength", "AdaptiveStepdown", "ToolShankDiameter", "ToolCutterDiameter",
              "ToolThickness"},
             {L(s.c), L(s.zLo), L(s.zHi), L(p.AngleLo), L(p.AngleHi), L(p.StepDown), B(p.ContactOnly), "100", "55",
              B(p.AdaptiveStepdown), L(s.d), L(s.d), L(s.t)});
  LinkingPlan("// Waterline Linking Plan", 5148, 5, 4,
              {"MaxRampAngle", "LinkSafeZ", "LinkZClearance", "LinkMaxStayOnSurface", "LinkVerticalLeadInRadius",
               "LinkRampHeightOffset", "LinkWaterlineDirectionStyle"},
              {"0", L(s.sh), L(s.sh), L(4 * p.StepDown), L(s.rr), L(s.sh), I(static_cast<int>(p.MachiningStyle))});
}

void TMacroWriter::OffsetBlock(const TMachiningParams& p, const TMacroTool& tool, bool limitOffsets) {
  const Shorthand s(p, tool);
  PassesPlan("// Pencil Passes Plan", 5135,
             {"ToolCornerRadius", "PosZLo", "PosZHi", "PosContactOnly", "ToolBodyLength", "ToolFluteLength",
              "MachConstStepoverHorizontal", "ToolShankDiameter", "ToolCutterDiameter", "ToolThickness"},
             {L(s.c), L(s.zLo), L(s.zHi), "false", "100", "55", L(p.StepOverMM), L(s.d), L(s.d), L(s.t)});
  MacroText << QStringLiteral("// Constant Stepover Passes From Passes Plan")
            << QStringLiteral("entity ekPlan5 = CreatePlan(5133, [s: \"ConstraintBoundaries\", \"MachiningPassesIn\"], "
                              "[e: ekPlan3, ekPlan4], [s: \"MachConstNumberOfOffsets\", \"PosContactOnly\", "
                              "\"MachConstLimitOffsets\", \"MachConstStepoverHorizontal\", \"MachConstStepover2D\"], "
                              "[s: %1], bDisplayDialogs);")
                   .arg(Quoted({L(p.NumOffsets), B(limitOffsets || p.ContactOnly), B(limitOffsets), L(p.StepOverMM),
                                B(!p.VerticalStepover)}));
  LinkingPlan("// Constant Surface Stepover Linking Plan", 5152, 6, 5,
              {"LinkSafeZ", "LinkZClearance", "LinkVerticalLeadInRadius", "LinkRampHeightOffset", "LinkDirectionStyle"},
              {L(s.sh), L(s.sh), L(s.rr), L(s.sh), I(static_cast<int>(p.MachiningDirection))});
}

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

void TMacroWriter::BuildMacro(TMachiningType type, TMachiningParams& p, const TMacroTool& tool,
                              const QString& stlPath) {
  const Shorthand s(p, tool);
  Begin(p, stlPath);
  int returned = 5;
  switch (type) {
    case TMachiningType::mtAreaClear:
      PassesPlan("// Area Clearance Passes Plan", 5173,
                 {"ToolCornerRadius", "PosZLo", "Stepdown", "PosContactOnly", "ToolBodyLength", "ToolFluteLength",
                  "AdaptiveStepdown", "ToolShankDiameter", "ToolCutterDiameter", "ToolThickness"},
                 {L(0), L(s.zLo), L(p.StepDown), "false", "100", "55", B(p.AdaptiveStepdown), L(s.d), L(s.d), L(s.t)});
      LinkingPlan("// Area Clearance Linking Plan", 5149, 5, 4,
                  {"MaxRampAngle", "RampHeightOffset", "LinkSafeZ", "LinkZClearance", "LinkClearSurfaceBy",
                   "ProfileRampStyle"},
                  {"15", L(s.sh), L(s.sh), L(s.sh), L(s.sh), "0"});
      break;
    case TMachiningType::mtHorizontalArea:
      PassesPlan("// Horizontal Area Passes Plan", 5178,
                 {"ToolCornerRadius", "PosZLo", "PosZHi", "Stepdown", "PosContactOnly", "ToolBodyLength",
                  "ToolFluteLength", "AdaptiveStepdown", "ToolShankDiameter", "ToolCutterDiameter", "ToolThickness"},
                 {L(s.c), L(s.zLo), L(s.zHi), L(p.StepDown), "false", "100", "55", B(p.AdaptiveStepdown), L(s.d),
                  L(s.d), L(s.t)});
      LinkingPlan("// Horizontal Linking Plan", 5196, 5, 4,
                  {"LinkSafeZ", "LinkZClearance", "ProfileRampStyle", "LinkVerticalLeadInRadius",
                   "LinkRampHeightOffset"},
                  {L(s.sh), L(s.sh), "0", L(s.rr), L(s.sh)});
      break;
    case TMachiningType::mtRasterRoughing:
    case TMachiningType::mtRaster:
    case TMachiningType::mtCombi:
      RasterBlock(p, tool, s.zLo, s.zHi);
      break;
    case TMachiningType::mtBaseRaster: {
      const double angleLo = p.AngleLo, angleHi = p.AngleHi;
      p.AngleLo = 0;
      p.AngleHi = 90;
      p.BoundsMax.Z = static_cast<float>(s.zLo + 0.1);
      RasterBlock(p, tool, s.zLo, p.BoundsMax.Z);
      p.AngleLo = angleLo;
      p.AngleHi = angleHi;
      break;
    }
    case TMachiningType::mtCornerOffset:
    case TMachiningType::mtParallelPencil:
      OffsetBlock(p, tool, type == TMachiningType::mtParallelPencil);
      returned = 6;
      break;
    case TMachiningType::mtConstStepover:
      PassesPlan("// Constant Stepover Passes From 2D Boundaries Plan", 5132,
                 {"ToolCornerRadius", "PosZLo", "PosZHi", "PosContactOnly", "ToolBodyLength", "ToolFluteLength",
                  "MachConstStepoverHorizontal", "ToolShankDiameter", "ToolCutterDiameter", "ToolThickness"},
                 {L(s.c), L(s.zLo), L(s.zHi), B(p.ContactOnly), "100", "55", L(p.StepOverMM), L(s.d), L(s.d), L(s.t)});
      LinkingPlan("// Constant Surface Stepover Linking Plan", 5152, 5, 4,
                  {"LinkSafeZ", "LinkZClearance", "LinkClearSurfaceBy", "LinkVerticalLeadInRadius",
                   "LinkRampHeightOffset", "MachConstStepover2D", "LinkDirectionStyle"},
                  {L(s.sh), L(s.sh), L(s.sh), L(s.rr), L(s.sh), B(!p.VerticalStepover),
                   I(static_cast<int>(p.MachiningDirection))});
      break;
    case TMachiningType::mtPencil:
      PassesPlan("// Pencil Passes Plan", 5135,
                 {"ToolCornerRadius", "PosZLo", "PosZHi", "PosContactOnly", "ToolBodyLength", "ToolFluteLength",
                  "ToolShankDiameter", "ToolCutterDiameter"},
                 {L(s.c), L(s.zLo), L(s.zHi), "false", "100", "55", L(s.d), L(s.d)});
      LinkingPlan("// Pencil Linking Plan", 5186, 5, 4,
                  {"LinkSafeZ", "LinkZClearance", "LinkRampHeightOffset", "LinkVerticalLeadInRadius"},
                  {L(s.sh), L(s.sh), L(s.sh), L(s.rr)});
      break;
    case TMachiningType::mtWaterLine:
      WaterLineBlock(p, tool);
      break;
    case TMachiningType::mtSpiral:
      PassesPlan("// Spiral Passes Plan", 5144,
                 {"ToolCornerRadius", "PosZLo", "PosZHi", "MachStepover", "PosContactOnly", "ToolBodyLength",
                  "ToolFluteLength", "ToolShankDiameter", "ToolCutterDiameter", "ToolThickness"},
                 {L(s.c), L(s.zLo), L(s.zHi), L(p.StepOverMM), B(p.ContactOnly), "100", "55", L(s.d), L(s.d), L(s.t)});
      LinkingPlan("// Spiral Linking Plan", 5164, 5, 4,
                  {"LinkSafeZ", "LinkZClearance", "LinkVerticalLeadInRadius", "LinkRetractStyle", "LinkRampHeightOffset",
                   "LinkDirectionStyle"},
                  {L(s.sh), L(s.sh), L(s.rr), "2", L(s.sh), I(static_cast<int>(p.MachiningDirection))});
      break;
  }
  WriteMacroReturn(returned);
}

QString TMacroWriter::MacroFileName(TMachiningType type, int level) {
  switch (type) {
    case TMachiningType::mtAreaClear: return QStringLiteral("temp_AreaClear.mco");
    case TMachiningType::mtHorizontalArea: return QStringLiteral("temp_Horizontal.mco");
    case TMachiningType::mtRasterRoughing: return QStringLiteral("temp_RasterRoughing%1.mco").arg(level);
    case TMachiningType::mtRaster:
    case TMachiningType::mtBaseRaster: return QStringLiteral("temp_Raster.mco");
    case TMachiningType::mtCornerOffset: return QStringLiteral("temp_CornerOffset.mco");
    case TMachiningType::mtConstStepover: return QStringLiteral("temp_ConstStepover.mco");
    case TMachiningType::mtPencil: return QStringLiteral("temp_Pencil.mco");
    case TMachiningType::mtParallelPencil: return QStringLiteral("temp_ParallelPencil.mco");
    case TMachiningType::mtWaterLine: return QStringLiteral("temp_WaterLine.mco");
    case TMachiningType::mtSpiral: return QStringLiteral("temp_Spiral.mco");
    case TMachiningType::mtCombi: return QStringLiteral("temp_Combi%1.mco").arg(level);
  }
  return {};
}

TMacroSaveResult TMacroWriter::SaveMacroFile(const QString& path) const {
  if (!CanWriteToFile(path))
    return {false, QStringLiteral("Could not create temp file: \r") + path + QStringLiteral("\r\r")};
  QString text;
  for (const QString& line : MacroText) text += line + QStringLiteral("\r\n");
  return {static_cast<bool>(WriteFileAtomically(path, text.toUtf8())), {}};
}
