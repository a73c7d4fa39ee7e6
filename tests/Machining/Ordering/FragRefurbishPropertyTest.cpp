// On random passes: without its cutting-direction stage the refurbisher keeps exactly the moves outside the
// spikes, in pieces long enough, in the order of the passes (checked against runs found by a plain walk over
// each pass's points written here); with it, the pieces of a pass chain back into the whole pass and cut every
// steep move the chosen way up.

#include <gtest/gtest.h>

#include <random>

#include "Machining/FragRefurbishTestSupport.h"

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
  Options().linkRFDiscardSpikes = true;
  Options().linkRFMaxSpikeAngle = limit;
  Options().linkRFDiscardShortPass = true;
  Options().linkRFMinPassLength = minLength;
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

TEST_F(FragRefurbishProperty, DirectionPiecesCutEverySteepMoveOneWayAndCoverThePass) {
  Options().directionStyleDownMilling = true;
  Options().linkDMShallowSlope = Radians(20.0);
  Options().linkDMMoveBreaks = 0.01;
  Options().linkDMMoveIteration = 5;
  std::mt19937 random(1105);
  std::uniform_int_distribution<int> moveKind(0, 9), step(1, 4), lift(1, 6), vertices(2, 16);
  for (const bool downMilling : {false, true}) {
    Options().linkDownMilling = downMilling;
    for (int round = 0; round < 4; ++round) {
      EntityList frags(false);
      std::vector<Points> passes;
      for (int p = 0; p < 20; ++p) {
        Points pass{{0.0, double(p), 0.0}};
        const int n = vertices(random);
        for (int i = 1; i < n; ++i) {
          CVector3d next = pass.back();
          next.x += step(random) * 0.5;
          const int kind = moveKind(random);
          if (kind < 3) next.z += lift(random);        // steep up
          else if (kind < 6) next.z -= lift(random);   // steep down
          else next.z += (kind - 7) * 0.125;           // shallow
          pass.push_back(next);
        }
        frags.Merge(Pass(pass));
        passes.push_back(pass);
      }
      const EntityList out = Refurbish(frags);
      // The parts of one pass follow each other; put each back into the pass's direction and chain them.
      std::size_t next = 0;
      for (const Points& pass : passes) {
        double covered = 0.0;
        CVector3d at = pass.front();
        while (!(at == pass.back())) {
          ASSERT_LT(next, static_cast<std::size_t>(out.GetCount())) << round;
          Points part = Walk(out[static_cast<int>(next++)]);
          // Every steep move of a part runs the chosen way up.
          for (std::size_t i = 1; i < part.size(); ++i) {
            const CVector3d& a = part[i - 1];
            const CVector3d& b = part[i];
            const double xy = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
            if (std::fabs(b.z - a.z) > Options().linkDMShallowSlope * xy) {
              EXPECT_EQ(b.z < a.z, downMilling) << round << " " << ::testing::PrintToString(part);
            }
          }
          if (!(part.front() == at)) part = Points(part.rbegin(), part.rend());
          ASSERT_EQ(part.front(), at) << round;
          for (std::size_t i = 1; i < part.size(); ++i) covered += Length(part[i - 1], part[i]);
          at = part.back();
        }
        double length = 0.0;
        for (std::size_t i = 1; i < pass.size(); ++i) length += Length(pass[i - 1], pass[i]);
        EXPECT_NEAR(covered, length, 1e-9 * length) << round;
      }
      EXPECT_EQ(next, static_cast<std::size_t>(out.GetCount())) << round;
    }
  }
}
