// Arbitrary point lists as a pocket's loops through the pocket chase: the Voronoi build with its thinning retry,
// the offset radius and the regions' offset levels must end without a crash or a hang, and every pocket must end
// empty, failed (with one result) or done (with a result per region).
#include <cstdint>
#include <cstdlib>

#include "Machining/AreaOffset/ZLevelState.h"
#include "Runtime/Exceptions.h"
#include "Runtime/ProgressScope.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t at = 0;
  const auto byte = [&]() -> int { return at < size ? data[at++] : 0; };
  CZLevelState state;
  state.levels.emplace_back();
  state.currentLevel = state.levels.begin();
  CZLevel& level = *state.currentLevel;
  level.groups.assign(1, {});
  level.pocketEmpty.assign(1, false);
  level.pocketFailed.assign(1, false);
  level.pocketResults.resize(1);
  const int mode = byte() % 5;
  state.requestedOffsetRadius = (byte() % 8) * 0.5;
  state.profileCodes.assign(64, 7);
  state.profileBuilder.Setup(ToolpathBuilderParameters{}, 0, 0.0003);
  const int loops = 1 + byte() % 4;
  for (int k = 0; k < loops && at < size; ++k) {
    const int count = 2 + byte() % 40;
    for (int i = 0; i < count; ++i) {
      // Coordinates on a coarse lattice make coincident and collinear points common.
      const CVector3d p(static_cast<int8_t>(byte()) * 0.5, static_cast<int8_t>(byte()) * 0.5, 0.0);
      if (i == 0)
        state.profileBuilder.AddPoint(p, true, k == 0 ? 15 : 14, false);
      else
        state.profileBuilder.AddLineTo(p, true);
    }
    state.profileBuilder.EndProfile();
  }
  CProgressScope silent = CProgressScope::ConstructSilent();
  try {
    state.ChaseSinglePocket(mode, silent);
  } catch (const CException&) {
    return 0;  // a refusal with the system's message is a clean end
  }
  const auto& results = level.pocketResults[0];
  if (level.pocketFailed[0] && (level.pocketEmpty[0] || results.size() != 1)) std::abort();
  if (level.pocketEmpty[0] && !results.empty()) std::abort();
  return 0;
}
