/*
 * Writes and reads an archive file in which every record is a zlib stream of its own, found
 * through a directory at the end. The writer numbers an entity when it is first named:
 * WriteEntityReference queues it, WriteEntities drains the queue, and Close adds the directory and
 * patches its place into the header. The reader checks header and directory in Open; LoadEntity
 * then recurses through ReadEntityReference, with loaded_ turning repeated indexes into the same
 * key. WriteBytes and ReadBytes look at compressing_ to choose between plain bytes and the
 * innermost record stream. Open has to succeed before records are written or loaded.
 */
#include "Database/Archive/EntityArchiveFile.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "Database/EntityDatabase.h"
#include "Database/EntityTypeTable.h"
#include "Files/MemoryMappedFile.h"
#include "Runtime/Compression/Adler32.h"
#include "Runtime/Exceptions.h"
#include "Runtime/FileException.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/ThreadDatabase.h"
#include "Runtime/Messages.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/StopPoll.h"
#include "Templates/DtbObjectPtr.h"
#include "Runtime/Ids.h"

namespace {

constexpr std::int32_t kAttributesType = 2;
// The least output room asked for before each deflate call.
constexpr std::size_t kBlockBytes = 1024;
// Strings and large reads go through in pieces, so a corrupt count fails on the short read instead of sizing
// a huge buffer first.
constexpr std::size_t kStringChunkUnits = 4096;
// zlib counts its buffers in 32-bit uInt, so longer ones are handed over in pieces of 1 GiB.
constexpr std::size_t kMaxStreamChunk = 1u << 30;
constexpr std::size_t kMaxLoggedUnits = 255;
// Records up to this size are read into memory of the reader's own (see RecordBytes); larger ones in place.
constexpr std::uint64_t kMaxCopiedRecord = 4u << 20;
// How far a record read reaches ahead: from the first record it doubles while records follow each other, and
// starts again after a jump, so that scattered small records are not read with large stretches around them.
constexpr std::size_t kFirstReadAhead = 16u << 10;
constexpr std::size_t kLongestReadAhead = 256u << 10;
// Every fixed field before the properties record of either archive kind.
constexpr std::uint64_t kHeadBytes = 64;

// Kinds no longer made: their records load as nothing, without a message.
constexpr std::int32_t kRetiredArchiveTypes[] = {5050, 5074, 5080, 5082, 5084, 5086,
                                                 5096, 5110, 5112, 5122, 5126, 5129};
// Kinds whose loading does not count as a change of the database.
constexpr std::int32_t kUnmarkedTypes[] = {2, 5058, 5092, 5098, 5099, 5101, 5116};

// The two bytes that open a zlib stream of this level: deflate, a 32 KiB window, zlib's level class, and the
// check bits that make the pair a multiple of 31.
std::uint16_t ZlibHeader(int level) {
  if (level == Z_DEFAULT_COMPRESSION) level = 6;
  const unsigned levelClass = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
  // Level 6 gives 0x78 in the high byte and class 2 in the top bits of the low one, 30848
  // together. That leaves 3 when divided by 31, so 28 is added and the result is 30876, or 0x789C.
  const unsigned header = (Z_DEFLATED + ((MAX_WBITS - 8) << 4)) << 8 | levelClass << 6;
  return static_cast<std::uint16_t>(header + 31 - header % 31);
}

template <std::size_t N>
bool IsOneOf(const std::int32_t (&values)[N], std::int32_t value) {
  return std::find(std::begin(values), std::end(values), value) != std::end(values);
}

}  // namespace

// Pushes a decompression stream over one record and, however the load ends, pops it, restores the compressing
// state and the cursor and the plain-read limit, and gives back one level of nesting.
class EntityArchiveFile::StreamScope {
public:
  explicit StreamScope(EntityArchiveFile& archive)
      : archive_(archive), cursor_(archive.cursor_), limit_(archive.readLimit_) {
    // RecordBytes picks its window by this depth, so it has to rise before the record's bytes are
    // fetched: the outermost record runs at depth 1 and uses window 0.
    ++archive_.loadDepth_;
  }
  ~StreamScope() {
    if (pushed_) {
      // An empty slot has its state in storedReaders_, so both vectors must lose their last
      // element together.
      if (archive_.streams_.back())
        inflateEnd(archive_.streams_.back().get());
      else
        archive_.storedReaders_.pop_back();
      archive_.streams_.pop_back();
      // When a nested record ends, the outer one is still half read and must go on decompressing.
      // Only after the outermost record do reads become plain again.
      archive_.compressing_ = !archive_.streams_.empty();
    }
    archive_.cursor_ = cursor_;
    archive_.readLimit_ = limit_;
    --archive_.loadDepth_;
  }
  StreamScope(const StreamScope&) = delete;
  StreamScope& operator=(const StreamScope&) = delete;

