#pragma once
// NC output of the computed plans: the posted program, written through a post-processor definition with its
// configuration comments, tool list, header, the moves of every plan and footer (with a left-hand twin in car
// mode), and the native ".fnc" program. The main window's CNC Output page and the batch run fill a job with
// the plans, the tool table, the options and the billet, model and datum values, and call the writer; no
// window is needed.

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

#include "base/GeneralUtils.h"
#include "base/MillrookOptions.h"
#include "model/MachiningStrategy.h"
#include "model/ToolOffsets.h"
#include "nc/PostProcessor.h"

// The main window's values that NC output reads. Lengths in millimetres, in the billet frame (X and Y from the
// billet's left-front corner, Z = 0 at its top).
struct TNcModelValues {
  double BilletSizeX = 100, BilletSizeY = 100, BilletSizeZ = 20;
  double CutModelSizeX = 0, CutModelSizeY = 0, CutModelSizeZ = 0;
  double ModelPosX = 0, ModelPosY = 0, ModelPosZ = 0;
  double CutPlane = 0;
  double CurrentScale = 1;  // 1 = 100 %
  double Rotation = 0;
  bool BitmapMode = false;  // a picture relief instead of a model
  double BMPDepthValue = 0;
  TUnits Units = TUnits::Metric;
  QString FileName;         // the model or picture file
  bool TorvexMode = false;
  // The datum: where the program's zero lies in the billet frame; every axis word is the billet-frame
  // coordinate minus the datum.
  double XDatumPos = 0, YDatumPos = 0, ZDatumPos = 0;
};

struct TNcJob {
  TNcJob(const TMachiningList& plans, const TToolOffsets& tools, const TOptionValues& options)
      : Plans(plans), Tools(tools), Options(options) {
    DefaultParams.SetDefault();
  }

  const TMachiningList& Plans;
  const TToolOffsets& Tools;
  const TOptionValues& Options;
  TNcModelValues Model;
  // The default plan parameters; their safe height closes a native program written without any plan.
  TMachiningParams DefaultParams;
  // The files the job was read from besides its model (the project, the tool table): a program is never
  // written over them.
  QStringList Inputs;
  // Called with the main file once it is written, when the program goes to the simulator.
  std::function<void(const QString& file)> HandOver;
  std::function<QDate()> Today = [] { return QDate::currentDate(); };
};

// The feed of the moves that enter the stock: the job's plunge rate (PLUNGERATE), never faster than the plan's
// cutting feed; the cutting feed when the job holds no plunge rate.
double PlungeFeed(const TOptionValues& options, double cuttingFeed);

struct TNcResult {
  bool ok = true;
  QString error;  // for the user, when not ok
  QStringList warnings = {};  // for the user, about the program written
  explicit operator bool() const { return ok; }
  static TNcResult Failed(const QString& error) { return {false, error}; }
};

class TNcOutput {
public:
  explicit TNcOutput(TPostProc& post) : post_(post) {}

  // Fills the post's CNCProg through definition `postIndex` of its list (outside the list: the built-in one);
  // `fileName` is named in the first comment; the left-hand car program has "M71" before the header.
  TNcResult BuildPostedProgram(const TNcJob& job, int postIndex, const QString& fileName, bool leftHand);
  // BuildPostedProgram, then the file; the right-hand (main) file is handed over.
  TNcResult WritePostedProgram(const TNcJob& job, int postIndex, const QString& fileName, bool leftHand);

  // The native program's lines; with plans on more than one tool it warns that its tool changes apply no tool
  // length.
  static TNcResult BuildNativeProgram(const TNcJob& job, const QString& fileName, QStringList& lines);
  static TNcResult WriteNativeProgram(const TNcJob& job, const QString& fileName);

private:
  // `moves`: the plan's moves as they are written (its ways into the stock settled over the job's stock).
  void PostPlanMoves(const TMachiningData& plan, const TPathArray& moves, double plungeFeed);

  TPostProc& post_;
};

// The plans NC output writes: enabled and recalculation-marked plans, in list order.
std::vector<const TMachiningData*> OutputPlans(const TMachiningList& plans);
// Why no program can be written from `plans` (a plan NC output would write is marked for recalculation); empty
// when one can.
QString RecalculationRefusal(const TMachiningList& plans);
// Half the tool's diameter from the tool table, 3.175 when the diameter is not positive or there is no tool.
double GetToolRadius(const TToolOffsets& tools, int toolNumber);
// Lines as the program files hold them: CR LF after every line, UTF-8.
QByteArray NcProgramBytes(const QStringList& lines);

// File names and texts of the save dialogs.
QString ProposedPostedFileName(bool torvexMode, bool lastFileWasPicture, const QString& lastModelFile,
                               const QString& lastPictureFile, const QString& extension);
QString ProposedNativeFileName(const QString& lastModelFile);
// The left-hand car program beside the right-hand one: its first "_RHS" (any case) becomes "_LHS", else
// "_LHS." + extension replaces the extension.
QString LeftHandFileName(const QString& rightHandFile, const QString& extension);
QString PostedDialogFilter(const QString& displayName, const QString& extension);
// The same as the save dialog of this platform reads it: "<name> Files (*.<extension>);;All Files (*)".
QString PostedSaveFilter(const QString& displayName, const QString& extension);
QString OverwriteQuestion(const QString& fileName);
// The index of the options' post in `names`: its stored name when listed, else its stored index, else 0.
int OptionsPostIndex(const TOptionValues& options, const QStringList& names);
// The options name a post (by name, or by index when they hold no name) that `names` does not list.
bool OptionsPostMissing(const TOptionValues& options, const QStringList& names);
// The batch run's native program: the project file with the extension ".fnc".
QString BatchNativeFileName(const QString& projectFile);

inline const QString kNativeDialogFilter = QStringLiteral("Quarrow CNC Files (*.fnc)|*.fnc|All Files (*.*)|*.*");
