#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "CollectionTestSupport.h"
#include "Database/Archive/ArchiveOutputBuffer.h"
#include "Database/Archive/EntityArchiveFile.h"
#include "Files/MemoryMappedFile.h"
#include "Runtime/FileException.h"

using namespace collection_testing;

namespace {

// The step sizes below are worked out from it, so the boundary cases move along with the buffer's
// size.
constexpr std::size_t kCapacity = ArchiveOutputBuffer::kCapacity;

// One step of a writer: bytes appended, bytes produced into reserved room, or a word patched at a position
// already written (counted from the start of the output).
struct OutputStep {
  // Appends and produces use `size` and patches use `position`, so a patch row reads {kPatch, 0,
  // position}.
  enum Kind { kAppend, kProduce, kPatch } kind;
  std::size_t size = 0;
  std::int64_t position = 0;
};

struct OutputCase {
  const char* name;
  std::vector<OutputStep> steps;
};

// 131 is odd, so the pattern runs through all 256 byte values before it repeats. The seed shifts
// it, so that steps swapped or written twice do not look alike.
std::string PatternBytes(std::size_t count, std::size_t seed) {
  std::string bytes(count, '\0');
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>((i * 131 + seed * 7) & 0xFF);
  return bytes;
}

class ArchiveOutputBufferTest : public ::testing::TestWithParam<OutputCase> {
protected:
  TempFolder folder;
};

// What reaches the file equals the same steps applied to a plain string, wherever the buffer boundaries and
// the patched words fall.
TEST_P(ArchiveOutputBufferTest, FileHoldsTheStepsInOrder) {
  const auto path = folder / "out.bin";
  // These four bytes go to the file directly. The buffer must therefore count from 4, and a patch
  // can aim at bytes it never held.
  std::string expected = "lead";
  CMemoryMappedFile file = CMemoryMappedFile::ConstructForWriting(CString::FromUtf8(path.string()), 0);
  file.Write(expected.data(), expected.size());
  ArchiveOutputBuffer output;
  output.Begin(&file, INT32_MAX);
  EXPECT_EQ(output.Position(), 4);
  std::size_t seed = 0;
  for (const OutputStep& step : GetParam().steps) {
    ++seed;
    if (step.kind == OutputStep::kPatch) {
      // The step's number makes each patched word different: a patch as second step writes
      // 0x5A000002.
      const auto value = static_cast<std::int32_t>(0x5A000000 + seed);
      output.PatchInt32(step.position, value);
      std::memcpy(expected.data() + step.position, &value, 4);
      continue;
    }
    const std::string bytes = PatternBytes(step.size, seed);
    if (step.kind == OutputStep::kAppend) {
      output.Append(bytes.data(), bytes.size());
    } else {
      std::uint8_t* room = output.Reserve(step.size);
      // Must stop the test when it fails, since the memcpy below would run past a shorter room.
      ASSERT_GE(output.Room(), step.size);
      std::memcpy(room, bytes.data(), bytes.size());
      output.Commit(bytes.size());
    }
    expected += bytes;
    EXPECT_EQ(output.Position(), static_cast<std::int64_t>(expected.size()));
  }
  output.Finish();
  // Compared only after Finish, because until then bytes may still wait in the buffer.
  EXPECT_EQ(file.GetPosition(), static_cast<std::int64_t>(expected.size()));
  ASSERT_TRUE(file.Close());
  const std::string written = ReadFileBytes(path);
  ASSERT_EQ(written.size(), expected.size());
  // Comparing inside EXPECT_TRUE keeps a failure from printing both strings, which can be several
  // buffers long.
  EXPECT_TRUE(written == expected);
}

using S = OutputStep;
// Positions include the four lead bytes. In PatchAcrossTheBufferStart the first append ends at
// kCapacity + 2, so the patch at kCapacity covers its last two bytes and the first two of the next
// append. In AppendLargerThanTheBuffer the big append ends at 3 * kCapacity + 19, so the patch at
// 3 * kCapacity + 16 covers its last three bytes and one of the following seven.
INSTANTIATE_TEST_SUITE_P(
    Steps, ArchiveOutputBufferTest,
    ::testing::Values(
        OutputCase{"NothingWritten", {}},
        OutputCase{"PatchStillInTheBuffer", {{S::kAppend, 100}, {S::kPatch, 0, 10}, {S::kPatch, 0, 100}}},
        OutputCase{"PatchOfBytesAlreadyFlushed",
                   {{S::kAppend, 64}, {S::kAppend, kCapacity - 10}, {S::kAppend, 64}, {S::kPatch, 0, 20}}},
        OutputCase{"PatchOfTheLeadBeforeTheBuffer", {{S::kAppend, 8}, {S::kPatch, 0, 0}}},
        OutputCase{"PatchAcrossTheBufferStart",
                   {{S::kAppend, kCapacity - 2}, {S::kAppend, 100}, {S::kPatch, 0, static_cast<std::int64_t>(kCapacity)}}},
        OutputCase{"AppendLargerThanTheBuffer",
                   {{S::kAppend, 10}, {S::kAppend, 3 * kCapacity + 5}, {S::kAppend, 7}, {S::kPatch, 0, 8},
                    {S::kPatch, 0, static_cast<std::int64_t>(3 * kCapacity + 16)}}},
        OutputCase{"ProducedIntoReservedRoom",
                   {{S::kAppend, kCapacity - 300}, {S::kProduce, 1024}, {S::kProduce, 200}, {S::kProduce, 1024},
                    {S::kPatch, 0, static_cast<std::int64_t>(kCapacity - 100)}, {S::kPatch, 0, 30}}}),
    [](const ::testing::TestParamInfo<OutputCase>& info) { return std::string(info.param.name); });

TEST(ArchiveOutputBufferLimitTest, NothingPassesTheSizeLimit) {
  TempFolder folder;
  CMemoryMappedFile file = CMemoryMappedFile::ConstructForWriting(CString::FromUtf8((folder / "limit").string()), 0);
  ArchiveOutputBuffer output;
  output.Begin(&file, 100);
  const std::string bytes(60, 'x');
  output.Append(bytes.data(), bytes.size());
  // 60 + 60 would pass 100. The refused append must leave the position at 60, or the last check
  // fails.
  EXPECT_THROW(output.Append(bytes.data(), bytes.size()), CFileException);
  // Reserving beyond the limit is allowed, as only committed bytes count: 60 + 41 is refused and
  // 60 + 40 lands exactly on the limit.
  output.Reserve(1024);
  EXPECT_THROW(output.Commit(41), CFileException);
  output.Commit(40);
  EXPECT_EQ(output.Position(), 100);
}

// A file that refuses bytes part-way (a size limit set on the process stands in for a full disk) fails the
// archive; buffering never turns the failure into a complete-looking file.
class ArchiveWriteFailureTest : public CollectionTestBase, public ::testing::TestWithParam<int> {
protected:
  ArchiveWriteFailureTest() {
    getrlimit(RLIMIT_FSIZE, &saved_);
    // By default SIGXFSZ ends the process; with the signal ignored, the write fails with EFBIG
    // instead.
    previousHandler_ = signal(SIGXFSZ, SIG_IGN);
  }
  // Limit and handler belong to the whole process, so tests that run later would inherit them.
  ~ArchiveWriteFailureTest() override {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, previousHandler_);
  }
  rlimit saved_{};
  sighandler_t previousHandler_ = SIG_DFL;
};

