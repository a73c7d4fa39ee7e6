// CreatePlan's way to a raster plan through the sheet of its type, beside the bare editor it replaced: the
// macro's texts set by name, the tool-library step, the stored plan. The ratio is the editor's time over the
// sheet's (aim: at least 1 / 1.2).

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "Database/EntityDatabase.h"
#include "Entry/KernelEntry.h"
#include "PeerComparison.h"
#include "PlanFramework/PlanEditor.h"
#include "Plans/Tools/ToolLibraryParameters.h"
#include "UI/PlanDialogBase.h"
#include "UI/PlanDialogFactory.h"

namespace {

constexpr std::int32_t kRasterPasses = 5124;

CEntityDatabaseOptions QuietOptions() {
  CEntityDatabaseOptions options;
  options.timing.archiverPeriod = std::chrono::hours(1);
  options.timing.pagerTick = std::chrono::hours(1);
  options.pageFileFolder = std::filesystem::temp_directory_path().string();
  return options;
}

CPlanEditorNames Names() {
  CPlanEditorNames names;
  names.names = {u"ToolCornerRadius", u"RasterAngle", u"MachStepover", u"ToolCutterDiameter"};
  return names;
}
const std::vector<CString> kTexts = {u"3.0000", u"0", u"2.0000", u"6.0000"};

void CreateRasterPlansThroughTheSheet(benchmark::State& state) {
  RegisterKernelClasses();
  CEntityDatabase database(QuietOptions());
  const CEntityKey defaults = database.GetSingletonEntity(kRasterPasses);
  const CPlanEditorNames names = Names();
  CompareWithPeer(
      state,
      [&] {
        const std::unique_ptr<CPlanBaseDlg> sheet = CreatePlanDialog(&database, defaults);
        sheet->SetParametersByName(names, kTexts);
        ApplyToolLibraryEntry(sheet->Editor());
        CEntityKey plan;
        sheet->Store(plan, true, false);
        benchmark::DoNotOptimize(plan);
      },
      [&] {
        CPlanEditor editor(&database, defaults);
        editor.ApplyParameters(names, kTexts);
        ApplyToolLibraryEntry(editor);
        benchmark::DoNotOptimize(editor.CreatePlan(true));
      },
      100);
}
BENCHMARK(CreateRasterPlansThroughTheSheet)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
