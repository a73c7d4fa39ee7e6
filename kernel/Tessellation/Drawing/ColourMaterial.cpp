/*
 * Turns a colour definition into calls on a material target and feeds its raw values to a
 * checksum. Blending is settled first, for every mode, and falls back to the same alpha of 1 as
 * the padding, so a colour without an alpha is opaque on both paths.
 */
#include "Tessellation/Drawing/ColourMaterial.h"

void ApplyAsMaterial(const CColorDefinition& colour, int drawMode, CMaterialTarget& target) {
  target.SetBlendOpaque(ColourAlpha(colour) == 1.0f);
  if (drawMode < 2 || drawMode > 17) return;
  const bool lit = drawMode == 11 || drawMode == 12 || drawMode == 13 || drawMode == 17;
  // Colours read from old archives may hold fewer than four values; they are drawn as opaque black.
  const auto four = [](const std::vector<float>& v, float* out) {
    // Two stored values 0.2 and 0.4 come out as 0.2, 0.4, 0, 1.
    for (std::size_t i = 0; i < 4; ++i) out[i] = i < v.size() ? v[i] : (i == 3 ? 1.0f : 0.0f);
  };
  float diffuse[4];
  four(colour.Diffuse(), diffuse);
  if (lit) {
    float ambient[4], specular[4], emission[4];
    four(colour.Ambient(), ambient);
    four(colour.Specular(), specular);
    four(colour.Emission(), emission);
    target.SetLighting(true);
    target.SetMaterial(ambient, diffuse, specular, colour.Shininess(), emission);
  } else {
    target.SetLighting(false);
  }
  target.SetCurrentColour(diffuse);
}

// Ambient, emission and shininess have no effect on the checksum.
void AddToChecksum(const CColorDefinition& colour, ArchiveCrc& crc) {
  if (!colour.Diffuse().empty()) crc.Update(colour.Diffuse().data(), colour.Diffuse().size() * sizeof(float));
  if (!colour.Specular().empty()) crc.Update(colour.Specular().data(), colour.Specular().size() * sizeof(float));
}

float ColourAlpha(const CColorDefinition& colour) {
  return colour.Diffuse().size() >= 4 ? colour.Diffuse()[3] : 1.0f;
}
