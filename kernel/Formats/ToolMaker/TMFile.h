#pragma once
// Reads a ToolMaker database in two passes: Load makes one entity per live directory entry, with its name,
// level, colour and visible flag, and keeps where the item's words lie; ReadItem then lets each entity read
// its item, resolving names, and makes the trimmed surface of a surface that names its trimming boundary.
// The file must live until the second pass is over: the records point into its mapped view.

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "Database/Lists.h"
#include "Files/InputOutputFile.h"
#include "Formats/ToolMaker/Entities/TMRecordPtr.h"
#include "Formats/ToolMaker/TMFileProperties.h"

class CEntityDatabase;

class CTMFile : public CInputOutputFile, public CTMRecordSource {
public:
  // Maps the file; one that cannot be opened raises the file layer's exception.
  explicit CTMFile(const CString& path);

  // Whether the header parses; creates nothing.
  bool Recognise();
  // First pass: the key of every entity created, in directory order, goes to `keys`.
  bool Load(CEntityDatabase* database, EntityList& keys);
  // Second pass for one key Load made; `keys` receives the trimmed surfaces and matrices made. An item whose
  // record ends early, or whose words lie outside the file, throws CTMRecordException.
  bool ReadItem(CEntityKey key, CEntityDatabase* database, EntityList& keys);
  // The caller owns the properties from now on.
  std::unique_ptr<CTMFileProperties> TakeProperties() { return std::move(properties_); }
  const CTMFileProperties* Properties() const { return properties_.get(); }

  std::int32_t Version() const override;
  CEntityKey LookupName(const CString& name, std::int32_t number) const override;

  // The header cursor.
  bool ReadWord(std::int32_t& value);
  bool ReadText(int count, CString& text);
  bool IsInside(std::int64_t offset) const { return offset >= 0 && static_cast<std::uint64_t>(offset) < Size(); }

  // Records that the item at `position` (1-based, in load order) could not be read.
  void RecordItemFailure(std::size_t position);

private:
  struct Item {
    TMRecordPtr record;
    TMDirectoryEntry entry;
    // False when a piece of the item lies outside the file.
    bool placed = false;
  };

  bool ReadDirectory(CEntityDatabase* database, EntityList& keys);
  // Appends the body and trailer pieces of entry k; false when one lies outside the file.
  bool PlacePieces(std::int64_t k, const TMDirectoryEntry& entry, std::int32_t itemType, TMRecordPtr& record) const;
  const std::uint8_t* At(std::int64_t offset) const { return View() + offset; }
  bool Holds(std::int64_t offset, std::int64_t count) const {
    return offset >= 0 && count >= 0 && CMemoryMappedFile::Holds(static_cast<std::uint64_t>(offset), static_cast<std::uint64_t>(count));
  }
  std::int32_t WordAt(std::int64_t offset) const;
  void UpdateNameCase(const TMDirectoryEntry& entry, bool first);
  CEntityKey ColourDefinition(CEntityDatabase* database, std::int32_t colourNumber);
  CEntityKey FindPctrim(std::int32_t number) const;
  void MakeTrimmedSurface(CEntityDatabase* database, CEntityKey surface, CEntityKey boundary, EntityList& keys);

  std::uint64_t headerPosition_ = 0;
  std::unique_ptr<CTMFileProperties> properties_;
  std::map<CEntityKey, Item> records_;
  std::map<std::pair<CString, std::int32_t>, CEntityKey> names_;
  std::map<std::int32_t, CEntityKey> colours_;
};
