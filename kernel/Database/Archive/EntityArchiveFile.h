#pragma once
// The archive file on disk: a writer turns a set of entities and everything they reference into one file of
// separately compressed, checksummed records with a directory at the end; a reader maps such a file and loads
// any record on demand, each once, turning stored archive indexes back into keys of the loading database.

#include <climits>
#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <memory>
#include <optional>
#include <vector>

#include "Database/Archive/ArchiveOutputBuffer.h"
#include "Database/Archive/ArchiveStoredRecord.h"
#include "Database/Archive/EntityArchive.h"
#include "Database/Archive/EntityArchiveFileProperties.h"
#include "Runtime/Compression/ArchiveCrc.h"
#include "Runtime/KString.h"

class CMemoryMappedFile;
class CProgressScope;
struct z_stream_s;

// What a writer takes from outside instead of the clock and the system, so that the same database always
// gives the same bytes when asked to.
struct CArchiveWriterOptions {
  // A date number; the local time now when absent.
  std::optional<double> created;
  // The system's computer name when absent.
  std::optional<CString> computerName;
  // Positions in the file are 32-bit: a write that would pass this size fails instead of wrapping.
  std::int64_t maxFileSize = INT32_MAX;
  // Where the writer reports the share of the records it has named that are written, and hears a stop; without
  // it the writer still looks at the stop of its thread's run.
  CProgressScope* progress = nullptr;
};

// What a load met besides entities that read cleanly; a damaged archive still loads what it can, and the
// caller decides what to tell the user.
struct CArchiveLoadReport {
  // Records whose checksum or stored index disagreed with the directory (message 8011 in the log).
  int modifiedRecords = 0;
  // Entities that were created but failed to read and were deleted again.
  int failedEntities = 0;
  // Records of kinds that are no longer made.
  int retiredRecords = 0;
  // Records of newer kinds skipped because the file came from a newer writer.
  int skippedNewerRecords = 0;

  // Vanished-entity entries that no record refers to: the writer leaves them only where a reference was.
  int unreferencedVanished = 0;
  bool IsDamaged() const { return modifiedRecords > 0 || failedEntities > 0 || unreferencedVanished > 0; }
};

class EntityArchiveFile : public EntityArchive {
public:
  // A reader over a file opened and mapped for reading; the database may be null for a file that is only
  // inspected. Everything is copied out of the file (ReadUpTo), so a loader opens it with ReadPattern::Pieces.
  EntityArchiveFile(CEntityDatabase* database, CMemoryMappedFile* file);
  // A writer over a file opened for writing; any level zlib accepts.
  EntityArchiveFile(CEntityDatabase* database, CMemoryMappedFile* file, int compressionLevel,
                    const CArchiveWriterOptions& options = {});
  ~EntityArchiveFile();

  // Writes or reads the header. False for anything that is not a readable archive; nothing is reported, but
  // the message of an archive error met on the way stays in OpenFailure().
  [[nodiscard]] bool Open(bool readOtherProduct = false);
  // True for an archive of the other product in one of the versions that are recognised but not read.
  bool IsOtherProductArchive();
  // Sets the failed flag and logs a warning when the file comes from a newer writer.
  void WarnIfNewerWriter();
  // The key made for the archive index, 0 when nothing was loaded.
  CEntityKey LoadEntity(std::int32_t index);
  // Loads the entity of every directory entry but the attributes, as the database loader does, then
  // FinishLoad().
  void LoadAll();
  // After every entry was loaded: counts the vanished-entity entries no record referred to in the report.
  void FinishLoad();
  // Completes a written file and closes the file; also run by destruction.
  void Close();

  bool IsOpen() const { return open_; }
  int OpenFailure() const { return openFailure_; }
  int FormatVersion() const { return formatVersion_; }
  const EntityArchiveFileProperties& Properties() const { return *properties_; }
  // The same properties, for a database that keeps them after the file is closed.
  std::shared_ptr<EntityArchiveFileProperties> SharedProperties() const { return properties_; }
  const std::map<std::int32_t, CEntityKey>& LoadedKeys() const { return loaded_; }
  const std::map<CEntityKey, std::int32_t>& WrittenIndexes() const { return written_; }
  const CArchiveLoadReport& LoadReport() const { return report_; }

  bool GetVersion(int& major, int& minor, int& build) const override;
  bool WriteEntities(CEntityKey key, bool recursive) override;
  EntityArchive& WriteEntityReference(CEntityKey key) override;
  EntityArchive& ReadString(CString& text) override;
  EntityArchive& ReadEntityReference(CEntityKey& key) override;
  EntityArchive& WriteBytes(const void* bytes, std::size_t count) override;
  EntityArchive& ReadBytes(void* bytes, std::size_t count) override;
  std::int64_t BytesLeft() const override {
    return !compressing_ && viewStart_ && !IsWriting() ? static_cast<std::int64_t>(readLimit_ - cursor_) : -1;
  }

private:
  class StreamScope;

