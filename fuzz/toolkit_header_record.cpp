// Header records as the CAD data-exchange library might hand them over, built from arbitrary bytes: lists of
// texts with their counts (or negative ones), missing arrays and texts, unit records with any codes, the unit
// text without a terminator, any conversion bits. Each is taken over twice (the second appends) and its sheet
// rows and sheet are built.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Formats/GAXO/Properties/GAXOFileProperties.h"

namespace {

class Bytes {
public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::int32_t Int() {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | Byte();
    return static_cast<std::int32_t>(value);
  }
  double Real() {
    std::uint64_t bits = static_cast<std::uint32_t>(Int());
    bits = bits << 32 | static_cast<std::uint32_t>(Int());
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  // Up to 15 bytes, any values but NUL, which ends the text.
  std::string Text() {
    std::string text;
    for (std::uint8_t length = Byte() % 16; length > 0; --length)
      if (const std::uint8_t b = Byte()) text += static_cast<char>(b);
    return text;
  }

private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// One list: its texts (each present or null), and the count the record claims for it.
struct List {
  std::vector<std::string> texts;
  std::vector<const char*> pointers;
  std::int32_t count = 0;
  const char* const* Array() const { return pointers.empty() ? nullptr : pointers.data(); }
};

void Fill(Bytes& in, List& list) {
  const std::uint8_t shape = in.Byte();
  list.texts.resize(shape % 6);
  for (std::string& text : list.texts) text = in.Text();
  for (std::size_t i = 0; i < list.texts.size(); ++i)
    list.pointers.push_back(shape & (8u << (i % 4)) ? nullptr : list.texts[i].c_str());
  // The record's count never claims more entries than its array holds; it may claim fewer, or be negative.
  list.count = shape & 0x80 ? -static_cast<std::int32_t>(in.Byte()) - 1 : static_cast<std::int32_t>(list.texts.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes in(data, size);
  GAXOFileProperties properties(u"fuzz.model");
  for (int round = 0; round < 2; ++round) {
    List descriptions, authors, organisations, schemas;
    for (List* list : {&descriptions, &authors, &organisations, &schemas}) Fill(in, *list);
    std::string texts[6];
    for (std::string& text : texts) text = in.Text();
    const std::uint8_t missing = in.Byte();
    const auto text = [&](int i) { return missing & (1u << i) ? nullptr : texts[i].c_str(); };
    std::vector<unsigned char> lengthUnit(ToolkitUnitRecord::kSize), angleUnit(ToolkitUnitRecord::kSize);
    for (auto* unit : {&lengthUnit, &angleUnit})
      for (const std::size_t offset : {ToolkitUnitRecord::kFirstCode, ToolkitUnitRecord::kSecondCode}) {
        const std::int32_t code = in.Byte() % 32;
        std::memcpy(unit->data() + offset, &code, sizeof code);
      }
    ToolkitHeaderRecord record;
    std::memset(&record, 0, sizeof record);
    record.descriptionCount = descriptions.count;
    record.descriptions = descriptions.Array();
    record.implementationLevel = text(0);
    record.name = text(1);
    record.timeStamp = text(2);
    record.authorCount = authors.count;
    record.authors = authors.Array();
    record.organisationCount = organisations.count;
    record.organisations = organisations.Array();
    record.preprocessorVersion = text(3);
    record.originatingSystem = text(4);
    record.authorisation = text(5);
    record.schemaCount = schemas.count;
    record.schemas = schemas.Array();
    record.lengthUnit = missing & 0x40 ? nullptr : lengthUnit.data();
    record.angleUnit = missing & 0x80 ? nullptr : angleUnit.data();
    record.lengthConversion = in.Real();
    record.angleConversion = in.Real();
    for (char& c : record.unitText) c = static_cast<char>(in.Byte());
    properties.SetHeader(&record);
    properties.Rows();
    properties.ShowProperties();
  }
  return 0;
}
