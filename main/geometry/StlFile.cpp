#include "geometry/StlFile.h"

#include <QFile>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "base/AtomicFile.h"
#include "base/MainMessages.h"
#include "base/ProgramThreads.h"
#include "base/WorkStop.h"

namespace {

constexpr int kHeaderBytes = 84;
constexpr int kFacetBytes = 50;
// A control character that only a binary file holds.
constexpr char kBinaryMark = '\x1a';

float FloatAt(const char* p) {
  float value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

// Large lists are filled once from start to end: on Linux they are asked to sit on huge pages, which takes the
// first touch of fresh memory from one fault per 4 KiB to one per 2 MiB.
void AdviseHugePages(const void* data, std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kHuge = std::uintptr_t{1} << 21;
  const auto begin = (reinterpret_cast<std::uintptr_t>(data) + kHuge - 1) & ~(kHuge - 1);
  const auto end = (reinterpret_cast<std::uintptr_t>(data) + bytes) & ~(kHuge - 1);
  if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)data;
  (void)bytes;
#endif
}

// A float whose exponent bits are all set is an infinity or not a number.
bool AllFinite(const char* p, int floats) {
  std::uint32_t any = 0;
  for (int k = 0; k < floats; ++k) {
    std::uint32_t bits;
    std::memcpy(&bits, p + 4 * k, sizeof bits);
    any |= static_cast<std::uint32_t>((bits & 0x7f800000u) == 0x7f800000u);
  }
  return any == 0;
}

// A model of millions of facets takes seconds to read, place and write: a stop is looked at this often.
constexpr std::uint32_t kFacetsPerStopLook = (1u << 16) - 1;

std::optional<TMeshObject> ReadBinary(const QByteArray& data) {
  if (data.size() < kHeaderBytes) return std::nullopt;
  std::uint32_t count;
  std::memcpy(&count, data.constData() + 80, sizeof count);
  // The count must be covered by the data; a count past the end would read facets that are not there.
  if (static_cast<std::uint64_t>(count) * kFacetBytes > static_cast<std::uint64_t>(data.size() - kHeaderBytes))
    return std::nullopt;
  TMeshObject mesh;
  const std::size_t n = std::size_t{count} * 3;
  mesh.Vertices.reserve(n);
  mesh.Normals.reserve(n);
  AdviseHugePages(mesh.Vertices.data(), n * sizeof(TVector3f));
  AdviseHugePages(mesh.Normals.data(), n * sizeof(TVector3f));
  const char* p = data.constData() + kHeaderBytes;
  for (std::uint32_t k = 0; k < count; ++k, p += kFacetBytes) {
    if ((k & kFacetsPerStopLook) == 0) ThrowIfWorkStopped();
    if (!AllFinite(p + 12, 9)) return std::nullopt;
    const TVector3f a{FloatAt(p + 12), FloatAt(p + 16), FloatAt(p + 20)};
    const TVector3f b{FloatAt(p + 24), FloatAt(p + 28), FloatAt(p + 32)};
    const TVector3f c{FloatAt(p + 36), FloatAt(p + 40), FloatAt(p + 44)};
    const TVector3f normal = FaceNormal(a, b, c);
    mesh.Vertices.push_back(a);
    mesh.Vertices.push_back(b);
    mesh.Vertices.push_back(c);
    mesh.Normals.push_back(normal);
    mesh.Normals.push_back(normal);
    mesh.Normals.push_back(normal);
  }
  return mesh;
}

struct TSyntaxError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string Trimmed(std::string_view line) {
  std::size_t begin = 0, end = line.size();
  while (begin < end && IsBlank(line[begin])) ++begin;
  while (end > begin && IsBlank(line[end - 1])) --end;
  std::string text(line.substr(begin, end - begin));
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Items separated by blanks, control characters or commas; a run of blanks is one separator, and two commas
// with nothing between them enclose an empty item.
std::vector<std::string_view> Items(std::string_view line) {
  std::vector<std::string_view> items;
  std::size_t i = 0;
  const std::size_t n = line.size();
  while (i < n && IsBlank(line[i])) ++i;
  while (i < n) {
    const std::size_t start = i;
    while (i < n && !IsBlank(line[i]) && line[i] != ',') ++i;
    items.push_back(line.substr(start, i - start));
    while (i < n && IsBlank(line[i])) ++i;
    if (i < n && line[i] == ',') {
      ++i;
      while (i < n && IsBlank(line[i])) ++i;
      if (i == n) items.emplace_back();
    }
  }
  return items;
}

float Number(std::string_view item) {
  if (!item.empty() && item.front() == '+') item.remove_prefix(1);
  float value = 0;
  const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), value);
  if (item.empty() || error != std::errc() || end != item.data() + item.size() || !std::isfinite(value))
    throw TSyntaxError("Invalid Vertex");
  return value;
}

