#pragma once
// Writes IGES files in the fixed 80-column form for the tests: start, global, directory, parameter and
// terminate sections, each record numbered within its section.

#include <cstdio>
#include <string>
#include <vector>

namespace iges_testing {

struct Directory {
  int type = 0;
  int structure = 0;
  int lineFont = 0;
  int level = 0;
  int view = 0;
  int transformation = 0;
  int labelDisplay = 0;
  std::string status = "00000000";
  int lineWeight = 0;
  int colour = 0;
  int form = 0;
  std::string label;
  int subscript = 0;
  // Negative: what the parameter section gives.
  int parameterPointer = -1;
  int lineCount = -1;
};

struct Entity {
  Directory directory;
  // Free-format parameter data, the type number first, ended by the record delimiter.
  std::string parameters;
};

// The 25 global fields of a file in the given unit flag (2 millimetres, 1 inches).
inline std::string GlobalSection(int unitFlag = 2, const std::string& systemId = "MillrookTest",
                                 const std::string& version = "1.0") {
  const auto h = [](const std::string& text) { return std::to_string(text.size()) + "H" + text; };
  const std::string units = unitFlag == 1 ? "INCH" : "MM";
  return "1H,,1H;," + h("part") + "," + h("part.igs") + "," + h(systemId) + "," + h(version) +
         ",32,38,6,308,15," + h("part") + ",1.0," + std::to_string(unitFlag) + "," + h(units) +
         ",1,0.02,15H20261217.120000,0.001,1000.0," + h("tester") + "," + h("millrook") + ",11,0," +
         "15H20261217.120000;";
}

inline std::string Column(const std::string& text, std::size_t width) {
  std::string padded = text.substr(0, width);
  padded.resize(width, ' ');
  return padded;
}

inline std::string Field(int value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%8d", value);
  return buffer;
}

inline std::string Sequence(char section, int number) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%c%7d", section, number);
  return buffer;
}

struct Layout {
  std::string lineEnd = "\n";
};

// The records of one section of free text, `width` data columns each.
inline std::vector<std::string> TextRecords(const std::string& text, std::size_t width, char section) {
  std::vector<std::string> records;
  for (std::size_t at = 0; at < text.size() || records.empty(); at += width)
    records.push_back(Column(text.substr(at < text.size() ? at : text.size(), width), 72) +
                      Sequence(section, static_cast<int>(records.size()) + 1));
  return records;
}

struct File {
  std::vector<std::string> start{"MillrookPRO test part"};
  std::string global = GlobalSection();
  std::vector<Entity> entities;
  std::string lineEnd = "\n";
  // Parameter records end after a delimiter, so that no parameter runs on into the next record, as CAD
  // systems write them; otherwise each record is filled to its 64 columns, parameters split where they fall.
  bool wholeParameters = false;

  // The records in file order.
  std::vector<std::string> Records() const {
    std::vector<std::string> records;
    for (std::size_t i = 0; i < start.size(); ++i)
      records.push_back(Column(start[i], 72) + Sequence('S', static_cast<int>(i) + 1));
    for (const std::string& record : TextRecords(global, 72, 'G')) records.push_back(record);
    std::vector<std::string> directory, parameters;
    for (std::size_t i = 0; i < entities.size(); ++i) {
      const Entity& entity = entities[i];
      const int number = static_cast<int>(2 * i + 1);
      const int pointer = static_cast<int>(parameters.size()) + 1;
      int lines = 0;
      for (std::size_t at = 0, size = 64; at < entity.parameters.size(); at += size, ++lines) {
        size = 64;
        if (wholeParameters && at + size < entity.parameters.size()) {
          const std::size_t end = entity.parameters.find_last_of(",;", at + size - 1);
          if (end != std::string::npos && end >= at) size = end + 1 - at;
        }
        char owner[16];
        std::snprintf(owner, sizeof owner, "%8d", number);
        parameters.push_back(Column(entity.parameters.substr(at, size), 64) + owner +
                             Sequence('P', static_cast<int>(parameters.size()) + 1));
      }
      const Directory& d = entity.directory;
      const int dirPointer = d.parameterPointer >= 0 ? d.parameterPointer : pointer;
      const int dirLines = d.lineCount >= 0 ? d.lineCount : lines;
      directory.push_back(Field(d.type) + Field(dirPointer) + Field(d.structure) + Field(d.lineFont) +
                          Field(d.level) + Field(d.view) + Field(d.transformation) + Field(d.labelDisplay) +
                          Column(d.status, 8) + Sequence('D', number));
      char label[16];
      std::snprintf(label, sizeof label, "%8s", d.label.c_str());
      directory.push_back(Field(d.type) + Field(d.lineWeight) + Field(d.colour) + Field(dirLines) +
                          Field(d.form) + Field(0) + Field(0) + label + Field(d.subscript) +
                          Sequence('D', number + 1));
    }
    records.insert(records.end(), directory.begin(), directory.end());
    records.insert(records.end(), parameters.begin(), parameters.end());
    char terminate[80];
    std::snprintf(terminate, sizeof terminate, "S%7dG%7dD%7dP%7d", static_cast<int>(start.size()),
                  static_cast<int>(TextRecords(global, 72, 'G').size()), static_cast<int>(directory.size()),
                  static_cast<int>(parameters.size()));
    records.push_back(Column(terminate, 72) + Sequence('T', 1));
    return records;
  }

  std::size_t FirstDirectoryRecord() const { return start.size() + TextRecords(global, 72, 'G').size(); }
  std::size_t FirstParameterRecord() const { return FirstDirectoryRecord() + 2 * entities.size(); }
  // The byte offset of a record of this file.
  std::size_t Offset(std::size_t record) const { return record * (80 + lineEnd.size()); }

  std::string Text() const {
    std::string text;
    for (const std::string& record : Records()) text += record + lineEnd;
    return text;
  }
};

}  // namespace iges_testing
