#pragma once
// The drawing side of colour definitions: applying one as the current material, and adding it to the colour
// signature of a drawing collection.

#include "Database/ColourDefinition.h"
#include "Runtime/Compression/ArchiveCrc.h"
#include "Tessellation/Drawing/DrawContext.h"

// Blending from the alpha; lit material for the shaded draw modes (11, 12, 13, 17), unlit for 2 to 10 and 14 to
// 16, each ending with the diffuse colour as current colour; other modes only blend.
void ApplyAsMaterial(const CColorDefinition& colour, int drawMode, CMaterialTarget& target);
// The bytes of the diffuse values, then of the specular values.
void AddToChecksum(const CColorDefinition& colour, ArchiveCrc& crc);
// The diffuse alpha, 1 when the colour has none.
float ColourAlpha(const CColorDefinition& colour);
