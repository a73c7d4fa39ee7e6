// Reads arbitrary bytes as an entity archive's properties, as the desktop program shows them: a refused file
// must say why and hold nothing; an accepted one holds only what its blocks had room for.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "model/ArchiveFileProperties.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const TArchiveFileProperties read = ReadArchiveFileProperties(bytes);
  if (!read) {
    if (!read.Directory.empty() || ArchiveReadErrorText(QStringLiteral("f"), read.Error).isEmpty()) std::abort();
    return 0;
  }
  // Each directory entry takes at least 24 bytes of the file, each string character one.
  if (qsizetype(read.Directory.size()) * 24 > bytes.size()) std::abort();
  if (read.Header.ComputerName.size() + read.Header.WriterVersion.size() > bytes.size()) std::abort();
  return 0;
}
