#pragma once
// The first stage of the toolpath linker: edits the list of pass frags before they are ordered. It drops
// passes that are too short, cuts steep spikes out of passes, splits passes into pieces cut in one vertical
// direction, and drops small area profiles. A frag that is cut becomes new frags on the same source toolpath;
// a frag kept whole keeps its key; nothing is changed in place or deleted.

#include <cstdint>
#include <vector>

#include "Database/Lists.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Machining/Toolpaths/EvaToolpathFrag.h"
#include "Machining/Ordering/FragStageHost.h"
#include "Machining/Toolpaths/ToolpathFragEnd.h"

class ToolpathMoveIterator;

// Where a chained piece changes its vertical sense, in the middle of the shallow gap between two steep parts.
struct DirectionBreak {
  CToolpathFragEnd at;
  // The end of the steep part before the gap and the start of the one after it.
  CToolpathFragEnd gapStart;
  CToolpathFragEnd gapEnd;
};

namespace PieceKind {
constexpr std::int32_t Shallow = '_';
constexpr std::int32_t Rising = 'u';
constexpr std::int32_t Falling = 'd';
constexpr std::int32_t Deleted = '?';
constexpr std::int32_t Absorbed = '#';
}  // namespace PieceKind

// A stretch of one frag of one slope class, in the frag's machining direction.
struct DirectionPiece {
  CToolpathFragEnd start;
  CToolpathFragEnd end;
  std::int32_t kind = PieceKind::Deleted;
  std::uint8_t hasBreaks = 0;
  std::vector<DirectionBreak> breaks;
  // Follow start and end through the merges.
  CToolpathFragEnd originalStart;
  CToolpathFragEnd originalEnd;
  // Runs across the closing point of a closed frag.
  std::uint8_t wraps = 0;
};

class FragRefurbisher {
public:
  FragRefurbisher(const FragStageHost& linker, CEntityDatabase* database);

  // Refurbishes the frags into Result(), replacing what a run before left there.
  void Run(const EntityList& frags);
  const EntityList& Result() const { return result_; }

  // Adds the frag standing for the stretch from a to b (in the frag's direction) to the output and returns
  // its key: the frag itself when the stretch is the whole frag and not reversed; else a new frag, run from b
  // to a when `reverse`. `wrap` marks a stretch over the closing point of a closed frag.
  CEntityKey EmitPiece(EvaToolpathFrag& evaluator, const CToolpathFragEnd& a, const CToolpathFragEnd& b,
                       bool reverse, EntityList& out, bool wrap, bool keepWholeKey = true);

  // Spikes anywhere in the frag: its remaining pieces go to the output.
  void RemoveSpikes(EvaToolpathFrag& evaluator, EntityList& out);
  // Spikes at the two ends only: one frag goes to the output.
  void RemoveEndSpikes(EvaToolpathFrag& evaluator, EntityList& out);
  // Where the frag should begin (walking forward) or end (walking backward) once an end spike is cut off.
  CToolpathFragEnd FindEndSpike(const EvaToolpathFrag& evaluator, ToolpathMoveIterator& it);

  // The cutting-direction stage, step by step on the piece table.
  void ClassifyPieces(const EntityList& frags);
  void JoinAcrossClosure(const EntityList& frags);
  void MergePieces(const EntityList& frags);
  void MergeSmallPieces(const EntityList& frags);
  void MergeRuns(const EntityList& frags);
  void AbsorbShallowEnds(const EntityList& frags);
  void ChainSteepPieces(const EntityList& frags);
  void MoveBreaks(const EntityList& frags);
  void EmitDirectionPieces(const EntityList& frags, EntityList& next);
  void ExtendPiece(EvaToolpathFrag& evaluator, CToolpathFragEnd& start, CToolpathFragEnd& end) const;

  // One vector of pieces per frag handed to the cutting-direction stage, in list order.
  std::vector<std::vector<DirectionPiece>>& PieceTable() { return pieces_; }
  // Used by Run; callers that drive single steps set the values with it.
  void SetOptions(const FragRefurbishOptions& options) { options_ = options; }

private:
  EvaluatorHolder<EvaToolpathFrag> EvaluatorOf(const CEntityKey& frag) const;
  void DropShortPasses(const EntityList& current, EntityList& next);
  void DropSmallProfiles(const EntityList& current, EntityList& next);
  void RemoveAllSpikes(const EntityList& current, EntityList& next);
  void RunDirectionStage(const EntityList& current, EntityList& next);

  const FragStageHost& linker_;
  CEntityDatabase* database_;
  FragRefurbishOptions options_;
  EntityList result_{false};
  std::vector<std::vector<DirectionPiece>> pieces_;
};

// 99999.9 in single precision: a break-moving limit at or above it moves no break.
constexpr double kNoBreakMoving = 99999.8984375;
