#pragma once
// Colours are entities: a colour definition holds a colour and the material terms drawn with it; a system
// colour takes its colour from a named setting or the per-type entity colours and recomputes it whenever its
// kind changes or it is loaded.

#include <array>
#include <cstdint>
#include <vector>

#include "Database/EntityBase.h"

class CColourSettings;

class CColorDefinition : public CEntityBase {
public:
  explicit CColorDefinition(std::int32_t typeNumber = 5100);
  ~CColorDefinition() override = default;

  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;

  void SetFromPackedColor(std::uint32_t packed);
  void SetColor(float red, float green, float blue, float alpha);
  void SetFromRgba(const float* rgba) { SetColor(rgba[0], rgba[1], rgba[2], rgba[3]); }
  void SetMatteColor(float red, float green, float blue, float alpha);
  std::uint32_t GetPackedColor() const;

  const std::vector<float>& Diffuse() const { return diffuse_; }
  const std::vector<float>& Ambient() const { return ambient_; }
  const std::vector<float>& Secondary() const { return secondary_; }
  const std::vector<float>& Specular() const { return specular_; }
  const std::vector<float>& Emission() const { return emission_; }
  float Shininess() const { return shininess_; }

protected:
  // The settings of the owning database, or the defaults while the object has none.
  const CColourSettings& Settings() const;
  void WriteColourRecord(EntityArchive& archive) const;
  void ReadColourRecord(EntityArchive& archive);

private:
  void SetTerms(float red, float green, float blue, float alpha, bool matte);

  std::vector<float> diffuse_;
  std::vector<float> ambient_;
  std::vector<float> secondary_;
  std::vector<float> specular_;
  std::vector<float> emission_;
  float shininess_ = 0;
};

namespace SystemColourKind {
constexpr std::int32_t Selection = 1;
constexpr std::int32_t Overlay = 2;
constexpr std::int32_t EntityType = 3;
constexpr std::int32_t Background = 4;
constexpr std::int32_t System = 5;
}  // namespace SystemColourKind

class CSystemColorDefinition : public CColorDefinition {
public:
  CSystemColorDefinition() : CColorDefinition(5101) {}

  void Write(EntityArchive& archive) const override;
  void Read(EntityArchive& archive) override;

  void SetKind(std::int32_t kind);
  void SetEntityTypeColor(std::int32_t entityType, std::int32_t index);
  void UpdateColor();

  std::int32_t GetKind() const { return kind_; }
  std::int32_t GetEntityType() const { return entityType_; }
  std::int32_t GetIndex() const { return index_; }

private:
  std::int32_t kind_ = 0;
  std::int32_t entityType_ = 0;
  std::int32_t index_ = -1;
};
