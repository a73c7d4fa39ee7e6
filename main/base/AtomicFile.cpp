/*
 * Opens a temporary file, writes the bytes to it in a loop and commits it over the target, going
 * no further once a step has failed. Errors come back as a result with a text. The test hook sits
 * between the last write and the commit.
 */
#include "base/AtomicFile.h"
#include "base/MainMessages.h"
#include "platform/SaveFile.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

std::function<bool(const QString&)>& WriteFault() {
  static std::function<bool(const QString&)> fault;
  return fault;
}

FileWriteResult Failure(const QString& path, const QString& what) {
  // The two-argument arg fills both places in one pass, so a path that itself holds "%2" stays as
  // it is.
  return {false, MainMessage(TMainMessage::FileNotWritten).arg(path, what)};
}

QString LastError() { return QString::fromLocal8Bit(std::strerror(errno)); }

}  // namespace

void SetFileWriteFaultForTesting(std::function<bool(const QString&)> fails) { WriteFault() = std::move(fails); }

FileWriteResult WriteFileAtomically(const QString& shownPath, const QByteArray& bytes) {
  // Messages keep the name the user gave, not the file its links name.
  const std::string path = QFile::encodeName(shownPath).toStdString();
  platform::SaveFile file;
  if (!file.Open(path, (QFileInfo(shownPath).fileName() + QStringLiteral(".")).toStdString()))
    return Failure(shownPath, LastError());
  const int fd = file.Descriptor();
  bool written = true;
  for (qsizetype done = 0; written && done < bytes.size();) {
    // A write may take fewer bytes than offered: of 10, with 4 taken, the next starts at 4 with 6
    // left.
    const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
    // A signal came before any byte was moved, so the same piece is offered again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) written = false;
    else done += n;
  }
  // Read before another call can change errno.
  QString error = written ? QString() : LastError();
  if (written && WriteFault() && WriteFault()(shownPath)) {
    written = false;
    error = QStringLiteral("simulated failure");
  }
  if (written && !file.Commit(0666)) {
    written = false;
    error = LastError();
  }
  if (!written) return Failure(shownPath, error);
  return {};
}
