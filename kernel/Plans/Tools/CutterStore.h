#pragma once
// The recently used cutters and drilling tools of the plan dialogs, most recent first: loaded from the
// settings when a run's database is built and written back when it goes. The two stores differ only in the
// keys they keep their lists under.

#include <list>

#include "Plans/Tools/CutterRecord.h"
#include "Runtime/KString.h"

class KernelSettings;

class CCutterStore {
public:
  // The largest maximum a store takes from the settings: a larger one would only make loading probe keys.
  static constexpr int kLargestMaximum = 1000;

  // Reads and writes through `settings`; the process's settings when none is given.
  explicit CCutterStore(KernelSettings* settings = nullptr);
  // Saves the list, then frees it.
  virtual ~CCutterStore();
  CCutterStore(const CCutterStore&) = delete;
  CCutterStore& operator=(const CCutterStore&) = delete;

  // Fills the list with the usable stored records, in stored order, up to the maximum; returns the maximum.
  int Load();
  // Makes the record the most recent, replacing a record of the same tool, and keeps at most the maximum.
  void AddRecent(const CutterRecord& record);
  bool IsEmpty() const { return records_.empty(); }
  const std::list<CutterRecord>& Records() const { return records_; }
  int Maximum() const { return maximum_; }
  // The settings key of record n (from 1).
  CString GetRecordKeyPath(int n) const;

protected:
  struct StoreNames {
    const char16_t* storeKey;
    const char16_t* maximumName;
    const char16_t* recordFormat;
  };
  CCutterStore(KernelSettings* settings, const StoreNames& names);

private:
  // Writes the list under this store's key only, once.
  void Save();

  KernelSettings& settings_;
  StoreNames names_;
  int maximum_ = 0;
  // The maximum as the settings hold it, written back unchanged.
  int storedMaximum_ = 0;
  bool loaded_ = false;
  std::list<CutterRecord> records_;
};

class CDrillingToolStore final : public CCutterStore {
public:
  explicit CDrillingToolStore(KernelSettings* settings = nullptr);
};

// The settings keys of the two stores.
extern const char16_t* const kRecentCutterListKey;
extern const char16_t* const kRecentDrillingToolListKey;
