// On random passes, the refurbisher without its cutting-direction stage keeps exactly the moves outside the
// spikes, in pieces long enough, in the order of the passes: checked against runs found by a plain walk over
// each pass's points written here.

#include <gtest/gtest.h>

#include <random>

#include "FragRefurbishTestSupport.h"

using namespace refurbish_testing;

namespace {

class FragRefurbishProperty : public RefurbishTest {};

double Length(const CVector3d& a, const CVector3d& b) {
  const CVector3d d = b - a;
  return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// The runs of non-steep moves of the points, each as the points its walk passes, without zero-length moves.
std::vector<Points> ExpectedPieces(const Points& pass, double limit, double minLength) {
  std::vector<Points> pieces;
  Points run;
  double runLength = 0.0;
  const auto close = [&] {
    if (run.size() >= 2 && runLength >= minLength) pieces.push_back(run);
    run.clear();
    runLength = 0.0;
  };
  for (std::size_t i = 1; i < pass.size(); ++i) {
    const CVector3d& a = pass[i - 1];
    const CVector3d& b = pass[i];
    if (a == b) continue;
    const double xy = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
    const double slope = xy == 0.0 ? 1e10 : std::fabs(b.z - a.z) / xy;
    if (slope >= limit) {
      close();
      continue;
    }
    if (run.empty()) run.push_back(a);
    run.push_back(b);
    runLength += Length(a, b);
  }
  close();
  return pieces;
}

}  // namespace

TEST_F(FragRefurbishProperty, KeptMovesAreTheInputLessSpikesAndShortPieces) {
  const double limit = Radians(40.0);
  const double minLength = 2.37;
  Options().LinkRFDiscardSpikes = true;
  Options().LinkRFMaxSpikeAngle = limit;
  Options().LinkRFDiscardShortPass = true;
  Options().LinkRFMinPassLength = minLength;
  std::mt19937 random(2026);
  std::uniform_int_distribution<int> moveKind(0, 9), step(1, 4), lift(-8, 8), vertices(2, 14);
  for (int round = 0; round < 6; ++round) {
    EntityList frags(false);
    std::vector<Points> expected;
    for (int p = 0; p < 25; ++p) {
      Points pass{{0.0, double(p), 0.0}};
      const int n = vertices(random);
      for (int i = 1; i < n; ++i) {
        CVector3d next = pass.back();
        const int kind = moveKind(random);
        if (kind == 0) {
          // a repeated vertex
        } else if (kind <= 2) {
          next.z += lift(random) * 0.5;  // vertical
        } else {
          next.x += step(random) * 0.5;
          next.z += kind <= 4 ? lift(random) * 0.5 : (kind % 3) * 0.125;
        }
        pass.push_back(next);
      }
      EntityList cut = Pass(pass);
      if (cut.IsEmpty()) continue;  // two equal points make no frag
      ASSERT_EQ(cut.GetCount(), 1);
      if (p % 3 == 1) {
        // Every third pass runs the other way.
        const CEntityKey reversed = CreateReversedFragCopy(Db(), cut[0]);
        cut = EntityList(false);
        cut.Add(reversed);
        pass = Points(pass.rbegin(), pass.rend());
      }
      frags.Merge(cut);
      for (Points& piece : ExpectedPieces(pass, limit, minLength)) expected.push_back(std::move(piece));
    }
    EXPECT_EQ(WalkAll(Refurbish(frags)), expected) << round;
  }
}
