#pragma once
// A ToolMaker database with one item of every kind, each with parameters whose closed form the tests know;
// and a file loaded through both passes into a test database.

#include <cmath>
#include <string>
#include <vector>

#include "Database/DatabaseTestSupport.h"
#include "Runtime/ThreadDatabase.h"
#include "TMDatabaseWriter.h"
#include "Formats/ToolMaker/TMFile.h"

namespace tm_testing {

inline std::vector<std::uint32_t> Reals(std::initializer_list<double> values) {
  std::vector<std::uint32_t> words;
  for (const double value : values) words.push_back(Real(value));
  return words;
}

inline void Append(std::vector<std::uint32_t>& to, const std::vector<std::uint32_t>& words) {
  to.insert(to.end(), words.begin(), words.end());
}

// Thirteen reals: Point0, Point1, Point2, Direction, scalar; then a 15-word trailer.
inline Item AxisItem(std::int32_t type, const std::string& name, std::initializer_list<double> reals, double u0,
                     double u1, double v0, double v1, std::int32_t version = 9996) {
  Item item;
  item.type = type;
  item.name = name;
  item.number = 1;
  item.body = Reals(reals);
  if (version == 8996 && type == 8)
    item.trailer = Reals({v0, v1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  else
    item.trailer = Trailer(15, u0, u1, v0, v1);
  return item;
}

// A polynomial-surface grid: nodes (a, b) with their positions, both tangents and unit span factors.
struct GridNode {
  double p[3];
  double u[3];
  double v[3];
};

inline std::vector<std::uint32_t> GridBody(int nu, int nv, const std::vector<GridNode>& nodes) {
  std::vector<std::uint32_t> words;
  for (int b = 0; b <= nv; ++b)
    for (int a = 0; a <= nu; ++a) {
      if (a != 0) words.push_back(Real(1.0));
      if (a != nu) words.push_back(Real(1.0));
    }
  for (int a = 0; a <= nu; ++a)
    for (int b = 0; b <= nv; ++b) {
      if (b != 0) words.push_back(Real(1.0));
      if (b != nv) words.push_back(Real(1.0));
    }
  for (int c = 0; c < 3; ++c)
    for (int a = 0; a <= nu; ++a)
      for (int b = 0; b <= nv; ++b) {
        const GridNode& node = nodes[static_cast<std::size_t>(a * (nv + 1) + b)];
        Append(words, Reals({node.p[c], node.u[c], node.v[c], 0.0}));
      }
  return words;
}

inline Item GridItem(std::int32_t type, const std::string& name, int nu, int nv, const std::vector<GridNode>& nodes) {
  Item item;
  item.type = type;
  item.name = name;
  item.number = 1;
  item.count1 = nu;
  item.count2 = nv;
  item.body = GridBody(nu, nv, nodes);
  item.trailer = Trailer(20, 0, nu, 0, nv);
  return item;
}

// A curve on surface `surface`(number) through (u, v) points; the surface name's groups stored in reverse.
inline Item PCurveItem(const std::string& name, std::int32_t number, const std::vector<std::pair<double, double>>& uv,
                       const std::string& surface, std::int32_t surfaceNumber) {
  Item item;
  item.type = 13;
  item.name = name;
  item.number = number;
  item.count1 = static_cast<std::int32_t>(uv.size()) - 1;
  for (const auto& [u, v] : uv) Append(item.body, Reals({u, v}));
  std::string padded = surface;
  padded.resize(12, ' ');
  const std::string reversed = padded.substr(8, 4) + padded.substr(4, 4) + padded.substr(0, 4);
  item.trailer = {0, 0, Real(0.0), Real(uv.size() - 1.0), Int(surfaceNumber)};
  Append(item.trailer, Text(reversed, 12));
  return item;
}

inline Item BoundaryItem(const std::string& name, std::int32_t number,
                         const std::vector<std::pair<std::string, std::int32_t>>& members) {
  Item item;
  item.type = 18;
  item.name = name;
  item.number = number;
  item.count2 = static_cast<std::int32_t>(members.size()) - 1;
  for (const auto& [member, memberNumber] : members) {
    Append(item.body, Text(member, 12));
    Append(item.body, {Int(memberNumber), 0, 0, 0, 0});
  }
  item.trailer = Trailer(20, 0, 0, 0, 0);
  return item;
}

// The quarter circle of radius 5 about (cx, cy, 0) as a rational quadratic: weights 1, w, 1 (w stored as the
// float nearest cos 45 degrees).
inline constexpr double kQuarterWeight = 0.70710678118654752;

inline Item NurbCurveItem(double cx, double cy) {
  Item item;
  item.type = 21;
  item.name = "NC";
  item.number = 1;
  item.body = {Int(1), Int(2), Int(2)};
  Append(item.body, Reals({0, 0, 0, 1, 1}));
  Append(item.body, Reals({cx + 5, cy, 0, 1, cx + 5, cy + 5, 0, kQuarterWeight, cx, cy + 5, 0, 1}));
  Append(item.body, {0, 0, 0});
  item.trailer = Trailer(20, 0, 0, 0, 0);
  return item;
}

// The quarter circle swept 10 along z: u the arc, v the height.
inline Item NurbSurfaceItem(double cx, double cy, std::int32_t pctrim) {
  Item item;
  item.type = 22;
  item.name = "NS";
  item.number = 1;
  item.word1 = pctrim;
  item.body = {Int(1), Int(2), Int(2), Int(1), Int(1)};
  Append(item.body, Reals({0, 0, 0, 1, 1, 1}));
  Append(item.body, Reals({0, 0, 1, 1}));
  const double xs[3] = {cx + 5, cx + 5, cx}, ys[3] = {cy, cy + 5, cy + 5}, ws[3] = {1, kQuarterWeight, 1};
  for (int j = 0; j <= 1; ++j)
    for (int i = 0; i <= 2; ++i) Append(item.body, Reals({xs[i], ys[i], 10.0 * j, ws[i]}));
  item.trailer = Trailer(20, 0, 1, 0, 1);
  return item;
}

// Every kind once, with names, levels and colours; a deleted item and a skipped kind among them. Version 8996
// has no NURB items and no trimming.
inline Database EveryKind(std::int32_t version = 9996) {
  Database db;
  db.version = version;
  const auto add = [&](Item item, std::int32_t level, std::int32_t colour) {
    item.level = level;
    item.colour = colour;
    db.items.push_back(std::move(item));
  };
  Item point;
  point.type = 9;
  point.name = "P";
  point.number = 1;
  point.body = Reals({1, 2, 3});
  add(point, 1, 3);
  add(AxisItem(10, "L", {0, 0, 0, 10, 5, 0, 0, 0, 0, 0, 0, 1, 0}, 0, 1, 0, 0), 1, 3);
  add(AxisItem(8, "C", {5, 5, 0, 5, 5, 0, 8, 5, 0, 0, 0, 1, 0}, 0, 0, 0, 4, version), 2, 4);
  Item deleted = AxisItem(-4, "GONE", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 1, 0}, 0, 1, 0, 1);
  add(deleted, 2, 4);
  // Two half circles about (1, 0) in the plane z = 0, lifted to z = 5 by their matrix.
  Item biarc;
  biarc.type = 2;
  biarc.name = "B";
  biarc.number = 1;
  biarc.count1 = 2;
  biarc.matrixFlag = 1;
  biarc.body = Reals({0, 0, 0});
  biarc.body.push_back(0);
  Append(biarc.body, Reals({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 5, 0}));
  Append(biarc.body, Reals({0, 0, 1, 7.0, 2, 0, 1, 7.0, 0, 0, 1, 7.0}));
  biarc.trailer = Trailer(15, 0, 2, 0, 0);
  add(biarc, 3, 16);
  Item plane = AxisItem(4, "PL", {0, 0, 0, 10, 0, 0, 10, 10, 0, 0, 0, 1, 0}, 0, 1, 0, 1);
  plane.word1 = 9;  // a trimming boundary that does not exist
  add(plane, 4, 5);
  add(AxisItem(5, "CY", {20, 0, 0, 20, 0, 10, 23, 0, 10, 0, 0, 1, 0}, 0, 1, 0, 4), 4, 5);
  add(AxisItem(6, "CO", {40, 0, 10, 40, 0, 0, 42, 0, 0, 0, 0, 1, 0}, 0, 1, 0, 4), 4, 5);
  add(AxisItem(7, "SP", {60, 0, -3, 60, 0, 0, 63, 0, 0, 0, 0, 1, 0}, 0, 2, 0, 4), 4, 5);
  add(GridItem(3, "PS", 1, 1,
               {{{80, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{80, 10, 0}, {1, 0, 0}, {0, 1, 0}},
                {{90, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{90, 10, 0}, {1, 0, 0}, {0, 1, 0}}}),
      5, 6);
  Item revolution = GridItem(12, "RS", 1, 0, {{{103, 0, 0}, {0, 0, 1}, {0, 0, 0}}, {{103, 0, 10}, {0, 0, 1}, {0, 0, 0}}});
  revolution.trailer = Reals({100, 0, 0, 0, 0, 1});
  Append(revolution.trailer, Trailer(14, 0, 1, 0, 4));
  add(revolution, 5, 6);
  // A polynomial surface of sub-type 1: a ruled surface.
  Item ruled = GridItem(3, "RU", 1, 1,
                        {{{120, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{120, 10, 5}, {1, 0, 0}, {0, 1, 0}},
                         {{130, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{130, 10, 5}, {1, 0, 0}, {0, 1, 0}}});
  ruled.subType = 1;
  add(ruled, 5, 6);
  Item tabcyl = GridItem(11, "TC", 1, 0, {{{140, 0, 0}, {1, 0, 0}, {0, 0, 0}}, {{150, 0, 0}, {1, 0, 0}, {0, 0, 0}}});
  tabcyl.trailer = Trailer(20, 0, 1, 0, 0);
  add(tabcyl, 6, 7);
  Item skipped;
  skipped.type = 14;
  skipped.name = "SKIP";
  skipped.body = Reals({0, 0, 0});
  add(skipped, 6, 7);
  if (version != 8996) {
    add(NurbCurveItem(180, 0), 7, 8);
    add(NurbSurfaceItem(160, 0, 7), 7, 8);
  }
  add(PCurveItem("PC", 1, {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}, "NS", 1), 8, 9);
  // Named in lower case: names are folded to the file's case.
  add(PCurveItem("PC", 2, {{0.25, 0.25}, {0.25, 0.75}, {0.75, 0.75}, {0.75, 0.25}, {0.25, 0.25}}, "ns", 1), 8, 9);
  add(BoundaryItem("PCTRIM", 7, {{"PC", 1}, {"PC", 2}}), 8, 9);
  return db;
}

struct LoadedFile {
  LoadedFile(testing_support::TestDatabase& db, const std::string& bytes, const char* fileName = "part.dtb")
      : file(CString::FromUtf8(db.folder.Write(fileName, bytes).string())) {
    file.SetCollectErrors(true);
    file.SetCollectWarnings(true);
    recognised = file.Recognise();
    loaded = file.Load(db.get(), keys);
    if (!loaded) return;
    const std::vector<CEntityKey> items(keys.begin(), keys.end());
    for (std::size_t i = 0; i < items.size(); ++i) {
      try {
        file.ReadItem(items[i], db.get(), made);
      } catch (const CExceptionSourceLocation& failure) {
        failed.push_back(items[i]);
        file.RecordItemFailure(i + 1);
      }
    }
  }

  std::vector<std::string> Messages() const {
    std::vector<std::string> texts;
    for (const auto& message : file.Messages()) texts.push_back(message->Text().ToUtf8());
    return texts;
  }
  CEntityKey Named(const char* name, std::int32_t number = 1) const {
    return file.LookupName(CString::FromUtf8(name), number);
  }

  CTMFile file;
  EntityList keys;
  EntityList made;
  bool recognised = false;
  bool loaded = false;
  std::vector<CEntityKey> failed;
};

}  // namespace tm_testing
