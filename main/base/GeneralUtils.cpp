/*
 * Works without shared state: results depend on the arguments and, for the file helpers, on the
 * disk at that moment. The length formatters differ only in the digits they pass to Formatted. The
 * three listing functions split their mask with SplitMask and differ in whether they clear the
 * list, include folders or prepend the path. The triangle hit test builds on the small vector
 * helpers above it.
 */
#include "base/GeneralUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "base/MainMessages.h"
#include "base/NumberText.h"

namespace {

constexpr double kTwoPi = 6.283185307179586477;
constexpr double kPi = 3.1415926535897932385;

QString Formatted(TUnits units, double millimetres, int metricPrecision, int metricDigits, int inchDigits) {
  // The value is converted before it is rounded: 25.4 mm is formatted as 1 inch. FormatFixed may
  // give no text, and then "NAN" stands in.
  const auto text = units == TUnits::Inch ? FormatFixed(millimetres / 25.4, 6, inchDigits)
                                          : FormatFixed(millimetres, metricPrecision, metricDigits);
  return text.value_or(QStringLiteral("NAN"));
}

QString NearestExistingFolder(const QString& fileName) {
  QFileInfo info(QFileInfo(fileName).absolutePath());
  // A file to be created may have no folder yet, so this climbs until something exists: with only
  // /a present, /a/b/c.txt gives /a. The last test ends the climb where a path is its own parent.
  while (!info.exists() && !info.isRoot() && info.absoluteFilePath() != info.absolutePath())
    info = QFileInfo(info.absolutePath());
  return info.absoluteFilePath();
}

void SplitMask(const QString& mask, QString& folder, QString& pattern) {
  const QFileInfo info(mask);
  folder = info.path();
  pattern = info.fileName();
  // A mask ending in a separator, such as /a/b/, has no name part and so matches everything.
  if (pattern.isEmpty()) pattern = QStringLiteral("*");
}

TVector3f Minus(const TVector3f& a, const TVector3f& b) { return {a.X - b.X, a.Y - b.Y, a.Z - b.Z}; }
float Dot(const TVector3f& a, const TVector3f& b) { return a.X * b.X + a.Y * b.Y + a.Z * b.Z; }
TVector3f Normalised(const TVector3f& a) {
  const float length = std::sqrt(Dot(a, a));
  // A zero vector has no direction; it comes back as zero instead of being divided by zero, and
  // SegmentTriangleIntersect relies on that.
  if (length == 0) return a;
  return {a.X / length, a.Y / length, a.Z / length};
}

}  // namespace

QString FormatLength(TUnits units, double millimetres) { return Formatted(units, millimetres, 7, 3, 4); }
QString FormatLengthFine(TUnits units, double millimetres) { return Formatted(units, millimetres, 6, 4, 5); }
QString FormatLengthSafe(TUnits units, double millimetres) { return FormatLength(units, millimetres); }

QString UnitName(TUnits units) {
  return units == TUnits::Inch ? MainCaption(TMainCaption::InchUnit) : MainCaption(TMainCaption::MetricUnit);
}

bool IsDriveWritable(const QString& fileName) {
  struct statvfs info {};
  if (::statvfs(QFile::encodeName(NearestExistingFolder(fileName)).constData(), &info) != 0) return false;
  return (info.f_flag & ST_RDONLY) == 0;
}

