#pragma once
// The strategies the window offers, one row each: the name a new plan takes, its button in the chooser, the
// controls of the plan dialog it uses, the defaults a new plan of it gets, how its program's size is measured,
// the box it machines, and how its kernel macros are written. Every reader of a strategy's traits reads its row;
// a new strategy is a value of TMachiningType (model/MachiningTypes.h) and a row here.

#include <QString>

#include <array>
#include <cstdint>

#include "model/MachiningTypes.h"

class TMachiningParams;
class TMacroWriter;
struct TMacroTool;

// The controls of the plan dialog, each enabled for the strategies that use it.
enum TPlanControl : unsigned {
  pcStepOver = 1u << 0,      // the step-over in millimetres and percent, and the cut direction
  pcStepDown = 1u << 1,      // the strategy cuts level by level, a step-down apart
  pcAdaptive = 1u << 2,
  pcAngle = 1u << 3,         // the raster angle
  pcRest = 1u << 4,          // the finishing amount
  pcContact = 1u << 5,       // contact area only
  pcOffsets = 1u << 6,       // the parallel pencil count
  pcVertical = 1u << 7,      // vertical step-overs
  pcMillingStyle = 1u << 8,  // climb or conventional in place of the cut direction
};

// The length of cutting path the strategy lays over its box, from which its program's size is expected.
enum class TPathMeasure : std::uint8_t {
  Unmeasured,       // the path follows the model's corners: no measure before it is computed
  Area,             // the box's area over the step-over
  TwiceArea,        // two passes over the area
  AreaPerLevel,     // the area again at every level
  OutlinePerLevel,  // the box's outline at every level
};

// The box a plan of the strategy machines, unless its bounds were set by hand.
enum class TStrategyBox : std::uint8_t {
  ByRule,     // the billet's or the model's, by the plan's boundary style
  BaseFloor,  // the cut model's floor over the billet and its border, whichever style the plan has
};

// How the strategy's kernel runs are made.
enum class TKernelRuns : std::uint8_t {
  One,                  // one macro, written by the row's plans
  RasterLevels,         // a raster macro per Z level, the levels a step-down apart
  RasterThenWaterline,  // the shallow faces by raster, then the steep ones by waterline
};

struct TStrategy {
  TMachiningType Type;
  const char* Name;  // a new plan's description, and its caption when it has none
  const char* ButtonName;
  const char* ButtonCaption;
  int HelpContext;
  unsigned Controls;  // TPlanControl bits
  double NewStepOverPercent;
  // True: a new plan cuts the contact area only in an image relief job, and keeps the working setting in any
  // other; false: a new plan starts without it.
  bool ContactInRelief;
  TPathMeasure Measure;
  TStrategyBox Box;
  TKernelRuns Runs;
  const char* MacroStem;  // "temp_" + stem (+ the run's number for several runs) + ".mco"
  // Writes the strategy's passes and linking plans after the preparation plans; returns the plan the macro
  // returns. It may change the parameters it is given, as base raster raises its box's top.
  int (TMacroWriter::*WritePlans)(TMachiningParams& plan, const TMacroTool& tool);

  bool Uses(TPlanControl control) const { return (Controls & control) != 0; }
  QString DisplayName() const { return QString::fromLatin1(Name); }
};

// In the order of TMachiningType.
extern const std::array<TStrategy, kMachiningTypeCount> kStrategyTable;

inline const TStrategy& StrategyOf(TMachiningType type) { return kStrategyTable[static_cast<std::size_t>(type)]; }
