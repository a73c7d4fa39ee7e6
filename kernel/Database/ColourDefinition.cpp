#include "Database/ColourDefinition.h"

#include <cmath>

#include "Database/ColourSettings.h"
#include "Database/Archive/EntityArchive.h"
#include "Database/EntityDatabase.h"
#include "Runtime/Exceptions.h"

namespace {

constexpr std::int32_t kColourVersion = 4;
constexpr std::int32_t kSystemColourVersion = 1;

std::array<float, 4> Unpack(std::uint32_t packed) {
  constexpr float scale = 1.0f / 255.0f;
  return {static_cast<float>(packed & 0xff) * scale, static_cast<float>((packed >> 8) & 0xff) * scale,
          static_cast<float>((packed >> 16) & 0xff) * scale, static_cast<float>((packed >> 24) & 0xff) * scale};
}

void WriteFloats(EntityArchive& archive, const std::vector<float>& values) {
  archive.WriteInt(static_cast<std::int32_t>(values.size()));
  for (float value : values) archive.WriteFloat(value);
}

void ReadFloats(EntityArchive& archive, std::vector<float>& values) {
  const std::int32_t count = archive.ReadInt();
  if (count < 0) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  values.clear();
  for (std::int32_t i = 0; i < count; ++i) {
    float value = 0;
    archive.ReadFloat(value);
    values.push_back(value);
  }
}

}  // namespace

CColorDefinition::CColorDefinition(std::int32_t typeNumber) : CEntityBase(typeNumber) {
  const auto colour = Unpack(DefaultColourSettings().EntityDefaultColour());
  SetColor(colour[0], colour[1], colour[2], colour[3]);
}

const CColourSettings& CColorDefinition::Settings() const {
  const CEntityDatabase* database = GetDatabase();
  return database ? database->ColourSettings() : DefaultColourSettings();
}

void CColorDefinition::SetTerms(float red, float green, float blue, float alpha, bool matte) {
  diffuse_ = {red, green, blue, alpha};
  ambient_ = {0.2f, 0.2f, 0.2f, 1.0f};
  secondary_ = {0.0f, 0.4f, 0.0f, 1.0f};
  if (matte) {
    specular_ = {0.0f, 0.0f, 0.0f, 1.0f};
    emission_ = {0.0f, 0.0f, 0.0f, 1.0f};
    shininess_ = 0.0f;
  } else {
    specular_ = {1.0f, 1.0f, 1.0f, 1.0f};
    emission_ = {0.05f, 0.05f, 0.05f, 1.0f};
    shininess_ = 65.0f;
  }
}

void CColorDefinition::SetFromPackedColor(std::uint32_t packed) {
  const auto colour = Unpack(packed);
  SetTerms(colour[0], colour[1], colour[2], colour[3], false);
}

void CColorDefinition::SetColor(float red, float green, float blue, float alpha) {
  SetTerms(red, green, blue, alpha, false);
}

void CColorDefinition::SetMatteColor(float red, float green, float blue, float alpha) {
  SetTerms(red, green, blue, alpha, true);
}

std::uint32_t CColorDefinition::GetPackedColor() const {
  std::uint32_t packed = 0;
  for (std::size_t i = 0; i < 4 && i < diffuse_.size(); ++i) {
    // A channel outside 0..1 (or not a number) would be converted to a byte it cannot fit: it is clamped first.
    float channel = diffuse_[i];
    if (!(channel >= 0.0f)) channel = 0.0f;
    if (channel > 1.0f) channel = 1.0f;
    packed |= (static_cast<std::uint32_t>(channel * 255.0f) & 0xff) << (8 * i);
  }
  return packed;
}

void CColorDefinition::WriteColourRecord(EntityArchive& archive) const {
  WriteEntityKey(archive, kColourVersion);
  CEntityBase::WriteBase(archive);
  for (const auto* values : {&diffuse_, &ambient_, &secondary_, &specular_, &emission_}) WriteFloats(archive, *values);
  archive.WriteFloat(shininess_);
}

void CColorDefinition::ReadColourRecord(EntityArchive& archive) {
  CEntityKey version;
  ReadEntityKey(archive, version);
  if (version.Value() < 1 || version.Value() > kColourVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  if (version.Value() == 1) archive.ReadInt();
  CEntityBase::ReadBase(archive);
  for (auto* values : {&diffuse_, &ambient_, &secondary_, &specular_, &emission_}) {
    ReadFloats(archive, *values);
    // A channel that is not a number has no colour: the record is damaged.
    for (const float channel : *values)
      if (!std::isfinite(channel)) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  }
  if (version.Value() >= 3) archive.ReadFloat(shininess_);
  if (version.Value() < kColourVersion && diffuse_.size() >= 4) diffuse_[3] = 1.0f;
}

void CColorDefinition::Write(EntityArchive& archive) const { WriteColourRecord(archive); }

void CColorDefinition::Read(EntityArchive& archive) { ReadColourRecord(archive); }

void CSystemColorDefinition::Write(EntityArchive& archive) const {
  WriteEntityKey(archive, kSystemColourVersion);
  WriteColourRecord(archive);
  archive.WriteInt(kind_).WriteInt(entityType_).WriteInt(index_);
}

void CSystemColorDefinition::Read(EntityArchive& archive) {
  CEntityKey version;
  ReadEntityKey(archive, version);
  if (version.Value() != kSystemColourVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  ReadColourRecord(archive);
  archive.ReadInt(kind_).ReadInt(entityType_).ReadInt(index_);
  UpdateColor();
}

void CSystemColorDefinition::SetKind(std::int32_t kind) {
  kind_ = kind;
  UpdateColor();
}

void CSystemColorDefinition::SetEntityTypeColor(std::int32_t entityType, std::int32_t index) {
  kind_ = SystemColourKind::EntityType;
  entityType_ = entityType;
  index_ = index;
  UpdateColor();
}

void CSystemColorDefinition::UpdateColor() {
  const CColourSettings& settings = Settings();
  std::array<float, 4> colour{};
  switch (kind_) {
    case SystemColourKind::Selection: {
      colour = Unpack(settings.SelectColour());
      SetMatteColor(colour[0], colour[1], colour[2], colour[3]);
      return;
    }
    case SystemColourKind::Overlay: colour = Unpack(settings.OverlayColour()); break;
    case SystemColourKind::EntityType: colour = Unpack(settings.EntityTypeColour(entityType_, index_)); break;
    case SystemColourKind::Background: colour = Unpack(settings.BackgroundColour()); break;
    case SystemColourKind::System: colour = Unpack(settings.SystemColour(index_)); break;
    default: colour = Unpack(GetPackedColor()); break;
  }
  SetColor(colour[0], colour[1], colour[2], colour[3]);
}
