#pragma once
// The settings holder: where the main INI lives and when it reaches the disk, and the folders the program asks
// about (its own, the per-user set-up folders, the milling simulator's files).

#include <QString>

#include "base/GeneralUtils.h"
#include "base/IniFile.h"

struct TProgramLocation {
  QString executable;     // full path of the running executable
  QString currentFolder;  // the working folder at start-up
  static TProgramLocation OfThisProcess();
};

class TNetUtil {
public:
  explicit TNetUtil(const TProgramLocation& location = TProgramLocation::OfThisProcess());
  ~TNetUtil();  // writes the main INI when allowed
  TNetUtil(const TNetUtil&) = delete;
  TNetUtil& operator=(const TNetUtil&) = delete;

  IniFile MainIni;

  const QString& DefaultPath() const { return defaultPath_; }
  const QString& get_EXE_INI() const { return mainIniPath_; }
  bool CanWriteToIni() const { return canWriteToIni_; }
  bool OldStyle() const { return oldStyle_; }
  void SetOldStyle(bool oldStyle);
  void SetNotInstalledWithIni(bool notInstalled);
  const QString& ExecutablePath() const { return location_.executable; }
  QString ExecutableName() const;

  // Writes the main INI to its place (the file it was loaded from when OldStyle); reports a refused or failed
  // write, which leaves the file on the disk as it was.
  FileWriteResult UpdateMemINI();
  void ReOpenMemINI();

  QString Get_app_path() const;
  QString JustInstalledFile() const;
  void CopyPersonalSetupDirectory(const QString& folderName, const QString& fileTypes) const;
  QString MILLToolingFile() const;
  QString MILLToolingDirectory() const;
  QString GetDoxi5IniFile() const;
  QString GetDoxi5CurrentMachine() const;
  QString GetDoxi5MaterialFile() const;
  TUnits GetDoxi5Units() const;
  QString SpindoraEXE() const;
  QString FPSFile() const;

private:
  QString CommonQuarrow() const;  // <common>/Quarrow/, empty when <common> is unknown
  QString ReadSimulatorKey(const QString& section, const QString& key) const;
  QString LocalFallbackIni() const;

  TProgramLocation location_;
  QString defaultPath_;
  QString mainIniPath_;
  bool canWriteToIni_ = true;
  bool oldStyle_ = false;
  bool notInstalledWithIni_ = false;
};
