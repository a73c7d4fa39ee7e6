/*
 * Checks the fibre grid from its layout up to whole-weave operations. The early tests lay out
 * fibre sets and compare index lookups with a plain scan; the middle ones add, query and invert
 * intervals on a single fibre; the later ones build a square weave, put intervals on chosen
 * fibres, run one operation and read the spans back. Family 0 and family 1 cross each other, so
 * the extent of one is the spread of the other, and the border tests depend on that. No state is
 * shared between tests, and the random ones use fixed seeds so that a failure repeats.
 */
#include "Machining/Weave/Weave.h"
#include "Machining/WeaveTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "Runtime/Exceptions.h"
#include "Machining/ToolBoxFixtures.h"

namespace {

using weave_testing::Spans;
using weave_testing::SpansOf;

// Writes the intervals straight into the fibre, bypassing the merging in AddInterval, so the spans
// must be given in ascending order and apart from each other.
void SetSpans(CWeaveFibre& fibre, const Spans& spans) {
  fibre.intervals.clear();
  for (const auto& [a, b] : spans) fibre.intervals.push_back(CWeaveInterval::Plain(a, b));
}

// The square lies at z = 0 and its fibres start without intervals, so whatever coverage a test
// sees is what it added itself or what the operation under test produced.
CWeave Square(float size, float spacing) {
  CBox3f box(CVector3f(0, 0, 0), CVector3f(size, size, 0));
  CWeave weave;
  weave.ConstructOverRect(box, -1.0f, spacing);
  return weave;
}

// The two end fibres must sit exactly on the given limits, hence the exact comparison; the ones
// between are evenly spread and may differ by rounding. The resulting gap is therefore usually
// smaller than the spacing asked for.
TEST(WeaveLayout, FibreCountsAndSpacing) {
  struct Case {
    float lo, hi, spacing;
    int count;
  };
  // The counts fit the number of whole spacings in the range plus three, with a floor of five: 10
  // / 1 gives 10 + 3 = 13, 1 / 0.3 gives 3 + 3 = 6, while 0.5 / 1 gives 0 + 3, raised to 5. A
  // range of zero length still gets five fibres, all at the same coordinate.
  const Case cases[] = {{0, 10, 1, 13}, {0, 0.5f, 1, 5}, {3, 3, 1, 5}, {-2, 2, 0.5f, 11}, {0, 1, 0.3f, 6}};
  for (const Case& c : cases) {
    CWeaveFibreSet set;
    set.LayoutFibres({c.lo, c.hi}, c.spacing, {-5, 5}, 1);
    ASSERT_EQ(set.count, c.count) << c.lo << " " << c.hi;
    EXPECT_EQ(set.GetFibreCoordinate(0), c.lo);
    EXPECT_EQ(set.GetFibreCoordinate(c.count - 1), c.hi);
    for (int i = 0; i < c.count; ++i)
      EXPECT_NEAR(set.GetFibreCoordinate(i), c.lo + (c.hi - c.lo) * i / (c.count - 1), 1e-6);
    EXPECT_EQ(set.orientation, 1);
    EXPECT_EQ(set.extentLo, -5);
    EXPECT_EQ(set.extentHi, 5);
  }
}

// After a smaller layout, count and the size of the vector differ: 5 fibres are in use and 13 are
// stored. Loops must run to count, and whoever needs empty fibres after a second layout has to
// clear them, as the interval on fibre 2 survives.
TEST(WeaveLayout, LayoutNeverShrinksTheFibreVectorAndKeepsIntervals) {
  CWeaveFibreSet set;
  set.LayoutFibres({0, 10}, 1, {0, 1}, 0);
  set[2].AddInterval(CWeaveInterval::Plain(0.25f, 0.5f));
  set.LayoutFibres({0, 1}, 1, {0, 1}, 0);
  EXPECT_EQ(set.count, 5);
  EXPECT_EQ(set.fibres.size(), 13u);
  EXPECT_EQ(SpansOf(set[2]), (Spans{{0.25f, 0.5f}}));
}

TEST(WeaveLayout, SpacingThatIsNotPositiveAndFiniteRaises8004) {
  // The last value is positive and finite, but 10 / 1e-30 is about 1e31, far more fibres than an
  // int can count, so it has to be refused as well.
  const float bad[] = {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                       1e-30f};
  for (const float spacing : bad) {
    CWeaveFibreSet set;
    try {
      set.LayoutFibres({0, 10}, spacing, {0, 10}, 0);
      ADD_FAILURE() << spacing;
    } catch (const CExceptionSourceLocation& e) {
      EXPECT_EQ(e.MessageId(), 8004);
      EXPECT_EQ(e.SourceFile(), CString(u"Machining\\Weave\\Weave"));
    }
    // The refusal must come before the count is stored, leaving the set as empty as it was.
    EXPECT_EQ(set.count, 0);
  }
}

TEST(WeaveLayout, ConstructOverBoxWidensBySpacingAndPositiveMargin) {
  toolbox_test::RawPaths paths;
  paths.AddChain({{1, 2, 0}, {11, 7, 0}});
  auto set = paths.MakeSet();
  set->box = CBox3f(CVector3f(1, 2, 0), CVector3f(11, 7, 0));
  struct Case {
    float margin, widen;
  };
  // The widening is the spacing plus the margin, with a negative margin taken as zero: margin 2
  // and spacing 0.5 move the x range from 1..11 to -1.5..13.5. These numbers are exact in binary,
  // which is why the limits can be compared without a tolerance.
  for (const Case c : {Case{-3.0f, 0.5f}, Case{0.0f, 0.5f}, Case{2.0f, 2.5f}}) {
    CWeave weave;
    weave.ConstructOverBox(*set, c.margin, 0.5f);
    const CWeaveFibreSet& f0 = weave.families[0];
    const CWeaveFibreSet& f1 = weave.families[1];
    EXPECT_EQ(f0.spreadLo, 1 - c.widen);
    EXPECT_EQ(f0.spreadHi, 11 + c.widen);
    EXPECT_EQ(f1.spreadLo, 2 - c.widen);
    EXPECT_EQ(f1.spreadHi, 7 + c.widen);
    // The outermost fibres close a rectangle.
    EXPECT_EQ(f0.extentLo, f1.spreadLo);
    EXPECT_EQ(f0.extentHi, f1.spreadHi);
    EXPECT_EQ(f1.extentLo, f0.spreadLo);
    EXPECT_EQ(f1.extentHi, f0.spreadHi);
    EXPECT_EQ(f0.orientation, 0);
    EXPECT_EQ(f1.orientation, 1);
    EXPECT_TRUE(weave.box.IsEmpty());
  }
}

// An unused set has its low spread limit above its high one, so the range reads as empty.
TEST(WeaveLayout, EmptyWeave) {
  const CWeave weave;
  for (const CWeaveFibreSet& f : weave.families) {
    EXPECT_EQ(f.count, 0);
    EXPECT_EQ(f.spreadLo, 99999.99f);
    EXPECT_EQ(f.spreadHi, -8.88888e28f);
    EXPECT_TRUE(f.fibres.empty());
  }
  EXPECT_EQ(weave.cutter.kind, 0);
  EXPECT_EQ(weave.zLevel, 0.0);
  EXPECT_TRUE(weave.box.IsEmpty());
  EXPECT_EQ(weave.gapMeasure, 0.0f);
  EXPECT_EQ(weave.chordTolerance, -1.0);
  EXPECT_FALSE(weave.upward);
}

// The lookups against a scan over every coordinate, on even and on uneven spreads.
TEST(WeaveLookups, FibreRangeCellBelowAndNearestMatchAScan) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> where(-3.0f, 14.0f);
  for (const float spacing : {1.0f, 0.37f, 3.3f}) {
    CWeaveFibreSet set;
    set.LayoutFibres({0.3f, 10.9f}, spacing, {0, 1}, 0);
    const int n = set.count;
    for (int trial = 0; trial < 3000; ++trial) {
      float a = where(random), b = where(random);
      // Random values hardly ever hit a fibre exactly, so some trials snap one end or both onto a
      // coordinate to exercise the inclusive comparisons. The swap has to follow the snapping,
      // which can reverse the order.
      if (trial % 7 == 0) a = set.GetFibreCoordinate(trial % n);
      if (trial % 11 == 0) b = set.GetFibreCoordinate((trial / 11) % n);
      if (a > b) std::swap(a, b);
      int first = -1, last = -1;
      for (int i = 0; i < n; ++i)
        if (set.GetFibreCoordinate(i) >= a) {
          first = i;
          break;
        }
      for (int i = n - 1; i >= 0; --i)
        if (set.GetFibreCoordinate(i) <= b) {
          last = i;
          break;
        }
      // A range that fits between two neighbouring fibres finds first above last and counts as no
      // range. With spacing 3.3 the fibres are 2.12 apart, at 0.3, 2.42 and so on, so the range
      // 1..2 gives first = 1 and last = 0.
      const bool expected = first >= 0 && last >= 0 && last >= first;
      int f = -7, l = -7;
      ASSERT_EQ(set.FibreRange({a, b}, f, l), expected) << a << " " << b;
      if (expected) {
        EXPECT_EQ(f, first) << a;
        EXPECT_EQ(l, last) << b;
      }
      // When the range misses the spread altogether, the outputs must keep the values they had.
      // For a range that falls between two fibres only the return value is checked.
      if (b < set.spreadLo || a > set.spreadHi) {
        EXPECT_EQ(f, -7);
      }

      // Cells are numbered by their lower fibre, so n fibres make n - 1 cells. A value below the
      // spread gives -1, while the upper limit and anything beyond it give the last cell, n - 2.
      int below = -1;
      for (int k = 0; k + 1 < n; ++k)
        if (set.GetFibreCoordinate(k) <= a) below = k;
      if (a > set.spreadHi) below = n - 2;
      EXPECT_EQ(set.CellBelow(a), below) << a;

      // Rounds the position, measured in fibre gaps, to the closest index and clamps it, so values
      // outside the spread give an end fibre. For spacing 3.3 and a = 2 this is 1.7 / 10.6 * 5 +
      // 0.5 = 1.30, hence fibre 1.
      int nearest = std::clamp(int(std::trunc((a - set.spreadLo) / (set.spreadHi - set.spreadLo) * (n - 1) + 0.5)),
                               0, n - 1);
      EXPECT_EQ(set.NearestFibre(a), nearest);
    }
    EXPECT_EQ(set.CellBelow(set.GetFibreCoordinate(3)), 3);
    EXPECT_EQ(set.CellBelow(set.spreadHi), n - 2);
  }
}

