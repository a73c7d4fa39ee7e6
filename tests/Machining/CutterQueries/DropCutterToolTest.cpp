// The drop-cutter tool end to end: heights against the brute force, the stepped example block, and errors.

#include <gtest/gtest.h>

#ifdef DROP_CUTTER_PATH

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>

#include "Machining/DropCutterOracle.h"
#include "support/TempFolder.h"
#include "support/ToolRun.h"

namespace {

using drop_oracle::Triangle;
using testing_support::RunTool;

// Lays out the binary STL by hand: an 80-byte header, a 32-bit triangle count, then 50 bytes per
// triangle (12 for the normal, 36 for three corners, 2 for the attribute). Each field is written
// on its own because a struct of these members would normally be padded to 52 bytes and shift
// every record after the first.
void WriteBinarySTL(const std::filesystem::path& path, const std::vector<Triangle>& triangles) {
  std::ofstream out(path, std::ios::binary);
  char header[80] = {};
  out.write(header, 80);
  const std::uint32_t count = static_cast<std::uint32_t>(triangles.size());
  out.write(reinterpret_cast<const char*>(&count), 4);
  for (const Triangle& t : triangles) {
    // Left at zero: the brute force works from the corners alone, so the tool has to reach the
    // same heights without help from the normals.
    const float normal[3] = {0, 0, 0};
    out.write(reinterpret_cast<const char*>(normal), 12);
    for (const CVector3f& p : t.p) {
      const float xyz[3] = {p.x, p.y, p.z};
      out.write(reinterpret_cast<const char*>(xyz), 12);
    }
    const std::uint16_t attribute = 0;
    out.write(reinterpret_cast<const char*>(&attribute), 2);
  }
}

// One output line of the tool. On a miss z stays 0 and means nothing, so read miss first.
struct Line {
  double x, y, z;
  bool miss;
};

std::vector<Line> Parse(const std::string& out) {
  std::vector<Line> lines;
  std::istringstream in(out);
  std::string text;
  while (std::getline(in, text)) {
    std::istringstream words(text);
    Line line{};
    std::string z;
    // The third word is read as text since it is either a height or the word miss. A line without
    // a third word makes stod throw, which fails the test instead of passing as height 0.
    words >> line.x >> line.y >> z;
    line.miss = z == "miss";
    if (!line.miss) line.z = std::stod(z);
    lines.push_back(line);
  }
  return lines;
}

std::filesystem::path SteppedBlock() {
  return TestDataFolder().parent_path().parent_path() / "examples" / "stepped_block.stl";
}

TEST(DropCutterTool, HeightsOfAGeneratedMeshEqualTheBruteForce) {
  TempFolder folder;
  const std::vector<Triangle> terrain = drop_oracle::Terrain(12, 24, 9, false, true);
  WriteBinarySTL(folder / "terrain.stl", terrain);
  struct Kind {
    const char* name;
    const char* corner;
    double R, c;
  };
  // The tool takes a diameter, so "6" stands for R = 3. A ball is given corner 0 on the command
  // line, while the brute force needs its corner radius spelled out as c = R = 3.
  for (const Kind& kind : {Kind{"ball", "0", 3, 3}, Kind{"flat", "0", 3, 0}, Kind{"bull", "1", 3, 1}}) {
    SCOPED_TRACE(kind.name);
    const auto run = RunTool(DROP_CUTTER_PATH, folder, {(folder / "terrain.stl").string(), kind.name, "6", kind.corner, "0.7"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::vector<Line> lines = Parse(run.out);
    // Rows from the lowest y, x fastest, every 0.7 while inside the mesh's box.
    const std::size_t perRow = static_cast<std::size_t>(std::floor(24 / 0.7)) + 1;
    // 24 / 0.7 is 34.28, so a row holds 35 points and the whole output 1225 lines.
    ASSERT_EQ(lines.size(), perRow * perRow);
    EXPECT_EQ(lines[1].x, 0.7);
    EXPECT_EQ(lines[perRow].y, 0.7);
    const drop_oracle::Cutter oracle{kind.R, kind.c};
    for (const Line& line : lines) {
      const auto expected = drop_oracle::Drop(oracle, line.x, line.y, terrain);
      // Misses must agree too: a height where the brute force finds nothing fails just as a wrong
      // height does.
      ASSERT_EQ(line.miss, !expected) << line.x << " " << line.y;
      if (expected) {
        ASSERT_NEAR(line.z, *expected, 1e-9) << line.x << " " << line.y;
      }
    }
  }
}

// The lines are formatted in runs of points on several threads: the output is the same at any count, every
// number reads back as the height it was (17 digits), and the brute force holds across the runs' joins.
TEST(DropCutterTool, SameLinesAtEveryThreadCount) {
  TempFolder folder;
  const std::vector<Triangle> terrain = drop_oracle::Terrain(12, 24, 9, false, true);
  WriteBinarySTL(folder / "terrain.stl", terrain);
  std::vector<std::string> outputs;
  for (const char* threads : {"1", "2", "8"}) {
    ::setenv("MILLROOK_THREADS", threads, 1);
    const auto run = RunTool(DROP_CUTTER_PATH, folder, {(folder / "terrain.stl").string(), "ball", "6", "0", "0.15"});
    ::unsetenv("MILLROOK_THREADS");
    // The variable is already unset here, so an assertion that leaves the test early cannot pass
    // the thread count on to later tests.
    ASSERT_EQ(run.exitCode, 0) << run.err;
    outputs.push_back(run.out);
  }
  EXPECT_EQ(outputs[1], outputs[0]);
  EXPECT_EQ(outputs[2], outputs[0]);
  const std::vector<Line> lines = Parse(outputs[0]);
  const std::size_t perRow = static_cast<std::size_t>(std::floor(24 / 0.15)) + 1;
  ASSERT_EQ(lines.size(), perRow * perRow);
  // A row holds 161 points, which gives 25921 lines, enough for several joins at multiples of
  // 4096.
  ASSERT_GT(lines.size(), 3u * 4096u);
  const drop_oracle::Cutter oracle{3, 3};
  // Each window of 12 lines straddles a join: the first covers 4090 to 4101 around 4096, the next
  // 8186 to 8197 around 8192.
  for (std::size_t k = 4090; k < lines.size(); k += 4096)
    for (std::size_t i = k; i < std::min(lines.size(), k + 12); ++i) {
      const auto expected = drop_oracle::Drop(oracle, lines[i].x, lines[i].y, terrain);
      ASSERT_EQ(lines[i].miss, !expected) << i;
      if (expected) {
        ASSERT_NEAR(lines[i].z, *expected, 1e-9) << i;
      }
    }
  EXPECT_EQ(lines[perRow + 1].x, 0.15);
  EXPECT_EQ(lines[perRow + 1].y, 0.15);
}

TEST(DropCutterTool, SteppedBlockLevels) {
  TempFolder folder;
  const double R = 5;
  const auto run = RunTool(DROP_CUTTER_PATH, folder, {SteppedBlock().string(), "flat", "10", "0", "1"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<Line> lines = Parse(run.out);
  ASSERT_FALSE(lines.empty());
  int high = 0, low = 0, top = 0;
  // Positions whose height depends on an edge fall through unchecked: x above 60 up to 65, and
  // those within 20 of (30, 30) except the centre itself. For example, (10, 10) lies 28.3 from the
  // centre and must give 40.
  for (const Line& line : lines) {
    ASSERT_FALSE(line.miss) << line.x << " " << line.y;
    // At exactly 60 + R the rim still touches the upper level's edge, and the drop keeps the higher contact.
    if (line.x > 60 + R) {
      EXPECT_EQ(line.z, 20.0) << line.x << " " << line.y;
      ++low;
    } else if (line.x <= 60 && std::hypot(line.x - 30, line.y - 30) > 15 + R) {
      EXPECT_EQ(line.z, 40.0) << line.x << " " << line.y;
      ++high;
    } else if (line.x == 30 && line.y == 30) {
      EXPECT_EQ(line.z, 55.0);
      ++top;
    }
  }
  // The counts keep the test from passing when the branches above were hardly entered; top also
  // shows that the grid hits (30, 30) exactly once.
  EXPECT_GT(low, 100);
  EXPECT_GT(high, 100);
  EXPECT_EQ(top, 1);
}

TEST(DropCutterTool, RefusesBadArgumentsAndFiles) {
  TempFolder folder;
  const std::string block = SteppedBlock().string();
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
  };
  {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // tool runs.
    std::ofstream(folder / "not.stl") << "this is not a mesh\n";
  }
  // Exit code 2 stands for bad arguments, 1 for a file that cannot be read as a mesh. The bull
  // rows try both ends of the corner range: with diameter 6, a corner of 3 equals the radius and 0
  // leaves no corner, and both are refused.
  const Case cases[] = {
      {{}, 2},
      {{block, "ball", "6", "0"}, 2},
      {{block, "drill", "6", "0", "1"}, 2},
      {{block, "ball", "-6", "0", "1"}, 2},
      {{block, "ball", "6", "0", "0"}, 2},
      {{block, "ball", "6", "1", "1"}, 2},
      {{block, "bull", "6", "3", "1"}, 2},
      {{block, "bull", "6", "0", "1"}, 2},
      {{block, "flat", "six", "0", "1"}, 2},
      {{(folder / "missing.stl").string(), "ball", "6", "0", "1"}, 1},
      {{(folder / "not.stl").string(), "ball", "6", "0", "1"}, 1},
  };
  for (const Case& c : cases) {
    const auto run = RunTool(DROP_CUTTER_PATH, folder, c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments.size();
    // A refused run must leave standard output empty, with its message on the error stream only.
    EXPECT_TRUE(run.out.empty());
    EXPECT_FALSE(run.err.empty());
    if (c.exitCode == 2) {
      EXPECT_NE(run.err.find("usage: drop-cutter"), std::string::npos);
    }
  }
}

}  // namespace

#endif
