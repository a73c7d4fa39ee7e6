#pragma once
// CL data files (".cld"): numbered binary records of a type, a subtype and 4-byte words. The same class
// writes them (records appended to a file opened for writing, always in the length-word layout) and reads
// them (the file mapped whole, its records walked with checks in any of the three layouts and turned into
// toolpath collections by the import).

#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "Database/EntityKey.h"
#include "Database/Lists.h"
#include "Database/ToolpathToolData.h"
#include "Files/InputOutputFile.h"
#include "Files/OutputReplacement.h"
#include "Geometry/Coordinates.h"
#include "Geometry/Polylines/PointStore.h"
#include "Geometry/Polylines/Polyline.h"

class CEntityDatabase;

// What the import does with a record, by its type and subtype.
namespace CLDCode {
constexpr int Invalid = 1;
constexpr int Ignored = 2;
constexpr int ToolDefinition = 3;
constexpr int StartPoint = 4;
constexpr int CircleDefinition = 6;
constexpr int ArcMotion = 7;
constexpr int LinearMotion = 8;
constexpr int LinearContinuation = 9;
constexpr int FeedRate = 11;
constexpr int Coolant = 12;
constexpr int Spindle = 13;
constexpr int ToolChange = 14;
constexpr int Rapid = 16;
constexpr int Units = 17;
constexpr int EndOfData = 18;
}  // namespace CLDCode

int LookUpCLDRecordCode(std::int32_t type, std::int32_t subtype);
int GetCLDContinuationCode(int code);

// The most fields a record can count (its count is a 16-bit number).
inline constexpr int kMaxCLDFieldCount = 32767;

// The lead word of a record of `fieldCount` fields in a layout, as read from the file (little-endian).
std::uint32_t CLDLeadWord(int layout, int fieldCount);
// The data length between lead and trail word that a lead word of the layout gives.
std::int64_t CLDDataLengthOfLeadWord(int layout, std::uint32_t leadWord);

class CLDataFile;

// One record as read, with its merged continuations, and a cursor over its data words.
class CLDRecordReader {
public:
  CLDRecordReader(const CLDataFile& owner, int code, std::int32_t sequence, int wordCount)
      : owner_(&owner), code_(code), sequence_(sequence), wordCount_(wordCount) {}

  // Byte offsets into the owner's view.
  void AddRange(std::uint64_t begin, std::uint64_t end);
  bool ReadWord(std::uint32_t& word);
  bool ReadInt(std::int32_t& value);
  // A real of the owner's layout; false at the end and for a value that is not a finite number.
  bool ReadReal(double& value);
  // A length scaled to millimetres; false as ReadReal, and for one beyond a kilometre either way.
  bool ReadScaledReal(double& value, float scale);
  // Stops at the first failure, keeping the coordinates read before it; false for a coordinate as
  // ReadScaledReal.
  bool ReadPoint(CVector3d& point, float scale);
  void SkipWords(int count);
  bool HasWords() const { return range_ < ranges_.size(); }

  int Code() const { return code_; }
  std::int32_t Sequence() const { return sequence_; }
  int WordCount() const { return wordCount_; }
  std::size_t RangeCount() const { return ranges_.size(); }

private:
  void Normalise();

  const CLDataFile* owner_;
  int code_;
  std::int32_t sequence_;
  int wordCount_;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges_;
  std::size_t range_ = 0;
  std::uint64_t at_ = 0;
};

class CLDataFile : public CInputOutputFile {
public:
  // The writing state: closed, sequence 1.
  CLDataFile() = default;
  // The reading state: maps `path` whole (a missing file raises CFileException) and reports errors.
  explicit CLDataFile(const CString& path);
  ~CLDataFile();

  // Writing, to a temporary file beside the target that replaces it at Close (see OutputReplacement.h); a
  // failure raises CFileException naming the target, which keeps its old contents.
  [[nodiscard]] bool Open(const CString& path);
  bool WriteTextRecord(const CString& text);
  // False, with a message, for a list too long for one record; nothing is written then.
  bool WriteMotionRecord(std::int32_t type, std::int32_t subtype, std::int32_t reserved1, std::int32_t reserved2,
                         std::span<const double> coordinates);
  bool Close();
  // Drops an unfinished file: the target keeps its old contents.
  void GiveUp() noexcept;

  // Reading.
  void Rewind(int layout);
  bool ReadRecordHeader(int& fieldCount, std::int32_t& sequence, int& code);
  bool DetectLayout();
  bool ReadRecord();
  // Detection, the scan and the import of what was read; the keys of the new toolpath collections go into
  // `keys`. False when the file is no CL data.
  bool OpenAndScan(CEntityDatabase& database, EntityList& keys);
  void Import(CEntityDatabase& database, EntityList& keys);

  int Layout() const { return layout_; }
  std::int32_t SequenceNumber() const { return sequence_; }
  const std::vector<CLDRecordReader>& Records() const { return records_; }
  const std::uint8_t* Data() const { return View(); }

  template <typename... Args>
  void Report(int severity, MessageId messageId, const Args&... args) {
    const std::array<FormatArg, sizeof...(Args) + 1> packed{FormatArg(static_cast<int>(sequence_)), FormatArg(args)...};
    AddMessageV(severity, messageId, packed);
  }

private:
  struct ImportState;
  friend class CLDImport;

  void WriteRecord(const std::vector<std::uint32_t>& words);
  void Flush();
  bool ReadLittle32(std::uint32_t& value);

  // Writing.
  std::vector<std::uint8_t> pending_;
  COutputReplacement output_;
  // Reading: byte offsets into the view.
  std::uint64_t cursor_ = 0;
  std::int32_t sequence_ = 1;
  int layout_ = 1;
  std::vector<CLDRecordReader> records_;
  CToolpathToolData toolData_;
};