  [[nodiscard]] bool WriteHeader();
  [[nodiscard]] bool ReadHeader();
  [[nodiscard]] bool ReadOtherProductHeader();
  [[nodiscard]] bool ReadIdentifiedHeader(const char* identification, std::size_t length, bool otherProduct);
  [[nodiscard]] bool ReadHeaderBlocks();
  // False when the entity is gone by now: its directory entry stays empty.
  bool WriteEntityRecord(CEntityKey key, std::int32_t index);
  [[nodiscard]] bool ReadEntityData(CEntityKey key, std::int32_t storedType);
  CEntityKey LoadRecord(std::int32_t index, const ArchiveDirectoryEntry& entry);
  void RecordModified(std::int32_t index);
  // A file that shrank while it was read has handed out zeros for its lost bytes: the archive is too short,
  // whatever those zeros seemed to say.
  void ThrowIfFileLostBytes() const;
  bool FileLostBytes() const;
  // The stored bytes of the record being opened at this nesting depth: in a copy of the file read ahead and
  // reused record after record, or the view itself for a record too large to copy.
  const std::uint8_t* RecordBytes(std::uint64_t offset, std::uint64_t length);
  // Points the plain reads at a copy of `count` bytes from `offset`, which the caller has checked lie inside the
  // file; a file now shorter raises 8009.
  void CopyForPlainReads(std::vector<std::uint8_t>& copy, std::uint64_t offset, std::uint64_t count);
  // Plain reads over the copy of the file's first bytes, from its start.
  void PlainReadsFromStart();
  void WriteBytesToFile(const void* bytes, std::size_t count);
  void WriteCompressed(int flush);
  // Ends the record's stream and returns its stored length.
  std::int64_t FinishRecordStream();
  [[nodiscard]] bool InflateInto(void* bytes, std::size_t count);
  void WriteInt32At(std::int64_t position, std::int32_t value);
  std::uint64_t CursorOffset() const { return plainOffset_ + static_cast<std::uint64_t>(cursor_ - plainStart_); }

  bool open_ = false;
  CMemoryMappedFile* file_;
  const std::uint8_t* viewStart_ = nullptr;
  // Reader: plain reads go over copies of the file's bytes (the first bytes, the properties, the directory),
  // never through the view: on a virtual machine putting the view's pages in place costs more than reading.
  // plainStart_ is the copy's first byte, which lies at plainOffset_ in the file.
  const std::uint8_t* plainStart_ = nullptr;
  std::uint64_t plainOffset_ = 0;
  const std::uint8_t* cursor_ = nullptr;
  // Plain reads stop here: the end of the block being read, never past the file.
  const std::uint8_t* readLimit_ = nullptr;
  std::vector<std::uint8_t> headCopy_;
  std::vector<std::uint8_t> propertiesCopy_;
  std::vector<std::uint8_t> directoryCopy_;
  std::int64_t placeholderPosition_ = 0;
  // Writer: everything written passes through it.
  ArchiveOutputBuffer output_;
  bool compressing_ = false;
  int compressionLevel_ = 0;
  std::vector<std::unique_ptr<z_stream_s>> streams_;
  // Writer: the Adler-32 sum of the record being written, which ends its zlib frame.
  std::uint32_t recordAdler_ = 1;
  std::int64_t recordStart_ = 0;
  // Writer at level 0: the stored blocks, made without zlib.
  ArchiveStoredRecord stored_;
  // Reader: one for each stream slot left empty, records of stored blocks read in place.
  std::vector<ArchiveStoredReader> storedReaders_;
  std::shared_ptr<EntityArchiveFileProperties> properties_;
  std::map<std::int32_t, CEntityKey> loaded_;
  // Indexes that loaded records referred to.
  std::set<std::int32_t> referenced_;
  std::map<CEntityKey, std::int32_t> written_;
  std::int32_t nextIndex_ = 1;
  std::int64_t recordsWritten_ = 0;
  float reported_ = 0.0f;
  std::int32_t formatVersion_ = 0;
  std::vector<ArchiveCrc> checksums_;
  std::list<CEntityKey> queue_;
  CArchiveWriterOptions options_;
  int openFailure_ = 0;
  int loadDepth_ = 0;
  // Reader: per nesting depth, the bytes of the file read ahead from `offset` (records mostly lie in the order
  // they load in), and how far the next read ahead reaches.
  struct RecordWindow {
    std::vector<std::uint8_t> bytes;
    std::uint64_t offset = 0;
    std::size_t filled = 0;
    std::size_t reach = 0;
  };
  std::vector<RecordWindow> recordWindows_;
  // Whether a copy found the file ending before its record.
  bool recordCutShort_ = false;
  CArchiveLoadReport report_;
};

// The identification texts of the two archive kinds, terminating zero included.
constexpr char kOwnArchiveIdentification[] = "KESTRUM Archive";
constexpr char kOtherProductArchiveIdentification[] = "Pathwright Routewise Archive";
constexpr std::int32_t kArchiveFormatVersion = 4;
// How deep references may nest while loading; deeper records are refused as corrupt instead of running the
// stack out.
constexpr int kMaxArchiveLoadDepth = 256;
