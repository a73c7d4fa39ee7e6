#include "compute/RunFolder.h"

#include <QFile>

#include "base/GeneralUtils.h"
#include "platform/RunFolder.h"

namespace {

constexpr const char* kPrefix = "MillrookPRO-";

}  // namespace

TRunFolder::TRunFolder() : folder_(std::make_unique<platform::RunFolder>(kPrefix)) {}

TRunFolder::~TRunFolder() = default;

QString TRunFolder::Path() const {
  return folder_->Path().empty() ? QString() : CleanedPath(QFile::decodeName(folder_->Path().c_str()), true);
}

void TRunFolder::RemoveStaleFolders(const QString& tempFolder) {
  platform::RunFolder::RemoveStaleFolders(QFile::encodeName(tempFolder).toStdString(), kPrefix);
}
