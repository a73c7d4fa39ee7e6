#pragma once
// The raster example behind the strategy macro fixtures: tool 2 a 6 mm ball nose, bounds (0, 0, -20)-(100, 80,
// 0), 0.5 left on the surface.

#include "model/MachiningStrategy.h"

inline TMachiningParams ExamplePlan() {
  TMachiningParams p;
  p.SetDefault();
  p.ToolNum = 2;
  p.BoundsMin = {0, 0, -20};
  p.BoundsMax = {100, 80, 0};
  p.RestAmount = 0.5;
  p.StepOverMM = 0.6;
  p.Angle = 45;
  p.AngleLo = 0;
  p.AngleHi = 90;
  p.ContactOnly = false;
  p.SafeHeight = 5;
  p.RampInRadius = 3;
  p.MachiningDirection = TMachDir::mdBiDir;
  return p;
}
