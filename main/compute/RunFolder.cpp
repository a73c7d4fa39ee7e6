#include "compute/RunFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "base/GeneralUtils.h"

namespace {

const QString kPrefix = QStringLiteral("MillrookPRO-");
const QString kLockName = QStringLiteral(".owner");

}  // namespace

TRunFolder::TRunFolder() {
  RemoveStaleFolders(QDir::tempPath());
  folder_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + u'/' + kPrefix + QStringLiteral("XXXXXX"));
  if (!folder_->isValid()) return;
  // Held until this run ends, however it ends: the lock goes with the process. Locked before it takes its
  // name, so that no other run finds the file unlocked and takes this folder for a killed run's.
  const QByteArray pending = QFile::encodeName(folder_->filePath(kLockName + QStringLiteral(".new")));
  lock_ = ::open(pending.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (lock_ < 0) return;
  if (::flock(lock_, LOCK_EX | LOCK_NB) == 0)
    (void)::rename(pending.constData(), QFile::encodeName(folder_->filePath(kLockName)).constData());
}

TRunFolder::~TRunFolder() {
  folder_.reset();
  if (lock_ >= 0) ::close(lock_);
}

QString TRunFolder::Path() const { return folder_ && folder_->isValid() ? CleanedPath(folder_->path(), true) : QString(); }

void TRunFolder::RemoveStaleFolders(const QString& tempFolder) {
  const QDir temp(tempFolder);
  const QStringList names = temp.entryList({kPrefix + u'*'}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
  for (const QString& name : names) {
    const QString lockPath = temp.filePath(name + u'/' + kLockName);
    const int fd = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    const bool ended = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    // Removed while this lock is held, so that no run can take the folder up in between.
    if (ended) QDir(temp.filePath(name)).removeRecursively();
    ::close(fd);
  }
}
