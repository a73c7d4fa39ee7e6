#pragma once
// Small scope objects of the readers: a record of the library released however the conversion ends, and the
// library's end-of-read call made on every path out of a read (a cancel and a database error included).

#include <initializer_list>
#include <string>
#include <utility>

#include "Runtime/KString.h"

template <class Release>
class CToolkitScope {
public:
  explicit CToolkitScope(Release release) : release_(std::move(release)) {}
  ~CToolkitScope() { release_(); }
  CToolkitScope(const CToolkitScope&) = delete;
  CToolkitScope& operator=(const CToolkitScope&) = delete;

private:
  Release release_;
};

// Makes a record with `construct`, and releases it with `release` at scope end when it was made.
template <class Record>
class CToolkitRecord {
public:
  CToolkitRecord(void* (*construct)(), void (*release)(void*)) : record_(construct()), release_(release) {}
  ~CToolkitRecord() {
    if (record_) release_(record_);
  }
  CToolkitRecord(const CToolkitRecord&) = delete;
  CToolkitRecord& operator=(const CToolkitRecord&) = delete;

  Record* get() const { return static_cast<Record*>(record_); }
  Record* operator->() const { return get(); }
  explicit operator bool() const { return record_ != nullptr; }

private:
  void* record_;
  void (*release_)(void*);
};

// The path of a file beside the main executable (the library's log, its schema folder), as the library takes
// paths: UTF-8.
std::string ToolkitSideFile(const char16_t* name);

// Whether the file name's last extension is one of `extensions`, compared without case.
bool HasExtension(const CString& path, std::initializer_list<const char16_t*> extensions);
