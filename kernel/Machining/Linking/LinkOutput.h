#pragma once
// What the fragment linker writes: the lead, link and ramp toolpaths its parts store, and the keys it hands to
// the plan's output in machining order, in batches, with the cutting length they add up to and, for measuring,
// the time its profile links take. The linker owns it; its leads and links store through it.

#include <cstdint>

#include "Database/Lists.h"

class CEntityDatabase;
class CLinkMovementConnect;
class CProgressScope;
class FragLinkerHost;
class ToolpathBuilder;

// Time spent routing, simplifying and checking stay-on-surface link paths and searching ramp frags, and the
// stay-on-surface links written, for measuring.
struct ProfileLinkTimes {
  double corridorSeconds = 0.0;
  double rampSearchSeconds = 0.0;
  std::int64_t surfaceLinks = 0;
};

class LinkOutput {
public:
  // Neither is owned; the host takes the keys handed over.
  LinkOutput(FragLinkerHost* host, CEntityDatabase* database) : host_(host), database_(database) {}

  // Stores what the builder holds as one toolpath of the type, cut into frags, and clears the builder; the first
  // frag's key, or key 0 when the builder held no moves.
  CEntityKey StoreBuilder(ToolpathBuilder& builder, std::int32_t type);
  // Cuts a link into ramp-up, rapid and ramp-down toolpaths by the cutter its pieces were planned with; a last
  // run planned with the plan's cutter stays in the builder.
  void StoreLinkMovement(ToolpathBuilder& builder, CLinkMovementConnect& movement, EntityList& keys);
  // A copy of the fragment with its start moved forward (atStart) or its end moved back by |d|; the fragment
  // itself when it is closed.
  CEntityKey TrimFrag(CEntityKey key, double d, bool atStart);
  // Removes link toolpaths that were written and then not used.
  void DiscardFrags(const EntityList& keys, CEntityKey keep);

  // Adds a frag (none for key 0) to the output, handing a full batch over.
  void SpoolFrag(const CEntityKey& key, CProgressScope& progress);
  // Hands the keys spooled so far to the plan's output.
  void HandOver(CProgressScope& progress);

  // The cutting length spooled, rapids left out.
  double EmittedLength() const { return emittedLength_; }
  // The keys spooled since the last hand-over, and how many.
  const EntityList& Keys() const { return keys_; }
  std::int32_t Count() const { return count_; }
  // How many keys make a batch.
  std::int32_t BatchLimit() const { return batchLimit_; }
  ProfileLinkTimes& Times() { return times_; }
  const ProfileLinkTimes& Times() const { return times_; }

private:
  FragLinkerHost* host_;
  CEntityDatabase* database_;
  EntityList keys_{false};
  std::int32_t count_ = 0;
  std::int32_t batchLimit_ = 1000;
  double emittedLength_ = 0.0;
  ProfileLinkTimes times_;
};
