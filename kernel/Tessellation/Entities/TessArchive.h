#pragma once
// The checks every tessellation reader applies to what it reads: counts are grown into, never trusted to size
// memory, and a bad value is the archive's error 8012.

#include <cstdint>

#include "Database/Archive/EntityArchive.h"
#include "Geometry/Box3f.h"
#include "Tessellation/Entities/TessStrip.h"

#include <vector>

[[noreturn]] void ThrowBadTessRecord();
// Class versions travel as entity keys.
void WriteClassVersion(EntityArchive& archive, std::int32_t version);
std::int32_t ReadClassVersion(EntityArchive& archive);
// A count that must not be negative.
std::int32_t ReadRecordCount(EntityArchive& archive);
// The same for elements of at least bytesEach bytes: a count the rest of the archive cannot hold is 8012.
std::int32_t ReadRecordCount(EntityArchive& archive, std::int64_t bytesEach);
// First reservation of a vector whose count came from a file: growth beyond it follows what is really read.
constexpr std::size_t kReadReserveLimit = 1u << 16;

void WriteBox(EntityArchive& archive, const CBox3f& box);
CBox3f ReadBox(EntityArchive& archive);

// Whether a stored box holds a point it bounds. A box read from a file is not trusted over its points: a
// reader whose boxes miss one of their points builds them again from the points.
inline bool BoxHoldsPoint(const CBox3f& box, const CVector3f& p) { return box.count > 0 && box.Contains(p); }
// Whether every point a strip visits lies in the strip's box and in `outer`.
bool BoxesHoldStrip(const CTessStrip& strip, const CBox3f& outer, const std::vector<CVector3f>& points);

// Three 4-byte floats; a coordinate that is not finite is the archive's error 8012.
void WriteVector3f(EntityArchive& archive, const CVector3f& v);
CVector3f ReadVector3f(EntityArchive& archive);
