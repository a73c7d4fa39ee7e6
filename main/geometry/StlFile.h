#pragma once
// STL files: the reader for text and binary files and the binary writer of the model the kernel reads.

#include <QByteArray>
#include <QString>

#include <optional>

#include "geometry/MeshTools.h"

inline constexpr char kStlHeaderText[] = "GLScene STL export";

// The whole file is binary when any of its first 1024 bytes lies in 14..31 or 127..255.
bool IsBinaryStl(const QByteArray& data);

// One mesh object with every triangle and its face normal three times, or nothing when the data are not a
// complete STL file (a text syntax error, a number that does not parse, fewer facets than the count says).
std::optional<TMeshObject> ReadStl(const QByteArray& data);
std::optional<TMeshObject> ReadStlFile(const QString& path);

// Binary STL of every triangle of every mesh object, as stored (untransformed).
QByteArray WriteStl(const TFreeForm& form);
bool WriteStlFile(const TFreeForm& form, const QString& path);

// The message for an export name whose extension is not ".STL" in any case; empty when the name will do.
QString ExportStlNameError(const QString& fileName);
