// The problem report of a failing plan: off unless switched on; then a zip of the plan's macro, its model files
// and "details.txt", handed to the configured reporter or copied into the project folder.

#include "MacroWriterFixture.h"

#include <sys/stat.h>
#include <zip.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "Diagnostics/ProblemReport.h"
#include "Runtime/KernelSettings.h"

namespace {

namespace fs = std::filesystem;

class ProblemReport : public MacroWriterTest {
protected:
  void SetUp() override {
    MacroWriterTest::SetUp();
    settings_ = std::make_shared<CMapSettingsBackend>();
    Set(u"TemporaryFilesFolder", (folder_ / "temp").string(), SettingsRoot::Host, u"6.0\\Settings");
    fs::create_directories(folder_ / "temp");
    fs::create_directories(project_);
    KernelSettings::InstallBackend(settings_);
    SetProblemReportPause(std::chrono::milliseconds(0));
    database_->SetProjectDirectory(CString::FromUtf8(project_.string()));
  }
  void TearDown() override {
    KernelSettings::InstallBackend(nullptr);
    SetProblemReportPause(std::chrono::milliseconds(1000));
    MacroWriterTest::TearDown();
  }
  void Set(const char16_t* name, const std::string& value, SettingsRoot root = SettingsRoot::Maker,
           const char16_t* section = u"6.0\\Settings\\Debug") {
    ASSERT_TRUE(settings_->Write(root, section, name, CString::FromUtf8(value)));
  }

  // A raster plan over two loaders of one model and a loader of a file that is not there.
  CEntityKey RasterPlan() {
    const std::string model = (folder_ / "model.stl").string();
    std::ofstream(model) << "solid x\nendsolid x\n";
    const std::string missing = (folder_ / "missing.stl").string();
    const EntityList plans =
        Make("entity a = CreatePlan(5153, [s: ], [e: ], [s: \"FileName\"], [s: \"\\\"" + model + "\\\"\"], false);"
             "entity b = CreatePlan(5153, [s: ], [e: ], [s: \"FileName\"], [s: \"\\\"" + model + "\\\"\"], false);"
             "entity c = CreatePlan(5153, [s: ], [e: ], [s: \"FileName\"], [s: \"\\\"" + missing + "\\\"\"], false);"
             "entity top = CreatePlan(5155, [s: \"Entities\"], [e: a], [s: ], [s: ], false);"
             "entity other = CreatePlan(5155, [s: \"Entities\"], [e: b], [s: ], [s: ], false);"
             "entity third = CreatePlan(5155, [s: \"Entities\"], [e: c], [s: ], [s: ], false);"
             "entity surfaces = CreateCollectionEx([e: top, other, third], 5109);"
             "return [e: CreatePlan(5124, [s: \"Surfaces\"], [e: surfaces], [s: ], [s: ], false)];");
    return plans.GetCount() == 1 ? plans[0] : CEntityKey();
  }

  // The names in a zip and the text of one of them.
  static std::vector<std::string> ZipNames(const fs::path& archive, const std::string& read, std::string* text) {
    std::vector<std::string> names;
    int error = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &error);
    if (!zip) return names;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
      const std::string name = zip_get_name(zip, i, 0);
      names.push_back(name);
      if (text && name == read) {
        zip_file_t* file = zip_fopen_index(zip, i, 0);
        char buffer[4096];
        zip_int64_t n = 0;
        while ((n = zip_fread(file, buffer, sizeof buffer)) > 0) text->append(buffer, static_cast<std::size_t>(n));
        zip_fclose(file);
      }
    }
    zip_close(zip);
    return names;
  }

  static std::vector<fs::path> Zips(const fs::path& folder) {
    std::vector<fs::path> zips;
    for (const auto& entry : fs::directory_iterator(folder))
      if (entry.path().extension() == ".zip") zips.push_back(entry.path());
    return zips;
  }

  std::shared_ptr<CMapSettingsBackend> settings_;
  fs::path project_ = folder_ / "project";
};

