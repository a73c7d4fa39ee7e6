#pragma once
// What a move of a computed plan is, named once, where the move is made: every program, the window's and the
// batch run's, takes a move's feed from its kind and from nothing else.

#include <cstdint>

enum class TMoveKind : std::uint8_t {
  Rapid,   // at the control's rapid rate
  Link,    // a feed between cuts through air or through what is cut: a rapid made a feed, the way down to the stock
  Lead,    // a ramp or lead into or out of a cut that is no plunge: the kernel's, or a ramp made into the stock
  Plunge,  // the way down into the stock
  Cut,     // a cutting move, and a way into the stock across or up
};

// The feed of a move of `kind`: the plunge rate for a plunge, the cutting feed for every other feed.
constexpr double FeedOfKind(TMoveKind kind, double cuttingFeed, double plungeFeed) {
  return kind == TMoveKind::Plunge ? plungeFeed : cuttingFeed;
}
