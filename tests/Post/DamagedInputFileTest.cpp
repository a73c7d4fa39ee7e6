// A model or CL data file damaged part-way through, run through kernel-run up to a posted program: the run fails
// naming the file and the record where the reader met the damage, and nothing read before it is streamed or
// posted, where the part before the damage was machined as the job with exit 0. The whole file still is.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/Post/KernelRunJob.h"

namespace {

namespace fs = std::filesystem;
namespace job = kernel_run_job;
using testing_support::ToolRun;

// `fraction` of the file's bytes, with `overwritten` bytes from there on set to 0xFF when they are not cut.
fs::path Damaged(const TempFolder& folder, const fs::path& whole, double fraction, bool cut, const std::string& name) {
  std::string bytes = job::ReadText(whole);
  const auto at = static_cast<std::size_t>(static_cast<double>(bytes.size()) * fraction);
  if (cut)
    bytes.resize(at);
  else
    for (std::size_t i = at; i < std::min(bytes.size(), at + 64); ++i) bytes[i] = '\xFF';
  return folder.Write(name, bytes);
}

// CL data of the raster example, written by the shipped CL data post.
fs::path ClData(const TempFolder& folder) {
  const fs::path cld = folder.path() / "raster.cld";
  const ToolRun run = job::Run(folder, job::RasterMacro(job::kSource / "examples" / "stepped_block.stl", "2.0000",
                                              job::PostPlan("ekPlan5", "Orvane CLD File", cld) + "return [e: ekPlan5];"));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return cld;
}

// The raster example over the model at `model`, posted to `tape`.
std::string MachinedModel(const fs::path& model, const fs::path& tape) {
  return job::RasterMacro(model, "2.0000", job::PostPlan("ekPlan5", "LinuxCNC", tape) + "return [e: ekPlan5];");
}

// The CL data at `cld` read back and posted to `tape`.
std::string PostedClData(const fs::path& cld, const fs::path& tape) {
  return "entityList main(const entity& ekBoundaryPlan, const entityList& elSelectedPlans)\n{\n"
         "entity ekPlan0 = CreatePlan(5153, [s: ], [e: ], [s: \"FileName\"], [s: " + job::Quoted(cld) + "], false);\n"
         "entity ekPlan1 = CreatePlan(5214, [s: \"MachiningPasses\"], [e: ekPlan0], [s: ], [s: ], false);\n" +
         job::PostPlan("ekPlan1", "LinuxCNC", tape) + "return [e: ekPlan1];\n}\n";
}

struct DamageCase {
  const char* name;
  bool clData;        // CL data read back, else the drilled plate's IGES model machined
  double fraction;    // where the damage starts; 1 for the whole file
  bool cut;           // cut there, else overwritten
  const char* format;
  const char* record;  // the reader's message naming the record
};

class DamagedInputFile : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedInputFile, FailsTheRunNamingTheFileAndPostsNothingOfIt) {
  const DamageCase& c = GetParam();
  TempFolder folder;
  const fs::path whole = c.clData ? ClData(folder) : job::kSource / "examples" / "drilled_plate.igs";
  const bool damaged = c.fraction < 1.0;
  const fs::path input = damaged ? Damaged(folder, whole, c.fraction, c.cut, c.clData ? "damaged.cld" : "damaged.igs")
                                 : whole;
  const fs::path tape = folder.path() / "job.ngc";
  const ToolRun run = job::Run(folder, c.clData ? PostedClData(input, tape) : MachinedModel(input, tape));
  if (!damaged) {
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(fs::exists(tape)) << run.err;
    return;
  }
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_TRUE(std::regex_search(run.err, std::regex(c.record))) << run.err;
  EXPECT_NE(run.err.find(std::string("The ") + c.format + " file " + input.string() +
                         " is damaged or cut short: nothing of it was loaded, so nothing of it is machined."),
            std::string::npos)
      << run.err;
  EXPECT_EQ(run.out.find("\n400 "), std::string::npos) << run.out;
  EXPECT_FALSE(fs::exists(tape));
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedInputFile,
    ::testing::Values(DamageCase{"IgesWhole", false, 1.0, true, "IGES", ""},
                      DamageCase{"IgesCutAtNinetyPercent", false, 0.9, true, "IGES", "Parameter record [0-9]+ does not exist"},
                      DamageCase{"ClDataWhole", true, 1.0, true, "CL data", ""},
                      DamageCase{"ClDataCutInHalf", true, 0.5, true, "CL data", "CLD record [0-9]+: Unexpected end"},
                      DamageCase{"ClDataOverwrittenPartWay", true, 0.6, false, "CL data", "CLD record [0-9]+: "}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
