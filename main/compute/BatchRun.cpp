#include "compute/BatchRun.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>
#include <cstring>

#include "base/MainMessages.h"
#include "base/SpecialFolders.h"
#include "base/WorkStop.h"
#include "compute/BatchRunModel.h"
#include "compute/BatchStopSignals.h"
#include "compute/PlanBoxes.h"
#include "compute/PlanRefusals.h"
#include "model/CarMode.h"
#include "model/EntityTypeNames.h"
#include "model/ModelFile.h"
#include "model/ProjectFile.h"

TBatchServices TBatchServices::Default() {
  TBatchServices services;
  services.WriteModel = [](const TBatchJob& job, const QString& fileName, QString& error) {
    TPlacedModel own;
    if (!job.Placed && !PlaceProjectModel(job.Options, own, error)) return false;
    const TPlacedModel& placed = job.Placed ? *job.Placed : own;
    const TModelPlacement& p = placed.Placement;
    QString failure;
    if (!WriteTempModel(p, placed.Display, fileName, &failure)) {
      // A full disk or a file-size limit is no matter of permissions: the system's reason says which it is.
      error = failure.isEmpty() ? MainMessage(TMainMessage::TempFileNotWritable).arg(fileName) : failure;
      return false;
    }
    job.Model.CutModelSizeX = p.CutModelSizeX;
    job.Model.CutModelSizeY = p.CutModelSizeY;
    job.Model.CutModelSizeZ = p.CutModelSizeZ;
    job.Model.ModelPosX = p.ModelPosX;
    job.Model.ModelPosY = p.ModelPosY;
    job.Model.ModelPosZ = p.ModelPosZ;
    job.Model.CutPlane = p.CutPlane * p.DisplayScale();  // the depth in the part as it is cut
    job.Model.CurrentScale = p.CurrentScale;
    return true;
  };
  services.WriteNativeProgram = [](const TBatchJob& job, const QString& fileName, QString& error) {
    TNcJob nc(job.Plans, job.Tools, job.Options);
    nc.Model = job.Model;
    const TNcResult written = TNcOutput::WriteNativeProgram(nc, fileName);
    if (!written) error = written.error;
    for (const QString& warning : written.warnings)
      if (job.Warn) job.Warn(warning);
    return static_cast<bool>(written);
  };
  services.WritePostedProgram = [](const TBatchJob& job, const QString& project, QStringList& written,
                                    QString& error) {
    TPostProc post(ExtractFilePath(job.Options.get_EXE()),
                   GetSpecialFolderPath(kFolderCommonData) + QStringLiteral("/Quarrow/Posts/"));
    // Never another post than the project's: a missing one is a refusal with the reason.
    if (!job.Model.TorvexMode && !post.PostNamesList.isEmpty() && OptionsPostMissing(job.Options, post.PostNamesList)) {
      const QString named = job.Options.LastPostName.isEmpty() ? QString::number(job.Options.LastPostIndex)
                                                               : QStringLiteral("\"%1\"").arg(job.Options.LastPostName);
      error = MainMessage(TMainMessage::ProjectPostMissing)
                  .arg(named, ExtractFilePath(job.Options.get_EXE()), post.CommonPostsFolder());
      for (const QString& unread : post.UnreadPosts) error += QStringLiteral("\r") + unread;
      return false;
    }
    // Nor the first of the list for a project that names none: the window asks which control it is for, and
    // in batch no one can answer. One written before posts were kept by name keeps its post by number.
    if (!job.Model.TorvexMode && !post.PostNamesList.isEmpty() && job.Options.LastPostName.isEmpty() &&
        !ProjectKeepsPostByNumber(project)) {
      error = MainMessage(TMainMessage::BatchProjectNamesNoPost).arg(project);
      return false;
    }
    const int index = job.Model.TorvexMode ? CarPostIndex(post.PostNamesList)
                                           : OptionsPostIndex(job.Options, post.PostNamesList);
    if (index < 0 || index >= post.PostNamesList.size()) {
      error = job.Model.TorvexMode ? MainMessage(TMainMessage::CarPostMissing).arg(ExtractFilePath(job.Options.get_EXE()))
                                   : post.ScanMessage;
      return false;
    }
    if (!post.SetPostFileIndex(index) && !post.DefinitionError().isEmpty()) {
      error = post.DefinitionError();
      return false;
    }
    const QString file = BatchPostedFileName(project, post.FileExtension());
    TNcJob nc(job.Plans, job.Tools, job.Options);
    nc.Model = job.Model;
    nc.Inputs << project << job.Options.LastToolFile();
    TNcOutput output(post);
    TNcResult result = output.WritePostedProgram(nc, index, file, false);
    if (result) written << file;
    const QString left = LeftHandFileName(file, QFileInfo(file).suffix());
    if (result && job.Model.TorvexMode) result = output.WritePostedProgram(nc, index, left, true);
    if (result && job.Model.TorvexMode) written << left;
    if (!result)
      error = MainMessage(TMainMessage::BatchProgramNotWritten).arg(written.size() == 1 ? left : file, result.error);
    return static_cast<bool>(result);
  };
  return services;
}