TEST(WeaveFibre, CoverTestsAndUnionKeepsTheContactAlreadyThere) {
  CWeaveFibre fibre;
  CWeaveInterval a = CWeaveInterval::Plain(1, 2);
  a.hiContact = {1.5f, 7};
  EXPECT_TRUE(fibre.AddInterval(a));
  CWeaveInterval b = CWeaveInterval::Plain(2, 3);
  b.loContact = {2.5f, 9};
  b.hiContact = {0.5f, 11};
  // The union takes its upper end from the new interval, and the contact at that end comes along:
  // code 11 replaces code 7.
  EXPECT_TRUE(fibre.AddInterval(b));  // touching: one interval
  ASSERT_EQ(SpansOf(fibre), (Spans{{1, 3}}));
  EXPECT_EQ(fibre.intervals[0].hiContact.code, 11u);
  CWeaveInterval c = CWeaveInterval::Plain(1, 2.5f);
  c.loContact = {3.5f, 13};
  // The range 1..2.5 already lies inside 1..3, so nothing is added and the result is false. Its
  // lower end coincides with the existing one, yet its contact 13 is dropped.
  EXPECT_FALSE(fibre.AddInterval(c));
  EXPECT_EQ(fibre.intervals[0].loContact.code, CWeaveInterval::kNoContact);
  fibre.AddInterval(CWeaveInterval::Plain(5, 6));
  struct Probe {
    float a, b;
    bool point, range;
  };
  // Interval ends count as covered. A range needs one interval that holds all of it: 2.5..5.5 has
  // both ends covered, but fails because of the gap from 3 to 5. The point column tests only the
  // first number.
  for (const Probe p : {Probe{1, 1, true, true}, Probe{3, 3, true, true}, Probe{4, 4, false, false},
                        Probe{1.5f, 2.5f, true, true}, Probe{2.5f, 5.5f, true, false}, Probe{0.9f, 2, false, false},
                        Probe{5, 6, true, true}, Probe{6.1f, 7, false, false}}) {
    EXPECT_EQ(fibre.CoversPoint(p.a), p.point) << p.a;
    EXPECT_EQ(fibre.CoversRange(p.a, p.b), p.range) << p.a << " " << p.b;
  }
}

