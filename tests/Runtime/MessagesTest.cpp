/*
 * Checks the table of message texts and the exceptions that draw on it. A text is found by its id
 * and its placeholders are filled from the arguments; exceptions copy their text into a buffer of
 * the caller's and return whether they had one.
 */
#include <gtest/gtest.h>

#include <array>

#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"

namespace {

TEST(Messages, UnknownIdGivesTheNoDescriptionText) {
  EXPECT_EQ(FormatResourceString(12345).ToUtf8(), "No description provided for message ID 12345.");
  // A failed lookup returns false and leaves the caller's string as it was.
  CString untouched(u"keep");
  EXPECT_FALSE(LoadResourceString(12345, untouched));
  EXPECT_EQ(untouched, CString(u"keep"));
}

TEST(Messages, TextsKeepLineBreaksAndPlaceholders) {
  EXPECT_EQ(FormatResourceString(MessageId::MacroRuntimeError, u"main", 12).ToUtf8(),
            "A runtime error occured whilst executing main, line 12.");
  const CString memory = LoadResourceString(MessageId::OutOfMemory);
  EXPECT_NE(memory.Find(u'\n'), -1);
  // Loading does not fill placeholders, so the raw format text is still there.
  EXPECT_NE(LoadResourceString(MessageId::AccessViolationCaught).Find(u"at \"0x%08x\" referenced"), -1);
}

TEST(Messages, TableIsSortedAndUnique) {
  const auto ids = ResourceStringIds();
  ASSERT_FALSE(ids.empty());
  // Strictly rising ids prove order and uniqueness in one comparison.
  for (std::size_t i = 1; i < ids.size(); ++i) EXPECT_LT(ids[i - 1], ids[i]);
  for (int id : ids) {
    EXPECT_GT(id, 0);
    EXPECT_LE(id, 65535);
  }
}

TEST(Messages, BoolAndIntTexts) {
  EXPECT_EQ(BoolToText(true), CString(u"true"));
  EXPECT_EQ(BoolToText(false), CString(u"false"));
  EXPECT_EQ(IntToString(-17), CString(u"-17"));
}

TEST(Exceptions, SourceLocationText) {
  const CExceptionSourceLocation failure("Templates\\TypedDtbObjectPtrW", 85, MessageId::RecordNotOfExpectedType);
  EXPECT_EQ(failure.Text().ToUtf8(),
            "Record is not of expected type. [exception thrown from Templates\\TypedDtbObjectPtrW, line 85.]");
  // Without a message text the location is still given, which is why the result starts with a
  // space.
  const CExceptionSourceLocation unknown("x.cpp", 3, static_cast<MessageId>(54321));  // an id the table lacks
  EXPECT_EQ(unknown.Text().ToUtf8(), " [exception thrown from x.cpp, line 3.]");
}

TEST(Exceptions, BufferCopiesAreCutAndTerminated) {
  const CEntityArchiveException failure(MessageId::ArchiveTooShort);
  std::array<char16_t, 10> buffer;
  buffer.fill(u'#');
  // Starts at 7 to show that the help context is really set to 0.
  unsigned help = 7;
  EXPECT_TRUE(failure.GetErrorMessage(buffer.data(), buffer.size(), &help));
  EXPECT_EQ(help, 0u);
  // Ten units hold nine characters and the terminator.
  EXPECT_EQ(std::u16string(buffer.data()), u"The archi");
}

TEST(Exceptions, TextsByKind) {
  struct Row {
    const CException* failure;
    bool hasText;
    const char* text;
  };
  const CDeprecatedEntityException deprecated;
  const CPlanTerminationException terminated;
  const CPlanAbortException aborted(u"No boundary.");
  const CMacroRuntimeException macro(u"DoThing", 4);
  const CEntityArchiveException noText(static_cast<MessageId>(9999));  // an id the table lacks
  // The return value and the text are separate matters: the termination exception reports success
  // with an empty text.
  const Row rows[] = {
      {&deprecated, false, ""},
      {&terminated, true, ""},
      {&aborted, true, "No boundary."},
      {&macro, true, "A runtime error occured whilst executing DoThing, line 4."},
      {&noText, false, ""},
  };
  for (const auto& row : rows) {
    // The x must survive when there is no text, since the buffer is then left untouched.
    std::array<char16_t, 64> buffer{u'x', 0};
    EXPECT_EQ(row.failure->GetErrorMessage(buffer.data(), buffer.size()), row.hasText);
    if (row.hasText) EXPECT_EQ(CString(buffer.data()).ToUtf8(), row.text);
    else EXPECT_EQ(std::u16string(buffer.data()), u"x");
  }
}

TEST(Exceptions, CatchAllDescriptions) {
  // The description is asked for inside the handler, because it works on the exception being
  // handled at that moment.
  auto describe = [](auto thrower) {
    try {
      thrower();
    } catch (...) {
      return DescribeCurrentException().ToUtf8();
    }
    return std::string("nothing thrown");
  };
  EXPECT_EQ(describe([] { throw 3; }), "An unknown exception has been generated.");
  // Compares only the opening 20 characters of the longer memory message.
  EXPECT_EQ(describe([] { throw std::bad_alloc(); }).substr(0, 20), "There is not enough ");
  EXPECT_EQ(describe([] { ThrowArchiveException(MessageId::ArchiveCorrupt); }),
            "The archive file is corrupt. Some or all of the archive has not been read.");
}

}  // namespace
