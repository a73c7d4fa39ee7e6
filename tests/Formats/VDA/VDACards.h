#pragma once
// Writes VDA-FS text the way the format lays it out: 80-column cards, statement text in columns 1-72 and a
// sequence number in 73-80, long parameter lists continued after a comma onto the next card.

#include <cstdio>
#include <string>
#include <vector>

#include "Database/DatabaseTestSupport.h"
#include "Runtime/ThreadDatabase.h"
#include "Formats/VDA/VDAFile.h"

namespace vda_testing {

inline std::string Real(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

class VDACards {
public:
  // One card: the text padded or cut to 72 columns, then the next sequence number.
  VDACards& Card(std::string text) {
    text.resize(72, ' ');
    char sequence[16];
    std::snprintf(sequence, sizeof sequence, "%08d", ++sequence_);
    cards.push_back(text + sequence);
    return *this;
  }
  // A standard header of `lines` cards.
  VDACards& Header(int lines = 20) {
    Card("HEADER   = HEADER / " + std::to_string(lines));
    for (int i = 1; i <= lines; ++i) {
      std::string label = "LINE" + std::to_string(i);
      label.resize(20, ' ');
      Card(label + ": value " + std::to_string(i));
    }
    return *this;
  }
  // name = keyword / values, continued onto as many cards as the values need.
  VDACards& Statement(const std::string& name, const std::string& keyword, const std::vector<std::string>& values) {
    std::string line = name;
    if (line.size() < 8) line.resize(8, ' ');
    line += " = " + keyword + " / ";
    for (std::size_t i = 0; i < values.size(); ++i) {
      const std::string piece = values[i] + (i + 1 < values.size() ? "," : "");
      if (line.size() + piece.size() > 72) {
        Card(line);
        line.clear();
      }
      line += piece;
    }
    return Card(line);
  }
  VDACards& End() { return Card("END      = END"); }

  std::string Text(const std::string& lineEnd = "\r\n") const {
    std::string text;
    for (const std::string& card : cards) text += card + lineEnd;
    return text;
  }

  std::vector<std::string> cards;

private:
  int sequence_ = 0;
};

inline std::vector<std::string> Reals(const std::vector<double>& values) {
  std::vector<std::string> texts;
  for (const double value : values) texts.push_back(Real(value));
  return texts;
}

inline std::vector<std::string> Join(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// A database with the VDA classes, the file written to its folder and read in both passes.
struct LoadedFile {
  explicit LoadedFile(testing_support::TestDatabase& db, const std::string& text, bool collectWarnings = true)
      : file(CString::FromUtf8(db.folder.Write("part.vda", text).string())) {
    file.SetCollectErrors(true);
    file.SetCollectWarnings(collectWarnings);
    loaded = file.Load(db.get(), keys);
    if (!loaded) return;
    for (const CEntityKey key : std::vector<CEntityKey>(keys.begin(), keys.end())) {
      try {
        if (!file.InputEntity(key, db.get(), created)) failedKeys.push_back(key);
      } catch (const CExceptionSourceLocation& failure) {
        failedKeys.push_back(key);
        failures.push_back(failure.MessageId());
      }
    }
  }

  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& message : file.Messages()) texts.push_back(message->Text().ToUtf8());
    return texts;
  }
  CEntityKey Named(const char* name) const { return file.FindStatement(CString::FromUtf8(name)); }

  CVDAFile file;
  EntityList keys;
  EntityList created;
  bool loaded = false;
  std::vector<CEntityKey> failedKeys;
  std::vector<int> failures;  // message ids of the exceptions of the second pass, 0 for record errors
};

}  // namespace vda_testing
