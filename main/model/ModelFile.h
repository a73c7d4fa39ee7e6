#pragma once
// Whether a path a job names as its model or picture is a file one can be read from: a folder, a FIFO or a
// device is refused with what it is (a FIFO is never opened, so nothing waits for a writer); and where a
// project's model is when the project's folder was moved with it.

#include <QString>

// Empty when `path` is a regular file (after following links); else why it cannot be read as a model or
// picture, naming it.
QString ModelFileProblem(const QString& path);

// The model named `stored` in the project `projectPath`: a relative name from the project's folder; an absolute
// name that no longer exists, the file of the same name beside the project when that one exists; else `stored`.
QString ProjectModelPath(const QString& stored, const QString& projectPath);
