#pragma once
// The kernel macro of one computation: it loads the model, prepares its surfaces and creates one strategy's
// passes and linking plans. The text is fixed to the character; the date line comes from an injected clock.

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

#include "model/MachiningStrategy.h"
#include "model/ToolOffsets.h"

// The cutter as the macro describes it.
struct TMacroTool {
  double Radius = 3.175;  // half the diameter, or 3.175 for a tool without a positive diameter
  bool BallNose = false;
  static TMacroTool From(const TToolData& tool);
};

struct TMacroSaveResult {
  bool ok = true;
  QString message;  // shown to the user; empty for a failure the user is not told about
  explicit operator bool() const { return ok; }
};

class TMacroWriter {
public:
  explicit TMacroWriter(std::function<QDate()> today = [] { return QDate::currentDate(); });

  QStringList MacroText;

  void WriteMacroHeader();
  // The loader, top-surface, tessellation and bounding-box plans (ekPlan0 .. ekPlan3).
  void WritePreparationPlans(const QString& stlPath, const TMachiningParams& plan);
  void WriteMacroReturn(int plan);

  // The whole macro of a strategy, its plans written by its row of the strategy table (raster roughing and the
  // combination write their raster; the computation sets their several runs up through RasterMacro and
  // WaterLineMacro). Base raster leaves its raised BoundsMax.Z in the plan.
  void BuildMacro(TMachiningType type, TMachiningParams& plan, const TMacroTool& tool, const QString& stlPath);
  void RasterMacro(const TMachiningParams& plan, const TMacroTool& tool, const QString& stlPath, double zLo,
                   double zHi);
  void WaterLineMacro(const TMachiningParams& plan, const TMacroTool& tool, const QString& stlPath);

  // Writes MacroText with CR LF line ends, replacing an old file in one step.
  TMacroSaveResult SaveMacroFile(const QString& path) const;

  // Each strategy's passes and linking plans, written after the preparation plans; each returns the plan the
  // macro returns.
  int AreaClearancePlans(TMachiningParams& plan, const TMacroTool& tool);
  int HorizontalAreaPlans(TMachiningParams& plan, const TMacroTool& tool);
  int RasterPlans(TMachiningParams& plan, const TMacroTool& tool);
  int BaseRasterPlans(TMachiningParams& plan, const TMacroTool& tool);
  int CornerOffsetPlans(TMachiningParams& plan, const TMacroTool& tool);
  int ParallelPencilPlans(TMachiningParams& plan, const TMacroTool& tool);
  int ConstStepoverPlans(TMachiningParams& plan, const TMacroTool& tool);
  int PencilPlans(TMachiningParams& plan, const TMacroTool& tool);
  int WaterLinePlans(TMachiningParams& plan, const TMacroTool& tool);
  int SpiralPlans(TMachiningParams& plan, const TMacroTool& tool);

  // "temp" + the strategy's suffix: "temp_Raster.mco", "temp_RasterRoughing2.mco", "temp_Combi1.mco" ...
  static QString MacroFileName(TMachiningType type, int level = 0);
  // The loader's file-name value: both string levels escaped, so that no path can change the macro.
  static QString QuotedLoaderPath(const QString& stlPath);

private:
  void Begin(const TMachiningParams& plan, const QString& stlPath);
  void RasterBlock(const TMachiningParams& plan, const TMacroTool& tool, double zLo, double zHi);
  void WaterLineBlock(const TMachiningParams& plan, const TMacroTool& tool);
  void OffsetBlock(const TMachiningParams& plan, const TMacroTool& tool, bool limitOffsets);

  std::function<QDate()> today_;
};
