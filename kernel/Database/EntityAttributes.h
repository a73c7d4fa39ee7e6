#pragma once
// The display attributes of entities (name, number, level, line font and weight, colours) live in an entity of
// their own. All entities of a type share one until one of them is given attributes of its own.

#include "Database/EntityBase.h"
#include "Database/Lists.h"
#include "Runtime/KString.h"

class CEntityAttributes : public CEntityBase {
public:
  CEntityAttributes();
  ~CEntityAttributes() override = default;

  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;

  const CString& GetName() const { return name_; }
  bool SetName(const CString& name);
  std::int32_t GetNumber() const { return number_; }
  // Also makes the number part of the display name.
  void SetNumber(std::int32_t number);
  bool GetShowNumber() const { return showNumber_; }
  // "name (number)" when the number is shown, else the name.
  CString GetDisplayName() const;
  void FormatDisplayName(CString& text) const { text = GetDisplayName(); }

  std::int32_t GetDescribedType() const { return describedType_; }
  void SetDescribedType(std::int32_t typeNumber) { describedType_ = typeNumber; }
  std::int32_t GetLevel() const { return level_; }
  void SetLevel(std::int32_t level) { level_ = level; }
  std::int32_t GetLineFont() const { return lineFont_; }
  void SetLineFont(std::int32_t font) { lineFont_ = font; }
  std::int32_t GetLineWeight() const { return lineWeight_; }
  void SetLineWeight(std::int32_t weight) { lineWeight_ = weight; }

  int GetColourCount() const { return colours_.GetCount(); }
  CEntityKey GetColourAt(int index) const { return colours_[index]; }
  void SetColourAt(int index, CEntityKey key);
  const EntityList& GetColours() const { return colours_; }
  // Empties the colour list and adds the keys of `colours`.
  void SetColours(const EntityList& colours);
  // Copies everything but the described type, overwriting colours slot by slot as far as both lists reach.
  void CopyFrom(const CEntityAttributes& other);

private:
  std::int32_t describedType_ = 1;
  std::int32_t level_ = 0;
  CString name_;
  std::int32_t number_ = 0;
  bool showNumber_ = false;
  EntityList colours_;
  std::int32_t lineFont_ = 0;
  std::int32_t lineWeight_ = 0;
};
