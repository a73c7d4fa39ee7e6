#include "window/ProjectOpener.h"

#include <QFileInfo>
#include <QStringList>

#include "base/GeneralUtils.h"
#include "base/MainMessages.h"
#include "base/MillrookOptions.h"
#include "base/NetUtils.h"
#include "controls/LengthSpinBox.h"
#include "controls/SpinSliderEdit.h"
#include "forms/ImageBilletForm.h"
#include "model/CarMode.h"
#include "model/MachiningStrategy.h"
#include "model/ModelFile.h"
#include "model/ProjectFile.h"
#include "model/ToolOffsets.h"
#include "nc/NcOutput.h"
#include "nc/PostProcessor.h"
#include "window/BoundaryPage.h"
#include "window/CarJobState.h"
#include "window/CarCentrePage.h"
#include "window/CncPage.h"
#include "window/CutPlanePage.h"
#include "window/JobProject.h"
#include "window/ModelSetupState.h"
#include "window/ModelSizePage.h"
#include "window/OrientatePage.h"
#include "window/ReliefPage.h"
#include "window/Wizard.h"

bool TProjectOpener::Open(const QString& path) {
  TProjectOpenerHost& host = parts_.Host;
  TOptions& options = parts_.Options;
  TModelSetupState& model = parts_.Model;
  TPostProc& post = parts_.Post;
  TWizard& wizard = parts_.Wizard;
  TCarJobState& car = parts_.Car;
  // The user's own settings, should the project be a car job.
  const TCarModeSettings before = car.UserSettings ? *car.UserSettings : TCarModeSettings::Take(options);
  const TOptionValues shown = options;
  const auto refuse = [&](const QString& reason) {
    static_cast<TOptionValues&>(options) = shown;
    if (!reason.isEmpty()) host.ShowMessage(reason);
    return false;
  };
  TMachiningList scratch;
  QStringList unreadLines;
  const TProjectResult read = ReadProjectFile(path, options, scratch, &unreadLines);
  if (!read) return refuse(read.error);
  const QString modelFile = options.LastFileWasBMP ? options.LastBMPUsed() : options.LastFileUsed();
  if (const QString problem = ModelFileProblem(modelFile); !problem.isEmpty()) return refuse(problem);
  // The project brings its own settings; a car project keeps those it fixes from the settings before it.
  car.UserSettings.reset();
  car.Car = false;
  if (options.LastFileWasTorvex) car.UserSettings = before;
  const float angles[3] = {options.LastPitchAngle, options.LastTurnAngle, options.LastRollAngle};
  const bool changing = model.ModelChanging;
  model.ModelChanging = true;
  opening_ = true;
  // The project's billet first: opening the model redraws the billet, which would write the old one back.
  host.SetBilletSize(options.BilletSizeX, options.BilletSizeY, options.BilletSizeZ, true);
  car.Car = options.LastFileWasTorvex;
  const bool opened =
      options.LastFileWasBMP ? host.OpenImageFile(options.LastBMPUsed()) : host.OpenModelFile(options.LastFileUsed());
  if (!opened) {
    // The model before is gone with the load that failed: the window holds no job, and names no project.
    model.ModelChanging = changing;
    opening_ = false;
    car.UserSettings.reset();
    car.Car = false;
    parts_.Project.Show({});
    return refuse({});
  }
  // The job's own tools, once its model is open: the tool file takes them too, so that the editor and the
  // simulator see the same table; a project that fails leaves the user's table as it was.
  TToolOffsets& tools = parts_.Tools;
  if (ReadProjectTools(path, tools) && CanWriteToFile(tools.CurrentFile()))
    tools.SaveTo(tools.CurrentFile(), QStringLiteral("TOOLS"));
  // Opening the model turned it back to 0: the project's orientation comes back, as the batch run turns it.
  if (!options.LastFileWasBMP && host.ModelLoaded())
    for (int a = 0; a < 3; ++a)
      wizard.Page<TOrientatePageController>().Edit(a)->SetValue(static_cast<int>(angles[a]));
  wizard.Page<TModelSizePageController>().ScaleEdit()->SetValueFloat(options.Scale);
  wizard.Page<TCarCentrePageController>().Edit()->setValue(options.CarCentre);
  model.ModelChanging = changing;
  opening_ = false;
  parts_.Project.Show(QFileInfo(path).absoluteFilePath());
  // A car writes through the car's post; any other job needs the post it was saved with.
  const bool postMissing = !options.LastFileWasTorvex && !post.PostNamesList.isEmpty() &&
                           OptionsPostMissing(options, post.PostNamesList);
  const QString postName = options.LastPostName.isEmpty() ? QString::number(options.LastPostIndex)
                                                          : QStringLiteral("\"%1\"").arg(options.LastPostName);
  // A project saved before posts were kept by name keeps its post by number: that post is the job's choice, as
  // the batch run takes it, and the first-run question is not asked again. One that names no post (the bundled
  // example) has no control chosen: its first program asks.
  if (!postMissing && !options.LastFileWasTorvex && options.LastPostName.isEmpty() && !post.PostNamesList.isEmpty() &&
      ProjectKeepsPostByNumber(path))
    options.LastPostName = post.PostNamesList.value(OptionsPostIndex(options, post.PostNamesList));
  ApplyOptionsToControls();
  if (!unreadLines.isEmpty()) host.ShowMessage(unreadLines.join(u'\r'));
  if (postMissing) {
    QString message = MainMessage(TMainMessage::ProjectPostMissing)
                          .arg(postName, parts_.NetUtil.Get_app_path(), post.CommonPostsFolder());
    for (const QString& unread : post.UnreadPosts) message += QStringLiteral("\r") + unread;
    host.ShowMessage(message);
  }
  if (!options.LastFileWasBMP) {
    wizard.Page<TCutPlanePageController>().ApplyProjectCutPlane();
    model.CutPlaneChosen = true;
  } else {
    model.PictureSetUp = true;
  }
  // Opening the model cleared the plan list; the project's plans come back, to be computed again.
  ReadProjectPlans(path, parts_.Plans);
  parts_.Plans.SetCurrentIndex(1);
  host.RefreshPlans();
  parts_.Project.MarkSaved();
  return true;
}

