// kernel-run [--stop-on-progress] [--refuse-toolpath] [--poll-interval MS] MACRO: loads libkernel.so from this
// program's folder, calls `entry` with MACRO's absolute path and prints one line per callback: the code, then
// the payload's fields in order (integers in decimal, doubles with 17 significant digits). --stop-on-progress
// replies nonzero to the first progress message, --refuse-toolpath to the toolpath header; --poll-interval
// makes the kernel poll its plans every MS milliseconds instead of every 2000, so that a transcript of a run
// that ends while plans are still running does not depend on how long they take.

#include <dlfcn.h>

#include <climits>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

bool stopOnProgress = false;
bool refuseToolpath = false;
bool progressAnswered = false;

template <class T>
T Read(const unsigned char* bytes, std::size_t offset) {
  T value;
  std::memcpy(&value, bytes + offset, sizeof value);
  return value;
}

void PrintDoubles(const unsigned char* bytes, std::size_t offset, int count) {
  for (int i = 0; i < count; ++i) std::printf(" %.17g", Read<double>(bytes, offset + 8 * static_cast<std::size_t>(i)));
}

void Callback(int code, void* payload) {
  auto* bytes = static_cast<unsigned char*>(payload);
  std::printf("%d", code);
  switch (code) {
    case 100: std::printf(" %d %d", Read<std::int32_t>(bytes, 0), Read<std::int32_t>(bytes, 4)); break;
    case 200:
      std::printf(" %d %d %d", Read<std::int32_t>(bytes, 0), Read<std::int32_t>(bytes, 4), Read<std::int16_t>(bytes, 8));
      if (stopOnProgress && !progressAnswered) {
        progressAnswered = true;
        const std::int16_t stop = 1;
        std::memcpy(bytes + 8, &stop, sizeof stop);
      }
      break;
    case 300:
      std::printf(" %d %d %d %d", Read<std::int32_t>(bytes, 0), Read<std::int32_t>(bytes, 4),
                  Read<std::int32_t>(bytes, 8), Read<std::int16_t>(bytes, 12));
      if (refuseToolpath) {
        const std::int16_t refuse = 1;
        std::memcpy(bytes + 12, &refuse, sizeof refuse);
      }
      break;
    case 400:
      PrintDoubles(bytes, 0, 3);
      std::printf(" %d", Read<std::int32_t>(bytes, 24));
      break;
    case 500:
      PrintDoubles(bytes, 0, 13);
      std::printf(" %d", Read<std::int32_t>(bytes, 104));
      break;
    case 900: PrintDoubles(bytes, 0, 3); break;
    case 1000: PrintDoubles(bytes, 0, 13); break;
    default: break;
  }
  std::printf("\n");
  std::fflush(stdout);
}

std::u16string ToUtf16(const std::string& text) {
  std::u16string result;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    char32_t code = lead;
    std::size_t length = 1;
    if (lead >= 0xf0) {
      code = lead & 0x07;
      length = 4;
    } else if (lead >= 0xe0) {
      code = lead & 0x0f;
      length = 3;
    } else if (lead >= 0xc0) {
      code = lead & 0x1f;
      length = 2;
    }
    for (std::size_t k = 1; k < length && i + k < text.size(); ++k)
      code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
    i += length;
    if (code >= 0x10000) {
      code -= 0x10000;
      result.push_back(static_cast<char16_t>(0xd800 + (code >> 10)));
      result.push_back(static_cast<char16_t>(0xdc00 + (code & 0x3ff)));
    } else {
      result.push_back(static_cast<char16_t>(code));
    }
  }
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  std::string macro;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--stop-on-progress") stopOnProgress = true;
    else if (argument == "--refuse-toolpath") refuseToolpath = true;
    else if (argument == "--poll-interval" && i + 1 < argc) ::setenv("MILLROOK_POLL_INTERVAL_MS", argv[++i], 1);
    else macro = argument;
  }
  if (macro.empty()) {
    std::fprintf(stderr, "usage: kernel-run [--stop-on-progress] [--refuse-toolpath] [--poll-interval MS] MACRO\n");
    return 2;
  }
  char self[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return 2;
  self[length] = '\0';
  const std::filesystem::path library = std::filesystem::path(self).parent_path() / "libkernel.so";
  void* handle = ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    std::fprintf(stderr, "kernel-run: %s\n", ::dlerror());
    return 2;
  }
  using Entry = void (*)(const char16_t*, void (*)(int, void*));
  auto entry = reinterpret_cast<Entry>(::dlsym(handle, "entry"));
  if (!entry) {
    std::fprintf(stderr, "kernel-run: %s\n", ::dlerror());
    return 2;
  }
  const std::u16string path = ToUtf16(std::filesystem::absolute(macro).string());
  entry(path.c_str(), Callback);
  ::dlclose(handle);
  return 0;
}
