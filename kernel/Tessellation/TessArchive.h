#pragma once
// The checks every tessellation reader applies to what it reads: counts are grown into, never trusted to size
// memory, and a bad value is the archive's error 8012.

#include <cstdint>

#include "Database/EntityArchive.h"
#include "Geometry/Box3f.h"

[[noreturn]] void ThrowBadTessRecord();
// Class versions travel as entity keys.
void WriteClassVersion(EntityArchive& archive, std::int32_t version);
std::int32_t ReadClassVersion(EntityArchive& archive);
// A count that must not be negative.
std::int32_t ReadRecordCount(EntityArchive& archive);
// First reservation of a vector whose count came from a file: growth beyond it follows what is really read.
constexpr std::size_t kReadReserveLimit = 1u << 16;

void WriteBox(EntityArchive& archive, const CBox3f& box);
CBox3f ReadBox(EntityArchive& archive);

// Three 4-byte floats.
void WriteVector3f(EntityArchive& archive, const CVector3f& v);
CVector3f ReadVector3f(EntityArchive& archive);
