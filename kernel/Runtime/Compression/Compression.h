#pragma once
// The kernel's way into zlib: archives and gzip text files compress through these entry points only.

#include <cstddef>
#include <cstdint>

#include <zlib.h>

using CompressionStream = z_stream;

constexpr int kDeflateNoFlush = Z_NO_FLUSH;
constexpr int kDeflateFinish = Z_FINISH;

// Zeroes the whole record: no buffers, the default allocator.
void InitCompressionStream(CompressionStream& stream);
// Raw deflate (no zlib header), method 8, window bits 15, memory level 8, default strategy.
int DeflateInit2(CompressionStream& stream, int level);
int Deflate(CompressionStream& stream, int flushMode);
int DeflateEnd(CompressionStream& stream);
// zlib's CRC-32 (the gzip one, reflected with a final inversion); any length.
std::uint32_t Crc32(std::uint32_t crc, const void* data, std::size_t length);