  void Push(const std::uint8_t* record, std::uint64_t length) {
    // Stored blocks are read in place; an empty stream slot stands for them.
    ArchiveStoredReader stored;
    if (stored.Open(record, static_cast<std::size_t>(length))) {
      archive_.storedReaders_.push_back(std::move(stored));
      archive_.streams_.emplace_back();
      pushed_ = true;
      archive_.compressing_ = true;
      return;
    }
    // Held by pointer because zlib's internal state points back at its z_stream: the struct must
    // keep its address when streams_ grows for a nested record.
    auto stream = std::make_unique<z_stream>();
    stream->next_in = const_cast<Bytef*>(record);
    // LoadRecord has refused lengths above UINT32_MAX, so the cast loses nothing.
    stream->avail_in = static_cast<uInt>(length);
    // pushed_ is still false when this throws, so the destructor leaves the outer record's stream
    // in place.
    if (inflateInit(stream.get()) != Z_OK) throw std::bad_alloc();
    // The archive CRC has vouched for the stored bytes already; zlib's own sum of the output would repeat it.
    inflateValidate(stream.get(), 0);
    archive_.streams_.push_back(std::move(stream));
    pushed_ = true;
    archive_.compressing_ = true;
  }

private:
  EntityArchiveFile& archive_;
  const std::uint8_t* cursor_;
  const std::uint8_t* limit_;
  bool pushed_ = false;
};

EntityArchiveFile::EntityArchiveFile(CEntityDatabase* database, CMemoryMappedFile* file)
    : EntityArchive(database, false),
      file_(file),
      properties_(std::make_unique<EntityArchiveFileProperties>(file ? file->Path() : CString())) {
  // Without a view ReadIdentifiedHeader returns false, so no header is accepted.
  if (file_ && file_->View()) viewStart_ = file_->View();
}

EntityArchiveFile::EntityArchiveFile(CEntityDatabase* database, CMemoryMappedFile* file, int compressionLevel,
                                     const CArchiveWriterOptions& options)
    : EntityArchive(database, true),
      file_(file),
      compressionLevel_(compressionLevel),
      properties_(std::make_unique<EntityArchiveFileProperties>(file ? file->Path() : CString())),
      options_(options) {}

EntityArchiveFile::~EntityArchiveFile() {
  if (open_) {
    try {
      Close();
    } catch (const CException&) {
      // The file stays incomplete; its owner removes or overwrites it.
    }
  }
  // Close frees the writer's stream only while the archive is open. After a failed record open_ is
  // already false, and the stream is freed here instead.
  for (auto& stream : streams_) {
    if (!stream) continue;
    if (IsWriting())
      deflateEnd(stream.get());
    else
      inflateEnd(stream.get());
  }
}

bool EntityArchiveFile::Open(bool readOtherProduct) {
  openFailure_ = 0;
  // The other product's archives can only be read; a writer asked for one fails before it touches
  // the file.
  if (readOtherProduct && IsWriting()) return false;
  if (!file_ || !file_->IsOpen()) return false;
  checksums_.clear();
  compressing_ = false;
  bool result = false;
  try {
    if (IsWriting())
      result = WriteHeader();
    else
      result = readOtherProduct ? ReadOtherProductHeader() : ReadHeader();
  } catch (const CEntityArchiveException& error) {
    // The caller sees only false from a refused header; the reason is kept for OpenFailure().
    openFailure_ = error.MessageId();
  } catch (const CFileException&) {
    // A header that does not reach the disk (a full one, a size limit) fails the writer with the system's reason.
    if (IsWriting()) {
      open_ = false;
      throw;
    }
    openFailure_ = ToInt(MessageId::UnknownException);
  } catch (const CException&) {
    openFailure_ = ToInt(MessageId::UnknownException);
  }
  if (!result) {
    open_ = false;
    // The failed attempt may have left the cursor in any of the copies, so plain reads are put
    // back to the file's first byte.
    if (!IsWriting() && viewStart_) PlainReadsFromStart();
  }
  return result;
}

// ---- writing ----

void EntityArchiveFile::WriteBytesToFile(const void* bytes, std::size_t count) {
  if (count == 0) return;
  output_.Append(bytes, count);
  // The sums cover bytes as they land in the file, which for a record means the compressed ones.
  // WriteCompressed adds its own output to them because it does not pass through here.
  for (ArchiveCrc& checksum : checksums_) checksum.Update(bytes, count);
}

// The running checksums do not notice a patch, so a patched word must lie outside every summed
// block. The header and directory words do: they stand in front of the block they describe.
void EntityArchiveFile::WriteInt32At(std::int64_t position, std::int32_t value) { output_.PatchInt32(position, value); }

void EntityArchiveFile::WriteCompressed(int flush) {
  z_stream& stream = *streams_.back();
  for (;;) {
    // Every level but 0 (ArchiveStoredRecord) makes the same bytes whatever room it gets, and takes all there is.
    std::uint8_t* room = output_.Reserve(kBlockBytes);
    const std::size_t offered = output_.Room();
    stream.next_out = room;
    stream.avail_out = static_cast<uInt>(offered);
    const int status = deflate(&stream, flush);
    // Z_BUF_ERROR is not a failure here. deflate returns it when the previous call used up the
    // input and filled the room exactly; the new room then stays untouched and the loop ends.
    if (status == Z_STREAM_ERROR) ThrowArchiveException(MessageId::ArchiveInternalCheck);
    const std::size_t produced = offered - stream.avail_out;
    output_.Commit(produced);
    for (ArchiveCrc& checksum : checksums_) checksum.Update(room, produced);
    // Finishing needs calls until zlib reports the end of the stream. Otherwise leftover room is
    // the sign that all input was taken, while a full buffer may hide more output.
    if (flush == Z_FINISH ? status == Z_STREAM_END : stream.avail_out != 0) break;
  }
}

