/*
 * Parses the built-in message text into one table at the first lookup and answers later lookups
 * from it. The table is a function-local static, so concurrent first calls build it once, and it
 * is not changed afterwards. Formatting loads a text by id and passes it to FormatText.
 */
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"

#include <algorithm>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

// Generated at build time from messages.tsv.
extern const char kMessageTableText[];

namespace {

struct Table {
  std::unordered_map<int, CString> texts;
  std::vector<int> ids;
};

// Each recognised pair is consumed whole, so an escaped backslash followed by n stays a backslash
// and an n. An unknown escape or a final backslash is copied unchanged.
std::string Unescape(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\\' && i + 1 < raw.size()) {
      const char next = raw[i + 1];
      if (next == 'n') { out += '\n'; ++i; continue; }
      if (next == 't') { out += '\t'; ++i; continue; }
      if (next == '\\') { out += '\\'; ++i; continue; }
    }
    out += raw[i];
  }
  return out;
}

const Table& TheTable() {
  static const Table table = [] {
    Table built;
    std::string_view text(kMessageTableText);
    while (!text.empty()) {
      const auto end = text.find('\n');
      std::string_view line = text.substr(0, end);
      text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (line.empty() || line.front() == '#') continue;
      const auto tab = line.find('\t');
      if (tab == std::string_view::npos) continue;
      int id = 0;
      for (char c : line.substr(0, tab)) id = id * 10 + (c - '0');
      // A third column is the row's name in code, not part of its text.
      const std::string_view rest = line.substr(tab + 1);
      const std::string_view body = rest.substr(0, rest.find('\t'));
      // The first row with a given id wins; a repeated id is added neither to the map nor to the
      // id list.
      if (built.texts.emplace(id, CString::FromUtf8(Unescape(body))).second) built.ids.push_back(id);
    }
    std::sort(built.ids.begin(), built.ids.end());
    return built;
  }();
  return table;
}

}  // namespace

bool LoadResourceString(int id, CString& text) {
  const auto& texts = TheTable().texts;
  const auto found = texts.find(id);
  if (found == texts.end()) return false;
  text = found->second;
  return true;
}

CString LoadResourceString(int id) {
  CString text;
  LoadResourceString(id, text);
  return text;
}

bool LoadLongResourceString(CString& text, int id) { return LoadResourceString(id, text); }

CString FormatResourceStringV(int id, std::span<const FormatArg> args) {
  try {
    CString text;
    if (LoadResourceString(id, text)) return FormatText(text.str(), args);
    // This calls FormatText directly, not this function again, so a missing NoDescription row ends
    // in an empty format text and not in endless recursion.
    return FormatText(LoadResourceString(MessageId::NoDescription).str(), std::array<FormatArg, 1>{FormatArg(id)});
  } catch (const std::bad_alloc&) {
    return CString();
  }
}

CString BoolToText(bool value) { return CString(value ? u"true" : u"false"); }

CString IntToString(int value) { return Format(u"%d", value); }

// The span points into the static table, so it stays valid after the call.
std::span<const int> ResourceStringIds() { return TheTable().ids; }
