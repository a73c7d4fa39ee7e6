// Every strategy macro exactly as the main program writes it, run through `entry` on models made here, and
// its streamed toolpath judged from outside (StrategyJudge.h): no gouge beyond 0.03 mm, no stock thinner than
// the plan's thickness by more than its tolerance, no feed above the safe height or farther beyond the plan's
// bounds than the cutter's radius and the thickness, and a toolpath where the model has what the strategy
// machines. A strategy whose plans are not built yet ends with the kernel's status and is skipped; once it
// computes it is judged like the others.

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

#include "PeerTriangulation.h"
#include "StrategyJudge.h"
#include "PencilModels.h"
#include "StrategyModels.h"
#include "abi/EntryAbi.h"
#include "Entry/KernelEntry.h"
#include "tests/Formats/IGES/Evaluators/IGESNurbsPart.h"
#include "tests/support/TempFolder.h"

namespace {

using strategy_judge::Move;
using strategy_models::Triangle;

const std::filesystem::path kSource = MILLROOK_SOURCE_DIR;
constexpr const char* kMacroModelPath = "/home/user/.local/share/Quarrow/temp.stl";

struct Stream {
  std::vector<Move> moves;
  std::vector<std::int32_t> statuses;
  bool ended = false;
};
Stream stream;
bool pendingBreak = false;

CVector3d Read3(const void* payload, int offset) {
  double v[3];
  std::memcpy(v, static_cast<const char*>(payload) + offset, sizeof v);
  return {v[0], v[1], v[2]};
}

void Collect(int code, void* payload) {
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

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Where the quoted items of the "[s: ...]" list that starts at `open` lie: (first character, length) each.
std::vector<std::pair<std::size_t, std::size_t>> QuotedItems(const std::string& text, std::size_t open) {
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
std::optional<std::pair<std::size_t, std::size_t>> MacroValueAt(const std::string& macro, const std::string& name) {
  const std::size_t at = macro.find('"' + name + '"');
  if (at == std::string::npos) return std::nullopt;
  const auto names = QuotedItems(macro, macro.rfind("[s:", at));
  std::size_t index = 0;
  while (index < names.size() && names[index].first != at + 1) ++index;
  const auto values = QuotedItems(macro, macro.find("[s:", macro.find(']', at)));
  if (index >= values.size()) return std::nullopt;
  return values[index];
}

double MacroValue(const std::string& macro, const std::string& name, double otherwise) {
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

struct Model {
  const char* name;
  std::vector<Triangle> (*make)();
};

void PrintTo(const Strategy& strategy, std::ostream* os) { *os << strategy.macro; }
void PrintTo(const Model& model, std::ostream* os) { *os << model.name; }

std::vector<Triangle> BundledBlock() {
  return strategy_models::PlacedInBillet(strategy_models::ReadBinaryStl(kSource / "examples" / "stepped_block.stl"));
}

const Model kModels[] = {
    {"SteppedBlockWithPocket", strategy_models::SteppedBlockWithPocket},
    {"HemisphereOnPlate", strategy_models::HemisphereOnPlate},
    {"SineReliefWithBoss", strategy_models::SineReliefWithBoss},
    {"SteppedBlockTurnedOverByTurns", strategy_models::SteppedBlockTurnedOverByTurns},
    {"WheelInFrame", strategy_models::WheelInFrame},
    {"NarrowLedge", strategy_models::NarrowLedge},
    {"SmallPitInBlock", strategy_models::SmallPitInBlock},
    {"SmallFlatsOnPosts", strategy_models::SmallFlatsOnPosts},
};

// Every strategy keeps its thickness within 0.02, area clearance as well as the finishing strategies.
const Strategy kStrategies[] = {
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
StrategyRun RunMacrosOnFile(const std::vector<std::string>& macros, const std::filesystem::path& model,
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

StrategyRun RunMacros(const std::vector<std::string>& macros, const std::vector<Triangle>& triangles,
                      double stockTolerance, double thinAllowed) {
  TempFolder folder;
  const std::filesystem::path model = folder / "temp.stl";
  strategy_models::WriteBinaryStl(model, triangles);
  return RunMacrosOnFile(macros, model, triangles, stockTolerance, thinAllowed, folder);
}

void ExpectSound(const StrategyRun& run, bool owesToolpath) {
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
void PrintTo(const CutterShape& shape, std::ostream* os) { *os << shape.name; }

const CutterShape kCutterShapes[] = {{"Ball", "3.0000"}, {"Flat", "0.0000"}, {"BullNose", "1.0000"}};

// The macro with the tool's corner radius replaced.
std::string WithCornerRadius(std::string macro, const char* cornerRadius) {
  const auto at = MacroValueAt(macro, "ToolCornerRadius");
  if (at) macro.replace(at->first, at->second, cornerRadius);
  return macro;
}

class StrategyGuard : public ::testing::TestWithParam<std::tuple<Strategy, Model, CutterShape>> {};

TEST_P(StrategyGuard, KeepsItsStockAndNeverCutsThePart) {
  const auto& [strategy, model, shape] = GetParam();
  const std::filesystem::path folder = kSource / "tests" / "data" / "main" / "macros";
  std::vector<std::string> macros = {WithCornerRadius(ReadText(folder / strategy.macro), shape.cornerRadius)};
  for (const char* further : strategy.further)
    macros.push_back(WithCornerRadius(ReadText(folder / further), shape.cornerRadius));
  const StrategyRun run = RunMacros(macros, model.make(), strategy.stockTolerance, strategy.stockTolerance);
  ASSERT_TRUE(run.failure.empty()) << run.failure;
  ExpectSound(run, strategy.owesToolpath);
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<Strategy, Model, CutterShape>>& info) {
  std::string macro = std::get<0>(info.param).macro;
  macro = macro.substr(5, macro.size() - 9);  // temp_X.mco
  if (!std::get<0>(info.param).further.empty()) macro.pop_back();  // temp_X1.mco: the first of several
  return macro + "_" + std::get<1>(info.param).name + "_" + std::get<2>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Macros, StrategyGuard,
                         ::testing::Combine(::testing::ValuesIn(kStrategies), ::testing::ValuesIn(kModels),
                                            ::testing::ValuesIn(kCutterShapes)),
                         CaseName);

// Area clearance on an IGES part of trimmed NURBS surfaces, read and tessellated by the kernel itself, judged
// over Open CASCADE's triangulation of the same file: the plate's sheet edges and hole rims are where the
// thickness has to hold as a rounded offset.
class StrategyGuardOnCadPart : public ::testing::TestWithParam<CutterShape> {};

TEST_P(StrategyGuardOnCadPart, AreaClearanceKeepsItsStockOverThePeersTriangulation) {
#ifndef MILLROOK_HAVE_OCCT
  GTEST_SKIP() << "Open CASCADE is not installed";
#else
  TempFolder folder;
  const std::filesystem::path model = folder / "part.igs";
  // Placed with its top at the billet's top.
  std::ofstream(model, std::ios::binary) << iges_testing::nurbs_part::NurbsPart(-4.5).Text();
  const std::vector<Triangle> peer = peer_triangulation::IgesTriangles(model.string(), 0.002);
  ASSERT_GT(peer.size(), 1000u);
  const std::filesystem::path folderOfMacros = kSource / "tests" / "data" / "main" / "macros";
  const std::string macro = WithCornerRadius(ReadText(folderOfMacros / "temp_AreaClear.mco"), GetParam().cornerRadius);
  // The kernel's tessellation is within 0.02 of the surfaces, the peer's within 0.002: the stock may lack that
  // much and a little more (0.0195 at worst on this part), no more.
  const StrategyRun run = RunMacrosOnFile({macro}, model, peer, 0.03, 0.03, folder);
  ASSERT_TRUE(run.failure.empty()) << run.failure;
  ExpectSound(run, true);
#endif
}

INSTANTIATE_TEST_SUITE_P(Shapes, StrategyGuardOnCadPart, ::testing::ValuesIn(kCutterShapes),
                         [](const auto& info) { return std::string(info.param.name); });

// Constant stepover on the bundled model placed in the billet, over the stepovers users pick.
class ConstantStepoverOnBundledModel : public ::testing::TestWithParam<const char*> {};

TEST_P(ConstantStepoverOnBundledModel, ComputesAndKeepsItsStock) {
  std::string macro = ReadText(kSource / "tests" / "data" / "main" / "macros" / "temp_ConstStepover.mco");
  const auto stepover = MacroValueAt(macro, "MachConstStepoverHorizontal");
  ASSERT_TRUE(stepover);
  macro.replace(stepover->first, stepover->second, GetParam());
  const StrategyRun run = RunMacros({macro}, BundledBlock(), 0.02, 0.02);
  ASSERT_TRUE(run.failure.empty()) << run.failure;
  ExpectSound(run, true);
}

INSTANTIATE_TEST_SUITE_P(Stepovers, ConstantStepoverOnBundledModel,
                         ::testing::Values("0.3", "0.5", "0.6", "0.8", "1.0", "1.2", "1.5", "2.0", "2.5", "3.0"),
                         [](const auto& info) {
                           std::string name = info.param;
                           name.replace(name.find('.'), 1, "_");
                           return name;
                         });

// The three pencil strategies end to end, on the bundled model placed in the billet and on a round pocket with
// a floor fillet tighter than the ball and an island: each streams a complete toolpath whose every cutting move
// keeps above where the cutter rests, probed every 0.05 mm, within 0.001 (what the builder's thinning leaves).
class PencilStrategiesEndToEnd : public ::testing::TestWithParam<std::tuple<const char*, Model>> {};

TEST_P(PencilStrategiesEndToEnd, StreamsALinkedToolpathThatNeverCutsThePart) {
  const auto& [macroName, model] = GetParam();
  const std::string macro = ReadText(kSource / "tests" / "data" / "main" / "macros" / macroName);
  const std::vector<Triangle> triangles = model.make();
  const StrategyRun run = RunMacros({macro}, triangles, 0.02, 1e30);
  ASSERT_TRUE(run.failure.empty()) << run.failure;
  EXPECT_TRUE(run.computed);
  EXPECT_GT(run.verdict.cuttingMoves, 0);
  // Every cutting move, from where the move before it ended, against the cutter as the macro gives it.
  strategy_judge::JudgeSettings strict;
  strict.cutter = {MacroValue(macro, "ToolCutterDiameter", 0.0) / 2.0, MacroValue(macro, "ToolCornerRadius", 0.0)};
  strict.gougeTolerance = 1e-3;
  strict.step = 0.05;
  const strategy_judge::Judge judge(triangles, strict);
  for (std::size_t i = 1; i < stream.moves.size(); ++i) {
    if (stream.moves[i].feed != 2) continue;
    Move from = stream.moves[i - 1];
    from.broken = true;
    from.arc = false;
    const strategy_judge::Verdict v = judge.Run({from, stream.moves[i]});
    EXPECT_EQ(v.gouges, 0) << "cutting move " << i << ": " << v.Describe();
  }
  if (std::string(macroName) == "temp_Pencil.mco" && std::string(model.name) == "FilletedPocketWithIsland") {
    // Passes run round the fillet and round the island's foot, where the ball touches floor and wall.
    int fillet = 0, island = 0;
    for (const Move& m : stream.moves) {
      if (m.feed != 2 || std::fabs(m.end.z - pencil_models::kFloor) > 1e-3) continue;
      const double r = std::hypot(m.end.x - pencil_models::kCentreX, m.end.y - pencil_models::kCentreY);
      fillet += std::fabs(r - (pencil_models::kPocketRadius - 3.0)) < 0.05 ? 1 : 0;
      island += std::fabs(r - (pencil_models::kIslandRadius + 3.0)) < 0.05 ? 1 : 0;
    }
    EXPECT_GT(fillet, 20);
    EXPECT_GT(island, 20);
  }
}

const Model kPencilModels[] = {
    {"BundledBlock", BundledBlock},
    {"FilletedPocketWithIsland", pencil_models::FilletedPocketWithIsland},
};

INSTANTIATE_TEST_SUITE_P(Macros, PencilStrategiesEndToEnd,
                         ::testing::Combine(::testing::Values("temp_Pencil.mco", "temp_ParallelPencil.mco",
                                                              "temp_CornerOffset.mco"),
                                            ::testing::ValuesIn(kPencilModels)),
                         [](const auto& info) {
                           std::string macro = std::get<0>(info.param);
                           return macro.substr(5, macro.size() - 9) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
