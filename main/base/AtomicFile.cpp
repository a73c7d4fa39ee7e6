#include "base/AtomicFile.h"
#include "base/MainMessages.h"
#include "platform/PendingFile.h"
#include "platform/SaveTarget.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::function<bool(const QString&)>& WriteFault() {
  static std::function<bool(const QString&)> fault;
  return fault;
}

FileWriteResult Failure(const QString& path, const QString& what) {
  return {false, MainMessage(TMainMessage::FileNotWritten).arg(path, what)};
}

QString LastError() { return QString::fromLocal8Bit(std::strerror(errno)); }

}  // namespace

void SetFileWriteFaultForTesting(std::function<bool(const QString&)> fails) { WriteFault() = std::move(fails); }

FileWriteResult WriteFileAtomically(const QString& shownPath, const QByteArray& bytes) {
  // Through a symbolic link the file it names is replaced; messages keep the name the user gave.
  const QString path = QFile::decodeName(platform::SaveTarget(QFile::encodeName(shownPath).toStdString()).c_str());
  const QFileInfo target(path);
  const QByteArray folder = QFile::encodeName(target.absolutePath());
  // No name in the folder until the bytes are complete: a save killed part way leaves nothing behind.
  platform::PendingFile file;
  if (!file.Create(folder.toStdString(), (target.fileName() + QStringLiteral(".")).toStdString()))
    return Failure(shownPath, LastError());
  const int fd = file.Descriptor();
  struct stat old {};
  const mode_t mode = ::stat(QFile::encodeName(path).constData(), &old) == 0 ? (old.st_mode & 07777) : [] {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
  }();
  bool written = ::fchmod(fd, mode) == 0;
  for (qsizetype done = 0; written && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) written = false;
    else done += n;
  }
  written = written && ::fsync(fd) == 0;
  QString error = written ? QString() : LastError();
  if (written && WriteFault() && WriteFault()(shownPath)) {
    written = false;
    error = QStringLiteral("simulated failure");
  }
  if (written && !file.Replace(QFile::encodeName(path).toStdString())) {
    written = false;
    error = LastError();
  }
  if (!written) return Failure(shownPath, error);
  const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return {};
}
