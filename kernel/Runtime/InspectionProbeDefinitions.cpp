#include "Runtime/InspectionProbeDefinitions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "Runtime/BoundedFileRead.h"
#include "Runtime/Ids.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/LogSink.h"
#include "Runtime/Messages.h"
#include "Runtime/NumberText.h"
#include "Runtime/Paths.h"

namespace {

enum State { ExpectHeader = 0, Parameters = 1, ProbeTypes = 2, ExpectProbeHeader = 3, Points = 4 };

constexpr int kBadHeader = 927;
constexpr int kBadParameter = 928;
constexpr int kBadProbeName = 929;
constexpr int kBadProbeHeader = 930;
constexpr int kBadPoint = 931;
// A definitions file is a few hundred lines.
constexpr std::uint64_t kLargestFile = std::uint64_t(1) << 20;

// A line "<letter><integer>=<value>": the integer and the value, or false.
bool SplitNumbered(const CString& line, char16_t letter, bool& hasNumber, int& number, CString& value) {
  if (line.IsEmpty() || line[0] != letter) return false;
  const int equals = line.Find(u'=');
  if (equals < 0) return false;
  value = line.Mid(equals + 1);
  hasNumber = ParseIntStrict(std::u16string_view(line.str()).substr(1, equals - 1), number);
  return true;
}

// "a, b, c" split at the first two commas into three finite reals.
bool ParsePoint(const CString& value, double& a, double& b, double& c) {
  const int first = value.Find(u',');
  if (first < 0) return false;
  const int second = value.Find(u',', first + 1);
  if (second < 0) return false;
  const std::u16string_view text = value.str();
  if (!ParseRealStrict(text.substr(0, first), a) || !ParseRealStrict(text.substr(first + 1, second - first - 1), b) ||
      !ParseRealStrict(text.substr(second + 1), c))
    return false;
  // A holder is a few centimetres across: a value past this is no holder (1e308 would pass every check).
  constexpr double kLargestHolderValue = 10000.0;
  return std::fabs(a) <= kLargestHolderValue && std::fabs(b) <= kLargestHolderValue && std::fabs(c) <= kLargestHolderValue;
}

bool Less(double a, double b) { return a < b; }
bool Less(const CString& a, const CString& b) { return a.str() < b.str(); }

template <class T>
void Add(std::vector<T>& list, const T& value, bool sorted) {
  if (!sorted) {
    list.push_back(value);
    return;
  }
  const auto at = std::lower_bound(list.begin(), list.end(), value, [](const T& a, const T& b) { return Less(a, b); });
  if (at == list.end() || !(*at == value)) list.insert(at, value);
}

}  // namespace

CString GetInspectionFolder() { return AppendPathComponent(GetExecutableDirectory(), u"Inspection") + u"/"; }

CInspectionProbeDefinitions::CInspectionProbeDefinitions(const CString& folder) {
  Load(AppendPathComponent(folder, kFileName));
}

