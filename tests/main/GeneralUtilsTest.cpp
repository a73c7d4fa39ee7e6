#include "base/GeneralUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "model/OwningList.h"
#include "support/TestFolders.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(CleanPath, CollapsesSeparatorsAndKeepsANetworkPrefix) {
  struct Case {
    const char* path;
    bool add;
    const char* cleaned;
  } cases[] = {
      {"a\\\\b\\\\\\c", false, "a/b/c"}, {"a//b///c", true, "a/b/c/"},  {"a/b/", true, "a/b/"},
      {"\\\\server\\share", false, "//server/share"}, {"", true, ""},  {"/x", false, "/x"},
  };
  for (const Case& c : cases) EXPECT_EQ(CleanedPath(c.path, c.add), QString::fromLatin1(c.cleaned)) << c.path;
}

TEST(ExtractIntegerText, StopsAtTheFirstDecimalMark) {
  EXPECT_EQ(ExtractIntegerText("T12.5"), "12");
  EXPECT_EQ(ExtractIntegerText("-3,7"), "-3");
  EXPECT_EQ(ExtractIntegerText(".5"), "");
}

TEST(Angles, SnapNormaliseAndVectorAngle) {
  EXPECT_EQ(SnapToZero(0.000009), 0);
  EXPECT_EQ(SnapToZero(0.00002), 0.00002);
  EXPECT_EQ(SnapToZero(-0.000009), 0);
  EXPECT_DOUBLE_EQ(VectorAngle(0, -1), 3 * kPi / 2);
  EXPECT_DOUBLE_EQ(VectorAngle(-1, 0), kPi);
  EXPECT_DOUBLE_EQ(VectorAngle(1, -1), 7 * kPi / 4);
  EXPECT_DOUBLE_EQ(VectorAngle(0, 0), kPi / 2);
  EXPECT_DOUBLE_EQ(NormaliseAngle(-kPi / 2), 3 * kPi / 2);
  EXPECT_EQ(SafeArcCos(0.00005), 1.5707963267948966);
  EXPECT_EQ(SafeArcCos(-1.2), 3.1415926535897932385);
  EXPECT_EQ(SafeArcCos(1), 0);
  EXPECT_NEAR(SafeArcCos(-0.5), 2 * kPi / 3, 1e-12);
}

TEST(SegmentTriangleIntersect, VerticalLinesAgainstAFlatTriangle) {
  const TVector3f v1{0, 0, -2}, v2{3, 0, -2}, v3{0, 3, -2};
  TVector3f hit{7, 7, 7};
  EXPECT_TRUE(SegmentTriangleIntersect({1, 1, 10}, {1, 1, 0}, v1, v2, v3, -10, 10, hit));
  EXPECT_FLOAT_EQ(hit.X, 1);
  EXPECT_FLOAT_EQ(hit.Z, -2);
  EXPECT_FALSE(SegmentTriangleIntersect({4, 4, 10}, {4, 4, 0}, v1, v2, v3, -10, 10, hit));
  EXPECT_FALSE(SegmentTriangleIntersect({1, 1, 10}, {1, 1, 0}, v1, v2, v3, -1, 10, hit));  // below the window
  EXPECT_FALSE(SegmentTriangleIntersect({1, 1, 10}, {1, 1, 0}, v1, v2, v3, -10, -3, hit));  // above it
  hit = {7, 7, 7};
  EXPECT_FALSE(SegmentTriangleIntersect({0, 0, 5}, {1, 1, 5}, v1, v2, v3, -10, 10, hit));  // parallel
  EXPECT_EQ(hit, (TVector3f{7, 7, 7}));
  EXPECT_TRUE(SegmentTriangleIntersect({0, 0, 10}, {0, 0, 0}, v1, v2, v3, -10, 10, hit));  // through a vertex
}

TEST(TriangleBounds, ComponentWise) {
  TVector3f min, max;
  TriangleBounds({1, 5, -1}, {-2, 0, 3}, {0, 7, 0}, min, max);
  EXPECT_EQ(min, (TVector3f{-2, 0, -1}));
  EXPECT_EQ(max, (TVector3f{1, 7, 3}));
}

TEST(CanWriteToFile, ReadOnlyFilesAndMissingOnes) {
  TestHome home;
  const QString file = home.Write("plain.txt", "x");
  EXPECT_TRUE(CanWriteToFile(file));
  ::chmod(QFile::encodeName(file).constData(), 0444);
  EXPECT_FALSE(CanWriteToFile(file));
  EXPECT_TRUE(CanWriteToFile(home.Path("not-yet.txt")));
  EXPECT_TRUE(CanWriteToFile(home.Path("missing/folder/not-yet.txt")));
  EXPECT_FALSE(CanWriteToFile(home.Path()));  // a folder is no file
  EXPECT_FALSE(CanWriteToFile({}));
}

TEST(FileLists, MatchingNamesAndMissingCopies) {
  TestHome home;
  home.Write("src/a.ppl", "a");
  home.Write("src/B.PPL", "b");
  home.Write("src/c.txt", "c");
  QDir().mkpath(home.Path("src/sub.ppl"));
  QStringList names;
  AddMatchingFileNames(&names, home.Path("src/*.ppl"));
  names.sort();
  EXPECT_EQ(names, (QStringList{"A.PPL", "B.PPL", "SUB.PPL"}));
  QStringList paths;
  ListMatchingFilePaths(&paths, home.Path("src/*.ppl"), false);
  paths.sort();
  EXPECT_EQ(paths, (QStringList{home.Path("src/B.PPL"), home.Path("src/a.ppl")}));
  home.Write("dst/a.ppl", "kept");
  CopyMissingFiles(paths, home.Path("dst"));
  EXPECT_EQ(ReadBytes(home.Path("dst/a.ppl")), "kept");
  EXPECT_EQ(ReadBytes(home.Path("dst/B.PPL")), "b");
  AddMatchingFileNames(nullptr, home.Path("src/*"));  // no list, nothing happens
}

// A list that records its factory and destruction calls.
class RecordingList : public TQuarrowList<int> {
public:
  ~RecordingList() override { DestroyAll(); }
  void NewItem() override {
    items_.push_back(std::make_unique<int>(++made));
    calls.push_back("new");
  }
  void DestroyItem(int index) override {
    calls.push_back("destroy " + std::to_string(*ItemAt(index)));
    items_.erase(items_.begin() + (index - 1));
  }
  int made = 0;
  std::vector<std::string> calls;
};

TEST(QuarrowList, CountGrowsThroughTheFactoryAndShrinksFromTheEnd) {
  RecordingList list;
  list.SetCount(3);
  list.SetCount(1);
  EXPECT_EQ(list.calls, (std::vector<std::string>{"new", "new", "new", "destroy 3", "destroy 2"}));
  list.SetAllowCountChange(false);
  list.SetCount(4);
  EXPECT_EQ(list.Count(), 1);
}

TEST(QuarrowList, CurrentIndexIsClampedAndReportsTheRequest) {
  RecordingList list;
  list.SetCount(3);
  std::vector<int> reported;
  list.SetOnActiveChange([&](auto*, int index) { reported.push_back(index); });
  list.SetCurrentIndex(5);
  EXPECT_EQ(list.CurrentIndex(), 3);
  list.SetCurrentIndex(0);
  EXPECT_EQ(list.CurrentIndex(), 1);
  list.SetCurrentIndex(1);
  EXPECT_EQ(reported, (std::vector<int>{5, 0}));
}

}  // namespace
