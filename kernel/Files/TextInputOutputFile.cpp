#include "Files/TextInputOutputFile.h"

#include "Runtime/Messages.h"

CTextInputOutputFile::CTextInputOutputFile(const CString& path) {
  SetCollectErrors(true);
  SetCollectWarnings(true);
  static_cast<void>(OpenForReading(path));  // the reader asks IsOpen()
}

void CTextInputOutputFile::AddPositionedMessageV(int severity, const void* position, MessageId messageId,
                                                 std::span<const FormatArg> args) {
  if (!CollectErrors()) return;
  if (severity == kWarning && !CollectWarnings()) return;
  // A place outside the view (a record held elsewhere, the end of a record) has no offset in the file.
  const std::int64_t offset =
      PointsInto(position) ? static_cast<std::int64_t>(static_cast<const std::uint8_t*>(position) - View()) : -1;
  Record(std::make_shared<const CTextError>(severity, FormatResourceStringV(ToInt(messageId), args), offset));
}
