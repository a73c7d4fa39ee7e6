#pragma once
// The toolpaths of the plan list as the view draws them: one line strip per plan that is not disabled, its
// points and their colours in the billet frame, built once and kept until the plans change.

#include <array>
#include <vector>

#include "model/MachiningStrategy.h"

using TSceneColour = std::array<float, 4>;  // red, green, blue, alpha in 0..1

// A window colour 0x00BBGGRR as a colour vector with alpha 1.
TSceneColour SceneColourOf(int windowColour);

struct TToolpathColours {
  TSceneColour Linear{}, Recalc{}, Arc{}, Rapid{};
};

struct TSceneStrip {
  int First = 0;  // the strip's first point
  int Count = 0;
  float Width = 1.0f;
  int Plan = 0;   // 1-based index in the plan list
};

struct TToolpathLines {
  std::vector<float> Points;   // x, y, z per point
  std::vector<float> Colours;  // r, g, b, a per point
  std::vector<TSceneStrip> Strips;
  int PointCount() const { return static_cast<int>(Points.size() / 3); }
};

// The current plan is drawn 2.5 wide, the others 1. A plan with two moves or fewer adds an empty strip. Each
// arc starts where the move before it ended (the origin before the first plan's first move), also across
// plans, and is drawn as points at most `arcStepSize` apart.
TToolpathLines BuildToolpathLines(const TMachiningList& plans, const TToolpathColours& colours, double arcStepSize);
