#pragma once
// The batch run of a project named on the command line (`MillrookPRO X.MK3`): it opens the project, computes
// every plan through the kernel with the project's tools, writes the program beside X as the job was last
// written (through the project's post as X.<post's extension>, with X_LHS beside it for a car, or natively as
// X.fnc), says what it does on standard output and on any failure says why on standard error and ends with a
// nonzero status. No window and no display.

#include <QString>
#include <QStringList>

#include <functional>

#include "base/MillrookOptions.h"
#include "compute/BatchRunModel.h"
#include "compute/KernelLibrary.h"
#include "compute/PlanComputation.h"
#include "model/MachiningStrategy.h"
#include "model/ToolOffsets.h"
#include "nc/NcOutput.h"

// What the batch run hands the writers: the project's options, plans and tools, and the billet and model values
// of the native program (the billet, datum, units and files from the options; the model writer adds the placed
// model's size, position and cut plane).
struct TBatchJob {
  const TOptions& Options;
  const TMachiningList& Plans;
  const TToolOffsets& Tools;
  TNcModelValues& Model;
  // The model as the run placed it; a writer called without it places the model itself.
  const TPlacedModel* Placed = nullptr;
  // Tells the user of what the program written may do on the control (the run's messages).
  std::function<void(const QString& warning)> Warn = {};
};

struct TBatchServices {
  // Places the project's model in its billet, as the plans' boxes and the kernel's model take it; false with
  // the reason.
  std::function<bool(const TOptions& options, TPlacedModel& placed, QString& error)> PlaceModel = PlaceProjectModel;
  // Writes the project's model, placed in its billet, as the kernel's temp.stl; false with the reason.
  std::function<bool(const TBatchJob& job, const QString& fileName, QString& error)> WriteModel;
  // Writes the native program of the computed plans; false with the reason.
  std::function<bool(const TBatchJob& job, const QString& fileName, QString& error)> WriteNativeProgram;
  // Writes the posted program (both sides for a car) through the options' post, found beside the program or in
  // the common posts folder, as `project` with the post's extension; the files written, or false with the
  // message that names the file and the reason.
  std::function<bool(const TBatchJob& job, const QString& project, QStringList& written, QString& error)>
      WritePostedProgram;
  // The program's own services.
  static TBatchServices Default();
};

// The native program's billet and model values that the options hold.
TNcModelValues BatchModelValues(const TOptions& options);

// X.MK3 -> X.fnc in the same folder.
QString BatchProgramFileName(const QString& projectFile);
// X.MK3 -> X.<extension> in the same folder.
QString BatchPostedFileName(const QString& projectFile, const QString& extension);
// The command line names a project for the batch run (its extension is ".MK3", in any case).
bool IsBatchProject(const QString& argument);

class TBatchRun : public TComputationHost {
public:
  TBatchRun(KernelEntryFunction entry, TOptions& options, TBatchServices services = TBatchServices::Default());

  // 0 when the program was written, 1 when anything failed; every message is also printed on standard error.
  // A stop signal (interrupt, terminate, hang-up) ends the run early with 128 and the signal's number, once the
  // kernel has stopped and the run's temporary folder is gone.
  int Run(const QString& projectFile);

  QStringList Messages;  // the failures, also on standard error
  QStringList Progress;  // one line per plan and the program written, also on standard output
  TMachiningList Plans;
  TToolOffsets Tools;
  TNcModelValues Model;
  // The model as placed for the plans' boxes; once the kernel's model file is written, its placement alone.
  TPlacedModel Placed;

  // TComputationHost
  void ShowMessage(const QString& text) override;
  void StartCalculating() override {}
  void StopCalculating() override {}
  void ShowProgress(int) override {}
  void KernelFinished() override {}
  bool WriteTempModel(const QString& fileName) override;
  void AttachPlanButtons(TMachiningData&) override {}

private:
  int Fail(const QString& text);
  void Report(const QString& line);

  KernelEntryFunction entry_;
  TOptions& options_;
  TBatchServices services_;
};
