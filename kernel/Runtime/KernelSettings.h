#pragma once
// The kernel's named settings below two roots (the host product's kernel key and the maker's key), each with
// its built-in default. The production store reads the kernel's settings file (SettingsFileBackend.h) and
// refuses every write; with no file the kernel runs on the defaults. Tests put a map store behind the same
// accessors.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "Runtime/KString.h"

class CInspectionProbeDefinitions;

enum class SettingsRoot { Host, Maker };

class CKernelSettingsBackend {
public:
  virtual ~CKernelSettingsBackend() = default;
  virtual std::optional<CString> Read(SettingsRoot root, const CString& section, const CString& name) const = 0;
  [[nodiscard]] virtual bool Write(SettingsRoot root, const CString& section, const CString& name,
                                   const CString& value) = 0;
  [[nodiscard]] virtual bool DeleteSection(SettingsRoot root, const CString& section) = 0;
  // Whether the section holds anything, and the names of the sections right below it.
  virtual bool HasSection(SettingsRoot root, const CString& section) const = 0;
  virtual std::vector<CString> ListSubsections(SettingsRoot root, const CString& section) const = 0;
};

// Reads nothing, writes nothing.
class CNoSettingsBackend final : public CKernelSettingsBackend {
public:
  std::optional<CString> Read(SettingsRoot, const CString&, const CString&) const override { return std::nullopt; }
  [[nodiscard]] bool Write(SettingsRoot, const CString&, const CString&, const CString&) override { return false; }
  [[nodiscard]] bool DeleteSection(SettingsRoot, const CString&) override { return false; }
  bool HasSection(SettingsRoot, const CString&) const override { return false; }
  std::vector<CString> ListSubsections(SettingsRoot, const CString&) const override { return {}; }
};

class CMapSettingsBackend final : public CKernelSettingsBackend {
public:
  std::optional<CString> Read(SettingsRoot root, const CString& section, const CString& name) const override;
  [[nodiscard]] bool Write(SettingsRoot root, const CString& section, const CString& name,
                           const CString& value) override;
  [[nodiscard]] bool DeleteSection(SettingsRoot root, const CString& section) override;
  bool HasSection(SettingsRoot root, const CString& section) const override;
  std::vector<CString> ListSubsections(SettingsRoot root, const CString& section) const override;

private:
  std::map<std::u16string, CString> values_;
};

class KernelSettings {
public:
  static constexpr std::int32_t kEntityDefaultColor = static_cast<std::int32_t>(0xffe68034u);
  static const char16_t* const kMakerKeyPath;

  explicit KernelSettings(std::shared_ptr<CKernelSettingsBackend> backend);
  // The process's settings over the production store.
  static KernelSettings& Get();
  // The store read from the kernel's settings file, or one that holds nothing when no file is named.
  static std::shared_ptr<CKernelSettingsBackend> MakeProductionBackend();
  // Puts `backend` behind the process's settings; null brings back the production store. For tests and a host
  // that keeps settings: call it while no kernel run is under way.
  static void InstallBackend(std::shared_ptr<CKernelSettingsBackend> backend);
  // Whether the settings come from the kernel's settings file (no backend installed), so that a setting found
  // missing can be blamed on the file.
  static bool ReadsSettingsFile();

  // Sections below the version folder "6.0"; "PostProcessors" stands alone.
  static CString Section(const CString& below);

  CString GetString(SettingsRoot root, const CString& section, const CString& name, const CString& fallback) const;
  std::int32_t GetInt(SettingsRoot root, const CString& section, const CString& name, std::int32_t fallback) const;
  bool GetBool(SettingsRoot root, const CString& section, const CString& name, bool fallback) const;
  double GetDouble(SettingsRoot root, const CString& section, const CString& name, double fallback) const;
  [[nodiscard]] bool WriteString(SettingsRoot root, const CString& section, const CString& name, const CString& value);
  [[nodiscard]] bool WriteInt(SettingsRoot root, const CString& section, const CString& name, std::int32_t value);
  // Written so that GetDouble reads back the same double.
  [[nodiscard]] bool WriteDouble(SettingsRoot root, const CString& section, const CString& name, double value);
  [[nodiscard]] bool DeleteSubKey(SettingsRoot root, const CString& section);
  bool OpenSection(SettingsRoot root, const CString& section) const;
  std::vector<CString> ListSubsections(SettingsRoot root, const CString& section) const;

  std::int32_t GetEntityDefaultColor() const;
  std::int32_t GetEntityColor(std::int32_t typeNumber, int index) const;
  int GetEntityColorCount(std::int32_t typeNumber) const;
  bool GetDrawSurfaceNormals() const;
  int GetHolesRenderStyle() const;
  int GetDrillingDataRenderStyle() const;
  bool GetAutoSaveAsDefaults() const;
  int GetMaxMRUCutters() const;
  int GetMaxMRUDrillingTools() const;
  // The tool catalogue new plans start with ("6.0\ToolLibrary" "DefaultCatalogue"); empty when none is set.
  CString GetDefaultToolCatalogue() const;
  // Read from the store once: every macro compile asks for it. A write through these settings or another
  // store reads it again.
  int GetTokenBufferSize() const;
  bool GetRestrainNegativeThickness() const;
  bool GetEnableAutomatedScreenShotCapture() const;
  // Plan pages show a tooltip on each parameter control.
  bool GetEnableParameterToolTips() const;
  // Problem reports of failing plans, for diagnosing: off unless switched on; the program that takes the
  // report's archive (none: the archive is copied into the project folder).
  bool GetProblemReportsEnabled() const;
  CString GetProblemReporter() const;
  CString GetDefaultPlanDefaults() const;
  // The configured folder when it is usable, else the system's temporary folder; always ends in a separator.
  CString GetTemporaryFilesFolder() const;
  // "Macro Search Path", ";", the executable's folder with "Macros/", ";", then the system macro file's
  // folder and ";" when one is set.
  CString GetMacroSearchPath() const;
  // Axes options.
  bool GetAxesLettering() const;
  double GetRulerLength() const;
  double GetGraticuleDistance() const;
  int GetAxesDepth() const;
  int GetAxesOrigin() const;
  bool GetAxesFixedLength() const;
  bool GetAxesGraticule() const;
  // "Graphics Background": a packed colour, red in the low byte; white with the top byte 0xFF by default.
  std::uint32_t GetGraphicsBackground() const;
  // The outside CAD data-exchange library ("6.0\Settings" "CAD Toolkit Library"); by default "libGAXO.so" in
  // the kernel's own folder.
  CString GetToolkitLibrary() const;

  // The probe definitions of the inspection folder, read on the first question and kept for the process.
  const CInspectionProbeDefinitions& GetInspectionProbeDefinitions();
  // For tests: `folder` stands for the inspection folder from now on (empty: the real one again), and the
  // probe definitions are read from it anew.
  void ReloadInspectionProbeDefinitions(const CString& folder);
  // The folder the probe definitions and the point table's header are read from.
  CString GetInspectionFolder();

private:
  void ForgetValuesRead();

  std::shared_ptr<CKernelSettingsBackend> backend_;
  // The values kept as first read; apart, as the inspection state is.
  struct ValuesRead;
  std::shared_ptr<ValuesRead> valuesRead_;
  // Kept apart so that settings objects stay assignable.
  struct InspectionState;
  std::shared_ptr<InspectionState> inspection_;
};
