#include "Tessellation/Entities/TessStrip.h"

#include <algorithm>

#include "Tessellation/Entities/TessArchive.h"

namespace {
constexpr std::int32_t kStripVersion = 1;
}

void CTessStrip::Write(EntityArchive& archive) const {
  WriteClassVersion(archive, kStripVersion);
  archive.WriteInt(static_cast<std::int32_t>(words.size()));
  for (std::uint32_t w : words) archive.WriteInt(static_cast<std::int32_t>(w));
  WriteBox(archive, box);
}

void CTessStrip::Read(EntityArchive& archive) {
  if (ReadClassVersion(archive) != kStripVersion) ThrowBadTessRecord();
  const std::int32_t count = ReadRecordCount(archive, 4);
  std::vector<std::uint32_t> read;
  read.reserve(std::min<std::size_t>(static_cast<std::size_t>(count), kReadReserveLimit));
  for (std::int32_t i = 0; i < count; ++i) read.push_back(static_cast<std::uint32_t>(archive.ReadInt()));
  words = std::move(read);
  box = ReadBox(archive);
}

void CheckStripIndexes(const CTessStrip& strip, std::size_t pointCount) {
  for (std::uint32_t w : strip.words)
    if (static_cast<std::size_t>(StripWord::Index(w)) >= pointCount) ThrowBadTessRecord();
}

CStripWalk::Step CStripWalk::Next(std::uint32_t word) {
  Step step;
  const int i = StripWord::Index(word);
  if (StripWord::Kind(word) != 0) {
    kind_ = StripWord::Kind(word);
    position_ = 0;
    first_ = i;
    step.startsPrimitive = true;
  }
  ++position_;
  step.kind = kind_;
  switch (kind_) {
    case StripWord::kTriangles:
    case StripWord::kSecondClassTriangles:
      if (position_ % 3 == 0) {
        step.hasTriangle = true;
        step.triangle[0] = p2_, step.triangle[1] = p1_, step.triangle[2] = i;
        step.visitCount = 3;
        step.visits[0] = p2_, step.visits[1] = p1_, step.visits[2] = i;
      }
      break;
    case StripWord::kStrip:
      if (position_ >= 3) {
        step.hasTriangle = true;
        if (position_ % 2 == 1) {
          step.triangle[0] = p2_, step.triangle[1] = p1_;
        } else {
          step.triangle[0] = p1_, step.triangle[1] = p2_;
        }
        step.triangle[2] = i;
        if (position_ == 3) {
          step.visitCount = 3;
          step.visits[0] = p2_, step.visits[1] = p1_, step.visits[2] = i;
        } else {
          step.visitCount = 1;
          step.visits[0] = i;
        }
      }
      break;
    case StripWord::kFan:
      if (position_ >= 3) {
        step.hasTriangle = true;
        step.triangle[0] = first_, step.triangle[1] = p1_, step.triangle[2] = i;
        // The third word visits itself first, then the fan's first and second vertices.
        if (position_ == 3) {
          step.visitCount = 3;
          step.visits[0] = i, step.visits[1] = first_, step.visits[2] = p1_;
        } else {
          step.visitCount = 1;
          step.visits[0] = i;
        }
      }
      break;
    default: break;
  }
  p2_ = p1_;
  p1_ = i;
  return step;
}