void TProjectOpener::ApplyOptionsToControls() {
  TOptions& options = parts_.Options;
  TModelSetupState& model = parts_.Model;
  TWizard& wizard = parts_.Wizard;
  model.UpdateCutPlaneType = false;
  const bool changing = model.ModelChanging;
  model.ModelChanging = true;
  parts_.Host.ApplyUnits();
  wizard.Page<TReliefPageController>().DepthEdit()->SetValueFloat(options.BitmapDepth);
  // The job's machining border (a new model starts without one).
  const double border[2] = {options.XBorderSize, options.YBorderSize};
  for (int a = 0; a < 2; ++a) wizard.Page<TBoundaryPageController>().BorderEdit(a)->SetValueFloat(border[a]);
  parts_.Host.SetBilletSize(options.BilletSizeX, options.BilletSizeY, options.BilletSizeZ, true);
  if (options.CutPlaneType == TCutPlaneType::cpValue) {
    TSpinSliderEdit* cutPlane = wizard.Page<TCutPlanePageController>().Edit();
    cutPlane->SetMinValueFloat(options.CutPlaneHeight);
    cutPlane->SetValueFloat(options.CutPlaneHeight);
    model.UpdateCutPlaneType = true;
  }
  TCncPageController& cnc = wizard.Page<TCncPageController>();
  cnc.SelectOptionsPost();
  parts_.Host.ShowMenuOptions();
  const double datum[3] = {options.DatumPosX, options.DatumPosY, options.DatumPosZ};
  for (int a = 0; a < 3; ++a) cnc.DatumEdit(a)->setValue(datum[a]);
  // A stored datum outside the billet's range is used as the edit clamps it, and kept so.
  options.DatumPosX = cnc.DatumEdit(0)->value();
  options.DatumPosY = cnc.DatumEdit(1)->value();
  options.DatumPosZ = cnc.DatumEdit(2)->value();
  parts_.DefaultBillet.DefImageXValue->SetValueFloat(options.DefaultImageX);
  parts_.DefaultBillet.DefImageYValue->SetValueFloat(options.DefaultImageY);
  TLengthSpinBox* carCentre = wizard.Page<TCarCentrePageController>().Edit();
  carCentre->setMaximum(100);
  carCentre->setValue(options.CarCentre);
  model.ModelChanging = changing;
  model.UpdateCutPlaneType = true;
}
