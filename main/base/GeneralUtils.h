#pragma once
// Small stateless helpers shared across the program: length texts in the user's units, file and folder tests,
// path cleaning, the angles of arc work, triangle bounds and the line/triangle hit of the model height grid.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

#include "base/Vector3f.h"

enum class TUnits : std::uint8_t { Metric, Inch };

// Lengths in millimetres as text: metric with 3 decimals (7 significant digits), inch with 4 (6 digits).
QString FormatLength(TUnits units, double millimetres);
// One decimal more: metric 4 decimals, inch 5 (6 significant digits each); the macro writer's numbers.
QString FormatLengthFine(TUnits units, double millimetres);
// "Inch" or "mm".
QString UnitName(TUnits units);
// FormatLength, or "NAN" when the value cannot be written.
QString FormatLengthSafe(TUnits units, double millimetres);

// The file may be created or overwritten: its file system is not mounted read-only and, when it exists, it has
// write permission and opens for writing.
bool CanWriteToFile(const QString& fileName);
// The file-system test of CanWriteToFile alone.
bool IsDriveWritable(const QString& fileName);
bool DirectoryPresent(const QString& folder);
bool ForceFolder(const QString& folder);
// Creates the file's folder (one level) when missing; true when it exists afterwards.
bool EnsureFileFolder(const QString& fileName);

// Masks are a folder and a name pattern ("/a/b/*.ppl"), matched in any case.
void AddMatchingFileNames(QStringList* list, const QString& mask);
void ListMatchingFileNames(QStringList* list, const QString& mask, bool upperCase);
void ListMatchingFilePaths(QStringList* list, const QString& mask, bool upperCase);
void CopyMissingFiles(const QStringList& files, const QString& folder);

// Collapses runs of separators ('/' or '\') into one '/', keeps a leading pair, and with `addSeparator`
// ends the path with '/'.
void CleanPath(QString& path, bool addSeparator);
QString CleanedPath(QString path, bool addSeparator);
QString ExtractIntegerText(const QString& text);

double SnapToZero(double x);
double NormaliseAngle(double angle);
double VectorAngle(double dx, double dy);
double SafeArcCos(double x);

void TriangleBounds(const TVector3f& v1, const TVector3f& v2, const TVector3f& v3, TVector3f& min, TVector3f& max);
// The line through p0 and p1, bounded only by the Z window, against the triangle.
bool SegmentTriangleIntersect(const TVector3f& p0, const TVector3f& p1, const TVector3f& v1, const TVector3f& v2,
                              const TVector3f& v3, float zMin, float zMax, TVector3f& hit);

void FillByteArray(std::vector<std::uint8_t>& bytes, std::uint8_t value);
void ClearByteArray(std::vector<std::uint8_t>& bytes);
