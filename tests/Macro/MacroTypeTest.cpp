/*
 * Checks the forms a macro type can take: its wording in messages, its spelling in source text,
 * one packed integer and a pair of integers in an archive. In each of them a type is a base plus a
 * set of flags. The packed form drops what it does not know, while the archive drops unknown flags
 * but refuses an unknown base with an exception.
 */
#include <gtest/gtest.h>

#include "Macro/MacroType.h"
#include "Runtime/Exceptions.h"
#include "support/MemoryEntityArchive.h"

namespace {

struct TypeForms {
  CMacroType type;
  const char* message;
  const char* source;
};

void PrintTo(const TypeForms& c, std::ostream* out) { *out << c.message; }

class MacroTypeForms : public ::testing::TestWithParam<TypeForms> {};

TEST_P(MacroTypeForms, MessageAndSourceText) {
  EXPECT_EQ(GetParam().type.GetMessageText().ToUtf8(), GetParam().message);
  EXPECT_EQ(GetParam().type.GetSourceText().ToUtf8(), GetParam().source);
}

// A type without the Singlet flag is a list: the source text then gains the ending List, while the
// message says nothing and instead names singlets. The default type has no source name of its own,
// which leaves just the ending.
INSTANTIATE_TEST_SUITE_P(
    Types, MacroTypeForms,
    ::testing::Values(TypeForms{{CMacroType::Int, CMacroType::Const | CMacroType::Singlet}, "constant singlet int", "const int"},
                      TypeForms{{CMacroType::Int, CMacroType::Sorted}, "sorted int", "sorted intList"},
                      TypeForms{{CMacroType::Entity, 0}, "entity", "entityList"},
                      TypeForms{{CMacroType::Real, CMacroType::Singlet | CMacroType::Reference}, "singlet reference real", "real&"},
                      TypeForms{{CMacroType::Int, CMacroType::Const | CMacroType::Singlet | CMacroType::Sorted},
                                "constant singlet sorted int", "const sorted int"},
                      TypeForms{{}, "unknown_type", "List"},
                      TypeForms{{CMacroType::Point, CMacroType::Singlet}, "singlet point", "point"}));

TEST(MacroType, UnpackKeepsKnownBasesAndFlagsOnly) {
  // The base sits in the low bits and the flags start at bit 24. Here the base is 3, and 10 = 2 +
  // 8 sets Singlet and Reference but not Const, which is 1.
  const CMacroType a = CMacroType::Unpack(3 | (10 << 24));
  EXPECT_EQ(a.GetBase(), CMacroType::Int);
  EXPECT_TRUE(a.IsSinglet());
  EXPECT_TRUE(a.IsReference());
  EXPECT_FALSE(a.IsConst());
  // Base 9 lies above Point, the last base, and 16 is no known flag, so both are dropped and the
  // default type remains.
  const CMacroType b = CMacroType::Unpack(9 | (16 << 24));
  EXPECT_EQ(b, CMacroType());
  const CMacroType c(CMacroType::String, CMacroType::Const | CMacroType::Sorted);
  EXPECT_EQ(CMacroType::Unpack(c.Pack()), c);
}

TEST(MacroType, ListLetters) {
  // The index is the base's code, so the order must follow the codes. The first two bases have no
  // list letter.
  const char* letters[] = {"", "", "b", "i", "r", "e", "s", "p"};
  for (int base = 0; base <= CMacroType::Point; ++base)
    EXPECT_EQ(CMacroType(base, 0).GetListLetter().ToUtf8(), letters[base]) << base;
}

TEST(MacroType, ArchiveFormIsFlagsThenBase) {
  const CMacroType type(CMacroType::Point, CMacroType::Const | CMacroType::Singlet);
  MemoryEntityArchive archive;
  type.Write(archive);
  // Two 32-bit integers, low byte first: the flags 1 + 2 = 3, then the base 7.
  EXPECT_EQ(archive.Bytes(), (std::vector<std::uint8_t>{3, 0, 0, 0, 7, 0, 0, 0}));
  archive.Rewind();
  CMacroType read;
  read.Read(archive);
  EXPECT_EQ(read, type);
}

TEST(MacroType, StoredTypesAreCheckedBeforeTheyAreTaken) {
  struct Case {
    std::vector<std::int32_t> words;
    CMacroType expected;
    int error;
  };
  // The words are flags, then base. 8 is one past the last base and -1 lies below the first; both
  // are reported as coming from a newer version. A single word is too short a record.
  const Case cases[] = {
      // Unknown flag bits are dropped, the known ones kept.
      {{0x7F0 | CMacroType::Sorted, CMacroType::Int}, CMacroType(CMacroType::Int, CMacroType::Sorted), 0},
      {{0, CMacroType::Unknown}, CMacroType(), 0},
      {{CMacroType::Singlet, 8}, CMacroType(), ToInt(MessageId::ArchiveNewerVersion)},
      {{CMacroType::Singlet, -1}, CMacroType(), ToInt(MessageId::ArchiveNewerVersion)},
      {{CMacroType::Singlet}, CMacroType(), ToInt(MessageId::ArchiveTooShort)},
  };
  for (const Case& c : cases) {
    MemoryEntityArchive archive;
    for (std::int32_t word : c.words) archive.WriteInt(word);
    archive.Rewind();
    // A start value that no case expects, so that a half-finished read would be noticed.
    CMacroType read(CMacroType::Real, CMacroType::Singlet);
    int error = 0;
    try {
      read.Read(archive);
    } catch (const CEntityArchiveException& e) {
      error = e.MessageId();
    }
    EXPECT_EQ(error, c.error) << c.words.size();
    // A refused record leaves the type as it was.
    EXPECT_EQ(read, error ? CMacroType(CMacroType::Real, CMacroType::Singlet) : c.expected) << c.words.size();
  }
}

}  // namespace
