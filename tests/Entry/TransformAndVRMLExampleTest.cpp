// The raster example through `entry` with the utility plans behind it: a Transform Toolpath plan on the
// linking plan turns the streamed toolpath 90 degrees about Z move for move, and a VRML writer plan over a
// plan of plans writes the model's every facet and one polyline per fragment, plain or gzip-compressed.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#ifdef MILLROOK_HAVE_COIN
#include <Inventor/SoDB.h>
#include <Inventor/SoInput.h>
#include <Inventor/actions/SoGetPrimitiveCountAction.h>
#include <Inventor/actions/SoSearchAction.h>
#include <Inventor/VRMLnodes/SoVRMLIndexedLineSet.h>
#include <Inventor/nodes/SoSeparator.h>
#endif

#include "Entry/KernelEntry.h"
#include "tests/Entry/StreamedEvents.h"
#include "tests/Machining/DropCutterOracle.h"
#include "tests/support/TempFolder.h"

namespace {

using streamed::Event;
const std::filesystem::path kSource = MILLROOK_SOURCE_DIR;

// The example macro with its model filled in and its last plan, the raster linking plan `ekPlan5`, followed by
// `tail`, which sets what the macro returns.
std::string ExampleMacro(const std::string& tail) {
  std::string macro = streamed::ReadText(kSource / "examples" / "raster_linking.mco.in");
  const std::string model = (kSource / "examples" / "stepped_block.stl").string();
  macro.replace(macro.find("@MODEL@"), 7, model);
  const std::string ret = "return [e: ekPlan5];";
  macro.replace(macro.find(ret), ret.size(), tail);
  return macro;
}


// The writer plan is no result `entry` streams: the macro returns the linking plan, and the run, which ends
// only when every plan is done, writes the world on the way.
std::string WorldMacro(const std::filesystem::path& file, bool compressed) {
  return ExampleMacro(
      "entity ekPlans = CreateCollection([e: ekPlan2, ekPlan5, ekPlan3]);\n"
      "entity ekPlan6 = CreatePlan(5175, [s: \"CollectionOfPlansIn\"], [e: ekPlans], [s: ], [s: ], bDisplayDialogs);\n"
      "entity ekPlan7 = CreatePlan(5185, [s: \"Entities\"], [e: ekPlan6], [s: \"FileName\", \"Compressed\"], [s: \"\\\"" +
      file.string() + "\\\"\", \"" + (compressed ? "true" : "false") + "\"], bDisplayDialogs);\n" +
      "return [e: ekPlan5];");
}


std::string Gunzip(const std::string& packed) {
  z_stream stream{};
  if (inflateInit2(&stream, 16 + 15) != Z_OK) return {};
  std::string out;
  char buffer[1 << 16];
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  stream.avail_in = static_cast<uInt>(packed.size());
  int status = Z_OK;
  while (status == Z_OK) {
    stream.next_out = reinterpret_cast<Bytef*>(buffer);
    stream.avail_out = sizeof buffer;
    status = inflate(&stream, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - stream.avail_out);
  }
  inflateEnd(&stream);
  return status == Z_STREAM_END ? out : std::string();
}

TEST(TransformToolpathExample, StreamsTheLinkedToolpathTurnedAboutZ) {
  TempFolder folder;
  const std::vector<Event> original = streamed::RunMacro(folder.path(), "temp_Raster", ExampleMacro("return [e: ekPlan5];"));
  const std::vector<Event> turned = streamed::RunMacro(
      folder.path(), "temp_Turned",
      ExampleMacro("entity ekPlan6 = CreatePlan(5198, [s: \"Geometry\"], [e: ekPlan5], [s: \"Workplane\"], "
                   "[s: \"[r: 0, 0, 0, 1, 90]\"], bDisplayDialogs);\nreturn [e: ekPlan6];"));
  ASSERT_FALSE(original.empty());
  for (const Event& e : turned) ASSERT_NE(e.code, CallbackCode::Status) << "the transformed run reported a status";
  ASSERT_EQ(turned.size(), original.size());
  int positions = 0;
  for (std::size_t i = 0; i < original.size(); ++i) {
    ASSERT_EQ(turned[i].code, original[i].code) << "event " << i;
    if (original[i].code != CallbackCode::Point && original[i].code != CallbackCode::Arc) continue;
    ++positions;
    EXPECT_EQ(turned[i].feed, original[i].feed) << "event " << i;
    const CVector3d& p = original[i].point;
    EXPECT_NEAR(turned[i].point.x, -p.y, 1e-5) << "event " << i;
    EXPECT_NEAR(turned[i].point.y, p.x, 1e-5) << "event " << i;
    EXPECT_NEAR(turned[i].point.z, p.z, 1e-5) << "event " << i;
  }
  EXPECT_GT(positions, 100);
}

TEST(VRMLWriterExample, WritesEveryFacetAndOnePolylinePerFragmentPlainAndCompressed) {
  TempFolder folder;
  const std::filesystem::path plain = folder.path() / "world.wrl";
  const std::filesystem::path packed = folder.path() / "world_gz.wrl";
  streamed::RunMacro(folder.path(), "temp_World", WorldMacro(plain, false));
  const std::vector<Event> events = streamed::RunMacro(folder.path(), "temp_WorldGz", WorldMacro(packed, true));
  for (const Event& e : events) ASSERT_NE(e.code, CallbackCode::Status) << "the run reported a status";
  ASSERT_TRUE(std::filesystem::exists(plain));
  ASSERT_TRUE(std::filesystem::exists(packed));
  const std::string text = streamed::ReadText(plain);
  EXPECT_EQ(text.rfind("#VRML V2.0 utf8\n", 0), 0u);
  const std::size_t facets =
      drop_oracle::ReadBinaryStl((kSource / "examples" / "stepped_block.stl").string()).size();
  EXPECT_EQ(streamed::Count(text, ", -1,\n"), static_cast<int>(facets));
  EXPECT_EQ(streamed::Count(text, "geometry IndexedFaceSet {"), 1);
  // One line set per fragment of the linked toolpath, and one for the bounding box drawn above the scene.
  EXPECT_GT(streamed::Count(text, "geometry IndexedLineSet {"), 2);
  EXPECT_EQ(streamed::Count(text, "creaseAngle"), 0);
  EXPECT_EQ(streamed::Count(text, "Viewpoint\n"), 10);
  EXPECT_EQ(Gunzip(streamed::ReadText(packed)), text);
#ifdef MILLROOK_HAVE_COIN
  // An independent reader: Coin's scene database reads both files and counts the model's facets and one line
  // set per written polyline.
  SoDB::init();
  for (const std::filesystem::path& file : {plain, packed}) {
    SCOPED_TRACE(file.string());
    SoInput input;
    ASSERT_TRUE(input.openFile(file.string().c_str()));
    SoSeparator* root = SoDB::readAll(&input);
    ASSERT_NE(root, nullptr);
    root->ref();
    SoGetPrimitiveCountAction count;
    count.apply(root);
    EXPECT_EQ(count.getTriangleCount(), static_cast<int>(facets));
    SoSearchAction search;
    search.setType(SoVRMLIndexedLineSet::getClassTypeId());
    search.setInterest(SoSearchAction::ALL);
    search.apply(root);
    EXPECT_EQ(search.getPaths().getLength(), streamed::Count(text, "geometry IndexedLineSet {"));
    root->unref();
  }
#endif
}

}  // namespace
