#pragma once
// Checks on single values of a post-processor definition, each giving the reason the definition cannot be used
// (naming the file and the key) or an empty text when the value serves.

#include <QString>

#include <optional>

// The extension of the programs a definition writes, joined to the project's name after a dot as the writer
// joins it: no control character (a NUL would end the name early, at the project or the model) nor path
// separator, and no kind of file the program or its kernel reads or keeps, which a program could replace.
QString PostExtensionProblem(const QString& postFile, const QString& extension);

// The text of a SCALING key as written in the definition (none when the key is missing or blank): a finite
// number, never taken as the default scale 1 in silence.
QString PostScaleTextProblem(const QString& postFile, const QString& key, const std::optional<QString>& text);
