// A stand-in kernel for the desktop program's tests: `entry` plays the callbacks of a script instead of
// computing. MILLROOK_STUB_SCRIPT names the script; MILLROOK_STUB_RECORD names a file to which every call appends
// the macro path it was given (UTF-8, one line). Runs are separated by "---" lines; the n-th call plays the n-th
// run (the last one when there are fewer), n being the number of lines in the record file before the call.
// Lines:
//   progress TYPE PERCENT          200, with the reply word the caller leaves printed into the record
//   until-stop TYPE MS             200 every MS milliseconds, percent counting up, until the caller replies stop;
//                                  then 100 {0, 104}
//   status VALUE STATUS            100
//   header LINES ARCS              300 (a nonzero reply ends the run)
//   point X Y Z KIND               400
//   arc CX CY CZ R NX NY NZ SX SY SZ EX EY EZ KIND   500
//   end                            700
//   sleep MS
//   macro                          100 {0, 102} when the macro file given does not exist, else nothing

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "abi/EntryAbi.h"

namespace {

std::string Utf8(const char16_t* text) {
  std::string out;
  for (; *text; ++text) {
    char32_t c = *text;
    if (c >= 0xD800 && c < 0xDC00 && text[1] >= 0xDC00 && text[1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[1] - 0xDC00);
      ++text;
    }
    if (c < 0x80) out += static_cast<char>(c);
    else if (c < 0x800) out += {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
    else if (c < 0x10000)
      out += {static_cast<char>(0xE0 | (c >> 12)), static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
              static_cast<char>(0x80 | (c & 0x3F))};
    else
      out += {static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
              static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
  }
  return out;
}

int CountLines(const char* file) {
  std::ifstream in(file);
  std::string line;
  int count = 0;
  while (std::getline(in, line))
    if (line.rfind("macro ", 0) == 0) ++count;
  return count;
}

void Record(const char* file, const std::string& line) {
  if (!file) return;
  std::ofstream out(file, std::ios::app);
  out << line << '\n';
}

std::vector<std::string> RunLines(const char* scriptFile, int run) {
  std::ifstream in(scriptFile);
  std::vector<std::vector<std::string>> runs(1);
  std::string line;
  while (std::getline(in, line)) {
    if (line == "---") runs.emplace_back();
    else if (!line.empty()) runs.back().push_back(line);
  }
  return runs[static_cast<std::size_t>(run) < runs.size() ? static_cast<std::size_t>(run) : runs.size() - 1];
}

}  // namespace

void entry(const EntryChar16* macroPath, EntryCallback callback) {
  if (!callback) return;
  const char* scriptFile = std::getenv("MILLROOK_STUB_SCRIPT");
  const char* recordFile = std::getenv("MILLROOK_STUB_RECORD");
  const std::string macro = macroPath ? Utf8(macroPath) : std::string();
  const int run = recordFile ? CountLines(recordFile) : 0;
  Record(recordFile, "macro " + macro);
  if (!scriptFile) return;
  for (const std::string& text : RunLines(scriptFile, run)) {
    std::istringstream line(text);
    std::string word;
    line >> word;
    // Fields are read into locals: a packed record's fields may sit unaligned, so no reference binds to them.
    if (word == "progress") {
      std::int32_t planType = 0, percent = 0;
      line >> planType >> percent;
      ProgressPayload p{planType, percent, 0};
      callback(CallbackCode::Progress, &p);
      Record(recordFile, "reply " + std::to_string(p.reply));
    } else if (word == "until-stop") {
      std::int32_t planType = 0;
      int ms = 10;
      line >> planType >> ms;
      ProgressPayload p{planType, 0, 0};
      for (int percent = 0; p.reply == 0; percent = (percent + 1) % 101) {
        p.percent = percent;
        callback(CallbackCode::Progress, &p);
        if (p.reply == 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      }
      StatusPayload s{0, ENTRY_STATUS_POLLING_STOPPED};
      callback(CallbackCode::Status, &s);
    } else if (word == "status") {
      std::int32_t value = 0, status = 0;
      line >> value >> status;
      StatusPayload s{value, status};
      callback(CallbackCode::Status, &s);
    } else if (word == "header") {
      std::int32_t lines = 0, arcs = 0;
      line >> lines >> arcs;
      ToolpathHeaderPayload h{lines, arcs, 0, 0};
      callback(CallbackCode::ToolpathHeader, &h);
      if (h.reply != 0) return;
    } else if (word == "point") {
      double x = 0, y = 0, z = 0;
      std::int32_t kind = 0;
      line >> x >> y >> z >> kind;
      PointPayload p{x, y, z, kind};
      callback(CallbackCode::Point, &p);
    } else if (word == "arc") {
      double v[13] = {};
      std::int32_t kind = 0;
      for (double& value : v) line >> value;
      line >> kind;
      ArcPayload a{{v[0], v[1], v[2]}, v[3], {v[4], v[5], v[6]}, {v[7], v[8], v[9]}, {v[10], v[11], v[12]}, kind};
      callback(CallbackCode::Arc, &a);
    } else if (word == "end") {
      callback(CallbackCode::ToolpathEnd, nullptr);
    } else if (word == "message") {
      std::int32_t severity = 0;
      line >> severity;
      std::string rest;
      std::getline(line >> std::ws, rest);
      const std::u16string text(rest.begin(), rest.end());
      MessagePayload m{severity, static_cast<std::int32_t>(text.size()), text.c_str()};
      callback(CallbackCode::Message, &m);
    } else if (word == "sleep") {
      int ms = 0;
      line >> ms;
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    } else if (word == "macro") {
      if (!std::ifstream(macro)) {
        StatusPayload s{0, ENTRY_STATUS_MACRO_REJECTED};
        callback(CallbackCode::Status, &s);
        return;
      }
    }
  }
}
