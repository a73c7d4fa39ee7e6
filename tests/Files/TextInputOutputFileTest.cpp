/*
 * Checks that a text file opened for reading gathers warnings and errors in order, with the byte
 * position each one refers to, and passes each on to the log of the current thread's database. The
 * fixture puts its own database in place for the thread and keeps the log lines, so both records
 * can be compared. Two switches decide what is gathered, and a message dropped by them reaches
 * neither the list nor the log.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/FileException.h"
#include "Files/InputFileProperties.h"
#include "Files/TextInputOutputFile.h"
#include "Runtime/LogLineCollector.h"
#include "Runtime/LogSink.h"
#include "Runtime/ThreadDatabase.h"
#include "support/TempFolder.h"

namespace {

// Messages go to the log of the thread's database; this one keeps the lines.
class TextFileTest : public ::testing::Test {
protected:
  TextFileTest() {
    auto sink = std::make_unique<CLogSink>();
    // The database takes over the sink, but the sink only points to log_, which therefore has to
    // live longer.
    sink->AttachReceiver(&log_);
    database_.SetLogSink(std::move(sink));
  }

  // The name is fixed, so a second call in one test replaces the first file.
  CString Write(const std::string& text) { return CString::FromUtf8(folder_.Write("in.txt", text).string()); }
  std::vector<std::pair<int, std::string>> Logged() const {
    std::vector<std::pair<int, std::string>> lines;
    for (const auto& line : log_.Lines()) lines.emplace_back(line.severity, line.text.ToUtf8());
    return lines;
  }

  TempFolder folder_;
  // Members are destroyed in reverse order: the scope goes first, then the database, and log_ only
  // after them. Moved below database_, it would be gone while the database still existed.
  CLogLineCollector log_;
  CThreadDatabaseBase database_;
  CThreadDatabaseScope scope_{&database_};
};

TEST_F(TextFileTest, ReadingCollectsPositionedMessagesInOrder) {
  auto file = CTextInputOutputFile::ConstructForReading(Write("0123456789"));
  ASSERT_TRUE(file.IsOpen());
  EXPECT_TRUE(file.CollectErrors());
  EXPECT_TRUE(file.CollectWarnings());
  file.AddWarning(file.ViewText() + 4, MessageId::InvalidCharacterInInteger);
  file.AddError(file.ViewText() + 9, MessageId::MacroRuntimeError, u"main", 3);
  file.AddError(MessageId::BadInputData);
  file.AddError(file.ViewText() + 10, MessageId::EndOfRecordInReal);  // just past the last byte
  // An address outside the view cannot give a position, so the message is kept with -1. The line
  // before it points at 10, the file's size, and that still counts.
  file.AddError(&file, MessageId::EndOfRecordInReal);                 // not in the view

  ASSERT_EQ(file.Messages().size(), 5u);
  struct Expected {
    int code;
    std::int64_t position;  // -2: no position
    const char* text;
  };
  const Expected expected[] = {
      {2, 4, "Invalid character found whilst reading an integer number."},
      {3, 9, "A runtime error occured whilst executing main, line 3."},
      {3, -2, "Bad input data."},
      {3, 10, "End of file found whilst trying to read a real number."},
      {3, -1, "End of file found whilst trying to read a real number."},
  };
  for (std::size_t i = 0; i < file.Messages().size(); ++i) {
    SCOPED_TRACE(i);
    const auto& message = *file.Messages()[i];
    // A message added without an address is not a CTextError, so the cast gives null and the
    // table's -2 stands for it.
    const auto* positioned = dynamic_cast<const CTextError*>(&message);
    EXPECT_EQ(message.Code(), expected[i].code);
    EXPECT_EQ(positioned ? positioned->Position() : -2, expected[i].position);
    EXPECT_EQ(message.Text().ToUtf8(), expected[i].text);
    const auto logged = Logged();
    ASSERT_LT(i, Logged().size());
    // Only the log line gets the prefix and the line break; the message keeps its bare text.
    const char* prefix = expected[i].code == 2 ? "warning: " : "error: ";
    EXPECT_EQ(logged[i], std::make_pair(expected[i].code, prefix + std::string(expected[i].text) + "\n"));
  }
}

TEST_F(TextFileTest, SwitchedOffMessagesLeaveNoTrace) {
  auto file = CTextInputOutputFile::ConstructForReading(Write("abc"));
  file.SetCollectWarnings(false);
  file.AddWarning(file.ViewText(), MessageId::InvalidCharacterInInteger);
  EXPECT_TRUE(file.Messages().empty());
  EXPECT_TRUE(Logged().empty());
  // Warnings without a position follow only the errors switch.
  file.AddWarning(MessageId::InvalidCharacterInInteger);
  file.AddError(file.ViewText(), MessageId::InvalidCharacterInReal);
  EXPECT_EQ(file.Messages().size(), 2u);
  EXPECT_EQ(Logged().size(), 2u);

  file.SetCollectErrors(false);
  // With errors off, an error is dropped with or without a position, and so is a warning without
  // one; both counts stay at two.
  file.AddError(file.ViewText(), MessageId::InvalidCharacterInReal);
  file.AddError(MessageId::InvalidCharacterInReal);
  file.AddWarning(MessageId::InvalidCharacterInReal);
  EXPECT_EQ(file.Messages().size(), 2u);
  EXPECT_EQ(Logged().size(), 2u);
}

TEST_F(TextFileTest, AnEmptyFileStaysClosedAndCollectsNothingWhenConstructedEmpty) {
  auto empty = CTextInputOutputFile::ConstructForReading(Write(""));
  EXPECT_FALSE(empty.IsOpen());
  EXPECT_EQ(empty.Size(), 0u);
  auto unopened = CTextInputOutputFile::ConstructEmpty();
  // A file constructed empty starts with its errors switch off, so the error added next is dropped
  // although no test code turned it off.
  EXPECT_FALSE(unopened.CollectErrors());
  unopened.AddError(MessageId::InvalidCharacterInReal);
  EXPECT_TRUE(unopened.Messages().empty());
  EXPECT_THROW(CTextInputOutputFile::ConstructForReading(CString::FromUtf8((folder_ / "gone").string())),
               CFileException);
}

TEST_F(TextFileTest, MessagesOutliveTheFileWhileHeld) {
  std::shared_ptr<const CError> kept;
  {
    auto file = CTextInputOutputFile::ConstructForReading(Write("abc"));
    file.AddError(file.ViewText() + 1, MessageId::InvalidCharacterInInteger);
    // Copies the shared pointer, so the message has two holders until the file is destroyed.
    kept = file.Messages().front();
  }
  // A count of one shows that the file gave up its share. The position must still read 1 after the
  // view is gone, so it cannot depend on the mapped bytes.
  EXPECT_EQ(kept.use_count(), 1);
  EXPECT_EQ(dynamic_cast<const CTextError&>(*kept).Position(), 1);
}

TEST(InputFileProperties, BaseShowsNothing) {
  CInputFileProperties properties(u"/models/part.igs");
  // The base answers false, and the path comes back just as it was given.
  EXPECT_FALSE(properties.ShowProperties());
  EXPECT_EQ(properties.Path(), CString(u"/models/part.igs"));
}

}  // namespace
