// Reading settings files as large as users keep: a tool table of 8,000 tools (eight keys each) and a plan list
// of 2,000 plans (a section of 25 keys each). Loading and every look-up grow in step with the file.

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include "model/MachiningStrategy.h"
#include "model/ToolOffsets.h"

namespace {

void ToolTableOf8000Tools(benchmark::State& state) {
  QTemporaryDir folder;
  const QString path = folder.path() + "/tools.MOF";
  {
    IniFile ini(path);
    for (int i = 1; i <= 8000; ++i)
      for (const char* key : {"_ZOFFSETDOXI", "_ZOFFSETREAL", "_LENGTH", "_DIAMETER", "_FLUTELENGTH", "_TOOLTYPE",
                              "_DESCRIPTION", "_TOOLANGLE"})
        ini.WriteString("MILL_TOOLS", QString::number(i) + QLatin1String(key), QStringLiteral("6"));
    ini.UpdateFile();
  }
  for (auto _ : state) {
    TToolOffsets tools;
    tools.LoadFrom(path, QStringLiteral("TOOLS"), true);
    benchmark::DoNotOptimize(tools.Count());
  }
}
BENCHMARK(ToolTableOf8000Tools)->Unit(benchmark::kMillisecond)->Iterations(3);

void PlanListOf2000Plans(benchmark::State& state) {
  QTemporaryDir folder;
  const QString path = folder.path() + "/plans.mrp";
  {
    TMachiningList plans;
    plans.SetCount(2000);
    for (int n = 1; n <= plans.Count(); ++n) plans.ItemAt(n)->MachiningParams.SetDefault();
    plans.SaveTo(path);
  }
  for (auto _ : state) {
    TMachiningList plans;
    plans.LoadFrom(path);
    benchmark::DoNotOptimize(plans.Count());
  }
}
BENCHMARK(PlanListOf2000Plans)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
