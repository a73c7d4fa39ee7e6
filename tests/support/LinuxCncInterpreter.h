#pragma once
// Runs LinuxCNC's standalone interpreter rs274 (unpacked by scripts/setup.sh into ~/.cache/millrook/linuxcnc)
// on an NC program with a one-tool table, and reads the ends of the moves it interpreted.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Geometry/Coordinates.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ToolRun.h"

namespace linuxcnc {

// The ends of the feed moves (STRAIGHT_FEED and ARC_FEED, in the plane selected) and of the rapid moves.
// exitCode -1: rs274 is not there; -2: it is there but could not be started.
struct Interpretation {
  int exitCode = -1;
  std::string err;
  std::vector<CVector3d> feedEnds, rapidEnds;
  // Every canonical call in order, as rs274 printed it without its line numbers: "STRAIGHT_FEED(1.0000, ...)".
  std::vector<std::string> calls;
  int arcs = 0;
  // The XY-plane arcs and helices: centre, radius and the heights they run between.
  struct Helix {
    double cx, cy, radius, z0, z1;
  };
  std::vector<Helix> helices;

  // On one of the XY arcs or helices (the points a stream gives for a helix's chords lie on it).
  bool OnAHelix(const CVector3d& p, double tolerance) const {
    for (const Helix& h : helices)
      if (std::abs(std::hypot(p.x - h.cx, p.y - h.cy) - h.radius) <= tolerance &&
          p.z >= std::min(h.z0, h.z1) - tolerance && p.z <= std::max(h.z0, h.z1) + tolerance)
        return true;
    return false;
  }
};

inline Interpretation Interpret(const TempFolder& folder, const std::filesystem::path& program,
                                const std::string& toolTable = "T1 P1 D6.000 Z0\nT2 P2 D6.000 Z0\n") {
  namespace fs = std::filesystem;
  Interpretation result;
  const fs::path root = fs::path(std::getenv("HOME") ? std::getenv("HOME") : "/root") / ".cache/millrook/linuxcnc";
  const fs::path rs274 = root / "usr/bin/rs274";
  if (!fs::exists(rs274)) return result;
  const std::string libs = (root / "usr/lib").string() + ":" + (root / "usr/lib/x86_64-linux-gnu").string();
  const fs::path table = folder.Write("tool.tbl", toolTable);
  // rs274 maps its tool table from $HOME/.tool.mmap and truncates that file as it starts, so runs side by side
  // that shared a home ended one another by SIGBUS: each run gets the folder as its home.
  const testing_support::ToolRun run =
      testing_support::RunTool(rs274.string(), folder, {"-g", "-t", table.string(), program.string()},
                               {"LD_LIBRARY_PATH=" + libs, "HOME=" + folder.path().string()});
  result.exitCode = run.exitCode == -1 ? -2 : run.exitCode;
  result.err = run.err;
  std::string plane = "XY";
  double lastZ = 0.0;
  const std::regex call(R"(([A-Z_]+)\(([^)]*)\))");
  std::istringstream lines(run.out);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (!std::regex_search(line, m, call)) continue;
    result.calls.push_back(m[0]);
    const std::string name = m[1];
    std::vector<double> v;
    std::istringstream in(m[2].str());
    for (std::string field; std::getline(in, field, ',');) v.push_back(std::atof(field.c_str()));
    if (name == "SELECT_PLANE") plane = m[2].str().substr(m[2].str().size() - 2);
    if ((name == "STRAIGHT_FEED" || name == "STRAIGHT_TRAVERSE") && v.size() >= 3) {
      (name == "STRAIGHT_FEED" ? result.feedEnds : result.rapidEnds).push_back({v[0], v[1], v[2]});
      lastZ = v[2];
    }
    if (name == "ARC_FEED" && v.size() >= 6) {
      ++result.arcs;
      if (plane == "XY") {
        result.feedEnds.push_back({v[0], v[1], v[5]});
        result.helices.push_back({v[2], v[3], std::hypot(v[0] - v[2], v[1] - v[3]), lastZ, v[5]});
        lastZ = v[5];
      }
      if (plane == "XZ") result.feedEnds.push_back({v[1], v[5], v[0]});
      if (plane == "YZ") result.feedEnds.push_back({v[5], v[0], v[1]});
    }
  }
  return result;
}

}  // namespace linuxcnc
