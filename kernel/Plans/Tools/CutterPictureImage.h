#pragma once
// The tool page's picture as pixels: the cutter drawn off screen, lit and scaled to fit, for a sheet view to
// show.

#include <cstdint>
#include <vector>

class CCutterImageCtrl;

// Draws the picture `width` by `height` pixels on `background` (packed, red in the low byte) into `pixels`,
// rows from the top, each 0xAARRGGBB; false, with `pixels` untouched, when no off-screen context can be made.
bool RenderCutterPicture(CCutterImageCtrl& picture, int width, int height, std::uint32_t background,
                         std::vector<std::uint32_t>& pixels);
