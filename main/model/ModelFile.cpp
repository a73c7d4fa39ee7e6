#include "model/ModelFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include "base/MainMessages.h"

QString ModelFileProblem(const QString& path) {
  // Only a project read from its file names no path at all.
  if (path.isEmpty()) return MainMessage(TMainMessage::ProjectNamesNoModel);
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0)
    return MainMessage(TMainMessage::ModelFileMissing).arg(path);
  if (S_ISREG(info.st_mode)) return {};
  if (S_ISDIR(info.st_mode)) return MainMessage(TMainMessage::ModelIsFolder).arg(path);
  if (S_ISFIFO(info.st_mode)) return MainMessage(TMainMessage::ModelIsPipe).arg(path);
  return MainMessage(TMainMessage::ModelIsDevice).arg(path);
}

QString ProjectModelPath(const QString& stored, const QString& projectPath) {
  if (stored.isEmpty()) return stored;
  const QDir folder = QFileInfo(projectPath).absoluteDir();
  if (QFileInfo(stored).isRelative()) return QFileInfo(folder, stored).absoluteFilePath();
  if (QFileInfo::exists(stored)) return stored;
  const QString beside = folder.absoluteFilePath(QFileInfo(stored).fileName());
  return QFileInfo::exists(beside) ? beside : stored;
}