bool Contains(const std::string& line, const char* a, const char* b) {
  return line.find(a) != std::string::npos || line.find(b) != std::string::npos;
}
bool Begins(const std::string& line, const char* a, const char* b) { return line.rfind(a, 0) == 0 || line.rfind(b, 0) == 0; }

class TLines {
public:
  explicit TLines(const QByteArray& data) {
    std::string_view text(data.constData(), static_cast<std::size_t>(data.size()));
    std::size_t start = 0;
    while (start <= text.size()) {
      std::size_t end = text.find_first_of("\r\n", start);
      if (end == std::string_view::npos) {
        if (start < text.size()) lines_.push_back(text.substr(start));
        break;
      }
      lines_.push_back(text.substr(start, end - start));
      if (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
      start = end + 1;
    }
  }
  std::size_t Count() const { return lines_.size(); }
  std::string_view Raw(std::size_t i) const {
    if (i >= lines_.size()) throw TSyntaxError("Unexpected end of file");
    return lines_[i];
  }

private:
  std::vector<std::string_view> lines_;
};

TVector3f Vertex(std::string_view line) {
  const std::vector<std::string_view> items = Items(line);
  if (items.size() != 4 || Trimmed(items[0]) != "VERTEX") throw TSyntaxError("Invalid Vertex");
  return {Number(items[1]), Number(items[2]), Number(items[3])};
}

std::optional<TMeshObject> ReadText(const QByteArray& data) {
  const TLines lines(data);
  if (lines.Count() == 0 || Trimmed(lines.Raw(0)).rfind("SOLID", 0) != 0) return TMeshObject{};
  TMeshObject mesh;
  mesh.Vertices.reserve((lines.Count() - 1) / 7 * 3);
  mesh.Normals.reserve((lines.Count() - 1) / 7 * 3);
  try {
    std::size_t current = 1;
    std::uint32_t facets = 0;
    for (;;) {
      if (current >= lines.Count()) break;
      const std::string line = Trimmed(lines.Raw(current));
      if ((++facets & kFacetsPerStopLook) == 0) ThrowIfWorkStopped();
      if (Contains(line, "FACET NORMAL", "FACETNORMAL")) {
        const std::vector<std::string_view> items = Items(lines.Raw(current));
        const bool oneWord = items.size() == 4 && Trimmed(items[0]) == "FACETNORMAL";
        if (items.size() != 5 && !oneWord) throw TSyntaxError("Invalid Normal");
        // A facet without its loop has no vertices to give it: the file is refused.
        if (!Contains(Trimmed(lines.Raw(++current)), "OUTER LOOP", "OUTERLOOP"))
          throw TSyntaxError("Outer Loop Not Found");
        const TVector3f a = Vertex(lines.Raw(++current));
        const TVector3f b = Vertex(lines.Raw(++current));
        const TVector3f c = Vertex(lines.Raw(++current));
        if (!Begins(Trimmed(lines.Raw(++current)), "ENDLOOP", "END LOOP")) throw TSyntaxError("End of Loop Not Found");
        AddTriangle(mesh, a, b, c);
      }
      if (!Begins(Trimmed(lines.Raw(++current)), "ENDFACET", "END FACET")) throw TSyntaxError("End of Facet Not found");
      if (Contains(Trimmed(lines.Raw(++current)), "ENDSOLID", "END SOLID")) break;
    }
  } catch (const TSyntaxError&) {
    return std::nullopt;
  }
  return mesh;
}

}  // namespace

bool IsBinaryStl(const QByteArray& data) {
  const qsizetype n = std::min<qsizetype>(data.size(), 1024);
  for (qsizetype i = 0; i < n; ++i) {
    const auto byte = static_cast<unsigned char>(data[i]);
    if (byte > 13 && (byte < 32 || byte > 126)) return true;
  }
  return false;
}

std::optional<TMeshObject> ReadStl(const QByteArray& data) {
  std::optional<TMeshObject> mesh = IsBinaryStl(data) ? ReadBinary(data) : ReadText(data);
  if (mesh && mesh->Vertices.empty()) return std::nullopt;
  return mesh;
}

std::optional<TMeshObject> ReadStlFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  // Read, not mapped: a file cut short while it loads then reads short and is refused, where a mapping would
  // fault on the pages past its new end.
  return ReadStl(file.readAll());
}

