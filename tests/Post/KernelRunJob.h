#pragma once
// Jobs run through kernel-run with the shipped posts registered: the bundled examples' macros filled in, run
// with a time limit so that a run that hangs fails its test instead of holding the suite.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"
#include "tests/support/ToolRun.h"

namespace kernel_run_job {

namespace fs = std::filesystem;

const fs::path kSource = MILLROOK_SOURCE_DIR;
// Far beyond what the runs take when they end as they should; a run still going then hangs.
constexpr std::chrono::seconds kLimit{60};

inline std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::string Replaced(std::string text, const std::string& what, const std::string& with) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

// A path as a macro gives a string parameter's value: a quoted string inside the list's quotes.
inline std::string Quoted(const fs::path& path) { return "\"\\\"" + path.string() + "\\\"\""; }

// The raster example over `model`, its linking plan `ekPlan5` giving the cutting data a post needs, with
// `stepover` between its passes and `tail` in place of its Post-Processor plan and its return.
inline std::string RasterMacro(const fs::path& model, const std::string& stepover, const std::string& tail) {
  std::string macro = ReadText(kSource / "examples" / "post_raster.mco.in");
  macro = Replaced(macro, "@MODEL@", model.string());
  macro = Replaced(macro, "\"0\", \"2.0000\", \"false\"", "\"0\", \"" + stepover + "\", \"false\"");
  return macro.substr(0, macro.find("// Post-Processor Plan")) + tail + "}\n";
}

// A Post-Processor plan over the linking plan `linking` that writes through `post` into `tape`.
inline std::string PostPlan(const std::string& linking, const std::string& post, const fs::path& tape) {
  return "entity ekPost = CreatePlan(5140, [s: \"PostProcessorToolpathsIn\"], [e: " + linking +
         "], [s: \"PostProcessorName\", \"FileName\"], [s: \"\\\"" + post + "\\\"\", " + Quoted(tape) + "], false);\n";
}

// kernel-run over `macro` with the kernel's messages on standard error, killed once kLimit has passed.
inline testing_support::ToolRun Run(const TempFolder& folder, const std::string& macro,
                                    std::vector<std::string> options = {}) {
  const fs::path path = folder.Write("job.mco", macro);
  options.insert(options.begin(), "--messages");
  options.push_back(path.string());
  return testing_support::RunTool(MILLROOK_KERNEL_RUN, folder, options,
                                  {std::string("MILLROOK_KERNEL_SETTINGS=") + MILLROOK_SETTINGS_FILE}, kLimit);
}

}  // namespace kernel_run_job
