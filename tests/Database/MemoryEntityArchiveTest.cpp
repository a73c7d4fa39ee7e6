#include <gtest/gtest.h>

#include "Runtime/Exceptions.h"
#include "support/MemoryEntityArchive.h"

namespace {

// The record tests of every area trust this archive to refuse broken bytes the way the file archive does.
TEST(MemoryEntityArchive, ReadsBackWhatItWrote) {
  MemoryEntityArchive archive;
  archive.WriteString(u"h\u00e9").WriteString(u"").WriteEntityReference(CEntityKey(42)).WriteDouble(2.5);
  archive.Rewind();
  CString first, empty;
  CEntityKey key;
  archive.ReadString(first).ReadString(empty).ReadEntityReference(key);
  EXPECT_EQ(first, CString(u"h\u00e9"));
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(key.Value(), 42);
  EXPECT_EQ(archive.ReadDouble(), 2.5);
  EXPECT_TRUE(archive.AtEnd());
}

TEST(MemoryEntityArchive, RefusesBrokenTexts) {
  struct Case {
    const char* name;
    std::int32_t length;
    int units;
    int error;
  };
  const Case cases[] = {
      {"negative length", -1, 0, ToInt(MessageId::ArchiveNewerVersion)},
      {"length beyond the bytes", 3, 2, ToInt(MessageId::ArchiveTooShort)},
      {"huge length", 2000000000, 1, ToInt(MessageId::ArchiveTooShort)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryEntityArchive archive;
    archive.WriteInt(c.length);
    for (int i = 0; i < c.units; ++i) archive.WriteShort(0x41);
    archive.Rewind();
    CString text;
    try {
      archive.ReadString(text);
      ADD_FAILURE() << "the text was accepted";
    } catch (const CEntityArchiveException& e) {
      EXPECT_EQ(e.MessageId(), c.error);
    }
  }
}

TEST(MemoryEntityArchive, RefusesReadsPastTheEnd) {
  MemoryEntityArchive archive(std::vector<std::uint8_t>{1, 0, 0});
  EXPECT_THROW(archive.ReadInt(), CEntityArchiveException);
  std::uint8_t byte = 0;
  archive.ReadByte(byte).ReadByte(byte).ReadByte(byte);
  EXPECT_TRUE(archive.AtEnd());
  EXPECT_THROW(archive.ReadByte(byte), CEntityArchiveException);
}

}  // namespace
