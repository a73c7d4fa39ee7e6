/*
 * Checks that platform::TempFolder() gives TMPDIR with a trailing slash when it names an existing
 * folder, and /tmp/ when that folder is missing or the variable is unset; each block sets TMPDIR
 * through a guard that restores it.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/TempFolder.h"
#include "support/TempFolder.h"

namespace {

class EnvironmentVariable {
public:
  EnvironmentVariable(const char* name, const char* value) : name_(name) {
    // The old value is copied before setenv runs, since that call may invalidate getenv's pointer.
    if (const char* old = std::getenv(name)) saved_ = old, had_ = true;
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  ~EnvironmentVariable() {
    if (had_) setenv(name_, saved_.c_str(), 1);
    else unsetenv(name_);
  }

private:
  const char* name_;
  std::string saved_;
  bool had_ = false;
};

TEST(PlatformTempFolder, UsesTmpdirOnlyWhenItIsAWritableFolder) {
  TempFolder folder;
  {
    EnvironmentVariable tmpdir("TMPDIR", folder.path().c_str());
    EXPECT_EQ(platform::TempFolder(), folder.path().string() + "/");
  }
  {
    EnvironmentVariable tmpdir("TMPDIR", (folder.path() / "missing").c_str());
    EXPECT_EQ(platform::TempFolder(), "/tmp/");
  }
  {
    EnvironmentVariable tmpdir("TMPDIR", nullptr);
    EXPECT_EQ(platform::TempFolder(), "/tmp/");
  }
}

}  // namespace
