#pragma once
// A private temporary folder per test, removed with everything in it when the test ends.

#include <filesystem>
#include <string>

class TempFolder {
public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  // Writes `bytes` to `name` inside the folder and returns the file's path.
  std::filesystem::path Write(const std::string& name, const std::string& bytes) const;

private:
  std::filesystem::path path_;
};

// Reads a whole file as bytes.
std::string ReadFileBytes(const std::filesystem::path& file);

// The folder of the test fixtures (tests/data).
std::filesystem::path TestDataFolder();
