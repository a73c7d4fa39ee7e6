/*
 * Finds an installed simulator program, tells whether it is running and starts it on a given file.
 * Both the running check and the hand-over take the program from the same lookup, which tries the
 * current installation before the older one. Running programs are recognised by executable path,
 * read from /proc, so a match needs both sides in canonical form. Failures come back as a result
 * code with a message text.
 */
#include "nc/Simulator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <unistd.h>

#include "base/MainMessages.h"
#include "base/SpecialFolders.h"

namespace {

bool FileExists(const QString& path) { return !path.isEmpty() && QFileInfo(path).isFile(); }

// canonicalFilePath is empty for a path that does not exist; the path as given is then kept, so a
// comparison never runs on an empty string.
QString Canonical(const QString& path) {
  const QString canonical = QFileInfo(path).canonicalFilePath();
  return canonical.isEmpty() ? path : canonical;
}

bool StartDetached(const QString& executable, const QString& argument, const QString& folder) {
  return QProcess::startDetached(executable, {argument}, folder);
}

}  // namespace

TSimulator::TSimulator(const IniFile& mainIni, QString ownExecutable)
    : StartProcess(&StartDetached), ini_(mainIni), ownExecutable_(std::move(ownExecutable)) {}

// A configured path counts only if it names a file. The default under the program files folder is
// returned unchecked, so callers must test it.
QString TSimulator::GetSimulatorExePath() const {
  const QString configured = ini_.ReadString(QStringLiteral("Cuttora5"), QStringLiteral("Application"), QString());
  if (FileExists(configured)) return configured;
  QString folder = GetSpecialFolderPath(kFolderProgramFiles);
  if (!folder.endsWith(u'/')) folder += u'/';
  return folder + QStringLiteral("Quarrow/Cuttora5/Cuttora5.exe");
}

// Derives the path from the uninstall command's folder: "/opt/old/unins.exe" in quotes loses its
// opening quote, is cut after the last slash and becomes /opt/old/Pellucor.exe.
QString TSimulator::GetOldSimulatorExePath() const {
  QString command = ini_.ReadString(QStringLiteral("Quarrow Cuttora"), QStringLiteral("UninstallString"), QString());
  if (command.isEmpty()) return {};
  const qsizetype quote = command.indexOf(u'"');
  if (quote >= 0) command = command.mid(quote + 1);
  const qsizetype slash = std::max(command.lastIndexOf(u'/'), command.lastIndexOf(u'\\'));
  return command.left(slash + 1) + QStringLiteral("Pellucor.exe");
}

QString TSimulator::ExistingExecutable() const {
  const QString current = GetSimulatorExePath();
  if (FileExists(current)) return current;
  const QString old = GetOldSimulatorExePath();
  return FileExists(old) ? old : QString();
}

bool TSimulator::IsSimulatorRunning() const {
  const QString executable = ExistingExecutable();
  if (executable.isEmpty()) return false;
  const QString wanted = Canonical(executable);
  // Another copy of this program is never the simulator, whatever the settings say.
  if (!ownExecutable_.isEmpty() && wanted == Canonical(ownExecutable_)) return false;
  return RunningExecutables().contains(wanted);
}

TSimulatorResult TSimulator::SendFileToSimulator(const QString& fileName) const {
  if (!FileExists(fileName))
    return {TSimulatorHandOver::NoSuchFile, MainMessage(TMainMessage::SimulatorFileMissing).arg(fileName)};
  const QString executable = ExistingExecutable();
  if (executable.isEmpty()) return {TSimulatorHandOver::NotFound, MainMessage(TMainMessage::SimulatorNotFound)};
  // The file name is made absolute because the new process works in the simulator's own folder,
  // where a relative name would point elsewhere.
  if (!StartProcess(executable, QFileInfo(fileName).absoluteFilePath(), QFileInfo(executable).absolutePath()))
    return {TSimulatorHandOver::StartFailed, MainMessage(TMainMessage::SimulatorNotStarted).arg(executable)};
  return {TSimulatorHandOver::Started, {}};
}

QStringList RunningExecutables() {
  QStringList executables;
  const QString self = QString::number(::getpid());
  const QDir proc(QStringLiteral("/proc"));
  for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool number = false;
    entry.toLongLong(&number);
    // Only the numeric entries of /proc are processes; this process itself is left out.
    if (!number || entry == self) continue;
    // A process of another user cannot be read: it is not this user's simulator either.
    const QString target = QFileInfo(proc.filePath(entry) + QStringLiteral("/exe")).symLinkTarget();
    if (!target.isEmpty()) executables << Canonical(target);
  }
  return executables;
}
