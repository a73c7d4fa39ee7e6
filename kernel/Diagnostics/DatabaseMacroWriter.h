#pragma once
// Writes the plans that given plans need, with their input plans, collections, 2D boundaries and frame windows,
// back as a macro program whose `main` rebuilds them: UTF-16LE text with a byte-order mark and CR LF lines.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Database/EntityKey.h"
#include "Database/Lists.h"
#include "Geometry/Coordinates.h"
#include "Runtime/KString.h"
#include "platform/File.h"

class CEntityBase;
class CEntityDatabase;
class CPlanBase;

// The record of one drilling data entity as the macro function AddNewFormatDrillingDataToPlan reads it back:
// position, direction, depth, diameter and bottom diameter, nine values. Installed above the area that defines
// the drilling entities, so that the writer needs no knowledge of their classes; without one, drilling data
// plans are written without points.
using DrillingPointReader = std::function<std::optional<std::array<double, 9>>(const CEntityBase& entity)>;
void InstallDrillingPointReader(DrillingPointReader reader);

class CDatabaseMacroWriter {
public:
  // Finish flags: add the database archiver plans, the database closer plans.
  static constexpr std::int32_t kFinishWithArchiver = 1;
  static constexpr std::int32_t kFinishWithCloser = 2;

  // Creates (or replaces) the output file; a file that cannot be created raises CFileException.
  CDatabaseMacroWriter(CEntityDatabase& database, const CString& path, bool triangulatedSurfacesInput,
                       bool writeProjectSettings, std::int32_t dialogMode, std::int32_t finishFlags);
  ~CDatabaseMacroWriter();
  CDatabaseMacroWriter(const CDatabaseMacroWriter&) = delete;
  CDatabaseMacroWriter& operator=(const CDatabaseMacroWriter&) = delete;

  // The whole program for these plans. True when every entity could be written and every reference has a
  // name; the program is completed either way.
  bool WriteMacro(CEntityKey key);
  bool WriteMacro(const EntityList& keys);

private:
  bool WriteEntity(CEntityKey key);
  bool WritePlan(CEntityKey key);
  bool WriteDrillingDataPlan(CEntityKey key);
  bool WriteCollection(CEntityKey key);
  bool WriteBoundaryCollection(CEntityKey key);
  bool WriteBoundary(CEntityKey key);
  bool WriteFrameWindow(CEntityKey key);

  // The name of a key as a reference in a list; a key without one gets an empty name (entered, so that it
  // takes its place in the numbering) and marks the program as not rebuilding what it refers to.
  CString ReferenceName(CEntityKey key);
  bool HasName(CEntityKey key) const { return names_.count(key.Value()) != 0; }
  CString NextName(const char16_t* prefix) const;
  const CPlanBase* DefaultPlan(std::int32_t planType);

  void Put(std::u16string_view text);
  void Flush();

  CEntityDatabase& database_;
  CString path_;
  platform::File file_;
  std::u16string pending_;
  std::map<std::int32_t, CString> names_;
  std::map<std::int32_t, std::shared_ptr<CPlanBase>> defaultPlans_;
  bool triangulatedSurfacesInput_;
  bool writeProjectSettings_;
  std::int32_t dialogMode_;
  std::int32_t finishFlags_;
  bool unnamedReference_ = false;
};

// A value text as a macro string expression: backslashes doubled, quotes escaped, cut into quoted pieces of at
// most 1020 characters joined by " + ", never inside an escape.
CString QuotedMacroText(const CString& text);
