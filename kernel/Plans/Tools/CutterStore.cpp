/*
 * Holds a list of recent tools in memory between loading and saving. Load reads the numbered
 * records, AddRecent reorders the list, and the destructor writes it back, renumbered from 1
 * without gaps. Load has to come first: until then the maximum is 0, so AddRecent keeps nothing
 * and nothing is saved.
 */
#include "Plans/Tools/CutterStore.h"

#include <algorithm>

#include "Runtime/KernelSettings.h"
#include "Runtime/TextFormat.h"

const char16_t* const kRecentCutterListKey = u"6.0\\DialogData\\CutterPage\\Recent Cutter List";
const char16_t* const kRecentDrillingToolListKey = u"6.0\\DialogData\\CutterPage\\Recent Drilling Tool List";

namespace {

constexpr SettingsRoot kRoot = SettingsRoot::Maker;
constexpr int kDefaultMaximum = 20;

KernelSettings& SettingsOrProcess(KernelSettings* settings) { return settings ? *settings : KernelSettings::Get(); }

}  // namespace

CCutterStore::CCutterStore(KernelSettings* settings)
    : CCutterStore(settings, {kRecentCutterListKey, u"MaxMRUCutters", u"%s\\Cutter%d"}) {}

CCutterStore::CCutterStore(KernelSettings* settings, const StoreNames& names)
    : settings_(SettingsOrProcess(settings)), names_(names) {}

CCutterStore::~CCutterStore() { Save(); }

int CCutterStore::Load() {
  storedMaximum_ = settings_.GetInt(kRoot, names_.storeKey, names_.maximumName, kDefaultMaximum);
  // A negative maximum keeps nothing, and a huge one no more than the largest.
  maximum_ = std::clamp(storedMaximum_, 0, kLargestMaximum);
  loaded_ = true;
  records_.clear();
  for (int n = 1; n <= maximum_; ++n) {
    CutterRecord record;
    // A rejected record is skipped but still uses up its number: with a maximum of 20, numbers 1
    // to 20 are tried whatever the gaps.
    if (record.Read(settings_, GetRecordKeyPath(n))) records_.push_back(record);
  }
  return maximum_;
}

void CCutterStore::AddRecent(const CutterRecord& record) {
  const auto same = std::find_if(records_.begin(), records_.end(),
                                 [&](const CutterRecord& stored) { return stored.SameTool(record); });
  // Adding B to A, B, C gives B, A, C, with the thicknesses and values of the new B.
  if (same != records_.end()) records_.erase(same);
  records_.push_front(record);
  if (records_.size() > static_cast<std::size_t>(maximum_)) records_.resize(static_cast<std::size_t>(maximum_));
}

CString CCutterStore::GetRecordKeyPath(int n) const {
  return Format(names_.recordFormat, CString(names_.storeKey), n);
}

void CCutterStore::Save() {
  // A store that never loaded knows nothing of the stored list, so it leaves it alone.
  if (!loaded_) return;
  // Clearing the whole key first keeps old records from surviving past the new end: with five
  // stored and three kept, numbers 4 and 5 would otherwise be loaded again.
  static_cast<void>(settings_.DeleteSubKey(kRoot, names_.storeKey));
  static_cast<void>(settings_.WriteInt(kRoot, names_.storeKey, names_.maximumName, storedMaximum_));
  int n = 1;
  for (const CutterRecord& record : records_) {
    if (n > maximum_) break;
    record.Write(settings_, GetRecordKeyPath(n++));
  }
  records_.clear();
  loaded_ = false;
}

CDrillingToolStore::CDrillingToolStore(KernelSettings* settings)
    : CCutterStore(settings, {kRecentDrillingToolListKey, u"MaxMRUDrillingTools", u"%s\\Drilling Tool%d"}) {}

