/*
 * Pairs each cutter shape with its display name through the shape's ordinal, so the enumeration,
 * the count and the names must change together.
 */
#pragma once
// Cutter shapes with the ordinals the tool files store.

#include <QString>

#include <array>
#include <cstdint>

#include "base/OptionEnumerations.h"

enum class TCutterTypes : std::uint8_t {
  ctSlotMill, ctEndMill, ctBallNose, ctSlabMill, ctDrill, ctCentreDrill, ctTapered, ctDove, ctTee, ctEngrave,
  ctUnknown
};
inline constexpr int kCutterTypeCount = 11;

// In enumerator order: ctTapered has ordinal 6 and finds "VCutter".
inline const std::array<QString, kCutterTypeCount> TCutterTypeNames = {
    QStringLiteral("Slot Mill"), QStringLiteral("End Mill"),     QStringLiteral("Ball Nose"),
    QStringLiteral("Slab Mill"), QStringLiteral("Drill"),        QStringLiteral("Centre Drill"),
    QStringLiteral("VCutter"),   QStringLiteral("Dove Tail"),    QStringLiteral("T Slot"),
    QStringLiteral("Engraving"), QStringLiteral("UnDefined")};