void CInspectionProbeDefinitions::Load(const CString& path) {
  std::string bytes;
  if (const CBoundedRead read = ReadBoundedFile(path, kLargestFile, u"probe definitions file", bytes); !read) {
    status_ = kFailed;
    missing_ = read.status == BoundedReadStatus::Missing;
    message_ = missing_ ? LoadResourceString(MessageId::NotFound977) : read.reason;
    return;
  }
  // Pieces as a text-mode line read takes them: up to a line end, or 1023 characters of a longer line.
  std::string_view rest = bytes;
  char buffer[1024];
  const auto nextPiece = [&]() -> bool {
    if (rest.empty()) return false;
    std::size_t n = std::min(rest.size(), sizeof buffer - 1);
    const std::size_t end = rest.substr(0, n).find('\n');
    if (end != std::string_view::npos) n = end + 1;
    std::memcpy(buffer, rest.data(), n);
    buffer[n] = '\0';
    rest.remove_prefix(n);
    return true;
  };
  const auto fail = [&](int id, int lineNumber, const CString& asRead) {
    status_ = kFailed;
    message_ = FormatResourceString(id, lineNumber, asRead);
    message_.Remove(u'\n');
  };
  int state = ExpectHeader;
  std::size_t probeIndex = 0;
  int lineNumber = 0;
  while (nextPiece()) {
    ++lineNumber;
    std::string piece(buffer);
    // Text mode: a CR before the line end belongs to the line end.
    if (piece.size() >= 2 && piece[piece.size() - 2] == '\r' && piece.back() == '\n') piece.erase(piece.size() - 2, 1);
    if (piece == "\n") continue;
    const CString asRead = CString::FromUtf8(piece);
    CString line = asRead;
    line.Remove(u'\n');
    bool hasNumber = false;
    int number = 0;
    CString value;
    switch (state) {
      case ExpectHeader:
        if (!(line == CString(u"[Parameter]"))) return fail(kBadHeader, lineNumber, asRead);
        state = Parameters;
        break;
      case Parameters:
        if (line == CString(u"[Tastertypen/Probetypes]")) {
          state = ProbeTypes;
        } else if ((line.IsEmpty() || line[0] != u'[') && line.Find(u'=') < 0) {
          return fail(kBadParameter, lineNumber, asRead);
        }
        break;
      case ProbeTypes:
        if (!SplitNumbered(line, u'T', hasNumber, number, value)) return fail(kBadProbeName, lineNumber, asRead);
        if (value == CString(u"#")) {
          state = ExpectProbeHeader;
          probeIndex = 0;
        } else if (hasNumber && number == static_cast<int>(probes_.size()) + 1) {
          probes_.push_back({value, {}});
        } else {
          return fail(kBadProbeName, lineNumber, asRead);
        }
        break;
      case ExpectProbeHeader:
        if (probeIndex >= probes_.size() || !(line == CString(u"[" + probes_[probeIndex].name.str() + u"]")))
          return fail(kBadProbeHeader, lineNumber, asRead);
        state = Points;
        break;
      case Points: {
        if (!SplitNumbered(line, u'P', hasNumber, number, value)) return fail(kBadPoint, lineNumber, asRead);
        std::vector<double>& holder = probes_[probeIndex].holder;
        double a = 0, b = 0, c = 0;
        if (value == CString(u"#")) {
          state = ExpectProbeHeader;
          ++probeIndex;
        } else if (hasNumber && number == static_cast<int>(holder.size() / 2) + 1 && ParsePoint(value, a, b, c) &&
                   b == 0.0) {
          holder.push_back(a);
          holder.push_back(c);
        } else {
          return fail(kBadPoint, lineNumber, asRead);
        }
        break;
      }
    }
  }
  if (state == ExpectProbeHeader) {
    status_ = kLoaded;
  } else {
    status_ = kFailed;
    message_ = LoadResourceString(MessageId::NotTerminated);
  }
}

bool CInspectionProbeDefinitions::CheckLoaded(const CThreadDatabaseBase* database) const {
  if (status_ == kLoaded) return true;
  CLogFilePtr(LogSeverity::Error, database).AppendString(message_);
  return false;
}

void CInspectionProbeDefinitions::GetProbeNames(const CThreadDatabaseBase* database, std::vector<CString>& names,
                                                bool sorted) const {
  if (!CheckLoaded(database)) return;
  names.clear();
  for (const Probe& probe : probes_) Add(names, probe.name, sorted);
}

void CInspectionProbeDefinitions::GetProbeHolderDefinition(const CThreadDatabaseBase* database, const CString& name,
                                                           std::vector<double>& values, bool sorted) const {
  if (!CheckLoaded(database)) return;
  values.clear();
  for (const Probe& probe : probes_)
    if (probe.name == name)
      for (const double v : probe.holder) Add(values, v, sorted);
}