TEST(WeaveFibre, InvertWithinTheExtent) {
  struct Case {
    const char* name;
    Spans before, after;
  };
  // Each gap between intervals becomes an interval, and a gap of no length at the extent's ends is
  // left out: {0, 3} gives only {3, 10}, without a leftover {0, 0}.
  const Case cases[] = {
      {"empty", {}, {{0, 10}}},
      {"from the start", {{0, 3}}, {{3, 10}}},
      {"to the end", {{4, 10}}, {{0, 4}}},
      {"whole", {{0, 10}}, {}},
      {"inside", {{2, 3}, {5, 6}}, {{0, 2}, {3, 5}, {6, 10}}},
      {"both ends", {{0, 1}, {4, 5}, {9, 10}}, {{1, 4}, {5, 9}}},
  };
  const CWeaveInterval full = CWeaveInterval::Plain(0, 10);
  for (const Case& c : cases) {
    for (const bool mark : {false, true}) {
      CWeaveFibre fibre;
      SetSpans(fibre, c.before);
      // A value other than zero, so that the check below shows inversion starting its intervals
      // with fresh cell numbers instead of carrying the old ones over.
      for (CWeaveInterval& i : fibre.intervals) i.loCell = i.hiCell = 3;
      fibre.Invert(full, mark);
      EXPECT_EQ(SpansOf(fibre), c.after) << c.name;
      for (const CWeaveInterval& i : fibre.intervals) {
        // Ends on the extent carry no contact; interior ends count as contacts only when marked.
        const bool loInterior = i.lo != 0, hiInterior = i.hi != 10;
        EXPECT_EQ((i.loContact.code & CWeaveInterval::kNoContact) == 0, mark && loInterior) << c.name;
        EXPECT_EQ((i.hiContact.code & CWeaveInterval::kNoContact) == 0, mark && hiInterior) << c.name;
        EXPECT_EQ(i.loCell, 0);
        EXPECT_EQ(i.loMark, -1);
      }
    }
  }
}

