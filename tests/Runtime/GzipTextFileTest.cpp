/*
 * Checks that text is written either as plain Windows-1252 or as a gzip stream. Compressed files
 * are judged from outside: the system's gzip must unpack them to the expected bytes, and the
 * header and trailer are also compared byte for byte. The remaining tests cover failures to open
 * and to write. A file is read back only after Close, which completes the stream.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Runtime/Compression/Compression.h"
#include "Runtime/Compression/GzipTextFile.h"
#include "support/TempFolder.h"

namespace {

CString PathText(const std::filesystem::path& path) { return CString::FromUtf8(path.string()); }

// The decompressed contents as the system's gzip sees them; fails the test when gzip rejects the file.
std::string DecompressWithGzip(const TempFolder& folder, const std::filesystem::path& file) {
  const auto output = folder / "decompressed";
  // The quotes keep a path with spaces in one piece for the shell.
  const std::string command = "gzip -dc '" + file.string() + "' > '" + output.string() + "'";
  // gzip compares the CRC and length in the trailer with what it unpacked, so an exit status of 0
  // vouches for both.
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return ReadFileBytes(output);
}

// Closing comes before reading, since the end of the compressed data and the trailer are known
// only once all the text is in.
std::string WriteFile(const std::filesystem::path& file, bool compressed, const std::u16string& text) {
  CGzipTextFile gzip;
  EXPECT_TRUE(gzip.Open(PathText(file), compressed, 6));
  EXPECT_TRUE(gzip.WriteString(CString(text)));
  EXPECT_TRUE(gzip.Close());
  return ReadFileBytes(file);
}

TEST(GzipTextFile, PlainFileHoldsExactlyTheTextInWindows1252) {
  TempFolder folder;
  const auto file = folder / "scene.wrl";
  EXPECT_EQ(WriteFile(file, false, u"#VRML V2.0 utf8\r\nTransform { } # caf\u00e9\r\n"),
            "#VRML V2.0 utf8\r\nTransform { } # caf\xe9\r\n");
}

TEST(GzipTextFile, CompressedFileIsReadBackByGzip) {
  TempFolder folder;
  // The numbers below step by 7919 modulo 100003, so they jump about and none repeats: 13 * 7919 =
  // 102947 gives 2944.
  std::u16string text;
  // Enough varied text for deflate to fill many 1024-byte output chunks.
  for (int i = 0; i < 20000; ++i) text += u"point " + CString::FromUtf8(std::to_string(i * 7919 % 100003)).str() + u"\r\n";
  text += u"\u00e9\u00fc";
  const auto file = folder / "scene.wrz";
  const std::string bytes = WriteFile(file, true, text);
  // A 10-byte header and an 8-byte trailer are the least a gzip file can have.
  ASSERT_GE(bytes.size(), 18u);
  // The length is passed because the literal contains zero bytes, at the first of which the string
  // would otherwise end.
  EXPECT_EQ(bytes.substr(0, 10), std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x0b", 10));
  EXPECT_EQ(DecompressWithGzip(folder, file), CString(text).ToWindows1252());
}

TEST(GzipTextFile, SeveralWritesMakeOneStream) {
  TempFolder folder;
  const auto file = folder / "parts.gz";
  CGzipTextFile gzip;
  ASSERT_TRUE(gzip.Open(PathText(file), true, 9));
  EXPECT_TRUE(gzip.WriteText(u"first "));
  // An empty write in the middle must neither end the stream nor add to it.
  EXPECT_TRUE(gzip.WriteText(u""));
  EXPECT_TRUE(gzip.WriteString(CString(u"second")));
  EXPECT_TRUE(gzip.Close());
  EXPECT_EQ(DecompressWithGzip(folder, file), "first second");
}

TEST(GzipTextFile, EmptyCompressedFileIsHeaderEndBlockAndZeroTrailer) {
  TempFolder folder;
  const auto file = folder / "empty.gz";
  // The result is 20 bytes: 10 of header, 2 of data and two trailer fields of 4.
  const std::string bytes = WriteFile(file, true, u"");
  // Header, the two-byte final empty block, CRC 0 and length 0.
  EXPECT_EQ(bytes, std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x0b\x03\x00", 12) + std::string(8, '\0'));
  EXPECT_EQ(DecompressWithGzip(folder, file), "");
}

TEST(GzipTextFile, TrailerCarriesTheCrcAndLengthOfTheText) {
  TempFolder folder;
  const auto file = folder / "crc.gz";
  const std::string bytes = WriteFile(file, true, u"123456789");
  ASSERT_GE(bytes.size(), 8u);
  // Both trailer fields are stored low byte first, so 0xCBF43926 reads 26 39 f4 cb and the length
  // 9 reads 09 00 00 00.
  const std::string trailer = bytes.substr(bytes.size() - 8);
  // zlib's CRC-32 of "123456789" is 0xCBF43926.
  EXPECT_EQ(trailer, std::string("\x26\x39\xf4\xcb\x09\x00\x00\x00", 8));
  EXPECT_EQ(Crc32(0, "123456789", 9), 0xCBF43926u);
}

TEST(GzipTextFile, FileThatCannotBeCreatedFailsToOpen) {
  TempFolder folder;
  CGzipTextFile gzip;
  EXPECT_FALSE(gzip.Open(PathText(folder / "missing" / "x.gz"), true, 6));
  EXPECT_FALSE(gzip.IsOpen());
  EXPECT_FALSE(gzip.WriteText(u"lost"));
  // Closing a file that never opened counts as success, so callers can close without asking first.
  EXPECT_TRUE(gzip.Close());
}

TEST(GzipTextFile, LevelOutsideDeflatesRangeFailsToOpen) {
  TempFolder folder;
  CGzipTextFile gzip;
  // Deflate's levels end at 9. The failed open leaves the object usable, as the plain open below
  // shows.
  EXPECT_FALSE(gzip.Open(PathText(folder / "x.gz"), true, 42));
  EXPECT_FALSE(gzip.IsOpen());
  // The level does not matter to a plain file.
  EXPECT_TRUE(gzip.Open(PathText(folder / "x.txt"), false, 42));
}

TEST(GzipTextFile, WriteFailureIsReported) {
  // /dev/full accepts the open and refuses every byte.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  CGzipTextFile gzip;
  ASSERT_TRUE(gzip.Open(CString(u"/dev/full"), false, 6));
  // The failure has to show at the write itself, and Close has to report it again for callers that
  // check only there.
  EXPECT_FALSE(gzip.WriteText(u"text"));
  EXPECT_FALSE(gzip.Close());
}

}  // namespace