bool CanWriteToFile(const QString& fileName) {
  if (fileName.isEmpty() || !IsDriveWritable(fileName)) return false;
  const QByteArray path = QFile::encodeName(fileName);
  struct stat info {};
  if (::stat(path.constData(), &info) != 0) return true;
  // A file nobody may write is read-only for this program too, even where the file system would let it.
  if (!S_ISREG(info.st_mode) || (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
  // Opened without O_CREAT or O_TRUNC, so the trial leaves the file's contents alone.
  const int fd = ::open(path.constData(), O_WRONLY);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool DirectoryPresent(const QString& folder) { return !folder.isEmpty() && QFileInfo(folder).isDir(); }
bool ForceFolder(const QString& folder) { return !folder.isEmpty() && QDir().mkpath(folder); }

bool EnsureFileFolder(const QString& fileName) {
  const QString folder = QFileInfo(fileName).absolutePath();
  if (!DirectoryPresent(folder)) QDir().mkdir(folder);
  // The folder itself decides, not mkdir's result, so one made meanwhile by another program
  // counts.
  return DirectoryPresent(folder);
}

void AddMatchingFileNames(QStringList* list, const QString& mask) {
  if (!list) return;
  QString folder, pattern;
  SplitMask(mask, folder, pattern);
  // Appends to what the list already holds, folders included; the two functions below clear it
  // first and take files only.
  for (const QString& name : QDir(folder).entryList({pattern}, QDir::AllEntries | QDir::Hidden | QDir::System))
    list->append(name.toUpper());
}

void ListMatchingFileNames(QStringList* list, const QString& mask, bool upperCase) {
  if (!list) return;
  list->clear();
  QString folder, pattern;
  SplitMask(mask, folder, pattern);
  for (const QString& name : QDir(folder).entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System))
    list->append(upperCase ? name.toUpper() : name);
}

void ListMatchingFilePaths(QStringList* list, const QString& mask, bool upperCase) {
  if (!list) return;
  list->clear();
  QString folder, pattern;
  SplitMask(mask, folder, pattern);
  const QString prefix = CleanedPath(folder, true);
  for (const QString& name : QDir(folder).entryList({pattern}, QDir::Files | QDir::Hidden | QDir::System))
    list->append(prefix + (upperCase ? name.toUpper() : name));
}

void CopyMissingFiles(const QStringList& files, const QString& folder) {
  const QString target = CleanedPath(folder, true);
  for (const QString& file : files) {
    const QString copy = target + QFileInfo(file).fileName();
    if (!QFileInfo::exists(copy)) QFile::copy(file, copy);
  }
}

void CleanPath(QString& path, bool addSeparator) {
  path.replace(u'\\', u'/');
  // Tested after the backslashes are turned but before runs collapse, which would leave a single
  // slash. //host//a becomes /host/a, and the prepend restores //host/a.
  const bool network = path.startsWith(QStringLiteral("//"));
  // An empty path stays empty; a separator added to it would name the root.
  if (path.isEmpty()) return;
  QString cleaned;
  cleaned.reserve(path.size() + 1);
  for (const QChar c : path)
    if (!(c == u'/' && cleaned.endsWith(u'/'))) cleaned.append(c);
  if (addSeparator && !cleaned.endsWith(u'/')) cleaned.append(u'/');
  if (network) cleaned.prepend(u'/');
  path = cleaned;
}

QString CleanedPath(QString path, bool addSeparator) {
  CleanPath(path, addSeparator);
  return path;
}

QString ExtractIntegerText(const QString& text) {
  QString digits;
  for (const QChar c : text) {
    // The fraction ends the number, while other characters are skipped: "-12.5 mm" gives "-12" and
    // "1,234" gives "1".
    if (c == u'.' || c == u',') break;
    if ((c >= u'0' && c <= u'9') || c == u'-' || c == u'+') digits.append(c);
  }
  return digits;
}

double SnapToZero(double x) { return x > -1e-5 && x < 1e-5 ? 0 : x; }

double NormaliseAngle(double angle) {
  // Infinity would stay infinite after each subtraction and never leave the loops.
  if (!std::isfinite(angle)) return angle;
  while (angle < 0) angle += kTwoPi;
  while (angle >= kTwoPi) angle -= kTwoPi;
  return angle;
}

double VectorAngle(double dx, double dy) {
  // atan covers only the right half-plane, so dx < 0 adds half a turn: (-1, -1) gives 0.785 +
  // 3.142 = 3.927, or 225 degrees. For (1, -1) NormaliseAngle lifts -0.785 to 5.498.
  if (dx != 0) return NormaliseAngle(std::atan(dy / dx) + (dx < 0 ? kPi : 0));
  return dy >= 0 ? 1.5707963267948966 : 4.71238898038469;
}

double SafeArcCos(double x) {
  if (std::fabs(x) < 1e-4) return 1.5707963267948966;
  if (x <= -1) return kPi;
  if (x >= 1) return 0;
  // For x = 0.5 this is atan(sqrt(3)) = 1.047; for -0.5 the square hides the sign, and the last
  // line mirrors the angle to 2.094.
  const double t = std::atan(std::sqrt(1 / (x * x) - 1));
  return x >= 0 ? t : kPi - t;
}

void TriangleBounds(const TVector3f& v1, const TVector3f& v2, const TVector3f& v3, TVector3f& min, TVector3f& max) {
  min = {1e9f, 1e9f, 1e9f};
  max = {-1e9f, -1e9f, -1e9f};
  for (const TVector3f* v : {&v1, &v2, &v3}) {
    min = {std::min(min.X, v->X), std::min(min.Y, v->Y), std::min(min.Z, v->Z)};
    max = {std::max(max.X, v->X), std::max(max.Y, v->Y), std::max(max.Z, v->Z)};
  }
}

bool SegmentTriangleIntersect(const TVector3f& p0, const TVector3f& p1, const TVector3f& v1, const TVector3f& v2,
                              const TVector3f& v3, float zMin, float zMax, TVector3f& hit) {
  const TVector3f a = Minus(v2, v1), b = Minus(v3, v1);
  // A triangle without area gives a zero normal, which the denominator test rejects along with
  // lines parallel to the plane.
  const TVector3f n = Normalised({a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X});
  const float d = -Dot(n, v1);
  const TVector3f direction = Minus(p1, p0);
  const float denominator = Dot(n, direction);
  if (std::fabs(denominator) <= 1e-40f) return false;
  const float t = -(Dot(n, p0) + d) / denominator;
  hit.Z = p0.Z + direction.Z * t;
  // Tested before the costlier angles. hit.Z has been changed by now, so hit has a meaning only
  // when the result is true.
  if (hit.Z > zMax || hit.Z < zMin) return false;
  hit.X = p0.X + direction.X * t;
  hit.Y = p0.Y + direction.Y * t;
  const TVector3f u[3] = {Normalised(Minus(v1, hit)), Normalised(Minus(v2, hit)), Normalised(Minus(v3, hit))};
  double sum = 0;
  for (int i = 0; i < 3; ++i) {
    const TVector3f& p = u[i];
    const TVector3f& q = u[(i + 1) % 3];
    const double lengths = std::sqrt(static_cast<double>(Dot(p, p)) * Dot(q, q));
    // A hit on a vertex has a zero vector there; it lies on the triangle.
    if (lengths == 0) return true;
    // Rounding can push the cosine just past 1, where acos gives NaN.
    sum += std::acos(std::clamp(Dot(p, q) / lengths, -1.0, 1.0));
  }
  // Seen from a point inside, the corners span a full turn of 360 degrees; from a point outside,
  // the angles add up to less. One degree allows for float rounding.
  return std::fabs(sum * 180 / kPi - 360) <= 1;
}

void FillByteArray(std::vector<std::uint8_t>& bytes, std::uint8_t value) { std::fill(bytes.begin(), bytes.end(), value); }
void ClearByteArray(std::vector<std::uint8_t>& bytes) { FillByteArray(bytes, 0); }
