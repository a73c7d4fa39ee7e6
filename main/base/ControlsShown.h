#pragma once
// A text as a message may show it: a control character (a NUL that would end the message where it is printed,
// a line break that would split it) as \xNN.

#include <QString>

QString ControlsShown(const QString& text);