QString BatchPostedFileName(const QString& projectFile, const QString& extension) {
  const QFileInfo project(projectFile);
  return project.absolutePath() + u'/' + project.completeBaseName() + u'.' + extension;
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
  // A stop signal ends the model's reading, placing and writing too: the run then ends as stopped.
  const TWorkStopScope stop([] { return TBatchStopSignals::Received() != 0; });
  try {
    // The first plan places the model for all. Each plan then machines the box its rule gives on the model as
    // placed, as the window's Calculate works it out: the figures a project holds may be a border or a cut plane
    // ago.
    if (services_.PlaceModel(options_, Placed, error)) {
      ApplyRuleBoxes(Plans, Placed.Placement);
      const bool written = services_.WriteModel({options_, Plans, Tools, Model, &Placed}, fileName, error);
      // From here the run reads only the placement: the meshes and the model grid, each as large as the model,
      // would stay while the kernel computes.
      TPlacedModel placementOnly;
      placementOnly.Placement = Placed.Placement;
      Placed = std::move(placementOnly);
      if (written) return true;
    }
  } catch (const TWorkStopped&) {
    return false;
  }
  ShowMessage(error);
  return false;
}

int TBatchRun::Run(const QString& projectFile) {
  QStringList unread;
  const TProjectResult opened = ReadProjectFile(projectFile, options_, Plans, &unread);
  if (!opened) return Fail(opened.error);
  for (const QString& warning : unread) ShowMessage(warning);
  // Only the window makes a picture into a relief: refused before any plan is said to be computing.
  if (options_.LastFileWasBMP) return Fail(MainMessage(TMainMessage::PictureInBatch).arg(options_.LastBMPUsed()));
  const QString model = options_.LastFileUsed();
  if (const QString problem = ModelFileProblem(model); !problem.isEmpty()) {
    if (model.isEmpty() || QFileInfo::exists(model)) return Fail(problem);
    // Neither where the project says nor beside it: both places are named.
    const QString beside = QFileInfo(projectFile).absoluteDir().absoluteFilePath(QFileInfo(model).fileName());
    if (beside == QFileInfo(model).absoluteFilePath()) return Fail(MainMessage(TMainMessage::ProjectModelMissing).arg(model));
    return Fail(MainMessage(TMainMessage::ProjectModelNotBeside).arg(model, beside));
  }
  if (Plans.Count() == 0) return Fail(MainMessage(TMainMessage::ProjectHasNoPlans).arg(projectFile));
  if (!entry_) return Fail(MainMessage(TMainMessage::KernelNotLoaded).arg(QString()));
  // A car job's border is fixed, as its wizard page sets it.
  if (options_.LastFileWasTorvex) {
    options_.XBorderSize = kCarBorderX;
    options_.YBorderSize = kCarBorderY;
  }
  Model = BatchModelValues(options_);
  Tools.LoadFrom(options_.LastToolFile(), QStringLiteral("TOOLS"), true);
  // The job's own tools; a project saved without them takes the machine's table.
  const QString toolTable =
      ReadProjectTools(projectFile, Tools) ? QStringLiteral("[MILL_PROJECT_TOOLS] of ") + projectFile : QString();

  const TBatchStopSignals stopSignals;
  // Without a window the kernel's own errors are what says why a plan failed.
  if (qEnvironmentVariableIsEmpty("MILLROOK_KERNEL_LOG")) qputenv("MILLROOK_KERNEL_LOG", "errors");
  TPlanComputation computation(entry_, Plans, Tools, *this);
  // The kernel hears the stop as the reply to its next progress report.
  QTimer stopWatch;
  QObject::connect(&stopWatch, &QTimer::timeout, [&computation] {
    if (TBatchStopSignals::Received()) computation.RequestStop();
  });
  stopWatch.start(50);
  const auto stopped = [this](int n) {
    const int signal = TBatchStopSignals::Received();
    ShowMessage(MainMessage(TMainMessage::BatchStopped).arg(QStringLiteral("SIG") + QString::fromUtf8(sigabbrev_np(signal))).arg(n));
    return 128 + signal;
  };
  computation.ToolTable = toolTable;
  computation.ArcStepSize = options_.ArcStepSize;
  computation.Billet = [this] { return TGuardBillet{options_.BilletSizeX, options_.BilletSizeY, options_.BilletSizeZ}; };
  computation.EntryRampAngle = [this] { return options_.LastFileWasTorvex ? kCarEntryRampAngle : 0.0; };
  for (int n = 1; n <= Plans.Count(); ++n) {
    TMachiningData& plan = *Plans.ItemAt(n);
    if (plan.Status == TStatus::stDisabled) continue;
    const QString& description = plan.MachiningParams.Description;
    const QString refusal = PlanRefusal(n, plan.MachiningParams, Tools, computation.Billet(), toolTable);
    if (!refusal.isEmpty()) return Fail(refusal);
    Report(MainMessage(TMainMessage::BatchPlanComputing).arg(n).arg(Plans.Count()).arg(description));
    if (TBatchStopSignals::Received()) return stopped(n);
    plan.StartToolpath();
    const bool computed = computation.RunPlan(plan, false);
    if (TBatchStopSignals::Received()) return stopped(n);
    if (!computed) {
      if (const int type = computation.LastKernelValue())
        ShowMessage(MainMessage(TMainMessage::BatchKernelPlanFailed).arg(type).arg(EntityTypeName(type)));
      return Fail(MainMessage(TMainMessage::BatchPlanFailed).arg(n).arg(description));
    }
  }
  QString error;
  if (options_.NativeOutput) {
    const QString program = BatchProgramFileName(projectFile);
    const auto warn = [this](const QString& warning) { ShowMessage(warning); };
    if (!services_.WriteNativeProgram({options_, Plans, Tools, Model, nullptr, warn}, program, error))
      return Fail(MainMessage(TMainMessage::BatchProgramNotWritten).arg(program, error));
    Report(MainMessage(TMainMessage::BatchProgramWritten).arg(program));
    return 0;
  }
  QStringList written;
  if (!services_.WritePostedProgram({options_, Plans, Tools, Model}, projectFile, written, error))
    return Fail(error);
  for (const QString& program : written) Report(MainMessage(TMainMessage::BatchProgramWritten).arg(program));
  return 0;
}
