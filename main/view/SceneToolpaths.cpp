/*
 * Flattens the plan list into point and colour arrays that grow together, with strips marking each
 * plan's range. Arcs become runs of interpolated points, so the previous end point is carried from
 * move to move and from plan to plan.
 */
#include "view/SceneToolpaths.h"

#include "geometry/ArcInterpolator.h"

TSceneColour SceneColourOf(int windowColour) {
  // Red sits in the lowest byte: 0x0080FF gives red 1.0, green 0.502 and blue 0.
  const auto channel = [&](int shift) { return static_cast<float>((windowColour >> shift) & 0xFF) / 255.0f; };
  return {channel(0), channel(8), channel(16), 1.0f};
}

TToolpathLines BuildToolpathLines(const TMachiningList& plans, const TToolpathColours& colours, double arcStepSize) {
  TToolpathLines lines;
  const auto addPoint = [&](const TVector3f& p, const TSceneColour& c) {
    lines.Points.insert(lines.Points.end(), {p.X, p.Y, p.Z});
    lines.Colours.insert(lines.Colours.end(), c.begin(), c.end());
  };
  TVector3f previous{};
  TAffineVectorList arcPoints;
  for (int i = 1; i <= plans.Count(); ++i) {
    const TMachiningData& plan = *plans.ItemAt(i);
    if (plan.Status == TStatus::stDisabled) continue;
    TSceneStrip strip;
    strip.First = lines.PointCount();
    strip.Width = i == plans.CurrentIndex() ? 2.5f : 1.0f;
    strip.Plan = i;
    // A plan awaiting recalculation shows its straight and rapid moves in one colour, while arcs
    // keep their own.
    const bool recalc = plan.Status == TStatus::stReCalculate;
    const TSceneColour& planColour = recalc ? colours.Recalc : colours.Linear;
    const TSceneColour& rapidColour = recalc ? colours.Recalc : colours.Rapid;
    if (plan.PathCount() > 2) {
      for (int m = 0; m < plan.PathCount(); ++m) {
        const TCNCMove& move = plan.Move(m);
        if (move.CNCMovetype == TCNCMoveType::cncContourArc) {
          InterpolateArc(previous, move.EndV, move.CentreV, &arcPoints, arcStepSize, move.NormalV);
          for (const TVector3f& p : arcPoints) addPoint(p, colours.Arc);
        } else {
          addPoint(move.EndV, move.CNCMovetype == TCNCMoveType::cncRapid ? rapidColour : planColour);
        }
        // Disabled plans and those with two moves or fewer leave this point as it was.
        previous = move.EndV;
      }
    }
    strip.Count = lines.PointCount() - strip.First;
    lines.Strips.push_back(strip);
  }
  return lines;
}
