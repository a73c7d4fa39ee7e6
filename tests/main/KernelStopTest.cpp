// The window's Stop (the Cancel button and Esc call the computation's stop) ends a plan that the real kernel is
// computing within a second, at any moment between two of the kernel's progress polls, which come two seconds
// apart: the plan is cancelled, not failed, and stays to be recalculated.
#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include "compute/KernelLibrary.h"
#include "compute/PlanComputation.h"
#include "support/BundledModelHost.h"
#include "support/ExamplePlan.h"
#include "support/TestFolders.h"

namespace {

// Stops the computation `stopAfter` milliseconds after it starts and times the stop.
class StoppingHost : public BundledModelHost {
public:
  StoppingHost() {
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [this] {
      sinceStop.start();
      computation->RequestStop();
    });
  }
  void StartCalculating() override { timer.start(stopAfter); }
  TPlanComputation* computation = nullptr;
  int stopAfter = 0;
  QElapsedTimer sinceStop;
  QTimer timer;
};

// The example raster plan with its passes 0.01 mm apart over the bundled block: thousands of passes, computed
// for far longer than a stop waits.
TMachiningParams FineRaster() {
  TMachiningParams p = ExamplePlan();
  p.ToolNum = 1;
  p.StepOverMM = 0.01;
  return p;
}

TEST(WindowStop, TheRealKernelStopsWithinASecondOfTheWindowsStop) {
  TestHome home;
  TKernelLibrary library;
  ASSERT_TRUE(library.Load(MILLROOK_REAL_KERNEL)) << library.Error().toStdString();
  for (const int stopAfter : {300, 1200, 2600}) {
    SCOPED_TRACE(stopAfter);
    TMachiningList list;
    list.SetCount(1);
    TMachiningData& plan = *list.ItemAt(1);
    plan.MachiningType = TMachiningType::mtRaster;
    plan.MachiningParams = FineRaster();
    TToolOffsets tools;
    tools.SetCount(1);
    tools.GetItemData(1).SetDiameter(6);
    tools.GetItemData(1).SetToolType(TCutterTypes::ctBallNose);
    StoppingHost host;
    TPlanComputation computation(library.Entry(), list, tools, host);
    host.computation = &computation;
    host.stopAfter = stopAfter;
    EXPECT_FALSE(computation.RunPlan(plan, false));
    ASSERT_TRUE(host.sinceStop.isValid()) << "the plan ended before the stop";
    EXPECT_LT(host.sinceStop.elapsed(), 1000);
    EXPECT_TRUE(computation.CancelledByUser());
    EXPECT_TRUE(host.messages.filter(QStringLiteral("failed"), Qt::CaseInsensitive).isEmpty())
        << host.messages.join(" | ").toStdString();
  }
}

}  // namespace
