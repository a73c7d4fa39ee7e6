#pragma once
// The rules of car mode: the racing car's size limits, the height of its CO2 chamber centre, the cutter tool 1
// must be, and the post-processor the car's two sides are written through.

#include <QString>
#include <QStringList>

#include "base/MillrookOptions.h"
#include "model/ToolOffsets.h"

struct TCarSizeWarnings {
  bool Length = false, Height = false, Width = false;
  bool Any() const { return Length || Height || Width; }
};

inline constexpr double kCarMaxLength = 212.001;
inline constexpr double kCarMaxHeight = 50.001;
inline constexpr double kCarMaxWidth = 65.001;

inline const QString kCarPostName = QStringLiteral("Quarrow (Metric) - Milling");
// The machining border a car job always has, in X and in Y.
inline constexpr double kCarBorderX = 1;
inline constexpr double kCarBorderY = 7;

// A car is cut out of a solid block: the tool goes into it along a ramp this steep, in degrees from the
// horizontal, the ramp angle the program gives its own area clearance.
inline constexpr double kCarEntryRampAngle = 15;

// The oriented car: X its length, Y its height, Z its width.
TCarSizeWarnings CarSizeWarnings(double sizeX, double sizeY, double sizeZ);
// 21 to 29 inclusive.
bool CarCentreInRange(double centre);
// How far the top of a car `height` tall stands above the block when its chamber centre is at `centre` (the
// car's bottom lies at the default centre less `centre`); 0 or less when the block holds it.
double CarTopAboveBlock(double height, double centre, const TOptionValues& options);
// Tool 1 of the table is a 1/4" ball-nosed cutter (diameter strictly between 6.34 and 6.36).
bool CarToolOK(const TToolOffsets& tools);
// The first post whose name is the car's, ignoring case; -1 when there is none.
int CarPostIndex(const QStringList& posts);

struct TCarArrowColour {
  float R, G, B, A;
};
inline constexpr TCarArrowColour kCarArrowOrientate{0.85f, 0.85f, 0.1f, 1};
inline constexpr TCarArrowColour kCarArrowGood{0.137255f, 0.556863f, 0.137255f, 1};
inline constexpr TCarArrowColour kCarArrowBad{1, 0, 0, 1};

// The folder of the program + "TorvexCarPlan.mrp" and + "Tutorials/Millrook Pro Car Wizard.pdf".
QString CarPlanListPath(const QString& programFolder);
QString CarHelpPath(const QString& programFolder);

// What a car job fixes for itself in the settings (the block, the datum, the border, the cut plane and the
// car's orientation), kept from the job before it: leaving car mode, or closing the program in it, gives the
// user's own settings back, so that the next job is not placed in the car's block.
struct TCarModeSettings {
  double BilletSizeX = 0, BilletSizeY = 0, BilletSizeZ = 0;
  double DatumPosX = 0, DatumPosY = 0, DatumPosZ = 0;
  double XBorderSize = 0, YBorderSize = 0;
  double CutPlaneHeight = 0;
  TCutPlaneType CutPlaneType = TCutPlaneType::cpMiddle;
  float LastPitchAngle = 0, LastTurnAngle = 0, LastRollAngle = 0;

  static TCarModeSettings Take(const TOptions& options);
  void GiveBack(TOptions& options) const;
};
