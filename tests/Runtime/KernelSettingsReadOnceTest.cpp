// The token buffer size, which every macro compile asks for, is read from the settings store once, and read
// again after a write through the settings or when another store is put behind them.

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "Runtime/KernelSettings.h"

namespace {

// A store that counts how often the token buffer size is read from it.
class CountingBackend final : public CKernelSettingsBackend {
public:
  explicit CountingBackend(const char16_t* size) { (void)values_.Write(SettingsRoot::Host, u"6.0\\Settings", u"Token Buffer Size", size); }
  std::optional<CString> Read(SettingsRoot root, const CString& section, const CString& name) const override {
    if (name == CString(u"Token Buffer Size")) ++reads;
    return values_.Read(root, section, name);
  }
  bool Write(SettingsRoot root, const CString& section, const CString& name, const CString& value) override {
    return values_.Write(root, section, name, value);
  }
  bool DeleteSection(SettingsRoot root, const CString& section) override { return values_.DeleteSection(root, section); }
  bool HasSection(SettingsRoot root, const CString& section) const override { return values_.HasSection(root, section); }
  std::vector<CString> ListSubsections(SettingsRoot root, const CString& section) const override {
    return values_.ListSubsections(root, section);
  }

  mutable int reads = 0;

private:
  CMapSettingsBackend values_;
};

TEST(KernelSettingsReadOnce, TheTokenBufferSizeIsReadOnceAStore) {
  auto store = std::make_shared<CountingBackend>(u"512");
  KernelSettings settings(store);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(settings.GetTokenBufferSize(), 512);
  EXPECT_EQ(store->reads, 1);
  ASSERT_TRUE(settings.WriteInt(SettingsRoot::Host, u"6.0\\Settings", u"Token Buffer Size", 64));
  EXPECT_EQ(settings.GetTokenBufferSize(), 64);
  EXPECT_EQ(settings.GetTokenBufferSize(), 64);
  EXPECT_EQ(store->reads, 2);
  ASSERT_TRUE(settings.DeleteSubKey(SettingsRoot::Host, u"6.0\\Settings"));
  EXPECT_EQ(settings.GetTokenBufferSize(), 1024);
}

TEST(KernelSettingsReadOnce, AnotherStoreBehindTheProcessSettingsIsReadAfresh) {
  const int before = KernelSettings::Get().GetTokenBufferSize();
  auto store = std::make_shared<CountingBackend>(u"256");
  KernelSettings::InstallBackend(store);
  const int installed = KernelSettings::Get().GetTokenBufferSize();
  const int again = KernelSettings::Get().GetTokenBufferSize();
  KernelSettings::InstallBackend(nullptr);
  EXPECT_EQ(installed, 256);
  EXPECT_EQ(again, 256);
  EXPECT_EQ(store->reads, 1);
  EXPECT_EQ(KernelSettings::Get().GetTokenBufferSize(), before);
}

}  // namespace
