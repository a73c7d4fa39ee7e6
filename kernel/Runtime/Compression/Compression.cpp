/*
 * Thin calls into zlib on a stream the caller owns: zero it, open it with DeflateInit2, run
 * Deflate, then release it with DeflateEnd.
 */
#include "Runtime/Compression/Compression.h"

#include <cstring>

void InitCompressionStream(CompressionStream& stream) { std::memset(&stream, 0, sizeof stream); }

int DeflateInit2(CompressionStream& stream, int level) {
  return deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
}

int Deflate(CompressionStream& stream, int flushMode) { return deflate(&stream, flushMode); }

int DeflateEnd(CompressionStream& stream) { return deflateEnd(&stream); }

std::uint32_t Crc32(std::uint32_t crc, const void* data, std::size_t length) {
  // crc32_z takes a size_t length, where crc32 is limited to zlib's uInt.
  return static_cast<std::uint32_t>(crc32_z(crc, static_cast<const Bytef*>(data), length));
}
