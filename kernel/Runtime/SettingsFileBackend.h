#pragma once
// A read-only settings store read from a UTF-8 INI-style file: each section name is a key path
// ("[PostProcessors\LinuxCNC]", "[6.0\ToolLibrary\Catalogues]"), each line "Name=Value" one value. Both roots
// answer from the same file; section and value names compare without regard to case, as registry keys do.
// Writes are refused, as the production store refuses them.

#include <map>
#include <string_view>

#include "Runtime/KernelSettings.h"

class CFileSettingsBackend final : public CKernelSettingsBackend {
public:
  // The store of the text of a settings file (lines end with LF or CR LF; ';' and '#' start comment lines;
  // a value in double quotes loses them). Lines that are neither a section, a value nor a comment are skipped.
  static CFileSettingsBackend FromText(std::string_view text);
  // The store of the file at `path`; a file that cannot be read gives an empty store.
  static CFileSettingsBackend FromFile(const std::string& path);

  std::optional<CString> Read(SettingsRoot root, const CString& section, const CString& name) const override;
  [[nodiscard]] bool Write(SettingsRoot, const CString&, const CString&, const CString&) override { return false; }
  [[nodiscard]] bool DeleteSection(SettingsRoot, const CString&) override { return false; }
  bool HasSection(SettingsRoot root, const CString& section) const override;
  std::vector<CString> ListSubsections(SettingsRoot root, const CString& section) const override;

  std::size_t ValueCount() const { return values_.size(); }
  // The number of the first line that was skipped (no section, value or comment), 0 when none was.
  std::size_t FirstUnreadLine() const { return firstUnreadLine_; }

private:
  // Keyed by the folded section and name; the section's own spelling is kept for listing.
  std::map<std::u16string, CString> values_;
  std::map<std::u16string, CString> sections_;
  std::size_t firstUnreadLine_ = 0;
};

// The environment variable that names the kernel's settings file.
inline constexpr const char* kKernelSettingsVariable = "MILLROOK_KERNEL_SETTINGS";
// The settings file the kernel reads: the file named by MILLROOK_KERNEL_SETTINGS when set, else
// "kernel-settings.ini" in the kernel's settings folder ($XDG_CONFIG_HOME/millrook, else ~/.config/millrook).
std::string KernelSettingsFilePath();
// Why the settings file that MILLROOK_KERNEL_SETTINGS names cannot be read ("PATH, named by
// MILLROOK_KERNEL_SETTINGS, cannot be read: No such file or directory."), or empty when it can or none is named.
CString NamedSettingsFileProblem();
