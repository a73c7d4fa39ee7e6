// Reads every field of a record built from arbitrary text: the first byte picks the field rules, the others
// are lines ('\n' apart) of one record, and every field is read as a real, an integer and characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Files/TextInputOutputFile.h"
#include "Files/TextRecordPtr.h"
#include "tests/support/DelimitedTextRecords.h"

namespace {

void ReadAll(CTextRecordPtr& record, std::size_t size) {
  // Every round either reads something or steps over a delimiter, so the record is done in a few rounds a byte.
  for (std::size_t round = 0; round < 4 * size + 8 && !record.AtEnd(); ++round) {
    const unsigned char first = record.Current();
    double real;
    std::int32_t integer;
    char character;
    switch (round % 3) {
      case 0: static_cast<void>(record.ReadReal(real)); break;
      case 1: static_cast<void>(record.ReadInteger(integer)); break;
      default: static_cast<void>(record.ReadChar(character)); break;
    }
    if (record.IsDelimiter(record.Current()) || record.Current() == first) record.Next();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const char* text = reinterpret_cast<const char*>(data) + 1;
  const std::size_t length = size - 1;
  CTextInputOutputFile file;
  file.SetCollectErrors(true);
  file.SetCollectWarnings(true);
  CommaRecord comma(&file);
  BlankRecord blank(&file);
  CTextRecordPtr& record = (data[0] & 1) ? static_cast<CTextRecordPtr&>(blank) : comma;
  AppendLines(record, text, length);
  ReadAll(record, length);
  for (const auto& message : file.Messages())
    if (message->Code() != 3) std::abort();
  return 0;
}
