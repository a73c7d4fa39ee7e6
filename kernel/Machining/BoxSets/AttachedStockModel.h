#pragma once
// Stock that earlier toolpaths left, attached to the machining model of a surface collection whose members
// include toolpath fragments: the weaves and the drops over the model meet it after the member surfaces. The
// horizontal stock model of the weave's layer is its one kind; that layer registers the maker.

#include <memory>

#include "Database/Lists.h"
#include "Geometry/Quaternion.h"

class CDropCutterQuery;
class CEntityDatabase;
class CWeaveFeedTarget;

class CAttachedStockModel {
public:
  virtual ~CAttachedStockModel() = default;
  // Its own grid: cells of about `width` (-1: its own choice), its region grown by `margin`.
  virtual void BuildBoxes(float width, float margin) = 0;
  // Adds to the weave what the stock blocks at and above the weave's level.
  virtual void FeedWeave(CWeaveFeedTarget& weave) = 0;
  // Raises the query onto the stock's terraces and their edges.
  virtual void Drop(CDropCutterQuery& query) = 0;
};

using AttachedStockModelMaker = std::unique_ptr<CAttachedStockModel> (*)(CEntityDatabase* database,
                                                                          const EntityList& fragments,
                                                                          const CQuaternion& frame);
void RegisterAttachedStockModelMaker(AttachedStockModelMaker maker);
// The registered maker's model over the fragment keys in the frame; null without fragments or maker.
std::unique_ptr<CAttachedStockModel> MakeAttachedStockModel(CEntityDatabase* database, const EntityList& fragments,
                                                            const CQuaternion& frame);