QByteArray WriteStl(const TFreeForm& form) {
  return WriteStl(form, [](const TVector3f& v) { return v; });
}

QString ExportStlNameError(const QString& fileName) {
  const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
  const qsizetype slash = std::max(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
  const QString extension = dot > slash ? fileName.mid(dot).toUpper() : QString();
  if (extension == QLatin1String(".STL")) return {};
  return MainMessage(TMainMessage::ExportNameInvalid).arg(fileName);
}

namespace {

// Whole or not at all, as every file the program saves; a FIFO or a device is written into, never replaced.
bool SaveBytes(const QByteArray& data, const QString& path, QString* failure = nullptr) {
  ThrowIfWorkStopped();
  const FileWriteResult written = WriteFileAtomically(path, data);
  if (!written && failure) *failure = written.error;
  return static_cast<bool>(written);
}

// Below this many facets a run of the encoding is not worth a thread.
constexpr std::size_t kFacetsPerRun = std::size_t(1) << 15;

// The triangles of one mesh object, three vertices each: the object's own list, or one of its own for a mesh of
// face groups (whose vertices are placed first, as a placed copy of the mesh would have them).
struct TTriangleRun {
  const TVector3f* vertices = nullptr;
  std::size_t facets = 0;
  bool placed = false;
  TAffineVectorList own;
};

}  // namespace

bool WriteStlFile(const TFreeForm& form, const QString& path) { return SaveBytes(WriteStl(form), path); }

bool WriteStlFile(const TFreeForm& form, const QString& path, const std::function<TVector3f(const TVector3f&)>& place,
                  QString* failure) {
  return SaveBytes(WriteStl(form, place), path, failure);
}

QByteArray WriteStl(const TFreeForm& form, const std::function<TVector3f(const TVector3f&)>& place) {
  std::vector<TTriangleRun> runs;
  runs.reserve(form.MeshObjects.size());
  std::vector<std::size_t> firsts;
  std::size_t count = 0;
  for (const TMeshObject& mesh : form.MeshObjects) {
    TTriangleRun& run = runs.emplace_back();
    if (mesh.FaceGroupMode) {
      TMeshObject copy = mesh;
      for (TVector3f& v : copy.Vertices) v = place(v);
      run.own = copy.TriangleVertices();
      run.vertices = run.own.data();
      run.facets = run.own.size() / 3;
      run.placed = true;
    } else {
      run.vertices = mesh.Vertices.data();
      run.facets = static_cast<std::size_t>(mesh.TriangleCount());
    }
    firsts.push_back(count);
    count += run.facets;
  }
  const auto facets = static_cast<std::uint32_t>(count);
  QByteArray data(kHeaderBytes + static_cast<qsizetype>(facets) * kFacetBytes, Qt::Uninitialized);
  std::memset(data.data(), 0, kHeaderBytes);
  std::memcpy(data.data(), kStlHeaderText, std::strlen(kStlHeaderText));
  std::memcpy(data.data() + 80, &facets, sizeof facets);
  char* const first = data.data() + kHeaderBytes;
  RunInRanges(count, kFacetsPerRun, [&](std::size_t begin, std::size_t end) {
    if (begin >= end) return;
    std::size_t r = static_cast<std::size_t>(std::upper_bound(firsts.begin(), firsts.end(), begin) - firsts.begin()) - 1;
    for (std::size_t k = begin; k < end; ++k) {
      if (((k - begin) & kFacetsPerStopLook) == 0 && WorkStopRequested()) return;
      while (k >= firsts[r] + runs[r].facets) ++r;
      const TTriangleRun& run = runs[r];
      const TVector3f* corner = run.vertices + (k - firsts[r]) * 3;
      TVector3f v[3] = {corner[0], corner[1], corner[2]};
      if (!run.placed)
        for (TVector3f& p : v) p = place(p);
      const TVector3f n = FaceNormal(v[0], v[1], v[2]);
      const float values[12] = {n.X, n.Y, n.Z, v[0].X, v[0].Y, v[0].Z, v[1].X, v[1].Y, v[1].Z, v[2].X, v[2].Y, v[2].Z};
      char* p = first + k * kFacetBytes;
      std::memcpy(p, values, sizeof values);
      p[48] = p[49] = 0;
    }
  });
  ThrowIfWorkStopped();
  // Facets whose bytes all look like text (flat ones at coordinates such as 0 and 10) would be read back as a text
  // file and refused: the header's last byte then marks the file binary.
  if (facets > 0 && !IsBinaryStl(data)) data[79] = kBinaryMark;
  return data;
}
