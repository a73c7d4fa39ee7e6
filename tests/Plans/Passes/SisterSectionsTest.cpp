// How a linked toolpath is divided among sister tools, on frag sequences written as letters: D ramp-down,
// U ramp-up, R rapid, M a cut, C a closed profile, L an open link between profiles.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "Plans/Passes/SisterSections.h"

namespace {

std::vector<SisterFrag> Frags(const std::string& letters, double rapidLength = 5.0) {
  std::vector<SisterFrag> frags;
  for (const char c : letters) {
    SisterFrag f;
    switch (c) {
      case 'D': f.rampDown = true; f.length = 1; break;
      case 'U': f.rampUp = true; f.length = 1; break;
      case 'R': f.rapid = true; f.length = rapidLength; break;
      case 'M': f.length = 10; break;
      case 'C': f.closed = true; f.length = 10; break;
      case 'L': f.length = 2; break;
      default: ADD_FAILURE() << "unknown frag letter " << c;
    }
    frags.push_back(f);
  }
  return frags;
}

struct Case {
  const char* name;
  const char* frags;
  int tools;
  double searchDistance;
  bool liftBreaks;
  std::vector<SisterSection> expected;
};

TEST(SisterSections, SplitTable) {
  const std::vector<Case> cases = {
      {"one tool takes the whole toolpath", "DMMMMUR", 1, 1000, false, {{0, 0, 6, 6}}},
      {"each section ends at the ramp-up that reaches the target and the next starts at the ramp-down",
       "RDMMURDMMUR", 2, 1000, false, {{0, 0, 4, 4}, {6, 6, 10, 10}}},
      {"a ramp-up passed before the target ends the section once the target is reached", "DMURDMMMM", 2, 1000,
       false, {{0, 0, 2, 2}, {4, 4, 8, 8}}},
      {"no ramp-down after the break: the section before it runs to the end", "DMMUMMMR", 3, 1000, false,
       {{0, 0, 7, 7}}},
      {"sections beyond the tool count are dropped and the last runs to the end", "DMUDMUDMUDMU", 2, 1000, false,
       {{0, 0, 2, 2}, {3, 3, 11, 11}}},
      {"past the search distance a ramp-down ends the section", "DMMMMMDMMMU", 2, 15, false,
       {{0, 0, 6, 6}, {6, 6, 10, 10}}},
      {"area passes may break at a link between closed profiles", "DCLCLCLCU", 2, 5, true,
       {{0, 0, 6, 6}, {6, 6, 8, 8}}},
      {"other passes never break at such a link", "DCLCLCLCU", 2, 5, false, {{0, 0, 8, 8}}},
      {"no break left to find: the section runs to the end", "DMMMM", 2, 1000, false, {{0, 0, 4, 4}}},
      {"no frags, no sections", "", 3, 1000, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SisterSplitOptions options;
    options.toolCount = c.tools;
    options.searchLeadOutDistance = c.searchDistance;
    options.liftBreaks = c.liftBreaks;
    EXPECT_EQ(SplitIntoSisterSections(Frags(c.frags), options), c.expected);
  }
}

TEST(SisterSections, RapidsNeverCountTowardsTheCuttingLength) {
  SisterSplitOptions options;
  options.toolCount = 3;
  const std::string letters = "RDMMURRDMMMURDMURDMMU";
  EXPECT_EQ(SplitIntoSisterSections(Frags(letters, 0.0), options), SplitIntoSisterSections(Frags(letters, 500.0), options));
}

TEST(SisterSections, ProgressRisesOncePerFrag) {
  std::vector<float> reported;
  SisterSplitOptions options;
  options.toolCount = 2;
  options.progress = [&](float f) { reported.push_back(f); };
  (void)SplitIntoSisterSections(Frags("RDMMURDMMUR"), options);
  ASSERT_FALSE(reported.empty());
  for (std::size_t i = 1; i < reported.size(); ++i) EXPECT_GT(reported[i], reported[i - 1]);
  EXPECT_LT(reported.back(), 1.0f);
}

// Whatever the toolpath, the sections follow one another through it: each lies within the frags, starts at or
// after the previous one's break, ends at or after its own lead-in, and the last ends at the last frag.
TEST(SisterSections, SectionsFollowEachOtherOnRandomToolpaths) {
  std::mt19937 random(20261216);
  const std::string kinds = "DURMMMCL";
  for (int trial = 0; trial < 2000; ++trial) {
    const int n = 1 + static_cast<int>(random() % 40);
    std::string letters;
    for (int i = 0; i < n; ++i) letters += kinds[random() % kinds.size()];
    SisterSplitOptions options;
    options.toolCount = 1 + static_cast<int>(random() % 6);
    options.searchLeadOutDistance = static_cast<double>(random() % 60);
    options.liftBreaks = random() % 2 == 0;
    const std::vector<SisterSection> sections = SplitIntoSisterSections(Frags(letters), options);
    SCOPED_TRACE(letters + " with " + std::to_string(options.toolCount) + " tools");
    ASSERT_FALSE(sections.empty());
    ASSERT_LE(static_cast<int>(sections.size()), options.toolCount);
    EXPECT_EQ(sections.front().leadInFirst, 0);
    EXPECT_EQ(sections.back().breakFirst, n - 1);
    EXPECT_EQ(sections.back().breakLast, n - 1);
    for (std::size_t k = 0; k < sections.size(); ++k) {
      const SisterSection& s = sections[k];
      EXPECT_LE(0, s.leadInFirst);
      EXPECT_LE(s.leadInFirst, s.leadInLast);
      EXPECT_LE(s.leadInLast, s.breakFirst) << "section " << k << " ends before its lead-in";
      EXPECT_LE(s.breakFirst, s.breakLast);
      EXPECT_LT(s.breakLast, n);
      if (k > 0) {
        EXPECT_GE(s.leadInFirst, sections[k - 1].breakLast) << "section " << k << " overlaps the one before";
      }
    }
  }
}

}  // namespace
