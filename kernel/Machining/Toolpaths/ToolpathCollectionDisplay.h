#pragma once
// The display evaluator of toolpath (5104) and machining passes (5108) collections: the frags drawn by the
// boundary collection drawing, the tool's rotation taken over once, a start marker on toolpaths, and a
// playback display in which only the cutter model and the part travelled so far are drawn.

#include <cstdint>

#include "Database/TessBoundaryCollection.h"
#include "Machining/Toolpaths/CutterDisplayModel.h"
#include "Machining/Toolpaths/EvaToolpathFrag.h"
#include "Machining/Toolpaths/ToolpathFragEnd.h"
#include "Tessellation/Evaluators/DrawingCollections.h"

// Where a child frag starts along the playback: its key, start end and the length of the frags before it.
struct PlaybackPosition {
  CEntityKey key;
  CToolpathFragEnd position;
  double lengthBefore = 0.0;
  bool set = false;
};

class EvaToolpathCollection : public EvaDrawTessBoundaryCollection {
public:
  static constexpr int kRestartOnUpdate = 3;

  EvaToolpathCollection(CEntityDatabase* database, const CEntityKey& key, int drawType, int transparentDrawType,
                        int depth);

  // The playback flag; switching it on over a collection with frags restarts the playback.
  bool SetAnimating(bool on) override;
  void UpdateChildren(bool releaseEntity) override;
  void Draw(CGLDrawContext& context, float alpha, bool render) override;
  // In playback the travelled part and the cutter model; otherwise every child's edges.
  void SpoolVisibleChildren(CVertexSink& sink) override;
  void SpoolAllChildren(CVertexSink& sink) override;

  void RestartPlayback();
  void DrawPlayback(CVertexSink& sink);
  // The length of children 0..n (none for n < 0).
  double LengthOfFirstFrags(int n) const;
  PlaybackPosition PlaybackPositionAt(int index) const;
  EvaToolpathFrag* ChildFrag(int index) const;

  CutterDisplayModel cutterModel;
  int partDrawTypes[4] = {CutterPartDraw::Point, CutterPartDraw::Point, CutterPartDraw::Point, CutterPartDraw::Point};
  bool rotationApplied = false;
  // The playback, driven from outside: where the travelled part begins and ends, and where the cutter is.
  int currentIndex = 0;
  CToolpathFragEnd currentPosition;
  CVector3d toolPosition;
  int playbackMode = 0;
  int trailStartIndex = 0;
  CToolpathFragEnd trailStartPosition;

private:
  const CMachiningPassesCollection& Collection() const;
  void DrawStartMarker(CGLDrawContext& context);
};

// The collection display evaluators and the flat drawing of frags that unset-tool boundaries use.
void RegisterToolpathCollectionDisplay();
