#pragma once
// The results of a probing run in their tolerance classes: a cone (or a disk) per result sized by its
// deviation, a sphere per circle task at the fitted centre, and labels with the deviations. The settings are
// those of the results plan that filled the collection.

#include "Tessellation/Evaluators/EvaTessBase.h"

class EvaInspectionResultsCollection : public EvaTessBaseCollection {
public:
  EvaInspectionResultsCollection(CEntityDatabase* database, const CEntityKey& key, const CQuaternion& rotation,
                                 int depth)
      : EvaTessBaseCollection(database, key, rotation, depth) {}
  EvaInspectionResultsCollection(CEntityDatabase* database, const CEntityKey& key, int drawType,
                                 int transparentDrawType, int depth)
      : EvaTessBaseCollection(database, key, drawType, transparentDrawType, depth, true) {}

  // Rendering colours by the first result's colour keys; selection (render false) names the collection.
  void Draw(CGLDrawContext& context, float alpha, bool render) override;
  // Labels only at scale 1.
  void DrawResults(CGLDrawContext& context, float scale, bool collectKeys);

  // The results plan that fills the collection; when null, the plan whose output the collection is.
  CEntityKey resultsPlanKey;

private:
  CEntityKey FindResultsPlan() const;
};

void RegisterInspectionResultsDisplay();
