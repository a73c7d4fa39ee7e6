/*
 * Serves NC output from the window's side: it copies the current placement into the values the
 * output reads, and asks the user for a control and a file. The hooks, where set, answer in place
 * of the dialogs.
 */
#include "window/NcHandOver.h"

#include <QFileDialog>

#include "base/NetUtils.h"
#include "nc/NcOutput.h"
#include "nc/Simulator.h"
#include "window/ModelSetupState.h"
#include "window/WindowHooks.h"

TNcHandOver::TNcHandOver(QWidget& parent, TWindowHooks& hooks, const TModelSetupState& model, TNetUtil& netUtil,
                         std::function<bool()> directOutput)
    : parent_(parent), hooks_(hooks), model_(model), netUtil_(netUtil), directOutput_(std::move(directOutput)) {}

// The cut plane is the one value converted on the way: -20 at a display scale of 0.5 is handed
// over as -10. The others are copied as the placement holds them.
void TNcHandOver::FillNcModelValues(TNcModelValues& values) const {
  const TModelPlacement& placement = model_.Placement;
  values.CutModelSizeX = placement.CutModelSizeX;
  values.CutModelSizeY = placement.CutModelSizeY;
  values.CutModelSizeZ = placement.CutModelSizeZ;
  values.ModelPosX = placement.ModelPosX;
  values.ModelPosY = placement.ModelPosY;
  values.ModelPosZ = placement.ModelPosZ;
  // The cut plane's depth in the part as it is cut, at its scale.
  values.CutPlane = placement.CutPlane * placement.DisplayScale();
  values.CurrentScale = placement.CurrentScale;
  values.Rotation = placement.Rotation;
  values.BMPDepthValue = placement.ReliefDepth;
}

// Without a hook the control already shown is taken, with no question asked.
int TNcHandOver::ChoosePost(const QStringList& posts, int shown) {
  return hooks_.AskPost ? hooks_.AskPost(posts, shown) : shown;
}

QString TNcHandOver::ChooseProgramFile(const QString& start, const QString& filter, const QString& extension) {
  // The hook is not given the extension, so it has to return the complete file name itself.
  if (hooks_.SaveFileDialog) return hooks_.SaveFileDialog(QString(), start, filter);
  QFileDialog dialog(&parent_, QString(), start, filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(extension);
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) return dialog.selectedFiles().front();
  // An empty name means that the user cancelled.
  return {};
}

void TNcHandOver::SendToSimulator(const QString& file) {
  const TSimulatorResult started = TSimulator(netUtil_.MainIni, netUtil_.ExecutablePath()).SendFileToSimulator(file);
  if (!started) hooks_.MessageBox(started.message);
}
