#pragma once
// The rules of car mode: the racing car's size limits, the height of its CO2 chamber centre, the cutter tool 1
// must be, and the post-processor the car's two sides are written through.

#include <QString>
#include <QStringList>

#include "model/ToolOffsets.h"

struct TCarSizeWarnings {
  bool Length = false, Height = false, Width = false;
  bool Any() const { return Length || Height || Width; }
};

inline constexpr double kCarMaxLength = 212.001;
inline constexpr double kCarMaxHeight = 50.001;
inline constexpr double kCarMaxWidth = 65.001;

inline const QString kCarPostName = QStringLiteral("Quarrow (Metric) - Milling");

// The oriented car: X its length, Y its height, Z its width.
TCarSizeWarnings CarSizeWarnings(double sizeX, double sizeY, double sizeZ);
// 21 to 29 inclusive.
bool CarCentreInRange(double centre);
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