EntityArchive& EntityArchiveFile::WriteBytes(const void* bytes, std::size_t count) {
  if (count == 0) return *this;
  if (!compressing_) {
    WriteBytesToFile(bytes, count);
    return *this;
  }
  // zlib's trailer sums the uncompressed bytes, so the sum is taken before they are packed.
  recordAdler_ = Adler32(recordAdler_, bytes, count);
  if (compressionLevel_ == 0) {
    // Level 0 goes around deflate, and the blocks reach the file and its checksums through the
    // callback.
    stored_.Write(bytes, count, [this](const void* block, std::size_t length) { WriteBytesToFile(block, length); });
    return *this;
  }
  const auto* next = static_cast<const Bytef*>(bytes);
  while (count > 0) {
    const std::size_t piece = std::min(count, kMaxStreamChunk);
    z_stream& stream = *streams_.back();
    stream.next_in = const_cast<Bytef*>(next);
    stream.avail_in = static_cast<uInt>(piece);
    WriteCompressed(Z_NO_FLUSH);
    next += piece;
    count -= piece;
  }
  return *this;
}

std::int64_t EntityArchiveFile::FinishRecordStream() {
  z_stream& stream = *streams_.back();
  if (compressionLevel_ == 0) {
    stored_.Finish([this](const void* block, std::size_t length) { WriteBytesToFile(block, length); });
  } else {
    stream.next_in = nullptr;
    stream.avail_in = 0;
    WriteCompressed(Z_FINISH);
    // Clears the history window, so that the next record can be decompressed without this one,
    // while the allocated state is kept.
    deflateReset(&stream);
  }
  // The zlib format puts the sum's highest byte first. A record of the single byte 'a' sums to
  // 0x00620062 and ends in 00 62 00 62.
  const unsigned char trailer[4] = {static_cast<unsigned char>(recordAdler_ >> 24),
                                    static_cast<unsigned char>(recordAdler_ >> 16),
                                    static_cast<unsigned char>(recordAdler_ >> 8), static_cast<unsigned char>(recordAdler_)};
  WriteBytesToFile(trailer, sizeof trailer);
  // The stored length takes in the two header bytes, the deflate data and the four trailer bytes,
  // the same range that the record's checksum covers.
  return output_.Position() - recordStart_;
}

