/*
 * Turns the figures gathered from an imported file into text for display. ResetCounts and
 * CountEntity keep two tallies, by type and by level, while the page methods only read them, the
 * start lines and the global record. Every page is built afresh on each call, so rows already
 * handed out don't follow later counts.
 */
#include "Formats/IGES/IGESFileProperties.h"

#include "Database/EntityTypeTable.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"
#include "Runtime/TextFormat.h"

namespace {
constexpr int kFirstGlobalLabel = 5076;  // global field 3; the labels of fields 3 to 25 follow in order
}

void IGESFileProperties::ResetCounts() {
  countsByType.clear();
  countsByLevel.clear();
}

// A type or level met for the first time starts at zero, because the map's operator[] inserts it.
// Each call raises both maps by one, so an entity is counted once by type and once by level.
void IGESFileProperties::CountEntity(std::int32_t mappedType, std::int32_t level) {
  ++countsByType[mappedType];
  ++countsByLevel[level];
}

CString IGESFileProperties::Caption() { return LoadResourceString(MessageId::Caption5099); }

CString IGESFileProperties::StartPageText() const {
  CString text;
  // The last line gets its line feed too; without start lines the text stays empty.
  for (const CString& line : startLines) {
    text += line;
    text += u"\n";
  }
  return text;
}

std::vector<IGESPropertyRow> IGESFileProperties::GlobalPageRows() const {
  const auto integer = [](std::int32_t value) { return Format(u"%d", value); };
  const auto real = [](double value) { return Format(u"%f", value); };
  const IGESGlobalRecord& g = global;
  // The order here must match the order of the label resources, since a value is tied to its label
  // by position alone. The 23 values take labels 5076 to 5098: fileName, at index 1, gets 5077. A
  // value inserted or moved without its label shifts every later row.
  const CString values[] = {g.productIdFromSender,
                            g.fileName,
                            g.systemId,
                            g.preprocessorVersion,
                            integer(g.integerBits),
                            integer(g.singleMagnitude),
                            integer(g.singleSignificance),
                            integer(g.doubleMagnitude),
                            integer(g.doubleSignificance),
                            g.productIdForReceiver,
                            real(g.modelSpaceScale),
                            integer(g.unitFlag),
                            g.units,
                            integer(g.lineWeightGradations),
                            real(g.maximumLineWeight),
                            g.generationDate,
                            real(g.minimumResolution),
                            real(g.maximumCoordinate),
                            g.author,
                            g.organisation,
                            integer(g.versionNumber),
                            integer(g.draftingStandard),
                            g.modelDate};
  std::vector<IGESPropertyRow> rows;
  int id = kFirstGlobalLabel;
  for (const CString& value : values) rows.push_back({LoadResourceString(id++), value});
  return rows;
}

std::vector<IGESPropertyRow> IGESFileProperties::DirectoryPageRows() const {
  std::vector<IGESPropertyRow> rows;
  // The map iterates in ascending type number, which gives the row order. The 64-bit count is
  // narrowed because %d takes an int.
  for (const auto& [type, count] : countsByType)
    rows.push_back({GetEntityTypeName(type), Format(u"%d", static_cast<std::int32_t>(count))});
  return rows;
}

std::vector<IGESPropertyRow> IGESFileProperties::LevelsPageRows() const {
  std::vector<IGESPropertyRow> rows;
  for (const auto& [level, count] : countsByLevel)
    rows.push_back({Format(u"%d", level), Format(u"%d", static_cast<std::int32_t>(count))});
  return rows;
}
