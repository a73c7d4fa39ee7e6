#include "Machining/Weave/HorizStockAttachment.h"

#include <memory>
#include <mutex>

#include "Machining/BoxSets/AttachedStockModel.h"
#include "Machining/Weave/HorizStockModelToolBox.h"
#include "Machining/Weave/Weave.h"
#include "Runtime/ThreadDatabase.h"

namespace {

// The grid value the surface collection gives its stock model.
constexpr float kGridValue = 0.02f;

class CHorizStockAttachment : public CAttachedStockModel {
public:
  explicit CHorizStockAttachment(std::unique_ptr<EvaToolBoxHorizStockModel> model) : model_(std::move(model)) {}

  void BuildBoxes(float width, float margin) override {
    std::lock_guard lock(mutex_);
    model_->BuildBoxes(GetThreadDatabase(), true, width, margin);
  }
  // Only the area engine's weave takes the levels; other weave targets see no stock.
  void FeedWeave(CWeaveFeedTarget& weave) override {
    auto* target = dynamic_cast<CWeave*>(&weave);
    if (!target) return;
    std::lock_guard lock(mutex_);
    WeaveHorizStockModel(*target, *model_);
  }
  // The model's query stamps and search tables are its own: drops from several threads take turns.
  void Drop(CDropCutterQuery& query) override {
    std::lock_guard lock(mutex_);
    DropCutterOnHorizStock(query, *model_, model_->arcTolerance);
  }

private:
  std::unique_ptr<EvaToolBoxHorizStockModel> model_;
  std::mutex mutex_;
};

}  // namespace

void RegisterHorizStockAttachment() {
  RegisterAttachedStockModelMaker(
      [](CEntityDatabase* database, const EntityList& fragments,
         const CQuaternion& frame) -> std::unique_ptr<CAttachedStockModel> {
        return std::make_unique<CHorizStockAttachment>(CreateHorizStockModel(database, fragments, kGridValue, frame));
      });
}