bool EntityArchiveFile::WriteHeader() {
  // The null key owns index 0 from the start: references to it write 0 and are never queued, and
  // real entities begin at 1. ReadIdentifiedHeader sets up the same pair for loading.
  written_[CEntityKey()] = 0;
  open_ = true;
  output_.Begin(file_, options_.maxFileSize);
  WriteBytesToFile(kOwnArchiveIdentification, sizeof kOwnArchiveIdentification);
  WriteInt(kArchiveFormatVersion);
  // The directory's position and length are known only in Close. After 16 bytes of identification
  // and 4 of version they stand at offsets 20 and 24, the properties' length and checksum at 28
  // and 32, and the properties begin at 36.
  placeholderPosition_ = output_.Position();
  WriteInt(0).WriteInt(0);
  const std::int64_t propertiesWords = output_.Position();
  WriteInt(0).WriteInt(0);
  // The sum starts after the two words that describe the properties, because those are patched
  // once the sum is known.
  checksums_.emplace_back();
  const std::int64_t propertiesStart = output_.Position();
  ArchiveHeaderRecord header = GetDatabase() ? ArchiveHeaderRecord(*GetDatabase()) : ArchiveHeaderRecord();
  if (options_.created) header.created = *options_.created;
  if (options_.computerName) header.computerName = *options_.computerName;
  // The properties keep the header with the options applied, so they agree with what the file
  // says.
  properties_->header = header;
  WriteArchiveHeaderRecord(*this, header);
  const std::int64_t end = output_.Position();
  const std::uint32_t checksum = checksums_.back().Value();
  checksums_.pop_back();
  WriteInt32At(propertiesWords, static_cast<std::int32_t>(end - propertiesStart));
  WriteInt32At(propertiesWords + 4, static_cast<std::int32_t>(checksum));
  // A file that cannot take even the header fails the open, not a later step.
  output_.Flush();

  // A raw stream: each record's zlib frame is written here, its sum taken by the faster Adler32.
  auto stream = std::make_unique<z_stream>();
  if (deflateInit2(stream.get(), compressionLevel_, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    open_ = false;
    return false;
  }
  streams_.push_back(std::move(stream));
  return true;
}

bool EntityArchiveFile::WriteEntities(CEntityKey key, bool recursive) {
  // A key that already has an index needs no second record. The null key is among them, so it
  // gives true and writes nothing.
  if (written_.contains(key)) return true;
  CEntityDatabase* database = GetDatabase();
  if (!database || !open_ || !IsWriting()) return false;
  {
    CDtbObjectPtrR<CEntityBase> entity = database->OpenForRead(key, true);
    if (entity) {
      const std::int32_t index = nextIndex_++;
      // The index is set before the record is written, so that a cycle closes. If entity 1 names
      // B, B becomes 2 and is queued; when B names the first entity, it finds 1 and queues
      // nothing.
      written_[key] = index;
      WriteEntityRecord(key, index);
    }
  }
  // Without recursive the entities named so far stay queued. A later recursive call that starts
  // from a key without an index writes them as well.
  if (recursive) {
    while (!queue_.empty()) {
      const CEntityKey next = queue_.front();
      queue_.pop_front();
      const auto found = written_.find(next);
      if (found != written_.end()) WriteEntityRecord(next, found->second);
    }
  }
  return true;
}

EntityArchive& EntityArchiveFile::WriteEntityReference(CEntityKey key) {
  const auto found = written_.find(key);
  if (found != written_.end()) return WriteInt(found->second);
  // The index is promised before anyone knows whether the entity can still be opened.
  // WriteEntityRecord settles that later, when the key leaves the queue.
  const std::int32_t index = nextIndex_++;
  written_[key] = index;
  queue_.push_back(key);
  return WriteInt(index);
}

bool EntityArchiveFile::WriteEntityRecord(CEntityKey key, std::int32_t index) {
  // A million records take many seconds: every so many the share written so far is reported (and the stop
  // heard); it never goes back when a record names more.
  if (++recordsWritten_ % 256 == 0) {
    if (options_.progress) {
      // nextIndex_ grows as records name new entities, so the plain share can fall: 256 of 1000
      // gives 0.256, then 512 of 4000 only 0.128, and 0.256 stays reported.
      reported_ = std::max(reported_, static_cast<float>(double(recordsWritten_) / double(nextIndex_)));
      options_.progress->SetProgress(reported_);
    } else {
      PollStop();
    }
  }
  CEntityDatabase* database = GetDatabase();
  CDtbObjectPtrR<CEntityBase> entity = database->OpenForRead(key, true);
  if (!entity) {
    // References to this index may already be in the file. An empty entry lets them load as a null
    // key, whereas an index missing from the directory makes LoadEntity raise ArchiveCorrupt.
    properties_->directory.emplace(index, ArchiveDirectoryEntry{});
    return false;
  }
  const std::int32_t typeNumber = entity->GetTypeNumber();
  ArchiveDirectoryEntry& entry = properties_->directory[index];
  // Position and type are known now; length and checksum are filled in once the stream has ended.
  entry = ArchiveDirectoryEntry{output_.Position(), 0, typeNumber, 0};
  checksums_.emplace_back();
  std::int64_t storedLength = 0;
  try {
    const std::uint16_t header = ZlibHeader(compressionLevel_);
    const unsigned char frame[2] = {static_cast<unsigned char>(header >> 8), static_cast<unsigned char>(header)};
    recordStart_ = output_.Position();
    WriteBytesToFile(frame, sizeof frame);
    // An Adler-32 sum starts at 1, not 0, and each record has its own.
    recordAdler_ = 1;
    stored_.Reset();
    compressing_ = true;
    // The index is repeated inside the stream so that LoadRecord can tell when a directory entry
    // leads to another record.
    WriteInt(index).WriteInt(typeNumber);
    entity->Write(*this);
    if (typeNumber != kAttributesType) {
      CEntityKey attributes = database->GetAttributesKey(key);
      // Attributes equal to those of the type are stored as reference 0, and the reader then sets
      // none. ReadEntityData expects this last reference in every version 4 record except those of
      // attributes.
      if (attributes == database->GetTypeAttributes(typeNumber)) attributes = CEntityKey();
      WriteEntityReference(attributes);
    }
    storedLength = FinishRecordStream();
  } catch (...) {
    // The file cannot be completed any more: leave it as it is for its owner.
    compressing_ = false;
    checksums_.pop_back();
    open_ = false;
    throw;
  }
  compressing_ = false;
  entry.length = storedLength;
  entry.checksum = checksums_.back().Value();
  checksums_.pop_back();
  return true;
}

void EntityArchiveFile::Close() {
  // Cleared first: a completion that fails half-way is not tried again by destruction.
  const bool completing = open_ && IsWriting();
  open_ = false;
  if (completing) {
    deflateEnd(streams_.back().get());
    streams_.pop_back();
    compressing_ = false;
    const std::int64_t directoryPosition = output_.Position();
    // The checksum word goes before the directory and outside its sum, to be patched below.
    WriteInt(0);
    checksums_.emplace_back();
    WriteArchiveDirectory(*this, properties_->directory);
    const std::int64_t end = output_.Position();
    const std::uint32_t checksum = checksums_.back().Value();
    checksums_.pop_back();
    WriteInt32At(directoryPosition, static_cast<std::int32_t>(checksum));
    WriteInt32At(placeholderPosition_, static_cast<std::int32_t>(directoryPosition));
    // The stored length leaves out the checksum word: a directory block from 5000 to 5304 is
    // recorded as 300 bytes, and the reader adds the 4 again.
    WriteInt32At(placeholderPosition_ + 4, static_cast<std::int32_t>(end - directoryPosition - 4));
    output_.Finish();
  }
  viewStart_ = plainStart_ = cursor_ = readLimit_ = nullptr;
  plainOffset_ = 0;
  if (file_) file_->Close();
}

// ---- reading ----

bool EntityArchiveFile::InflateInto(void* bytes, std::size_t count) {
  // An empty slot means a stored record, whose reader is the last in storedReaders_.
  if (!streams_.back()) return storedReaders_.back().Read(bytes, count);
  z_stream& stream = *streams_.back();
  auto* next = static_cast<Bytef*>(bytes);
  while (count > 0) {
    const std::size_t piece = std::min(count, kMaxStreamChunk);
    stream.next_out = next;
    stream.avail_out = static_cast<uInt>(piece);
    while (stream.avail_out > 0) {
      const int status = inflate(&stream, Z_SYNC_FLUSH);
      // Any status but Z_OK ends the calls, the normal end of the stream included. The room left
      // decides the result, so a stream that ends exactly with the last byte wanted is a success.
      if (status != Z_OK) break;
    }
    if (stream.avail_out != 0) return false;
    next += piece;
    count -= piece;
  }
  return true;
}

EntityArchive& EntityArchiveFile::ReadBytes(void* bytes, std::size_t count) {
  if (count == 0) return *this;
  if (compressing_) {
    if (!InflateInto(bytes, count)) ThrowArchiveException(MessageId::ArchiveTooShort);
  } else if (viewStart_) {
    // The count is compared with the bytes left instead of being added to the cursor, so a huge
    // count cannot wrap past the limit.
    if (count > static_cast<std::size_t>(readLimit_ - cursor_)) ThrowArchiveException(MessageId::ArchiveTooShort);
    std::memcpy(bytes, cursor_, count);
    cursor_ += count;
  }
  return *this;
}

EntityArchive& EntityArchiveFile::ReadString(CString& text) {
  const std::int32_t count = ReadInt();
  if (count < 0) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  std::u16string units;
  if (properties_->header.wideStrings) {
    std::size_t left = static_cast<std::size_t>(count);
    while (left > 0) {
      // The count is in UTF-16 units, not bytes: 5000 units are read as 4096 and 904, which is
      // 8192 and 1808 bytes.
      const std::size_t piece = std::min(left, kStringChunkUnits);
      const std::size_t done = units.size();
      units.resize(done + piece);
      ReadBytes(units.data() + done, piece * sizeof(char16_t));
      left -= piece;
    }
    text = CString(std::move(units));
    return *this;
  }
  std::string bytes;
  std::size_t left = static_cast<std::size_t>(count);
  while (left > 0) {
    const std::size_t piece = std::min(left, kStringChunkUnits);
    const std::size_t done = bytes.size();
    bytes.resize(done + piece);
    ReadBytes(bytes.data() + done, piece);
    left -= piece;
  }
  // Narrow text ends at its first zero, but all counted bytes have been read by now, so the next
  // field starts in the right place.
  const std::size_t zero = bytes.find('\0');
  if (zero != std::string::npos) bytes.resize(zero);
  text = CString::FromWindows1252(bytes);
  return *this;
}

EntityArchive& EntityArchiveFile::ReadEntityReference(CEntityKey& key) {
  std::int32_t index = -1;
  ReadInt(index);
  // Noted before loading, so that an index counts as referenced even when its entity has vanished
  // or fails to read. FinishLoad relies on it.
  referenced_.insert(index);
  key = LoadEntity(index);
  return *this;
}

bool EntityArchiveFile::ReadIdentifiedHeader(const char* identification, std::size_t length, bool otherProduct) {
  if (!viewStart_ || file_->Size() < length) return false;
  loaded_[0] = CEntityKey();
  open_ = true;
  // The fixed fields end at byte 36 in an own archive and at 49 in the other kind, so this one
  // copy serves all reads up to the properties.
  CopyForPlainReads(headCopy_, 0, std::min(file_->Size(), kHeadBytes));
  std::vector<char> stored(length);
  ReadBytes(stored.data(), length);
  if (std::memcmp(stored.data(), identification, length) != 0) {
    open_ = false;
    return false;
  }
  const std::int32_t version = ReadInt();
  // These versions are recognised but not read: Open gives false with no failure message, and
  // IsOtherProductArchive tells them apart. Other unknown versions raise ArchiveNewerVersion.
  if (otherProduct && (version == 1 || version == 2)) {
    open_ = false;
    return false;
  }
  const bool readable = otherProduct ? (version == 3 || version == 4) : version == kArchiveFormatVersion;
  if (!readable) {
    open_ = false;
    ThrowArchiveException(MessageId::ArchiveNewerVersion);
  }
  // ReadEntityData needs the version to know whether a record ends in an attributes reference.
  formatVersion_ = version;
  open_ = ReadHeaderBlocks();
  return open_;
}

bool EntityArchiveFile::ReadHeader() {
  return ReadIdentifiedHeader(kOwnArchiveIdentification, sizeof kOwnArchiveIdentification, false);
}

bool EntityArchiveFile::ReadOtherProductHeader() {
  return ReadIdentifiedHeader(kOtherProductArchiveIdentification, sizeof kOtherProductArchiveIdentification, true);
}

bool EntityArchiveFile::ReadHeaderBlocks() {
  const std::int32_t directoryPosition = ReadInt();
  const std::int32_t directoryLength = ReadInt();
  const std::int32_t propertiesLength = ReadInt();
  const std::uint32_t propertiesChecksum = static_cast<std::uint32_t>(ReadInt());
  // Every field is checked against the file before it is used.
  if (directoryPosition < 0 || directoryLength < 0 || propertiesLength < 0)
    ThrowArchiveException(MessageId::ArchiveCorrupt);
  if (!file_->Holds(CursorOffset(), static_cast<std::uint64_t>(propertiesLength)) ||
      !file_->Holds(static_cast<std::uint64_t>(directoryPosition), 4 + static_cast<std::uint64_t>(directoryLength)))
    ThrowArchiveException(MessageId::ArchiveTooShort);
  // The directory must start behind the properties. With properties of 200 bytes at offset 36, a
  // position below 236 is refused.
  if (static_cast<std::uint64_t>(directoryPosition) < CursorOffset() + static_cast<std::uint64_t>(propertiesLength))
    ThrowArchiveException(MessageId::ArchiveCorrupt);

  const std::uint64_t propertiesOffset = CursorOffset();
  CopyForPlainReads(propertiesCopy_, propertiesOffset, static_cast<std::uint64_t>(propertiesLength));
  // The sum is compared before anything is parsed, so changed properties are never interpreted.
  if (ArchiveCrc::Of(cursor_, static_cast<std::uint64_t>(propertiesLength)) != propertiesChecksum) {
    openFailure_ = ToInt(MessageId::ArchiveModified);
    return false;
  }
  ReadArchiveHeaderRecord(*this, properties_->header);

  // Copying the directory takes over the cursor, so the place behind the header record is
  // remembered. Start, offset, limit and cursor are put back together below, because CursorOffset
  // is only right when they all belong to the same copy.
  const std::uint8_t* kept = cursor_;
  CopyForPlainReads(directoryCopy_, static_cast<std::uint64_t>(directoryPosition),
                    4 + static_cast<std::uint64_t>(directoryLength));
  const std::uint32_t directoryChecksum = static_cast<std::uint32_t>(ReadInt());
  const bool agreed = ArchiveCrc::Of(cursor_, static_cast<std::uint64_t>(directoryLength)) == directoryChecksum;
  if (agreed) ReadArchiveDirectory(*this, properties_->directory, directoryLength);
  else openFailure_ = ToInt(MessageId::ArchiveModified);
  plainStart_ = propertiesCopy_.data();
  plainOffset_ = propertiesOffset;
  readLimit_ = plainStart_ + propertiesLength;
  cursor_ = kept;
  // A file that shrank meanwhile raises ArchiveTooShort here, even where a checksum mismatch would
  // otherwise have been the result.
  ThrowIfFileLostBytes();
  return agreed;
}

bool EntityArchiveFile::IsOtherProductArchive() {
  if (!file_ || !file_->IsOpen() || !viewStart_ || file_->Size() < sizeof kOtherProductArchiveIdentification)
    return false;
  open_ = true;
  try {
    CopyForPlainReads(headCopy_, 0, std::min(file_->Size(), kHeadBytes));
    char stored[sizeof kOtherProductArchiveIdentification];
    ReadBytes(stored, sizeof stored);
    if (std::memcmp(stored, kOtherProductArchiveIdentification, sizeof stored) != 0) return false;
    const std::int32_t version = ReadInt();
    return version == 1 || version == 2;
  } catch (const CEntityArchiveException&) {
    return false;
  }
}

bool EntityArchiveFile::GetVersion(int& major, int& minor, int& build) const {
  const std::string text = properties_->header.writerVersion.ToUtf8();
  // All three numbers are needed. "4.2" gives false although major and minor have been set by
  // then.
  return std::sscanf(text.c_str(), "%d.%d.%d", &major, &minor, &build) == 3;
}

void EntityArchiveFile::WarnIfNewerWriter() {
  int major = 0, minor = 0, build = 0;
  if (!GetVersion(major, minor, build)) return;
  // 4.2.141 counts as newer, 4.1.141 does not, and a build of 140 or less never does.
  if ((major >= 5 || (major == 4 && minor >= 2)) && build > 140) {
    // LoadRecord skips unknown newer types only when this flag is set, so the call belongs between
    // Open and the first load.
    SetFailed();
    // The calling thread's database hears of it; an archive read outside a plan tells its own.
    const CThreadDatabaseBase* database = GetThreadDatabase();
    if (!database) database = GetDatabase();
    CLogFilePtr(LogSeverity::Warning, database)
        .AppendString(FormatResourceString(MessageId::MessageNewerWriter, major, minor));
  }
}

bool EntityArchiveFile::FileLostBytes() const { return recordCutShort_ || (file_ && file_->LostBytes()); }

void EntityArchiveFile::ThrowIfFileLostBytes() const {
  if (FileLostBytes()) ThrowArchiveException(MessageId::ArchiveTooShort);
}

void EntityArchiveFile::CopyForPlainReads(std::vector<std::uint8_t>& copy, std::uint64_t offset, std::uint64_t count) {
  const auto bytes = static_cast<std::size_t>(count);
  // The copy never shrinks and may hold older bytes behind the new ones; readLimit_, not the
  // vector's size, marks where valid data ends.
  if (copy.size() < bytes) copy.resize(bytes);
  plainStart_ = cursor_ = copy.data();
  plainOffset_ = offset;
  const std::size_t got = file_->ReadUpTo(offset, copy.data(), bytes);
  readLimit_ = cursor_ + got;
  if (got < bytes) {
    // The flag is not cleared again, so every later check for lost bytes raises ArchiveTooShort
    // too.
    recordCutShort_ = true;
    ThrowIfFileLostBytes();
  }
}

void EntityArchiveFile::PlainReadsFromStart() {
  plainStart_ = cursor_ = readLimit_ = headCopy_.data();
  plainOffset_ = 0;
  if (!headCopy_.empty()) readLimit_ += std::min(file_->Size(), kHeadBytes);
}

const std::uint8_t* EntityArchiveFile::RecordBytes(std::uint64_t offset, std::uint64_t length) {
  if (length > kMaxCopiedRecord) return viewStart_ + offset;
  // Each depth has its own window, because an outer record is still being decompressed out of its
  // bytes while a nested one loads. Adding windows moves the structs but not the byte buffers that
  // open streams point into.
  const auto depth = static_cast<std::size_t>(loadDepth_);
  if (recordWindows_.size() < depth) recordWindows_.resize(depth);
  RecordWindow& window = recordWindows_[depth - 1];
  // A record that starts exactly where the window ends still counts as following, so the
  // read-ahead keeps growing.
  const bool follows = offset >= window.offset && offset - window.offset <= window.filled;
  // With a window at 1000 holding 16384 bytes, a record of 300 bytes at 5000 is served from
  // position 4000 without touching the file.
  if (follows && length <= window.filled - (offset - window.offset)) return window.bytes.data() + (offset - window.offset);
  // In an unbroken run the reach goes 16, 32, 64, 128 and then stays at 256 KiB.
  window.reach = !follows || window.reach == 0 ? kFirstReadAhead : std::min(2 * window.reach, kLongestReadAhead);
  // At least the whole record is read, even one longer than the reach, but never past the end of
  // the file.
  const auto wanted = static_cast<std::size_t>(
      std::min(std::max<std::uint64_t>(length, window.reach), file_->Size() - offset));
  if (window.bytes.size() < wanted) window.bytes.resize(wanted);
  window.offset = offset;
  window.filled = file_->ReadUpTo(offset, window.bytes.data(), wanted);
  if (window.filled < length) {
    // A window that came up short must not serve a later record.
    window.filled = 0;
    recordCutShort_ = true;
    ThrowIfFileLostBytes();
  }
  return window.bytes.data();
}

void EntityArchiveFile::RecordModified(std::int32_t index) {
  // The null key is remembered, so further references to this index neither check the record again
  // nor log a second message.
  loaded_[index] = CEntityKey();
  ++report_.modifiedRecords;
  if (CEntityDatabase* database = GetDatabase())
    database->LogLine(LogSeverity::Error, LoadResourceString(MessageId::ArchiveModified));
}

CEntityKey EntityArchiveFile::LoadEntity(std::int32_t index) {
  const auto loaded = loaded_.find(index);
  // This also ends cycles: LoadRecord enters the key before it reads the entity's data, so a
  // reference back to it is answered here.
  if (loaded != loaded_.end()) return loaded->second;
  const auto found = properties_->directory.find(index);
  if (found == properties_->directory.end()) ThrowArchiveException(MessageId::ArchiveCorrupt);
  const ArchiveDirectoryEntry entry = found->second;
  if (entry.IsVanished()) {
    loaded_[index] = CEntityKey();
    return CEntityKey();
  }
  // Once the file is closed, keys loaded earlier are still found above, while a record not yet
  // loaded gives a null key.
  if (!viewStart_) return CEntityKey();
  // With 256 records open inside each other, the next one is refused. Records already loaded do
  // not reach this test.
  if (loadDepth_ >= kMaxArchiveLoadDepth) ThrowArchiveException(MessageId::ArchiveCorrupt);
  return LoadRecord(index, entry);
}

CEntityKey EntityArchiveFile::LoadRecord(std::int32_t index, const ArchiveDirectoryEntry& entry) {
  StreamScope scope(*this);
  // The record must lie inside the file before a single byte of it is looked at.
  const auto offset = static_cast<std::uint64_t>(entry.offset);
  const auto length = static_cast<std::uint64_t>(entry.length);
  if (!file_->Holds(offset, length) || length > UINT32_MAX) ThrowArchiveException(MessageId::ArchiveTooShort);
  const std::uint8_t* record = RecordBytes(offset, length);
  const std::uint32_t checksum = ArchiveCrc::Of(record, length);
  // Asked before the sums are compared: zeros from a file that shrank would otherwise pass for a
  // modified record, and the load would go on.
  ThrowIfFileLostBytes();
  if (checksum != entry.checksum) {
    RecordModified(index);
    return CEntityKey();
  }
  scope.Push(record, length);
  std::int32_t storedIndex = -1;
  // Read through InflateInto, not ReadInt, so that a stream too short for its index counts as a
  // modified record instead of raising ArchiveTooShort.
  const bool indexRead = InflateInto(&storedIndex, sizeof storedIndex);
  ThrowIfFileLostBytes();
  if (!indexRead || storedIndex != index) {
    RecordModified(index);
    return CEntityKey();
  }
  const std::int32_t typeNumber = ReadInt();
  if (HasFailed() && IsNewerEntityType(typeNumber)) {
    ++report_.skippedNewerRecords;
    return CEntityKey();
  }
  CEntityDatabase* database = GetDatabase();
  CEntityKey key;
  if (!database || !database->CreateEntity(typeNumber, key)) {
    // Only retired kinds may fail to be created without ending in an error; they leave a null key
    // and a count in the report.
    if (!IsOneOf(kRetiredArchiveTypes, typeNumber)) ThrowArchiveException(MessageId::ArchiveEntityCreation);
    loaded_[index] = CEntityKey();
    ++report_.retiredRecords;
    return CEntityKey();
  }
  // The key has to be known before the data is read, or a reference back to this entity would load
  // it again without end.
  const bool inserted = loaded_.emplace(index, key).second;
  const bool entityRead = !inserted || ReadEntityData(key, typeNumber);
  // ReadEntityData turns exceptions into false, which would hide a shortened file. So the state is
  // asked for once more, and the error is raised anew at every level of nesting.
  if (FileLostBytes()) {
    database->DeleteEntity(key);
    loaded_[index] = CEntityKey();
    ThrowIfFileLostBytes();
  }
  if (!entityRead) {
    database->DeleteEntity(key);
    // Replaces the key entered above, so that later references get a null key and not that of a
    // deleted entity.
    loaded_[index] = CEntityKey();
    ++report_.failedEntities;
    return CEntityKey();
  }
  if (!IsOneOf(kUnmarkedTypes, typeNumber)) database->MarkEntityChanged(key);
  return key;
}

bool EntityArchiveFile::ReadEntityData(CEntityKey key, std::int32_t storedType) {
  CEntityDatabase* database = GetDatabase();
  try {
    // The pointer ends with this block, so the entity is no longer held open for writing when
    // LoadRecord deletes it after a failure.
    CDtbObjectPtrW<CEntityBase> entity = database->OpenForWrite(key, true);
    if (!entity) return false;
    // The database may have created another type than the one stored; that entity then has to
    // translate the old layout itself.
    if (entity->GetTypeNumber() == storedType)
      entity->Read(*this);
    else
      entity->ConvertFrom(*this, storedType);
    // Version 3 records carry no attributes reference, so reading one there would run past the
    // entity's data.
    if (formatVersion_ == 4 && entity->GetTypeNumber() != kAttributesType) {
      CEntityKey attributes;
      ReadEntityReference(attributes);
      if (!attributes.IsNull()) database->SetAttributesKey(key, attributes);
    }
    return true;
  } catch (const CDeprecatedEntityException&) {
    // Counted among the failed entities like the case below, but without a line in the log.
    return false;
  } catch (const CException& error) {
    CString text = error.Text();
    if (text.GetLength() > static_cast<int>(kMaxLoggedUnits)) text = text.Left(static_cast<int>(kMaxLoggedUnits));
    database->LogLine(LogSeverity::Error, text);
    // An error from a nested load can end here as well: it costs the entity that held the
    // reference, and the load goes on with the rest.
    return false;
  }
}

void EntityArchiveFile::LoadAll() {
  for (const auto& [index, entry] : properties_->directory)
    if (entry.typeNumber != kAttributesType) LoadEntity(index);
  FinishLoad();
}

// referenced_ is complete only after every record has been read, so an earlier call would count
// too many. The result is added to the report, so a second call would count the same entries
// twice.
void EntityArchiveFile::FinishLoad() {
  // An entry blanked out where nothing referred to it makes its entity disappear unnoticed.
  for (const auto& [index, entry] : properties_->directory)
    if (entry.IsVanished() && !referenced_.contains(index)) ++report_.unreferencedVanished;
}
