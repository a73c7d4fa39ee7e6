/*
 * Decides which kind of model file a path names, from the contents first and from the file
 * extension last. DetectDatabaseFileType checks that the file can be read and mapped, tries the
 * archive probes, then asks the registered readers in a fixed order, and the first match wins. The
 * readers live in a registry guarded by a mutex, which other code fills through
 * RegisterDatabaseFileReader. A failure is logged when there is a database, and the result is
 * NotLoadable.
 */
#include "Plans/Loading/DatabaseFileType.h"
#include "Runtime/KStringBytes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>

#include "Database/Archive/EntityArchiveFile.h"
#include "Database/EntityDatabase.h"
#include "Files/MemoryMappedFile.h"
#include "Runtime/FileException.h"
#include "Runtime/Ids.h"
#include "Runtime/LogSink.h"
#include "Runtime/Messages.h"

namespace {

constexpr int kTooLarge = 100;
constexpr int kNotRecognised = 1;

std::mutex& RegistryMutex() {
  static std::mutex mutex;
  return mutex;
}

// Created on first use, so a reader can be registered during static initialisation of another
// source file. Callers hold RegistryMutex().
std::map<int, CDatabaseFileReader>& Registry() {
  static std::map<int, CDatabaseFileReader> readers;
  return readers;
}

// The message says which file: a job loads several.
void Report(CEntityDatabase* database, const CString& path, int messageId) {
  if (database) database->LogLine(LogSeverity::Error, path + u": " + LoadResourceString(messageId));
}

CString FileNamePart(const CString& path) {
  // Without a separator both searches give -1 and the whole path is returned; "a/b.stl" gives
  // "b.stl" and "a/" gives an empty name.
  const int slash = std::max(path.ReverseFind(u'/'), path.ReverseFind(u'\\'));
  return path.Right(path.GetLength() - slash - 1);
}

CString LowerExtension(const CString& path) {
  const CString name = FileNamePart(path);
  // Searched in the name only, so the dot in "v1.2/part" does not count. The result keeps its dot,
  // as the comparisons in ProbeByExtension expect.
  const int dot = name.ReverseFind(u'.');
  if (dot < 0) return CString();
  CString extension = name.Right(name.GetLength() - dot);
  extension.MakeLower();
  return extension;
}

bool IsReadableFile(const CString& path) {
  const std::string native = ToUtf8KeepingBytes(path);
  struct stat status {};
  if (::access(native.c_str(), R_OK) != 0 || ::stat(native.c_str(), &status) != 0) return false;
  // A folder can pass the access check too, and stat follows links, so a link to a folder is
  // refused as well.
  return !S_ISDIR(status.st_mode);
}

// Each probe maps the file afresh, so that no reader sees a view another probe has moved through.
int ProbeArchive(const CString& path) {
  struct Probe {
    bool otherProduct;
    int code;
  };
  for (const Probe probe : {Probe{false, DatabaseFileType::OwnArchive}, Probe{true, DatabaseFileType::OtherProductArchive}}) {
    CMemoryMappedFile file;
    if (!file.OpenForReading(path)) return DatabaseFileType::NotLoadable;
    EntityArchiveFile reader(nullptr, &file);
    if (reader.Open(probe.otherProduct)) return probe.code;
  }
  CMemoryMappedFile file;
  if (!file.OpenForReading(path)) return DatabaseFileType::NotLoadable;
  EntityArchiveFile reader(nullptr, &file);
  return reader.IsOtherProductArchive() ? DatabaseFileType::OldOtherProductArchive : DatabaseFileType::NotLoadable;
}

int ProbeByExtension(const CString& path) {
  const CString extension = LowerExtension(path);
  for (const char16_t* catia : {u".exp", u".model", u".mod", u".dlv", u".cat"})
    if (extension == catia) return DatabaseFileType::CATIA;
  if (extension == u".catpart") return DatabaseFileType::CATIAv5;
  for (const char16_t* parasolid : {u".x_t", u".x_b", u".hsf", u".hmf"})
    if (extension == parasolid) return DatabaseFileType::Parasolid;
  if (extension == u".mco") return DatabaseFileType::Macro;
  return DatabaseFileType::NotLoadable;
}

}  // namespace

CString ToolkitFormatName(int fileType) {
  switch (fileType) {
    case DatabaseFileType::CATIA: return u"CATIA v4";
    case DatabaseFileType::CATIAv5: return u"CATIA v5";
    case DatabaseFileType::Parasolid: return u"Parasolid";
    default: return CString();
  }
}

void RegisterDatabaseFileReader(int fileType, CDatabaseFileReader reader) {
  std::lock_guard lock(RegistryMutex());
  // A second registration for the same type replaces the first.
  Registry()[fileType] = std::move(reader);
}

CDatabaseFileReader FindDatabaseFileReader(int fileType) {
  std::lock_guard lock(RegistryMutex());
  const auto found = Registry().find(fileType);
  // Returned by value, so the lock is released before the caller runs the reader. An unregistered
  // type gives an empty reader.
  return found == Registry().end() ? CDatabaseFileReader{} : found->second;
}

int DetectDatabaseFileType(CEntityDatabase* database, const CString& path) {
  // An empty path is turned down without a log line, unlike the failures below.
  if (path.IsEmpty()) return DatabaseFileType::NotLoadable;
  if (FileNamePart(path).IsEmpty() || !IsReadableFile(path)) {
    Report(database, path, ToInt(MessageId::NotFound));
    return DatabaseFileType::NotLoadable;
  }
  try {
    CMemoryMappedFile whole;
    if (!whole.OpenForReading(path)) {
      // An empty file cannot be mapped either, but it is not too large: it is simply no model.
      struct stat status {};
      const bool empty = ::stat(ToUtf8KeepingBytes(path).c_str(), &status) == 0 && status.st_size == 0;
      Report(database, path, empty ? kNotRecognised : kTooLarge);
      return DatabaseFileType::NotLoadable;
    }
  } catch (const CFileException&) {
    Report(database, path, ToInt(MessageId::NotFound));
    return DatabaseFileType::NotLoadable;
  }

  if (const int archive = ProbeArchive(path); archive != DatabaseFileType::NotLoadable) return archive;
  using namespace DatabaseFileType;
  // The order matters when several readers would accept a file. A type with no registered reader
  // is passed over.
  for (const int type : {IGES, VDA, ToolMaker, CLData, DMT, TTR, STL, TRI, RAW}) {
    const CDatabaseFileReader reader = FindDatabaseFileReader(type);
    if (reader.recognise && reader.recognise(path)) return type;
  }
  // Reached only when no content check matched, so a misleading extension cannot override
  // recognised contents.
  if (const int byName = ProbeByExtension(path); byName != NotLoadable) return byName;
  Report(database, path, kNotRecognised);
  return NotLoadable;
}
