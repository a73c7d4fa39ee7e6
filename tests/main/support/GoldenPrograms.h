#pragma once
// NC programs compared with golden ones in tests/data/main: line by line, the words exactly and each number
// with a decimal point within one unit of its last printed digit (another processor may round the last bit of
// a coordinate the other way); MILLROOK_UPDATE_GOLDENS=1 writes the golden instead.

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

// The program with what differs from run to run taken out: the line that dates it goes, `folder` (where the job
// ran) reads "<job>", and line ends are LF.
QByteArray ComparableProgram(const QByteArray& program, const QString& folder);

// Whether the two programs agree as above; otherwise the first line that differs, numbered from 1.
::testing::AssertionResult SameProgram(const QByteArray& expected, const QByteArray& actual);

// SameProgram against the golden file `golden` of tests/data/main, which `mayUpdate` lets MILLROOK_UPDATE_GOLDENS
// rewrite.
::testing::AssertionResult MatchesGoldenProgram(const QByteArray& actual, const QString& golden, bool mayUpdate = true);
