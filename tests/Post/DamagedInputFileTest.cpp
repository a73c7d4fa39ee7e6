// A model or CL data file damaged part-way through, run through kernel-run up to a posted program: the run fails
// naming the file and the record where the reader met the damage, and nothing of the file is streamed or
// posted, where the part before the damage, or every record but the damaged one, was machined as the job with
// exit 0. The whole file still is.

#include <gtest/gtest.h>

#include <cstring>
#include <regex>
#include <string>

#include "tests/Formats/IGES/IGESWriter.h"
#include "tests/Formats/Mesh/MeshFileBytes.h"
#include "tests/Formats/ToolMaker/TMModel.h"
#include "tests/Formats/VDA/VDAModel.h"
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

const fs::path kPlate = job::kSource / "examples" / "drilled_plate.igs";

// The plate with the first line of its first B-spline surface's parameter record begun with values that
// cannot be read.
fs::path PlateWithUnreadableSurface(const TempFolder& folder) {
  std::string bytes = job::ReadText(kPlate);
  std::size_t line = 0;
  while (line < bytes.size() && !(bytes.compare(line, 4, "128,") == 0 && bytes[line + 72] == 'P'))
    line = bytes.find('\n', line) + 1;
  const std::string damage = "128,1.0E99999,ZZZ";
  bytes.replace(line, damage.size(), damage);
  return folder.Write("damaged.igs", bytes);
}

// A sloped B-spline patch and a general note, which the reader keeps as an entity it does not machine.
fs::path PatchWithNote(const TempFolder& folder) {
  iges_testing::File file;
  iges_testing::Entity patch{{}, "128,1,1,1,1,0,0,1,0,0,0.,0.,1.,1.,0.,0.,1.,1.,1.,1.,1.,1.,10.,10.,2.,50.,10.,2.,"
                                 "10.,50.,6.,50.,50.,6.,0.,1.,0.,1.;"};
  patch.directory.type = 128;
  iges_testing::Entity note{{}, "212,1,4,20.,3.,1,0.,0.,0.,10.,10.,0.,4Hnote;"};
  note.directory.type = 212;
  file.entities = {patch, note};
  return folder.Write("patch.igs", file.Text());
}

fs::path Vda(const TempFolder& folder) { return folder.Write("part.vda", vda_testing::ModelText()); }

// The free surface S2's first value unreadable; the face over S1 reads.
fs::path VdaWithUnreadableSurface(const TempFolder& folder) {
  std::string text = vda_testing::ModelText();
  const std::size_t statement = text.find("\nS2 ");
  const std::size_t first = text.find_first_of("0123456789", text.find('/', statement));
  text[first] = 'Z';
  return folder.Write("damaged.vda", text);
}

fs::path ToolMaker(const TempFolder& folder) { return folder.Write("part.dtb", tm_testing::EveryKind().Bytes()); }

// The second item's record placed past the end of the file.
fs::path ToolMakerWithItemOutside(const TempFolder& folder) {
  tm_testing::Database model = tm_testing::EveryKind();
  model.items[1].body.clear();
  std::string bytes = model.Bytes();
  const std::int32_t outside = 0x7ffffff0;
  std::memcpy(bytes.data() + (tm_testing::Database::kDirectoryIndex - 1 + 14) * 4, &outside, 4);
  return folder.Write("damaged.dtb", bytes);
}

std::string RawText() { return mesh_testing::RAWText({{"part", mesh_testing::SteppedGrid(8, 40.0, 5.0)}}); }

fs::path Raw(const TempFolder& folder) { return folder.Write("part.raw", RawText()); }

// A corner in the middle of the grid written with a comma for its decimal point.
fs::path RawWithUnreadableCorner(const TempFolder& folder) {
  std::string text = RawText();
  std::size_t line = text.size() / 2;
  line = text.find('\n', line) + 1;
  text.replace(line, text.find('\n', line) - line, "1,5 2 0");
  return folder.Write("damaged.raw", text);
}

fs::path Plate(const TempFolder&) { return kPlate; }
fs::path PlateCutAtNinetyPercent(const TempFolder& folder) { return Damaged(folder, kPlate, 0.9, true, "damaged.igs"); }
fs::path ClDataWhole(const TempFolder& folder) { return ClData(folder); }
fs::path ClDataCutInHalf(const TempFolder& folder) { return Damaged(folder, ClData(folder), 0.5, true, "damaged.cld"); }
fs::path ClDataOverwrittenPartWay(const TempFolder& folder) {
  return Damaged(folder, ClData(folder), 0.6, false, "damaged.cld");
}

struct DamageCase {
  const char* name;
  fs::path (*input)(const TempFolder&);
  bool clData;         // CL data read back, else a model machined
  const char* format;
  const char* record;  // the reader's message naming the record; empty for a whole file
};

class DamagedInputFile : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedInputFile, FailsTheRunNamingTheFileAndPostsNothingOfIt) {
  const DamageCase& c = GetParam();
  TempFolder folder;
  const fs::path input = c.input(folder);
  const bool damaged = *c.record != '\0';
  const fs::path tape = folder.path() / "job.ngc";
  const ToolRun run = job::Run(folder, c.clData ? PostedClData(input, tape) : MachinedModel(input, tape));
  if (!damaged) {
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("\n400 "), std::string::npos) << run.err;
    EXPECT_TRUE(fs::exists(tape)) << run.err;
    EXPECT_EQ(run.err.find("error:"), std::string::npos) << run.err;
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
    ::testing::Values(
        DamageCase{"IgesWhole", Plate, false, "IGES", ""},
        DamageCase{"IgesCutAtNinetyPercent", PlateCutAtNinetyPercent, false, "IGES",
                   "Parameter record [0-9]+ does not exist"},
        DamageCase{"IgesSurfaceRecordUnreadable", PlateWithUnreadableSurface, false, "IGES",
                   "Failed to input parameter record [0-9]+\\."},
        DamageCase{"IgesNoteKeptWithoutMachiningIt", PatchWithNote, false, "IGES", ""},
        DamageCase{"VdaWhole", Vda, false, "VDA-FS", ""},
        DamageCase{"VdaSurfaceRecordUnreadable", VdaWithUnreadableSurface, false, "VDA-FS",
                   "Failed to input parameter record 14\\."},
        DamageCase{"ToolMakerWhole", ToolMaker, false, "ToolMaker", ""},
        DamageCase{"ToolMakerItemOutsideTheFile", ToolMakerWithItemOutside, false, "ToolMaker",
                   "Failed to input parameter record 2\\."},
        DamageCase{"RawWhole", Raw, false, "RAW", ""},
        DamageCase{"RawCornerUnreadable", RawWithUnreadableCorner, false, "RAW",
                   "Invalid character found whilst reading a real number\\."},
        DamageCase{"ClDataWhole", ClDataWhole, true, "CL data", ""},
        DamageCase{"ClDataCutInHalf", ClDataCutInHalf, true, "CL data", "CLD record [0-9]+: Unexpected end"},
        DamageCase{"ClDataOverwrittenPartWay", ClDataOverwrittenPartWay, true, "CL data", "CLD record [0-9]+: "}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
