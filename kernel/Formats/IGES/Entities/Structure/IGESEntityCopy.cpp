/*
 * Copies an IGES entity within its database by writing it to a memory archive and reading that
 * back into a new entity of the same type. The directory data is then copied separately.
 */
#include "Formats/IGES/Entities/Structure/IGESEntityCopy.h"

#include <cstring>
#include <vector>

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityDatabase.h"
#include "Formats/IGES/IGESBase.h"
#include "Runtime/Exceptions.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"

namespace {

// A byte buffer used as an archive. References are stored as raw key values, so the copy refers to
// the same entities as the original instead of to copies of them.
class CKeyKeepingArchive : public EntityArchive {
public:
  explicit CKeyKeepingArchive(CEntityDatabase* database) : EntityArchive(database, true) {}

  bool WriteEntities(CEntityKey, bool) override { return false; }
  EntityArchive& WriteEntityReference(CEntityKey key) override { return WriteInt(key.Value()); }
  EntityArchive& ReadEntityReference(CEntityKey& key) override {
    key = CEntityKey(ReadInt());
    return *this;
  }
  EntityArchive& ReadString(CString& text) override {
    const std::int32_t count = ReadInt();
    // Checked before the string is allocated: a count of 5 needs 10 more bytes in the buffer.
    if (count < 0 || static_cast<std::size_t>(count) * sizeof(char16_t) > bytes_.size() - position_)
      ThrowArchiveException(MessageId::ArchiveTooShort);
    std::u16string units(static_cast<std::size_t>(count), u'\0');
    ReadBytes(units.data(), units.size() * sizeof(char16_t));
    text = CString(std::move(units));
    return *this;
  }
  EntityArchive& WriteBytes(const void* source, std::size_t count) override {
    const auto* begin = static_cast<const std::uint8_t*>(source);
    bytes_.insert(bytes_.end(), begin, begin + count);
    return *this;
  }
  EntityArchive& ReadBytes(void* destination, std::size_t count) override {
    // position_ never passes the end of the buffer, so this subtraction cannot wrap.
    if (count > bytes_.size() - position_) ThrowArchiveException(MessageId::ArchiveTooShort);
    if (count > 0) std::memcpy(destination, bytes_.data() + position_, count);
    position_ += count;
    return *this;
  }
  // Call once between writing and reading; it rewinds and clears the flag that the constructor
  // set.
  void StartReading() {
    position_ = 0;
    SetFlag(false);
  }

private:
  std::vector<std::uint8_t> bytes_;
  std::size_t position_ = 0;
};

}  // namespace

CEntityKey CopyIGESEntity(CEntityDatabase* database, CEntityKey original) {
  const CEntityHolderR<IGESBase> source(database, original, true);
  CKeyKeepingArchive archive(database);
  source->Write(archive);
  archive.StartReading();
  CEntityKey key;
  // Using the source's type number gives Read the same field order that Write produced.
  CEntityHolderW<IGESBase> copy(database, key, source->GetTypeNumber());
  copy->Read(archive);
  copy->CopyDirectoryFrom(*source);
  return key;
}
