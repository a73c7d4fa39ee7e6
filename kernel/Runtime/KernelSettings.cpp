/*
 * Answers the kernel's named settings by looking up root, section and name in an exchangeable
 * store, and gives the caller's default when the store holds no usable value. The typed readers
 * build on one another: a flag is read as an integer, an integer is parsed from stored text, and
 * the named getters add a fixed section, a default and sometimes a range check. The writers hand
 * text to the store and then drop the cached token buffer size, so that the next request reads it
 * again. The inspection probe definitions are separate state, built on first request under their
 * own mutex.
 */
#include "Runtime/KernelSettings.h"

#include <atomic>
#include <charconv>
#include <climits>
#include <mutex>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "Runtime/InspectionProbeDefinitions.h"
#include "Runtime/Paths.h"
#include "Runtime/SettingsFileBackend.h"

const char16_t* const KernelSettings::kMakerKeyPath = u"SOFTWARE\\Orvane\\KESTRUM";

namespace {
// The root's letter keeps equal section names under the two roots apart: "6.0" becomes "H|6.0" or
// "M|6.0".
std::u16string SectionKey(SettingsRoot root, const CString& section) {
  return std::u16string(root == SettingsRoot::Host ? u"H|" : u"M|") + section.str();
}

std::u16string Joined(SettingsRoot root, const CString& section, const CString& name) {
  return SectionKey(root, section) + u"|" + name.str();
}

// A text shorter than the prefix simply compares unequal, so no length check is needed.
bool StartsWith(const std::u16string& text, const std::u16string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

// The whole text must be a number; "12 mm" gives nothing. Base 0 lets the prefix choose the base:
// "0x10" is 16 and "010" is 8.
std::optional<long long> ParseInteger(const CString& text) {
  const std::string narrow = text.ToUtf8();
  // Without this test an empty text would pass as 0, because strtoll then leaves `end` on the
  // terminator.
  if (narrow.empty()) return std::nullopt;
  char* end = nullptr;
  const long long value = std::strtoll(narrow.c_str(), &end, 0);
  if (*end != '\0') return std::nullopt;
  return value;
}

// These paths already contain the version folder, so they go to the readers as they are; passing
// them through Section() would add "6.0\" twice.
const CString kColors = u"6.0\\Options\\Colors";
const CString kGraphics = u"6.0\\Options\\Graphics";
const CString kGeneral = u"6.0\\Options\\General";
const CString kSettings = u"6.0\\Settings";
const CString kAxes = u"6.0\\Options\\Axes";
}  // namespace

std::optional<CString> CMapSettingsBackend::Read(SettingsRoot root, const CString& section, const CString& name) const {
  const auto found = values_.find(Joined(root, section, name));
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

bool CMapSettingsBackend::Write(SettingsRoot root, const CString& section, const CString& name, const CString& value) {
  values_[Joined(root, section, name)] = value;
  return true;
}

// Two prefixes are needed. For "6.0\Settings" under Host, "H|6.0\Settings|" matches the section's
// own values and "H|6.0\Settings\" those below it, while a sibling such as "6.0\SettingsOld"
// matches neither. The result is false when nothing was there to remove.
bool CMapSettingsBackend::DeleteSection(SettingsRoot root, const CString& section) {
  // The section's own values and everything in the sections below it, as a registry key is deleted.
  const std::u16string own = Joined(root, section, u"");
  const std::u16string below = SectionKey(root, section) + u"\\";
  bool removed = false;
  for (auto it = values_.begin(); it != values_.end();) {
    if (StartsWith(it->first, own) || StartsWith(it->first, below)) {
      // Erasing invalidates the iterator, so the loop goes on from the one that erase returns.
      it = values_.erase(it);
      removed = true;
    } else {
      ++it;
    }
  }
  return removed;
}

bool CMapSettingsBackend::HasSection(SettingsRoot root, const CString& section) const {
  // A section with only sections below it holds something too.
  for (const std::u16string& prefix : {Joined(root, section, u""), SectionKey(root, section) + u"\\"}) {
    // The map is sorted, so if some key starts with the prefix, the first key not below the prefix
    // does too; one lookup settles it.
    const auto found = values_.lower_bound(prefix);
    if (found != values_.end() && StartsWith(found->first, prefix)) return true;
  }
  return false;
}

// For section "6.0", the key "H|6.0\Options\Axes|Depth" leaves "Options\Axes|Depth" after the
// prefix, and cutting at the first "\" or "|" yields "Options". Deeper levels are not listed, and
// the section's own values are not matched.
std::vector<CString> CMapSettingsBackend::ListSubsections(SettingsRoot root, const CString& section) const {
  // Keys are "root|section|name": a subsection is the next path component after "section\".
  const std::u16string below = Joined(root, section, u"").substr(0, Joined(root, section, u"").size() - 1) + u"\\";
  std::vector<CString> names;
  for (auto it = values_.lower_bound(below); it != values_.end() && it->first.compare(0, below.size(), below) == 0; ++it) {
    const std::u16string rest = it->first.substr(below.size());
    const std::u16string name = rest.substr(0, rest.find_first_of(u"\\|"));
    if (names.empty() || names.back().str() != name) names.emplace_back(name);
  }
  return names;
}

// The mutex guards both other members. An empty `folder` means that the real inspection folder
// applies. Copies of a settings object share this state through the shared pointer.
struct KernelSettings::InspectionState {
  std::mutex mutex;
  std::unique_ptr<CInspectionProbeDefinitions> probes;
  CString folder;
};

struct KernelSettings::ValuesRead {
  // Lies outside the 32-bit range that GetInt can return, so no stored setting, negative ones
  // included, can be mistaken for "not read".
  static constexpr std::int64_t kNotRead = INT64_MIN;
  std::atomic<std::int64_t> tokenBufferSize{kNotRead};
};

KernelSettings::KernelSettings(std::shared_ptr<CKernelSettingsBackend> backend)
    : backend_(std::move(backend)),
      valuesRead_(std::make_shared<ValuesRead>()),
      inspection_(std::make_shared<InspectionState>()) {}

std::shared_ptr<CKernelSettingsBackend> KernelSettings::MakeProductionBackend() {
  const std::string path = KernelSettingsFilePath();
  if (path.empty()) return std::make_shared<CNoSettingsBackend>();
  return std::make_shared<CFileSettingsBackend>(CFileSettingsBackend::FromFile(path));
}

// The production store is built on the first call, which is also when the settings file's path is
// asked for.
KernelSettings& KernelSettings::Get() {
  static KernelSettings settings(MakeProductionBackend());
  return settings;
}

// The definitions are built while the lock is held, so simultaneous first callers get one object.
// The reference outlives the lock but stays valid only until ReloadInspectionProbeDefinitions
// replaces the object. The `::` matters: the member of the same name would lock this mutex a
// second time.
const CInspectionProbeDefinitions& KernelSettings::GetInspectionProbeDefinitions() {
  InspectionState& state = *inspection_;
  const std::lock_guard<std::mutex> lock(state.mutex);
  if (!state.probes)
    state.probes = std::make_unique<CInspectionProbeDefinitions>(state.folder.IsEmpty() ? ::GetInspectionFolder()
                                                                                          : state.folder);
  return *state.probes;
}

// Builds the definitions at once rather than on the next request, and destroys the previous ones,
// so references obtained earlier must no longer be used.
void KernelSettings::ReloadInspectionProbeDefinitions(const CString& folder) {
  InspectionState& state = *inspection_;
  const std::lock_guard<std::mutex> lock(state.mutex);
  state.folder = folder;
  state.probes = std::make_unique<CInspectionProbeDefinitions>(folder.IsEmpty() ? ::GetInspectionFolder() : folder);
}

CString KernelSettings::GetInspectionFolder() {
  const std::lock_guard<std::mutex> lock(inspection_->mutex);
  return inspection_->folder.IsEmpty() ? ::GetInspectionFolder() : inspection_->folder;
}

namespace {
bool backendInstalled = false;
}  // namespace

// The flag is set before `backend` is moved from, since a moved-from pointer is null. The cached
// value has to go as well, or GetTokenBufferSize would keep answering from the previous store.
void KernelSettings::InstallBackend(std::shared_ptr<CKernelSettingsBackend> backend) {
  backendInstalled = backend != nullptr;
  Get().backend_ = backend ? std::move(backend) : MakeProductionBackend();
  Get().ForgetValuesRead();
}

void KernelSettings::ForgetValuesRead() { valuesRead_->tokenBufferSize.store(ValuesRead::kNotRead); }

bool KernelSettings::ReadsSettingsFile() { return !backendInstalled; }

bool KernelSettings::OpenSection(SettingsRoot root, const CString& section) const {
  return backend_->HasSection(root, section);
}

std::vector<CString> KernelSettings::ListSubsections(SettingsRoot root, const CString& section) const {
  return backend_->ListSubsections(root, section);
}

// "Settings" becomes "6.0\Settings". Only the exact name "PostProcessors" is left alone; a path
// below it gets the version folder.
CString KernelSettings::Section(const CString& below) {
  if (below == CString(u"PostProcessors")) return below;
  return CString(u"6.0\\") + below;
}

// The fallback stands in for a missing entry only; a stored empty text is returned as empty.
CString KernelSettings::GetString(SettingsRoot root, const CString& section, const CString& name,
                                  const CString& fallback) const {
  return backend_->Read(root, section, name).value_or(fallback);
}

// Both a missing entry and one that is not a number give the fallback. The value is narrowed to 32
// bits, so a colour may be stored as unsigned hex: "0xFFFFFFFF" parses as 4294967295 and comes
// back as -1, the same bits.
std::int32_t KernelSettings::GetInt(SettingsRoot root, const CString& section, const CString& name,
                                    std::int32_t fallback) const {
  const auto text = backend_->Read(root, section, name);
  if (!text) return fallback;
  const auto value = ParseInteger(*text);
  return value ? static_cast<std::int32_t>(*value) : fallback;
}

// Any non-zero integer counts as true. A word such as "true" is not a number and therefore gives
// the fallback.
bool KernelSettings::GetBool(SettingsRoot root, const CString& section, const CString& name, bool fallback) const {
  return GetInt(root, section, name, fallback ? 1 : 0) != 0;
}

double KernelSettings::GetDouble(SettingsRoot root, const CString& section, const CString& name, double fallback) const {
  const auto text = backend_->Read(root, section, name);
  if (!text) return fallback;
  const std::string narrow = text->ToUtf8();
  char* end = nullptr;
  const double value = std::strtod(narrow.c_str(), &end);
  // As with integers, the whole text must be consumed, and an empty text is tested separately
  // because strtod would report it as a complete 0.
  return (narrow.empty() || *end != '\0') ? fallback : value;
}

// The cache is cleared after the write; cleared before it, a read in between could keep the old
// size. A refused write clears it too, which costs one more read.
bool KernelSettings::WriteString(SettingsRoot root, const CString& section, const CString& name, const CString& value) {
  const bool written = backend_->Write(root, section, name, value);
  ForgetValuesRead();
  return written;
}

bool KernelSettings::WriteInt(SettingsRoot root, const CString& section, const CString& name, std::int32_t value) {
  const bool written = backend_->Write(root, section, name, CString::FromUtf8(std::to_string(value)));
  ForgetValuesRead();
  return written;
}

bool KernelSettings::WriteDouble(SettingsRoot root, const CString& section, const CString& name, double value) {
  // The shortest text that reads back as the same double, with '.' whatever the locale.
  char text[32];
  // The shortest form of a double takes at most 24 characters, as in "-1.7976931348623157e+308",
  // so the buffer suffices. to_chars writes no terminator, hence the explicit length below.
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  const bool written =
      backend_->Write(root, section, name, CString::FromUtf8(std::string_view(text, static_cast<std::size_t>(end - text))));
  ForgetValuesRead();
  return written;
}

bool KernelSettings::DeleteSubKey(SettingsRoot root, const CString& section) {
  const bool deleted = backend_->DeleteSection(root, section);
  ForgetValuesRead();
  return deleted;
}

std::int32_t KernelSettings::GetEntityDefaultColor() const {
  return GetInt(SettingsRoot::Host, kColors, u"Entity Default", kEntityDefaultColor);
}

// No entity-colour entries are kept per type, so every type and index takes the entity default.
std::int32_t KernelSettings::GetEntityColor(std::int32_t, int) const { return GetEntityDefaultColor(); }
int KernelSettings::GetEntityColorCount(std::int32_t) const { return 1; }

bool KernelSettings::GetDrawSurfaceNormals() const {
  return GetBool(SettingsRoot::Host, kGraphics, u"DrawSurfaceNormals", false);
}

// Only 1 and 2 are passed on; any other stored number, such as 3 or -1, becomes 0.
int KernelSettings::GetHolesRenderStyle() const {
  const int style = GetInt(SettingsRoot::Host, kGraphics, u"HolesRenderStyle", 0);
  return (style == 1 || style == 2) ? style : 0;
}

int KernelSettings::GetDrillingDataRenderStyle() const {
  const int style = GetInt(SettingsRoot::Host, kGraphics, u"DrillingDataRenderStyle", 0);
  return (style == 1 || style == 2) ? style : 0;
}

bool KernelSettings::GetAutoSaveAsDefaults() const {
  return GetBool(SettingsRoot::Host, kGeneral, u"AutoSaveAsDefaults", false);
}

int KernelSettings::GetMaxMRUCutters() const {
  return GetInt(SettingsRoot::Maker, u"6.0\\DialogData\\CutterPage\\Recent Cutter List", u"MaxMRUCutters", 20);
}

CString KernelSettings::GetDefaultToolCatalogue() const {
  return GetString(SettingsRoot::Maker, u"6.0\\ToolLibrary", u"DefaultCatalogue", CString());
}

int KernelSettings::GetMaxMRUDrillingTools() const {
  return GetInt(SettingsRoot::Maker, u"6.0\\DialogData\\CutterPage\\Recent Drilling Tool List", u"MaxMRUDrillingTools",
                20);
}

// The first call stores the size, including the default 1024 when no entry exists, and later calls
// skip the store. Relaxed ordering is enough because no other data depends on this value; threads
// that arrive together may each read the setting.
int KernelSettings::GetTokenBufferSize() const {
  std::int64_t size = valuesRead_->tokenBufferSize.load(std::memory_order_relaxed);
  if (size == ValuesRead::kNotRead) {
    size = GetInt(SettingsRoot::Host, kSettings, u"Token Buffer Size", 1024);
    valuesRead_->tokenBufferSize.store(size, std::memory_order_relaxed);
  }
  return static_cast<int>(size);
}

bool KernelSettings::GetRestrainNegativeThickness() const {
  return GetBool(SettingsRoot::Maker, kSettings, u"RestrainNegativeThickness", true);
}

bool KernelSettings::GetEnableParameterToolTips() const {
  return GetBool(SettingsRoot::Maker, u"6.0\\Settings\\Debug", u"EnableParameterToolTips", false);
}

bool KernelSettings::GetEnableAutomatedScreenShotCapture() const {
  return GetBool(SettingsRoot::Maker, u"6.0\\Settings\\Debug", u"EnableAutomatedScreenShotCapture", false);
}

bool KernelSettings::GetProblemReportsEnabled() const {
  return GetBool(SettingsRoot::Maker, u"6.0\\Settings\\Debug", u"ProblemReports", false);
}

CString KernelSettings::GetProblemReporter() const {
  return GetString(SettingsRoot::Maker, u"6.0\\Settings\\Debug", u"ProblemReporter", CString());
}

CString KernelSettings::GetDefaultPlanDefaults() const {
  return GetString(SettingsRoot::Host, u"6.0\\Settings\\PlanDefaults", u"DefaultPlanDefaults", CString());
}

// The configured folder counts only if the process may read, write and enter it.
CString KernelSettings::GetTemporaryFilesFolder() const {
  CString folder = GetString(SettingsRoot::Host, kSettings, u"TemporaryFilesFolder", CString());
  const std::string narrow = folder.ToUtf8();
  if (narrow.empty() || ::access(narrow.c_str(), R_OK | W_OK | X_OK) != 0) folder = ::GetTemporaryFilesFolder();
  // Guarantees a non-empty text, which the call to back() below requires.
  if (folder.IsEmpty()) folder = u"./";
  const char16_t last = folder.str().back();
  if (last != u'/' && last != u'\\') folder += u'/';
  return folder;
}

// An empty configured path still contributes its ";", so with nothing set the result is ";", the
// executable's folder, "Macros/;". That folder is joined without adding a separator.
CString KernelSettings::GetMacroSearchPath() const {
  CString path = GetString(SettingsRoot::Host, u"6.0", u"Macro Search Path", CString());
  path += u";";
  path += GetExecutableDirectory();
  path += u"Macros/;";
  const CString systemMacro = GetString(SettingsRoot::Host, kSettings, u"System Macro File", CString());
  if (!systemMacro.IsEmpty()) {
    path += GetPathDirectory(systemMacro);
    path += u";";
  }
  return path;
}

bool KernelSettings::GetAxesLettering() const { return GetBool(SettingsRoot::Host, kAxes, u"Lettering", true); }
double KernelSettings::GetRulerLength() const { return GetDouble(SettingsRoot::Host, kAxes, u"Length", 20.0); }
double KernelSettings::GetGraticuleDistance() const {
  return GetDouble(SettingsRoot::Host, kAxes, u"GraticuleDistance", 5.0);
}
// A value outside 0 to 2 becomes the default 2, not the nearest limit: -1 gives 2, not 0.
int KernelSettings::GetAxesDepth() const {
  const int depth = GetInt(SettingsRoot::Host, kAxes, u"Depth", 2);
  return (depth < 0 || depth > 2) ? 2 : depth;
}
int KernelSettings::GetAxesOrigin() const {
  const int origin = GetInt(SettingsRoot::Host, kAxes, u"Origin", 0);
  return (origin == 0 || origin == 1) ? origin : 0;
}
bool KernelSettings::GetAxesFixedLength() const {
  return GetBool(SettingsRoot::Host, kAxes, u"FixedLengthBool", false);
}
bool KernelSettings::GetAxesGraticule() const { return GetBool(SettingsRoot::Host, kAxes, u"GraticuleBool", false); }
// The default passes through the signed reader as -1 and is turned back into 0xFFFFFFFF here, so
// no bits are lost.
std::uint32_t KernelSettings::GetGraphicsBackground() const {
  return static_cast<std::uint32_t>(
      GetInt(SettingsRoot::Host, kGraphics, u"Graphics Background", static_cast<std::int32_t>(0xFFFFFFFFu)));
}

CString KernelSettings::GetToolkitLibrary() const {
  // Any address inside the kernel names its folder: the shared library's when it is one, the program's otherwise.
  static const char kInsideTheKernel = 0;
  // The probe variable is static because its address must lie in the loaded module; a local would
  // be on the stack. The file name is appended to the folder without a separator.
  return GetString(SettingsRoot::Maker, kSettings, u"CAD Toolkit Library",
                   GetModuleDirectory(&kInsideTheKernel) + u"libGAXO.so");
}