// The values index `limits` in the test below, so both must keep the same order.
enum RefusedPart { kHeader, kRecords, kDirectory };

TEST_P(ArchiveWriteFailureTest, FailureReachesTheWriter) {
  const CEntityKey big = MakePoints(*database, std::vector<CVector3f>(100000, CVector3f{1, 2, 3}));
  // The same entity is first written without a limit, to learn the size from which the limits are
  // worked out.
  std::uint64_t fullSize = 0;
  {
    const auto complete = folder / "complete.kra";
    CMemoryMappedFile file = CMemoryMappedFile::ConstructForWriting(CString::FromUtf8(complete.string()), 0);
    EntityArchiveFile archive(database.get(), &file, 0);
    ASSERT_TRUE(archive.Open());
    archive.WriteEntities(big, true);
    archive.Close();
    fullSize = std::filesystem::file_size(complete);
  }
  // For a full size of 1000 bytes these are 20, 500 and 996.
  const rlim_t limits[] = {20, fullSize / 2, fullSize - 4};
  const auto path = folder / "refused.kra";
  CMemoryMappedFile file = CMemoryMappedFile::ConstructForWriting(CString::FromUtf8(path.string()), 0);
  EntityArchiveFile archive(database.get(), &file, 0);
  // Only the soft limit is lowered; the hard one stays, so the destructor may raise it again
  // without privileges.
  const rlimit limit{limits[GetParam()], saved_.rlim_max};
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  bool failed = false;
  try {
    // A refusal may show as a false Open or as an exception, and either counts as reaching the
    // writer.
    if (!archive.Open()) {
      failed = true;
    } else {
      archive.WriteEntities(big, true);
      // Kept inside the try, so that a refusal of bytes written as late as the close is caught
      // too.
      archive.Close();
    }
  } catch (const CFileException& error) {
    failed = true;
    EXPECT_EQ(error.SystemError(), EFBIG);
  }
  EXPECT_TRUE(failed);
  // However the failure was reported, the archive must not go on as open.
  EXPECT_FALSE(archive.IsOpen());
}

// Refused at the header (the open fails, as it always did), within the records, and only at the directory.
INSTANTIATE_TEST_SUITE_P(Limits, ArchiveWriteFailureTest, ::testing::Values(kHeader, kRecords, kDirectory));

}  // namespace
