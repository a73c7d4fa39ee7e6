#pragma once
// What kind of model or archive file a path holds, as the database loader decides it: the archive kinds by
// their headers, the other formats by the recognisers their readers register, the toolkit formats and macro
// files by extension.

#include <functional>
#include <memory>

#include "Database/Lists.h"
#include "Runtime/KString.h"

class CInputFileProperties;
class CProgressScope;

class CEntityDatabase;

namespace DatabaseFileType {
constexpr int NotLoadable = 0;
constexpr int IGES = 1;
constexpr int VDA = 2;
constexpr int STL = 3;
constexpr int OtherProductArchive = 4;
constexpr int OldOtherProductArchive = 5;
constexpr int CLData = 6;
constexpr int RAW = 7;
constexpr int ToolMaker = 8;
constexpr int TRI = 9;
constexpr int TTR = 10;
constexpr int DMT = 11;
constexpr int Macro = 12;
constexpr int CATIA = 13;
constexpr int CATIAv5 = 14;
constexpr int Parasolid = 15;
constexpr int OwnArchive = 16;
}  // namespace DatabaseFileType

// A reader of one outside format, as the loader sees it. The readers live in higher areas, which register
// themselves here; a format whose reader is not built yet has a recogniser only.
struct CDatabaseFileReader {
  // The format's name in messages.
  CString formatName;
  // True when the file at the path is in this format; creates nothing and reports nothing.
  std::function<bool(const CString& path)> recognise;
  // Reads the whole file into the database and puts the keys of what it created into the list, and what it
  // learned about the file into `properties` (left empty by a format that has none); false when the file
  // could not be read whole, a single record it could not read included (the reader's own problems are in the
  // database log). Empty while reading the format is not supported.
  std::function<bool(CEntityDatabase& database, const CString& path, bool verbose, EntityList& keys,
                     CProgressScope& progress, std::shared_ptr<CInputFileProperties>& properties)>
      load;
};

// The name in messages of a format read through the outside CAD data-exchange library (CATIA v4, CATIA v5,
// Parasolid); empty for every other type.
CString ToolkitFormatName(int fileType);

// Replaces what was registered for the type before.
void RegisterDatabaseFileReader(int fileType, CDatabaseFileReader reader);
// A copy of the registration, or one with no recogniser when nothing is registered.
CDatabaseFileReader FindDatabaseFileReader(int fileType);

// The file type of `path`, or NotLoadable. Missing, unreadable and unrecognised files log an error line to the
// database (the kernel shows no boxes); an empty path logs nothing.
int DetectDatabaseFileType(CEntityDatabase* database, const CString& path);

// The recognisers this area knows without a reader of its own: IGES, VDA-FS, STL and CL data.
// Registered once by RegisterDatabasePlans; a reader registered later for the same type replaces
// them.
void RegisterInterimRecognisers();
