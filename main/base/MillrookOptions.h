#pragma once
// The options holder: every option of the main INI with its default, loaded once at start-up and written back
// into the main INI when the program saves its settings.

#include <QString>
#include <QStringList>

#include "base/GeneralUtils.h"
#include "base/NetUtils.h"
#include "base/OptionEnumerations.h"

// The option values with their defaults.
struct TOptionValues {
  // FILES
  bool LastFileWasBMP = false;
  bool LastFileWasTorvex = false;
  QString LastMachineName;
  int LastPostIndex = 0;
  // The post's name beside its index: a project opened where the list differs still finds its post.
  QString LastPostName;
  // The job's program was last written as a native program rather than through the post; the batch run
  // writes the same kind.
  bool NativeOutput = false;
  // MATERIAL
  QString TextureDirectory;
  TMatType MaterialType = TMatType::mtPlastic;
  TMatType ModelMaterialType = TMatType::mtPlastic;
  QString CustomTexture;
  int MaterialColor = 16677555;
  int ModelColor = 3327471;
  int LinearColor = 16773361;
  int ReCalcColor = 16711935;
  int ArcColor = 16711808;
  int RapidColor = 255;
  int BackgroundColor = 0;
  int BilletColor = 33023;
  // UNITS
  TUnits LastUnits = TUnits::Metric;
  float SafeHeight = 5;
  float GridSize = 0.4f;
  float FeatureAngleTolerance = 10;
  double SimAccuracy = 0.2;
  double ArcStepSize = 0.3;
  double MinArcRadius = 0.01;
  bool AccurateModelGrid = false;
  // MODEL
  double Scale = 100;
  float LastPitchAngle = 0;
  float LastTurnAngle = 0;
  float LastRollAngle = 0;
  int ModelPos = 4;
  double ModelZPos = 0;
  // Where the position page placed the cut model (X, Y from the billet's left-front corner, ModelZPos below its
  // top), so that a project opens with the model, or the relief, where it was machined.
  bool ModelPlaced = false;
  double ModelPosX = 0;
  double ModelPosY = 0;
  double CarCentre = 29;
  // The user's answer that the model was saved in inches, kept so that the job opens again at its size.
  bool ModelInInches = false;
  // MACHINING
  float LastFeed = 2000;
  int LastSpeed = 22000;
  int LastPlungeRate = 100;
  float RuffFeed = 1000;  // kept and written back, used by no option
  int RuffSpeed = 2000;
  float RUFFAllowance = 1;
  bool BorderAtTop = false;
  bool UseRUFFTool = false;
  TCutType LastCutType = TCutType::ctXOnly;
  TCutType LastRUFFCutType = TCutType::ctYOnly;
  double CutPlaneHeight = 0;
  TCutPlaneType CutPlaneType = TCutPlaneType::cpMiddle;
  double XBorderSize = 0;
  double YBorderSize = 0;
  float BitmapDepth = 3;
  int BMPTrack = 1;
  int BMPGamma = 0;
  int BMPBrightness = 0;
  int BMPContrast = 0;
  int BMPSmooth = 2;
  // The picture's grey levels turned over, as the image dialog's Invert leaves them.
  bool BMPInvert = false;
  // MENUOPTIONS
  bool ShowToolPath = true;
  bool DirectToDoxi = true;
  bool QuarrowDirectives = true;
  bool AutoCalculate = false;
  bool LoadBoundary = false;
  bool RapidOver = false;
  double DefaultImageX = 100;
  double DefaultImageY = 100;
  double DefaultTorvexBilletX = 212;
  double DefaultTorvexBilletY = 50;
  double DefaultTorvexBilletZ = 65;
  double DefaultTorvexCarCentre = 29;
  double TorvexCutPastCentreZ = 4;
  // BILLET
  double BilletSizeX = 100;
  double BilletSizeY = 100;
  double BilletSizeZ = 20;
  double DatumPosX = 0;
  double DatumPosY = 0;
  double DatumPosZ = 0;

private:
  friend struct OptionKeys;
  friend class TOptions;

  QString lastFileUsed_, lastBMPUsed_, lastSavedFNC_, lastProjectFile_, lastToolFile_;
  QString defaultPath_, openWithFile_;
  QString lastOpenDirectory_, lastSavedFNCDir_, lastBMPDir_, lastProjectDir_, lastToolFileDir_;
  QString gncFile_, postDir_;
  double accuracy_ = 0.2;
};

class TOptions : public TOptionValues {
public:
  // Reads every option; `arguments` are the program's command-line arguments after its own name.
  TOptions(TNetUtil& netUtil, const QStringList& arguments = {});
  TOptions(const TOptions&) = delete;
  TOptions& operator=(const TOptions&) = delete;

  void LoadOptions();
  // Every option from `ini` (a project file, say) instead of the main INI; a missing key gives its default.
  void LoadOptionsFrom(const IniFile& ini);
  // Writes every saved option into the main INI and the INI to its place; a refused or failed write is reported
  // and leaves the file as it was.
  FileWriteResult SaveOptions();
  // Every saved option into `ini`, in the main INI's sections and keys.
  void WriteOptionsTo(IniFile& ini) const;

  QString get_EXE_INI() const;
  QString get_EXE() const { return netUtil_.ExecutablePath(); }
  static void ValidatePath(QString& path);

  // Files whose writes also set their folders.
  const QString& LastFileUsed() const { return lastFileUsed_; }
  void SetLastFileUsed(const QString& file);
  const QString& LastBMPUsed() const { return lastBMPUsed_; }
  void SetLastBMPUsed(const QString& file);
  const QString& LastSavedFNC() const { return lastSavedFNC_; }
  void SetLastSavedFNC(const QString& file);
  const QString& LastProjectFile() const { return lastProjectFile_; }
  void SetLastProjectFile(const QString& file);
  const QString& LastToolFile() const { return lastToolFile_; }
  void SetLastToolFile(const QString& file);

  const QString& DefaultPath() const { return defaultPath_; }
  const QString& OpenWithFile() const { return openWithFile_; }
  const QString& LastOpenDirectory() const { return lastOpenDirectory_; }
  const QString& LastSavedFNCDir() const { return lastSavedFNCDir_; }
  const QString& LastBMPDir() const { return lastBMPDir_; }
  const QString& LastProjectDir() const { return lastProjectDir_; }
  const QString& LastToolFileDir() const { return lastToolFileDir_; }
  const QString& GNCFile() const { return gncFile_; }
  const QString& PostDir() const { return postDir_; }
  double Accuracy() const { return accuracy_; }

private:
  TNetUtil& netUtil_;
};

// The folder part of a path with its trailing '/', or an empty text for a bare name.
QString ExtractFilePath(const QString& path);
