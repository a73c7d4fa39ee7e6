#pragma once
// The seam between two closed drive rings: the connector that turns two rings into one four-sided patch runs
// between the ring positions whose joining line cuts both rings most nearly at right angles, crosses neither,
// and stays most nearly at right angles when both ends are slid round their rings.

#include <cstdint>
#include <utility>
#include <vector>

#include "Plans/Passes/MorphedPassesGraph.h"

struct MorphSeamCandidate {
  int first = 0;   // word position on the first ring
  int second = 0;  // word position on the second ring
  double angle1 = 0.0, angle2 = 0.0;  // seam line against the first ring's backward and forward directions
  double angle3 = 0.0, angle4 = 0.0;  // reversed seam line against the second ring's
  double ratio1 = -1.0, ratio2 = -1.0;
  std::uint8_t valid = 0;
};

struct MorphScoredSeam {
  double score = 0.0;
  MorphSeamCandidate candidate;
};

// Every valid candidate scored (a seam halving the corner at both ends scores 2), by ascending score, then
// positions. A ring of fewer than three words gives none.
std::vector<MorphScoredSeam> ScoreSeamCandidates(const MorphBoundary& first, const MorphBoundary& second);
// The candidates, in score order, whose seam crosses neither ring: every one until one is accepted, then those
// scoring at most 2.3.
std::vector<std::pair<int, int>> AcceptSeamCandidates(const std::vector<MorphScoredSeam>& scored,
                                                      const MorphBoundary& first, const MorphBoundary& second);

// A ring measured by its length, for sliding seam ends along it.
class MorphCurveView {
public:
  explicit MorphCurveView(const MorphBoundary& boundary);
  CVector2d PointAt(double s) const { return PointAtNormalisedLength(words_, parameters, points_, s); }
  // How far from a right angle the direction u meets the curve at s: 1 at right angles, growing towards the
  // curve's own direction; -1 along it.
  double PerpendicularityRatio(double s, const CVector2d& u) const;
  double ParameterOf(int position) const { return parameters[static_cast<std::size_t>(position)]; }

  std::vector<double> parameters;

private:
  std::vector<CGridVal> words_;
  std::vector<CVector2d> points_;
};

// The pair whose worst ratio over 99 slid samples is smallest (the earlier on ties); a pair whose every sample
// runs along a curve is worst of all.
std::pair<int, int> ChooseSeam(const MorphBoundary& first, const MorphBoundary& second,
                               const std::vector<std::pair<int, int>>& pairs);
// The whole search: the accepted candidates and the pair (0, 0), chosen among; (0, 0) when none is accepted.
std::pair<int, int> FindRingSeam(const MorphBoundary& first, const MorphBoundary& second);
