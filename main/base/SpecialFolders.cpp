/*
 * Maps the numeric folder indexes to Qt's standard locations, with a second choice for some that
 * come back empty.
 */
#include "base/SpecialFolders.h"

#include <QStandardPaths>

namespace {

QString Location(QStandardPaths::StandardLocation location) {
  // writableLocation returns an empty text when the location cannot be determined, which sets off
  // the fallbacks below.
  QString path = QStandardPaths::writableLocation(location);
  while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
  return path;
}

}  // namespace

QString GetSpecialFolderPath(int index) {
  QString path;
  switch (index) {
    case 2:
    case 3: path = Location(QStandardPaths::DesktopLocation); break;
    case 5: path = Location(QStandardPaths::FontsLocation); break;
    case 8: path = Location(QStandardPaths::DocumentsLocation); break;
    case 10: path = Location(QStandardPaths::ApplicationsLocation); break;
    case 16: path = Location(QStandardPaths::GenericConfigLocation); break;
    case 17:
    case 18: path = Location(QStandardPaths::GenericDataLocation); break;
    case 21: path = QStringLiteral("/opt"); break;
    case 22: path = Location(QStandardPaths::PicturesLocation); break;
    default: break;
  }
  if (path.isEmpty()) {
    // The data folder falls back to the configuration folder, and pictures to documents; 16 and 8
    // have no fallback, so the recursion ends after one step.
    if (index == 17 || index == 18) return GetSpecialFolderPath(16);
    if (index == 22) return GetSpecialFolderPath(8);
  }
  return path;
}
