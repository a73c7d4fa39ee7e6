#pragma once
// Whole-file writes that either complete or leave the old file as it was: the bytes go to a temporary file
// in the target's folder, unnamed until complete, are flushed to the disk and then put over the target in one
// step. Saving through a symbolic link replaces the file the link names; a FIFO or a device is written into
// (platform/SaveFile.h).

#include <QByteArray>
#include <QString>

#include <functional>

struct FileWriteResult {
  bool ok = true;
  QString error;  // what failed, with the path, when not ok
  explicit operator bool() const { return ok; }
};

FileWriteResult WriteFileAtomically(const QString& path, const QByteArray& bytes);

// Tests make a write fail after its temporary file is complete, to see that the old file survives.
void SetFileWriteFaultForTesting(std::function<bool(const QString& path)> fails);
