#pragma once
// The positions a run streams through `entry`'s callback, collected in order for tests that judge a toolpath
// from outside the kernel.

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "abi/EntryAbi.h"
#include "Entry/KernelEntry.h"
#include "Geometry/Coordinates.h"

namespace streamed {

// One callback of the stream that carries a position.
struct Event {
  int code = 0;
  CVector3d point;  // 400: the point; 500: the arc's end
  CVector3d start;  // 500: the arc's start
  std::int32_t feed = 0;
};

inline std::vector<Event>& Events() {
  static std::vector<Event> events;
  return events;
}

inline CVector3d Read3(const void* payload, int offset) {
  double v[3];
  std::memcpy(v, static_cast<const char*>(payload) + offset, sizeof v);
  return {v[0], v[1], v[2]};
}

// The callback: every code but the toolpath header and progress, with the positions of points and arcs.
inline void Collect(int code, void* payload) {
  Event e;
  e.code = code;
  if (code == CallbackCode::Point) {
    e.point = Read3(payload, 0);
    std::memcpy(&e.feed, static_cast<const char*>(payload) + 24, sizeof e.feed);
  } else if (code == CallbackCode::Arc) {
    e.start = Read3(payload, 56);
    e.point = Read3(payload, 80);
    std::memcpy(&e.feed, static_cast<const char*>(payload) + 104, sizeof e.feed);
  } else if (code == CallbackCode::ToolpathHeader || code == CallbackCode::Progress) {
    return;
  }
  Events().push_back(e);
}

// The same event with the same bits: what a thread count must not change.
inline bool SameBits(const Event& a, const Event& b) {
  return a.code == b.code && a.feed == b.feed && std::memcmp(&a.point, &b.point, sizeof a.point) == 0 &&
         std::memcmp(&a.start, &b.start, sizeof a.start) == 0;
}

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Writes the macro as `name`.mco into the folder, runs it through `entry` and returns what it streamed.
inline std::vector<Event> RunMacro(const std::filesystem::path& folder, const std::string& name, const std::string& macro) {
  Events().clear();
  const std::filesystem::path path = folder / (name + ".mco");
  std::ofstream(path) << macro;
  const std::string narrow = path.string();
  const std::u16string wide(narrow.begin(), narrow.end());
  entry(wide.c_str(), Collect);
  return Events();
}

// How often `what` occurs in the text.
inline int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

}  // namespace streamed