TEST_F(ProblemReport, IsOffUnlessSwitchedOn) {
  EXPECT_FALSE(ProblemReportsWanted());
  Set(u"ProblemReports", "1");
  EXPECT_TRUE(ProblemReportsWanted());
}

TEST_F(ProblemReport, WithoutAReporterTheArchiveLandsInTheProjectFolder) {
  const CEntityKey plan = RasterPlan();
  ASSERT_FALSE(plan.IsNull());
  WriteProblemReport(*database_, plan, true, u"x < y & \"z\"");
  const std::vector<fs::path> zips = Zips(project_);
  ASSERT_EQ(zips.size(), 1u);
  const std::string name = zips[0].filename().string();
  EXPECT_TRUE(name.ends_with("_RasterPassesPlan.zip")) << name;
  EXPECT_EQ(name.size(), std::string("20261217123456_RasterPassesPlan.zip").size()) << name;

  std::string details;
  const std::vector<std::string> names = ZipNames(zips[0], "details.txt", &details);
  const std::string macro = name.substr(0, name.size() - 4) + ".mco";
  EXPECT_EQ(names, (std::vector<std::string>{macro, "model.stl", "details.txt"}));
  EXPECT_EQ(details,
            "<ProblemReport>\n<Plan>RasterPassesPlan</Plan>\n<PlanEntityTypeNumber>5124</PlanEntityTypeNumber>\n"
            "<Product>KESTRUM</Product>\n<FullVersionNumber>1,0,0,0</FullVersionNumber>\n<Program>KESTRUM</Program>\n"
            "<ReportType>System</ReportType>\n<UserComments>x < y & \"z\"</UserComments>\n</ProblemReport>\n");
  // The report folder is gone from the temporary folder.
  EXPECT_TRUE(fs::is_empty(folder_ / "temp"));
}

TEST_F(ProblemReport, AConfiguredReporterGetsTheArchiveAndTheProjectFolder) {
  const fs::path script = folder_ / "reporter.sh";
  const fs::path seen = folder_ / "seen.txt";
  std::ofstream(script) << "#!/bin/sh\necho \"$1|$2\" > " << seen.string() << ".part\nmv " << seen.string()
                        << ".part " << seen.string() << "\n";
  fs::permissions(script, fs::perms::owner_all);
  Set(u"ProblemReporter", script.string());
  const CEntityKey plan = RasterPlan();
  WriteProblemReport(*database_, plan, false, u"");
  for (int i = 0; i < 500 && !fs::exists(seen); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(fs::exists(seen));
  std::ifstream in(seen);
  std::string line;
  std::getline(in, line);
  const std::string archive = line.substr(0, line.find('|'));
  EXPECT_EQ(line.substr(line.find('|') + 1), project_.string() + "/");
  EXPECT_TRUE(archive.ends_with("_RasterPassesPlan.zip")) << line;
  EXPECT_TRUE(fs::exists(archive));
  EXPECT_TRUE(Zips(project_).empty());
  // The reporter takes the archive; the rest of the report folder is cleared.
  EXPECT_EQ(ZipNames(archive, "", nullptr).size(), 3u);
  EXPECT_FALSE(fs::exists(fs::path(archive).parent_path() / "details.txt"));
}

TEST_F(ProblemReport, APlanTheWriterCannotExpressLeavesNoReport) {
  CEntityKey mesh;
  {
    CEntityHolderW<CEntityBase> made(database_.get(), mesh, 5034);
  }
  CMacroList key(CMacroType::Entity, false);
  key.AddEntity(mesh.Value());
  ASSERT_TRUE(Recompile("entity f(entity k) { return CreatePlan(5156, [s: \"Geometry\"], [e: k], [s: ], [s: ], false); }",
                        database_.get()));
  CMacroList result(CMacroType::Entity, false);
  ASSERT_TRUE(Program().CallFunction(u"f", &result, {&key}));
  WriteProblemReport(*database_, CEntityKey(result.GetEntity(0)), true, u"");
  EXPECT_TRUE(Zips(project_).empty());
  EXPECT_TRUE(fs::is_empty(folder_ / "temp"));
}

}  // namespace
