#pragma once
// A file being read (or written) that collects the warnings and errors met on the way: each goes at once to the
// log of the calling thread's database and stays, in order, in the file's message list as long as the file lives.

#include <memory>
#include <span>
#include <vector>

#include "Files/MemoryMappedFile.h"
#include "Runtime/Ids.h"
#include "Runtime/Exceptions.h"
#include "Runtime/TextFormat.h"

class CInputOutputFile : public CMemoryMappedFile {
public:
  enum Severity { kWarning = 2, kError = 3 };

  // A closed file that collects nothing.
  CInputOutputFile() = default;
  CInputOutputFile(CInputOutputFile&&) noexcept = default;
  CInputOutputFile& operator=(CInputOutputFile&&) noexcept = default;

  template <typename... Args>
  void AddWarning(MessageId messageId, const Args&... args) {
    const std::array<FormatArg, sizeof...(Args)> packed{FormatArg(args)...};
    AddMessageV(kWarning, messageId, packed);
  }
  template <typename... Args>
  void AddError(MessageId messageId, const Args&... args) {
    const std::array<FormatArg, sizeof...(Args)> packed{FormatArg(args)...};
    AddMessageV(kError, messageId, packed);
  }
  // Records the string-table text of `messageId` with `args` (nothing when errors are not collected).
  void AddMessageV(int severity, MessageId messageId, std::span<const FormatArg> args);

  const std::vector<std::shared_ptr<const CError>>& Messages() const { return messages_; }
  // Whether an error, not only warnings, was recorded: for a reader, that some part of the file could not be read.
  bool RecordedAnError() const;
  // When false, no message at all is recorded or logged.
  bool CollectErrors() const { return collectErrors_; }
  void SetCollectErrors(bool collect) { collectErrors_ = collect; }
  // When false, positioned warnings of text files are neither recorded nor logged.
  bool CollectWarnings() const { return collectWarnings_; }
  void SetCollectWarnings(bool collect) { collectWarnings_ = collect; }

protected:
  // Logs the message and keeps it.
  void Record(std::shared_ptr<const CError> message);

private:
  std::vector<std::shared_ptr<const CError>> messages_;
  bool collectErrors_ = false;
  bool collectWarnings_ = false;
};
