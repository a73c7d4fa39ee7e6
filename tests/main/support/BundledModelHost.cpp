#include "support/BundledModelHost.h"

#include <QFile>

#include <cstring>

#include "support/TestFolders.h"

bool BundledModelHost::WriteTempModel(const QString& fileName) {
  QByteArray stl = ReadBytes(MILLROOK_EXAMPLES "/stepped_block.stl");
  if (stl.size() < 84) return false;
  quint32 count = 0;
  std::memcpy(&count, stl.constData() + 80, 4);
  for (quint32 i = 0; i < count; ++i)
    for (int v = 0; v < 3; ++v) {
      char* z = stl.data() + 84 + i * 50 + 12 + v * 12 + 8;
      float value;
      std::memcpy(&value, z, 4);
      value -= 55;
      std::memcpy(z, &value, 4);
    }
  QFile file(fileName);
  return file.open(QIODevice::WriteOnly) && file.write(stl) == stl.size();
}
