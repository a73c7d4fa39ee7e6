#include "compute/BatchRun.h"

#include <QFileInfo>

#include <cstdio>

#include "base/MainMessages.h"
#include "compute/BatchRunModel.h"
#include "model/EntityTypeNames.h"
#include "model/ProjectFile.h"

TBatchServices TBatchServices::Default() {
  TBatchServices services;
  services.WriteModel = [](const TBatchJob& job, const QString& fileName, QString& error) {
    TPlacedModel placed;
    if (!PlaceProjectModel(job.Options, placed, error)) return false;
    const TModelPlacement& p = placed.Placement;
    if (!WriteTempModel(p, placed.Display, fileName)) {
      error = MainMessage(TMainMessage::TempFileNotWritable).arg(fileName);
      return false;
    }
    job.Model.CutModelSizeX = p.CutModelSizeX;
    job.Model.CutModelSizeY = p.CutModelSizeY;
    job.Model.CutModelSizeZ = p.CutModelSizeZ;
    job.Model.ModelPosX = p.ModelPosX;
    job.Model.ModelPosY = p.ModelPosY;
    job.Model.ModelPosZ = p.ModelPosZ;
    job.Model.CutPlane = p.CutPlane;
    job.Model.CurrentScale = p.CurrentScale;
    return true;
  };
  services.WriteNativeProgram = [](const TBatchJob& job, const QString& fileName, QString& error) {
    TNcJob nc(job.Plans, job.Tools, job.Options);
    nc.Model = job.Model;
    const TNcResult written = TNcOutput::WriteNativeProgram(nc, fileName);
    if (!written) error = written.error;
    return static_cast<bool>(written);
  };
  return services;
}

TNcModelValues BatchModelValues(const TOptions& options) {
  TNcModelValues model;
  model.BilletSizeX = options.BilletSizeX;
  model.BilletSizeY = options.BilletSizeY;
  model.BilletSizeZ = options.BilletSizeZ;
  model.CurrentScale = options.Scale / 100;
  model.BitmapMode = options.LastFileWasBMP;
  model.BMPDepthValue = options.BitmapDepth;
  model.Units = options.LastUnits;
  model.FileName = options.LastFileWasBMP ? options.LastBMPUsed() : options.LastFileUsed();
  model.TorvexMode = options.LastFileWasTorvex;
  model.XDatumPos = options.DatumPosX;
  model.YDatumPos = options.DatumPosY;
  model.ZDatumPos = options.DatumPosZ;
  return model;
}

QString BatchProgramFileName(const QString& projectFile) {
  const QFileInfo project(projectFile);
  return project.absolutePath() + u'/' + project.completeBaseName() + QStringLiteral(".fnc");
}

bool IsBatchProject(const QString& argument) {
  return QFileInfo(argument).suffix().compare(QStringLiteral("MK3"), Qt::CaseInsensitive) == 0;
}

TBatchRun::TBatchRun(KernelEntryFunction entry, TOptions& options, TBatchServices services)
    : entry_(entry), options_(options), services_(std::move(services)) {}

void TBatchRun::ShowMessage(const QString& text) {
  QString line = text;
  line.replace(u'\r', u'\n');
  Messages << line;
  std::fprintf(stderr, "MillrookPRO: %s\n", qPrintable(line));
}

void TBatchRun::Report(const QString& line) {
  Progress << line;
  std::printf("MillrookPRO: %s\n", qPrintable(line));
  std::fflush(stdout);
}

int TBatchRun::Fail(const QString& text) {
  ShowMessage(text);
  return 1;
}

bool TBatchRun::WriteTempModel(const QString& fileName) {
  QString error;
  if (services_.WriteModel({options_, Plans, Tools, Model}, fileName, error)) return true;
  ShowMessage(error);
  return false;
}

int TBatchRun::Run(const QString& projectFile) {
  const TProjectResult opened = ReadProjectFile(projectFile, options_, Plans);
  if (!opened) return Fail(opened.error);
  const QString model = options_.LastFileWasBMP ? options_.LastBMPUsed() : options_.LastFileUsed();
  if (model.isEmpty() || !QFileInfo(model).isFile())
    return Fail(MainMessage(TMainMessage::ProjectModelMissing).arg(model));
  if (Plans.Count() == 0) return Fail(MainMessage(TMainMessage::ProjectHasNoPlans).arg(projectFile));
  if (!entry_) return Fail(MainMessage(TMainMessage::KernelNotLoaded).arg(QString()));
  Model = BatchModelValues(options_);
  Tools.LoadFrom(options_.LastToolFile(), QStringLiteral("TOOLS"), true);

  // Without a window the kernel's own errors are what says why a plan failed.
  if (qEnvironmentVariableIsEmpty("MILLROOK_KERNEL_LOG")) qputenv("MILLROOK_KERNEL_LOG", "errors");
  TPlanComputation computation(entry_, Plans, Tools, *this);
  computation.BitmapMode = options_.LastFileWasBMP;
  computation.ArcStepSize = options_.ArcStepSize;
  computation.Billet = [this] { return TGuardBillet{options_.BilletSizeX, options_.BilletSizeY, options_.BilletSizeZ}; };
  for (int n = 1; n <= Plans.Count(); ++n) {
    TMachiningData& plan = *Plans.ItemAt(n);
    if (plan.Status == TStatus::stDisabled) continue;
    const QString& description = plan.MachiningParams.Description;
    // A feed of 0 writes moves that no control runs, or one that plunges at whatever feed it had.
    if (!(plan.MachiningParams.Feed > 0))
      return Fail(MainMessage(TMainMessage::BatchPlanWithoutFeed).arg(n).arg(description));
    Report(MainMessage(TMainMessage::BatchPlanComputing).arg(n).arg(Plans.Count()).arg(description));
    plan.StartToolpath();
    if (!computation.RunPlan(plan, false)) {
      if (const int type = computation.LastKernelValue())
        ShowMessage(MainMessage(TMainMessage::BatchKernelPlanFailed).arg(type).arg(EntityTypeName(type)));
      return Fail(MainMessage(TMainMessage::BatchPlanFailed).arg(n).arg(description));
    }
  }
  const QString program = BatchProgramFileName(projectFile);
  QString error;
  if (!services_.WriteNativeProgram({options_, Plans, Tools, Model}, program, error))
    return Fail(MainMessage(TMainMessage::BatchProgramNotWritten).arg(program, error));
  Report(MainMessage(TMainMessage::BatchProgramWritten).arg(program));
  return 0;
}
