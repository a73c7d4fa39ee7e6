#pragma once
// STL files: the reader for text and binary files and the binary writer of the model the kernel reads.

#include <QByteArray>
#include <QString>

#include <functional>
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
// The form's triangles with every vertex passed through `place` first, as WriteStl writes a form whose vertices
// were moved so; the facets are encoded in runs on every core, with no copy of the mesh.
QByteArray WriteStl(const TFreeForm& form, const std::function<TVector3f(const TVector3f&)>& place);
// A failed write gives the message naming the file and the system's reason in `failure` when one is asked for.
bool WriteStlFile(const TFreeForm& form, const QString& path, const std::function<TVector3f(const TVector3f&)>& place,
                  QString* failure = nullptr);

// The message for an export name whose extension is not ".STL" in any case; empty when the name will do.
QString ExportStlNameError(const QString& fileName);
