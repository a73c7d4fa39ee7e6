#pragma once
// What a peer comparison does on a machine without the peer library. The set-up installs every peer, so an
// absent one is a broken set-up and fails the test; MILLROOK_SKIP_PEERS=1 lets a developer skip on purpose.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace testing_support {

inline bool PeerSkipsAllowed() {
  const char* skip = std::getenv("MILLROOK_SKIP_PEERS");
  return skip != nullptr && std::strcmp(skip, "1") == 0;
}

}  // namespace testing_support

// Ends the current test: skipped when the developer asked for it, failed otherwise.
#define MILLROOK_PEER_ABSENT(peer)                                                                    \
  do {                                                                                                \
    if (testing_support::PeerSkipsAllowed()) GTEST_SKIP() << peer << " is not installed";             \
    GTEST_FAIL() << peer << " is not installed: scripts/setup.sh installs it (MILLROOK_SKIP_PEERS=1 " \
                 << "skips this test on purpose)";                                                    \
  } while (false)
