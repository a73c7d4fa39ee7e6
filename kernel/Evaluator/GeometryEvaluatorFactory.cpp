/*
 * Maps entity type numbers to creator functions and builds evaluators through them. Registration
 * and lookup share one table under a reader-writer lock. CreateGeometryEvaluator finds the row for
 * the entity's type, passes on only the inputs that row asks for, and returns a new evaluator that
 * the caller must own, or null after logging an error.
 */
#include "Evaluator/GeometryEvaluatorFactory.h"

#include <map>
#include <mutex>
#include <shared_mutex>

#include "Database/GeometryBase.h"
#include "Evaluator/EvaSurface.h"
#include "Evaluator/EvaTransformationMatrix.h"
#include "Evaluator/EvaluatorLog.h"
#include "Runtime/Messages.h"

namespace {

struct Row {
  int inputs;
  GeometryEvaluatorCreator creator;
};

EvaBase* MakeTransformationMatrix(const CGeometryEvaluatorArgs& a) {
  return new EvaTransformationMatrix(a.database, a.key, a.workPlane, a.depth, a.reserved);
}

struct Table {
  std::shared_mutex mutex;
  std::map<std::int32_t, Row> rows;

  // The rows of the classes this area defines; the readers add theirs.
  Table() { rows[124] = {GeometryEvaluatorInputs::Common, MakeTransformationMatrix}; }
};

Table& TheTable() {
  // Built on first use, so a registration made during static initialisation already finds the
  // table.
  static Table table;
  return table;
}

bool FindRow(std::int32_t typeNumber, Row& row) {
  Table& table = TheTable();
  std::shared_lock lock(table.mutex);
  const auto found = table.rows.find(typeNumber);
  if (found == table.rows.end()) return false;
  // The row is copied out so that the lock is released before its creator runs; a creator can then
  // call the factory again.
  row = found->second;
  return true;
}

}  // namespace

void RegisterGeometryEvaluator(std::int32_t typeNumber, int inputs, GeometryEvaluatorCreator creator) {
  Table& table = TheTable();
  std::unique_lock lock(table.mutex);
  // Registering a type number a second time replaces its earlier row.
  table.rows[typeNumber] = {inputs, creator};
}

bool HasGeometryEvaluator(std::int32_t typeNumber) {
  Row row;
  return FindRow(typeNumber, row);
}

EvaBase* CreateGeometryEvaluator(CEntityDatabase* database, const CEntityKey& key, const CEntityKey& workPlane,
                                 int depth, int reserved, EvaluatorHolder<EvaSurface>& surface,
                                 int representation, const CEntityKey& parent) {
  std::int32_t type = database ? database->GetEntityTypeNumber(key) : 1;
  Row row{};
  bool known = false;
  // Reached only with a database, because a null one gives type 1 above.
  if (type == 0) {
    // A placeholder: report the kind of entity it stands for.
    const CEntityHolderR<CGeometryBase> placeholder(database, key, true);
    // The represented type serves the message only: known stays false, so a placeholder yields
    // null even if that type has a creator.
    type = placeholder->GetRepresentedType();
  } else {
    known = FindRow(type, row);
  }
  if (!known) {
    const CString text = FormatResourceString(MessageId::CannotCreateEvaluatorForUnknown, type);
    if (database)
      database->LogLine(LogSeverity::Error, text);
    else
      LogEvaluatorMessage(EvaluatorLogSeverity::Error, text);
    return nullptr;
  }
  EvaluatorHolder<EvaSurface> noSurface;
  // These are the neutral values a creator sees for inputs its row does not request. Depth grows
  // by one per level, so a caller's 0 arrives as 1.
  CGeometryEvaluatorArgs args{database, key, workPlane, depth + 1, reserved, &noSurface, -1, CEntityKey()};
  switch (row.inputs) {
    case GeometryEvaluatorInputs::Parent:
      args.parent = parent;
      break;
    case GeometryEvaluatorInputs::SurfaceRepresentationParent:
      // The creator gets a pointer to the caller's own holder, not to the local empty one.
      args.surface = &surface;
      args.representation = representation;
      args.parent = parent;
      break;
    case GeometryEvaluatorInputs::Representation:
      args.representation = representation;
      break;
    default:
      break;
  }
  return row.creator(args);
}
