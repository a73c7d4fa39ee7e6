/*
 * Settles where the main INI lives, keeps it in memory, writes it back, and finds the folders and
 * simulator files that go with it. The constructor picks the path, decides whether it may be
 * written, and loads last. From then on the settings live in MainIni and reach the disk through
 * UpdateMemINI, which the destructor calls once more. ReadSimulatorKey and GetDoxi5IniFile look in
 * the common Quarrow folder before the program folder, and the simulator's INI is opened afresh at
 * each question, so none of its values are kept here.
 */
#include "base/NetUtils.h"
#include "base/MainMessages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include "base/SpecialFolders.h"

namespace {

QString WithSeparator(QString folder) { return CleanedPath(std::move(folder), true); }

// The file name with its last extension replaced.
QString ChangeFileExt(const QString& path, const QString& extension) {
  // Only the last extension goes: "/a/tool.v2.exe" with ".ini" gives "/a/tool.v2.ini", and a name
  // without an extension gains one. The folder is cut from the text as written, so a bare name
  // stays bare.
  const QFileInfo info(path);
  const QString folder = path.left(path.size() - info.fileName().size());
  return folder + info.completeBaseName() + extension;
}

bool FileExists(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

}  // namespace

TProgramLocation TProgramLocation::OfThisProcess() {
  // applicationFilePath needs a QCoreApplication; before one exists, the path comes from the
  // process's own link under /proc.
  QString executable = QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                                    : QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
  return {executable, QDir::currentPath()};
}

TNetUtil::TNetUtil(const TProgramLocation& location) : location_(location) {
  defaultPath_ = location_.currentFolder.isEmpty() ? QFileInfo(location_.executable).absolutePath()
                                                   : location_.currentFolder;
  defaultPath_ = WithSeparator(defaultPath_ + u'/');
  mainIniPath_ = defaultPath_ + ChangeFileExt(ExecutableName(), QStringLiteral(".ini"));
  if (!FileExists(mainIniPath_)) mainIniPath_ = LocalFallbackIni();
  canWriteToIni_ = true;
  const QString common = GetSpecialFolderPath(kFolderCommonData);
  if (!common.isEmpty()) {
    // When the data folder is known, this replaces the path chosen above. The file need not exist
    // yet: ReOpenMemINI then reads the INI beside the executable, while saves go to this path.
    mainIniPath_ = CommonQuarrow() + ChangeFileExt(ExecutableName(), QStringLiteral(".INI"));
    // Without its folder the INI could not be created, so the flag is cleared here and
    // UpdateMemINI refuses the write instead of trying it.
    if (!DirectoryPresent(CommonQuarrow()) && !ForceFolder(CommonQuarrow())) canWriteToIni_ = false;
  }
  if (!CanWriteToFile(mainIniPath_)) canWriteToIni_ = false;
  ReOpenMemINI();
}

TNetUtil::~TNetUtil() {
  // A destructor has no caller to hand the result to, so a refused or failed last save goes to the
  // log.
  const FileWriteResult written = UpdateMemINI();
  if (!written) qWarning("%s", qPrintable(written.error));
}

QString TNetUtil::ExecutableName() const { return QFileInfo(location_.executable).fileName(); }

QString TNetUtil::LocalFallbackIni() const { return ChangeFileExt(location_.executable, QStringLiteral(".ini")); }

QString TNetUtil::CommonQuarrow() const {
  const QString common = GetSpecialFolderPath(kFolderCommonData);
  // The empty text matters: joined to an empty folder, the path would become "/Quarrow/" at the
  // root of the disk.
  return common.isEmpty() ? QString() : WithSeparator(common + QStringLiteral("/Quarrow/"));
}

void TNetUtil::ReOpenMemINI() {
  MainIni.Load(FileExists(mainIniPath_) ? mainIniPath_ : LocalFallbackIni());
}

void TNetUtil::SetOldStyle(bool oldStyle) {
  oldStyle_ = oldStyle;
  mainIniPath_ = defaultPath_ + ChangeFileExt(ExecutableName(), QStringLiteral(".ini"));
  if (!FileExists(mainIniPath_)) mainIniPath_ = LocalFallbackIni();
  // While oldStyle_ is set, UpdateMemINI leaves the file name alone, so the file loaded here is
  // also the one written.
  MainIni.Load(mainIniPath_);
}

void TNetUtil::SetNotInstalledWithIni(bool notInstalled) {
  notInstalledWithIni_ = notInstalled;
  MainIni.Load(mainIniPath_);
}

FileWriteResult TNetUtil::UpdateMemINI() {
  if (!canWriteToIni_)
    return {false, MainMessage(TMainMessage::SettingsNotWritable).arg(mainIniPath_)};
  // The values may have been read from the INI beside the executable; naming the main path first
  // sends them there and leaves that fallback file untouched.
  if (!oldStyle_) MainIni.SetFileName(mainIniPath_);
  return MainIni.UpdateFile();
}

QString TNetUtil::Get_app_path() const { return WithSeparator(QFileInfo(location_.executable).absolutePath()); }

QString TNetUtil::JustInstalledFile() const {
  const QString user = GetSpecialFolderPath(kFolderUserSettings) + QStringLiteral("/Quarrow/JustInstalled.ini");
  const QString common = CommonQuarrow() + QStringLiteral("JustInstalled.ini");
  // Copied only while the user has no such file, so an existing one is not replaced. The user's
  // path is returned even when there was nothing to copy.
  if (FileExists(common) && !FileExists(user) && EnsureFileFolder(user)) QFile::copy(common, user);
  return user;
}

void TNetUtil::CopyPersonalSetupDirectory(const QString& folderName, const QString& fileTypes) const {
  const QString mask = fileTypes.isEmpty() ? QStringLiteral("*") : fileTypes;
  const QString source = CommonQuarrow() + QStringLiteral("Documents/") + folderName + u'/';
  const QString target =
      WithSeparator(GetSpecialFolderPath(kFolderDocuments) + QStringLiteral("/Quarrow/") + folderName + u'/');
  // Checked before ForceFolder, so a missing source leaves no empty folder among the user's
  // documents.
  if (CommonQuarrow().isEmpty() || !DirectoryPresent(source)) return;
  ForceFolder(target);
  QStringList files;
  ListMatchingFilePaths(&files, source + mask, false);
  CopyMissingFiles(files, target);
}

QString TNetUtil::ReadSimulatorKey(const QString& section, const QString& key) const {
  QString value;
  const QString common = CommonQuarrow() + QStringLiteral("Cuttora5.ini");
  if (FileExists(common)) value = IniFile(common).ReadString(section, key, QString());
  // An empty value counts as missing, so a key left blank in the common INI is still looked up in
  // the installed one.
  if (value.isEmpty()) {
    const QString installed =
        WithSeparator(GetSpecialFolderPath(kFolderProgramFiles) + u'/') + QStringLiteral("Quarrow/Cuttora5/Cuttora5.ini");
    if (FileExists(installed)) value = IniFile(installed).ReadString(section, key, QString());
  }
  return value;
}

QString TNetUtil::MILLToolingFile() const {
  QString file;
  const QString common = CommonQuarrow() + QStringLiteral("Cuttora5.ini");
  if (FileExists(common)) file = IniFile(common).ReadString(QStringLiteral("Offsets"), QStringLiteral("Tool Offset File"), {});
  // A tool file that the INI names but that is no longer on the disk is passed over too. The
  // default path is returned without a check that it exists.
  if (file.isEmpty() || !FileExists(file)) file = CommonQuarrow() + QStringLiteral("AllOffsets.MOF");
  return file;
}

QString TNetUtil::MILLToolingDirectory() const { return WithSeparator(QFileInfo(MILLToolingFile()).path()); }

QString TNetUtil::GetDoxi5IniFile() const {
  const QString common = CommonQuarrow() + QStringLiteral("Cuttora5.ini");
  // The choice rests on the file alone, unlike ReadSimulatorKey, which goes on to the installed
  // INI when a key is empty.
  if (FileExists(common)) return common;
  return WithSeparator(GetSpecialFolderPath(kFolderProgramFiles) + u'/') + QStringLiteral("Quarrow/Cuttora5/Cuttora5.ini");
}

QString TNetUtil::GetDoxi5CurrentMachine() const {
  return ReadSimulatorKey(QStringLiteral("Default Settings"), QStringLiteral("Active Machine"));
}

QString TNetUtil::GetDoxi5MaterialFile() const {
  return ReadSimulatorKey(QStringLiteral("Materials"), QStringLiteral("Material File"));
}

TUnits TNetUtil::GetDoxi5Units() const {
  const IniFile simulator(GetDoxi5IniFile());
  // A missing key reads as 1, hence metric; any number other than 1 means inches.
  return simulator.ReadInteger(QStringLiteral("Default Settings"), QStringLiteral("Metric"), 1) == 1 ? TUnits::Metric
                                                                                                    : TUnits::Inch;
}

QString TNetUtil::SpindoraEXE() const {
  const QString path =
      WithSeparator(GetSpecialFolderPath(kFolderProgramFiles) + u'/') + QStringLiteral("Quarrow/Spindora/Spindor.exe");
  return FileExists(path) ? path : QString();
}

QString TNetUtil::FPSFile() const {
  const QString name = ChangeFileExt(ExecutableName(), QStringLiteral(".FPS"));
  const QString user = GetSpecialFolderPath(kFolderUserSettings);
  if (user.isEmpty()) return ChangeFileExt(location_.executable, QStringLiteral(".INI"));
  ForceFolder(user + QStringLiteral("/Quarrow"));
  return user + QStringLiteral("/Quarrow/") + name;
}
