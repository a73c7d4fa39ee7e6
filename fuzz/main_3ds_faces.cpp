// Reads arbitrary bytes as a 3DS file's chunks and checks its faces against their meshes' vertices: any chunk
// length, nesting or count may come, and the check must end without reading past the bytes.
#include <cstddef>
#include <cstdint>

#include "geometry/ThreeDsFaceIndices.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  (void)ThreeDsFaceIndexProblem(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  return 0;
}