// Away from interval ends, an inverted weave covers exactly where it did not; its upper border fibres, free
// before, end up covered whole by the border completion.
TEST(WeaveCombine, InvertCoversTheComplement) {
  CWeave weave = Square(10, 1);
  std::mt19937 random(3);
  std::uniform_real_distribution<float> where(0.0f, 10.0f);
  for (CWeaveFibreSet& family : weave.families)
    for (int i = 0; i < family.count; ++i)
      for (int k = 0; k < 3; ++k) {
        const float a = where(random), b = where(random);
        family[i].AddInterval(CWeaveInterval::Plain(std::min(a, b), std::max(a, b)));
      }
  // Inversion works in place, so the coverage before it has to be copied to compare against.
  const CWeave before = weave;
  weave.Invert(false);
  // Intervals include their ends, so a point exactly on one is covered both before and after;
  // random samples practically never land there. They also run one unit past the square on both
  // sides, where no interval was placed.
  std::uniform_real_distribution<float> sample(-1.0f, 11.0f);
  for (int f = 0; f < 2; ++f) {
    const CWeaveFibreSet& set = weave.families[f];
    for (int i = 0; i < set.count; ++i) {
      for (int k = 0; k < 200; ++k) {
        const float x = sample(random);
        const bool expected = i == set.count - 1 || !before.families[f][i].CoversPoint(x);
        EXPECT_EQ(set[i].CoversPoint(x), expected) << f << " " << i << " " << x;
      }
    }
  }
}

TEST(WeaveNormalise, CompletesOnlyTheUpperBorders) {
  for (const bool upper : {true, false}) {
    CWeave weave = Square(4, 1);
    CWeaveFibreSet& f0 = weave.families[0];
    CWeaveFibreSet& f1 = weave.families[1];
    // The extent of family 0 is where the outermost fibres of family 1 lie, so these zero-length
    // intervals sit exactly on the crossings with one border fibre.
    const float at = upper ? f0.extentHi : f0.extentLo;
    for (int i = 0; i < f0.count; ++i) f0[i].AddInterval(CWeaveInterval::Plain(at, at));
    weave.Normalise();
    const CWeaveFibre& border = f1[upper ? f1.count - 1 : 0];
    if (upper) {
      EXPECT_EQ(SpansOf(border), (Spans{{f1.extentLo, f1.extentHi}}));
    } else {
      // Reconciled crossings only: every family-0 point on this border, no full interval.
      EXPECT_EQ(border.intervals.size(), static_cast<size_t>(f0.count));
    }
  }
}

TEST(WeaveNormalise, MergesExactlyTouchingIntervals) {
  CWeave weave = Square(4, 1);
  CWeaveFibre& fibre = weave.families[0][2];
  fibre.intervals = {CWeaveInterval::Plain(1, 2), CWeaveInterval::Plain(2, 2.5f), CWeaveInterval::Plain(2.5f, 2.75f)};
  CWeaveFibre& other = weave.families[0][3];
  // Merging allows no tolerance: a gap of 0.0001 keeps two intervals apart.
  other.intervals = {CWeaveInterval::Plain(1, 2), CWeaveInterval::Plain(2.0001f, 3)};
  weave.Normalise();
  EXPECT_EQ(SpansOf(fibre), (Spans{{1, 2.75f}}));
  EXPECT_EQ(SpansOf(other), (Spans{{1, 2}, {2.0001f, 3}}));
}

