#include "compute/RunFolder.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include "base/ControlsShown.h"
#include "base/GeneralUtils.h"
#include "base/MainMessages.h"
#include "platform/File.h"
#include "platform/RunFolder.h"
#include "platform/TempFolder.h"

namespace {

constexpr const char* kPrefix = "MillrookPRO-";
// The kernel reads a path in a macro as one token of at most 1024 bytes (its token buffer): a folder longer
// than this leaves no room for the quotes and the longest name a run gives a file ("temp_ParallelPencil.mco").
constexpr std::size_t kLongestFolderBytes = 1024 - 128;

// The errno that says why no file of the run could be named in `folder`, or 0. The system's files refuse a
// name with a control character; the kernel's macros refuse a path past their token.
int UnusableFolder(const std::string& folder) {
  if (platform::HoldsControlCharacter(folder)) return EINVAL;
  std::size_t bytes = folder.size();
  for (const char c : folder) bytes += c == '\\' || c == '"';  // written escaped
  return bytes > kLongestFolderBytes ? ENAMETOOLONG : 0;
}

}  // namespace

TRunFolder::TRunFolder() : tempFolder_(platform::TempFolder()), error_(UnusableFolder(tempFolder_)) {
  if (error_ != 0) return;
  folder_ = std::make_unique<platform::RunFolder>(kPrefix);
  if (folder_->Path().empty()) error_ = folder_->Error() != 0 ? folder_->Error() : EIO;
}

TRunFolder::~TRunFolder() = default;

QString TRunFolder::Path() const {
  if (!folder_ || folder_->Path().empty()) return {};
  return CleanedPath(QFile::decodeName(folder_->Path().c_str()), true);
}

QString TRunFolder::Failure() const {
  if (error_ == 0) return {};
  return MainMessage(TMainMessage::RunFolderNotMade)
      .arg(ControlsShown(QFile::decodeName(tempFolder_.c_str())), QString::fromLocal8Bit(std::strerror(error_)));
}

void TRunFolder::RemoveStaleFolders(const QString& tempFolder) {
  platform::RunFolder::RemoveStaleFolders(QFile::encodeName(tempFolder).toStdString(), kPrefix);
}
