#pragma once
// The strategy guard's runner: the main program's macros of a strategy run through `entry` on a model written
// as STL, their streams joined and judged from outside (StrategyJudge.h) against the model's triangles.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "StrategyJudge.h"
#include "StrategyModels.h"
#include "abi/EntryAbi.h"
#include "Entry/KernelEntry.h"
#include "tests/support/TempFolder.h"

namespace strategy_guard {

// The main program's macros, as it writes them.
inline const std::filesystem::path kMacroFolder =
    std::filesystem::path(MILLROOK_SOURCE_DIR) / "tests" / "data" / "main" / "macros";

using strategy_judge::Move;
using strategy_models::Triangle;

inline constexpr const char* kMacroModelPath = "/home/user/.local/share/Quarrow/temp.stl";

struct Stream {
  std::vector<Move> moves;
  std::vector<std::int32_t> statuses;
  bool ended = false;
};
inline Stream stream;
inline bool pendingBreak = false;

inline CVector3d Read3(const void* payload, int offset) {
  double v[3];
  std::memcpy(v, static_cast<const char*>(payload) + offset, sizeof v);
  return {v[0], v[1], v[2]};
}

inline void Collect(int code, void* payload) {
  if (code == CallbackCode::Status) {
    std::int32_t status = 0;
    std::memcpy(&status, static_cast<const char*>(payload) + 4, sizeof status);
    stream.statuses.push_back(status);
  } else if (code == CallbackCode::RapidBreak) {
    pendingBreak = true;
  } else if (code == CallbackCode::ToolpathEnd) {
    stream.ended = true;
  } else if (code == CallbackCode::Point || code == CallbackCode::Arc) {
    Move m;
    m.arc = code == CallbackCode::Arc;
    m.broken = pendingBreak;
    pendingBreak = false;
    if (m.arc) {
      m.centre = Read3(payload, 0);
      std::memcpy(&m.radius, static_cast<const char*>(payload) + 24, sizeof m.radius);
      m.normal = Read3(payload, 32);
      m.start = Read3(payload, 56);
      m.end = Read3(payload, 80);
      std::memcpy(&m.feed, static_cast<const char*>(payload) + 104, sizeof m.feed);
    } else {
      m.end = Read3(payload, 0);
      std::memcpy(&m.feed, static_cast<const char*>(payload) + 24, sizeof m.feed);
    }
    stream.moves.push_back(m);
  }
}

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Where the quoted items of the "[s: ...]" list that starts at `open` lie: (first character, length) each.
inline std::vector<std::pair<std::size_t, std::size_t>> QuotedItems(const std::string& text, std::size_t open) {
  std::vector<std::pair<std::size_t, std::size_t>> items;
  const std::size_t close = text.find(']', open);
  for (std::size_t q = text.find('"', open); q < close; q = text.find('"', q)) {
    const std::size_t end = text.find('"', q + 1);
    items.emplace_back(q + 1, end - q - 1);
    q = end + 1;
  }
  return items;
}

// Where a plan parameter's value lies in the macro: its place in a names list, the same place in the values
// list after it.
inline std::optional<std::pair<std::size_t, std::size_t>> MacroValueAt(const std::string& macro, const std::string& name) {
  const std::size_t at = macro.find('"' + name + '"');
  if (at == std::string::npos) return std::nullopt;
  const auto names = QuotedItems(macro, macro.rfind("[s:", at));
  std::size_t index = 0;
  while (index < names.size() && names[index].first != at + 1) ++index;
  const auto values = QuotedItems(macro, macro.find("[s:", macro.find(']', at)));
  if (index >= values.size()) return std::nullopt;
  return values[index];
}

inline double MacroValue(const std::string& macro, const std::string& name, double otherwise) {
  const auto at = MacroValueAt(macro, name);
  return at ? std::stod(macro.substr(at->first, at->second)) : otherwise;
}

struct Strategy {
  const char* macro;
  // Whether a toolpath is owed on a model that has the strategy's features in its z range.
  bool owesToolpath;
  double stockTolerance;
  // The macros run after the first, for a strategy the main program computes in several kernel runs.
  std::vector<const char*> further = {};
};

inline void PrintTo(const Strategy& strategy, std::ostream* os) { *os << strategy.macro; }

// The strategy's name in a test's: temp_X.mco, or temp_X1.mco for the first of several, is X.
inline std::string StrategyName(const Strategy& strategy) {
  std::string macro = strategy.macro;
  macro = macro.substr(5, macro.size() - 9);
  if (!strategy.further.empty()) macro.pop_back();
  return macro;
}

// Every strategy keeps its thickness within 0.02, area clearance as well as the finishing strategies.
inline const Strategy kStrategies[] = {
    {"temp_AreaClear.mco", true, 0.02}, {"temp_Horizontal.mco", true, 0.02},
    {"temp_Raster.mco", true, 0.02},         {"temp_BaseRaster.mco", false, 0.02},
    {"temp_Spiral.mco", true, 0.02},         {"temp_WaterLine.mco", true, 0.02},
    {"temp_ConstStepover.mco", true, 0.02},  {"temp_CornerOffset.mco", true, 0.02},
    {"temp_Pencil.mco", true, 0.02},         {"temp_ParallelPencil.mco", true, 0.02},
    {"temp_RasterRoughing0.mco", true, 0.02, {"temp_RasterRoughing1.mco", "temp_RasterRoughing2.mco",
                                              "temp_RasterRoughing3.mco"}},
    {"temp_Combi1.mco", true, 0.02, {"temp_Combi2.mco"}},
};

struct StrategyRun {
  strategy_judge::Verdict verdict;
  bool computed = false;
  std::string failure;
};

// The macros run in turn, their streams joined as the main program appends them to one plan; each later
// run starts from wherever the machine stands.
// The model file is the kernel's to read; the triangles are what the moves are judged against.
inline StrategyRun RunMacrosOnFile(const std::vector<std::string>& macros, const std::filesystem::path& model,
                            const std::vector<Triangle>& triangles, double stockTolerance, double thinAllowed,
                            TempFolder& folder) {
  stream = Stream();
  StrategyRun run;
  for (std::string macro : macros) {
    macro.replace(macro.find(kMacroModelPath), std::strlen(kMacroModelPath), model.string());
    const std::filesystem::path path = folder.Write("temp.mco", macro);
    stream.ended = false;
    pendingBreak = true;
    const std::string narrow = path.string();
    const std::u16string wide(narrow.begin(), narrow.end());
    entry(wide.c_str(), Collect);
    if (!stream.statuses.empty()) {
      run.failure = "the kernel reported status " + std::to_string(stream.statuses.front());
      return run;
    }
    if (!stream.ended) return run;
  }
  if (!stream.moves.empty()) stream.moves.front().broken = false;
  run.computed = true;
  const std::string& macro = macros.front();
  strategy_judge::JudgeSettings settings;
  settings.cutter = {MacroValue(macro, "ToolCutterDiameter", 0.0) / 2.0, MacroValue(macro, "ToolCornerRadius", 0.0)};
  settings.thickness = MacroValue(macro, "ToolThickness", 0.0);
  settings.safeZ = MacroValue(macro, "LinkSafeZ", 0.0);
  settings.xLo = MacroValue(macro, "XMin", settings.xLo), settings.xHi = MacroValue(macro, "XMax", settings.xHi);
  settings.yLo = MacroValue(macro, "YMin", settings.yLo), settings.yHi = MacroValue(macro, "YMax", settings.yHi);
  settings.stockTolerance = stockTolerance;
  settings.thinAllowed = thinAllowed;
  run.verdict = strategy_judge::Judge(triangles, settings).Run(stream.moves);
  return run;
}

inline StrategyRun RunMacros(const std::vector<std::string>& macros, const std::vector<Triangle>& triangles,
                      double stockTolerance, double thinAllowed) {
  TempFolder folder;
  const std::filesystem::path model = folder / "temp.stl";
  strategy_models::WriteBinaryStl(model, triangles);
  return RunMacrosOnFile(macros, model, triangles, stockTolerance, thinAllowed, folder);
}

inline void ExpectSound(const StrategyRun& run, bool owesToolpath) {
  const strategy_judge::Verdict& v = run.verdict;
  std::printf("verdict: %s\n", v.Describe().c_str());  // the figures of every run, passed or not
  SCOPED_TRACE(v.Describe());
  EXPECT_TRUE(run.computed) << "the toolpath was not streamed to its end";
  EXPECT_EQ(v.gouges, 0) << "the cutter cuts into the part";
  EXPECT_EQ(v.thin, 0) << "less than the thickness is left";
  EXPECT_FALSE(v.startsWithFeedAboveSafe) << "the program begins with a feed above its safe height";
  EXPECT_EQ(v.feedsAboveSafe, 0) << "a feed runs above the safe height";
  EXPECT_EQ(v.feedsOutside, 0) << "a feed runs farther than the cutter's radius and the thickness beyond the bounds";
  if (owesToolpath) {
    EXPECT_GT(v.cuttingMoves, 0) << "an empty toolpath";
  }
}

// The cutter shapes a plan is given: the macro's tool with its corner radius set to that of the shape (the main
// program writes ball and flat tools; the kernel takes any corner radius).
struct CutterShape {
  const char* name;
  const char* cornerRadius;
};
inline void PrintTo(const CutterShape& shape, std::ostream* os) { *os << shape.name; }

inline const CutterShape kCutterShapes[] = {{"Ball", "3.0000"}, {"Flat", "0.0000"}, {"BullNose", "1.0000"}};

// The macro with a plan parameter's value replaced, where it has that parameter.
inline std::string WithValue(std::string macro, const std::string& name, const char* value) {
  const auto at = MacroValueAt(macro, name);
  if (at) macro.replace(at->first, at->second, value);
  return macro;
}

// The macro with the tool's corner radius replaced.
inline std::string WithCornerRadius(const std::string& macro, const char* cornerRadius) {
  return WithValue(macro, "ToolCornerRadius", cornerRadius);
}

}  // namespace strategy_guard