TEST(WeaveNormalise, ReconcilesBorderCrossings) {
  CWeave weave = Square(4, 1);
  CWeaveFibreSet& f0 = weave.families[0];
  CWeaveFibreSet& f1 = weave.families[1];
  // Family-0 fibre 2 covers the crossing with the first family-1 fibre; that fibre does not.
  f0[2].AddInterval(CWeaveInterval::Plain(f1[0].coordinate - 0.25f, f1[0].coordinate + 0.25f));
  // The last family-1 fibre covers the crossing with family-0 fibre 3, which does not.
  f1[f1.count - 1].AddInterval(CWeaveInterval::Plain(f0[3].coordinate, f0[3].coordinate + 0.5f));
  // An inner crossing is left alone.
  f0[2].AddInterval(CWeaveInterval::Plain(f1[2].coordinate, f1[2].coordinate));
  weave.Normalise();
  // Reconciling adds only the crossing point, as an interval of no length; the half-unit stretch
  // on the other fibre is not carried over.
  EXPECT_EQ(SpansOf(f1[0]), (Spans{{f0[2].coordinate, f0[2].coordinate}}));
  EXPECT_TRUE(f0[3].CoversPoint(f1[f1.count - 1].coordinate));
  EXPECT_TRUE(f1[2].intervals.empty());
}

TEST(WeaveCombine, CopySetupGivesTheLayoutWithoutIntervals) {
  // The values set on the source differ from the defaults of an empty weave, so a setting left
  // uncopied would show up.
  CWeave source = Square(6, 0.5f);
  source.cutter = CCutterShape(3, 1);
  source.zLevel = 2.5;
  source.chordTolerance = 0.01;
  source.upward = true;
  source.box = CBox3f(CVector3f(1, 1, 1), CVector3f(2, 2, 2));
  source.families[0][4].AddInterval(CWeaveInterval::Plain(1, 2));
  CWeave copy;
  copy.CopySetup(source);
  EXPECT_TRUE(copy.SameLayout(source));
  EXPECT_EQ(copy.cutter.kind, CCutterShape::CornerRadiused);
  EXPECT_EQ(copy.cutter.profileTable, source.cutter.profileTable);
  EXPECT_EQ(copy.zLevel, 2.5);
  EXPECT_EQ(copy.chordTolerance, 0.01);
  EXPECT_TRUE(copy.upward);
  EXPECT_EQ(copy.box, source.box);
  for (const CWeaveFibreSet& f : copy.families)
    for (int i = 0; i < f.count; ++i) EXPECT_TRUE(f[i].intervals.empty());
}

// Weaves of different fibre counts combine over the fibres both have.
TEST(WeaveCombine, CopyAndUniteUseTheFibresBothHave) {
  CWeave small = Square(4, 1), large = Square(8, 1);
  ASSERT_LT(small.families[0].count, large.families[0].count);
  for (CWeaveFibreSet& f : large.families)
    for (int i = 0; i < f.count; ++i) f[i].AddInterval(CWeaveInterval::Plain(float(i), float(i) + 0.5f));
  for (CWeave* target : {&small}) {
    // The target has no intervals, so copying and uniting must give the same result here. Both
    // stop at the target's own fibre count.
    CWeave a = *target, b = *target;
    a.CopyCoverage(large);
    b.UniteWith(large);
    for (int f = 0; f < 2; ++f)
      for (int i = 0; i < a.families[f].count; ++i) {
        EXPECT_EQ(SpansOf(a.families[f][i]), (Spans{{float(i), float(i) + 0.5f}}));
        EXPECT_EQ(SpansOf(b.families[f][i]), (Spans{{float(i), float(i) + 0.5f}}));
      }
  }
  // The larger weave takes what the smaller has and keeps the rest.
  CWeave big = Square(8, 1);
  CWeave few = Square(4, 1);
  few.families[1][1].AddInterval(CWeaveInterval::Plain(0, 1));
  big.families[1][9].AddInterval(CWeaveInterval::Plain(2, 3));
  big.UniteWith(few);
  EXPECT_EQ(SpansOf(big.families[1][1]), (Spans{{0, 1}}));
  EXPECT_EQ(SpansOf(big.families[1][9]), (Spans{{2, 3}}));
  // Clearing empties the fibres but keeps them in place, so they can still be indexed afterwards.
  big.ClearIntervals();
  EXPECT_TRUE(big.families[1][9].intervals.empty());
}

}  // namespace
