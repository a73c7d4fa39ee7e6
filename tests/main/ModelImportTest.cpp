#include "geometry/ModelImport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "geometry/StlFile.h"
#include "support/ModelFixtures.h"
#include "support/TestFolders.h"

namespace {

class RecordingHost : public TModelImportHost {
public:
  explicit RecordingHost(bool answer = true) : answer_(answer) {}
  void ShowMessage(const QString& text) override { messages.push_back(text); }
  bool Confirm(const QString& question) override {
    questions.push_back(question);
    return answer_;
  }
  std::vector<QString> messages, questions;

private:
  bool answer_;
};

QString WriteBox(const TestHome& home, const TVector3f& min, const TVector3f& max) {
  const QString path = home.Path(QStringLiteral("box.stl"));
  EXPECT_TRUE(WriteStlFile(CuboidForm(min, max), path));
  return path;
}

TEST(ModelImport, LoadedModelIsCentredAndMeasured) {
  TestHome home;
  const QString path = WriteBox(home, {10, 20, 30}, {110, 70, 60});
  TFreeForm loaded;
  TModelPlacement placement;
  RecordingHost host;
  ASSERT_EQ(OpenModelFile(path, loaded, placement, host), TModelLoadResult::Loaded);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_TRUE(host.questions.empty());
  EXPECT_EQ(placement.ModelSizeX, 100);
  EXPECT_EQ(placement.ModelSizeY, 50);
  EXPECT_EQ(placement.ModelSizeZ, 30);
  EXPECT_EQ(placement.ModelMin, (TVector3f{-50, -25, -15}));
  EXPECT_EQ(placement.ModelMax, (TVector3f{50, 25, 15}));
  EXPECT_EQ(loaded.TriangleCount(), 12);
}

// The inch question for a model under 20 on every axis, the scale-down for one over 1500 on any axis.
TEST(ModelImport, InchAndScaleDownOffers) {
  const struct {
    TVector3f size;
    bool answer;
    int questions;
    TVector3f result;
  } cases[] = {
      {{10, 10, 5}, true, 1, {254, 254, 127}},
      {{10, 10, 5}, false, 1, {10, 10, 5}},
      {{20, 10, 5}, true, 0, {20, 10, 5}},
      {{2000, 2000, 100}, true, 1, {200, 200, 10}},
      {{2000, 2000, 100}, false, 1, {2000, 2000, 100}},
      {{1500, 10, 30}, true, 0, {1500, 10, 30}},
      {{7, 7, 7}, true, 1, {177.8f, 177.8f, 177.8f}},
  };
  for (const auto& c : cases) {
    TestHome home;
    const QString path = WriteBox(home, {0, 0, 0}, c.size);
    TFreeForm loaded;
    TModelPlacement placement;
    RecordingHost host(c.answer);
    ASSERT_EQ(OpenModelFile(path, loaded, placement, host), TModelLoadResult::Loaded);
    EXPECT_EQ(static_cast<int>(host.questions.size()), c.questions) << c.size.X;
    EXPECT_NEAR(placement.ModelSizeX, c.result.X, 1e-3) << c.size.X;
    EXPECT_NEAR(placement.ModelSizeY, c.result.Y, 1e-3) << c.size.X;
    EXPECT_NEAR(placement.ModelSizeZ, c.result.Z, 1e-3) << c.size.X;
  }
}

TEST(ModelImport, QuestionTexts) {
  TestHome home;
  TFreeForm loaded;
  TModelPlacement placement;
  RecordingHost host;
  OpenModelFile(WriteBox(home, {0, 0, 0}, {1, 1, 1}), loaded, placement, host);
  ASSERT_EQ(host.questions.size(), 1u);
  EXPECT_EQ(host.questions[0], QStringLiteral("Model appears to be saved in Imperial units (Inches)\n\rIs this correct ?"));
  RecordingHost second;
  OpenModelFile(WriteBox(home, {0, 0, 0}, {1600, 1, 1}), loaded, placement, second);
  ASSERT_EQ(second.questions.size(), 1u);
  EXPECT_EQ(second.questions[0], QStringLiteral("Model is too large to machine\n\rDo you wish to scale down ?"));
}

TEST(ModelImport, MissingAndUnreadableFiles) {
  TestHome home;
  TFreeForm loaded = CuboidForm({0, 0, 0}, {5, 5, 5});
  TModelPlacement placement;
  placement.ModelSizeX = 5;
  RecordingHost host;
  EXPECT_EQ(OpenModelFile(home.Path(QStringLiteral("none.stl")), loaded, placement, host), TModelLoadResult::Missing);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0], "File does not exist !\r" + home.Path(QStringLiteral("none.stl")));  // named
  EXPECT_EQ(loaded.TriangleCount(), 12);  // nothing changed
  EXPECT_EQ(placement.ModelSizeX, 5);

  const QString formats = QStringLiteral(
      "\r\rThe 3D Model dialog reads STL (binary or text) and 3DS models. IGES parts are read by the kernel's "
      "macros: see docs/macros.md");
  for (const char* name : {"bad.stl", "bad.3ds", "bad.obj", "part.igs", "part.IGES"}) {
    const QString path = home.Write(QString::fromLatin1(name), "solid x\n facet normal 0 0 1\nendsolid\n");
    RecordingHost unreadable;
    EXPECT_EQ(OpenModelFile(path, loaded, placement, unreadable), TModelLoadResult::Unreadable) << name;
    ASSERT_EQ(unreadable.messages.size(), 1u) << name;
    // Assimp's own message tells why a 3DS file failed; an IGES part is named as one; the others get the
    // program's text. Each says what the dialog reads.
    const QByteArray kind(name);
    if (kind.startsWith("part.")) {
      EXPECT_EQ(unreadable.messages[0], path + QStringLiteral(" is an IGES file.") + formats) << name;
    } else if (kind != "bad.3ds") {
      EXPECT_EQ(unreadable.messages[0], QStringLiteral("Could not read from file:\r") + path + formats);
    }
    EXPECT_TRUE(unreadable.messages[0].endsWith(formats)) << name;
    EXPECT_TRUE(loaded.MeshObjects.empty()) << name;
    EXPECT_EQ(placement.ModelSizeX, 0) << name;
  }
}

TEST(ModelImport, ThreeDsFileThroughAssimp) {
  TestHome home;
  // A square pyramid: base 40 x 40 at z = 0, apex 25 high.
  const TAffineVectorList points = {{0, 0, 0}, {40, 0, 0}, {40, 40, 0}, {0, 40, 0}, {20, 20, 25}};
  const std::vector<int> faces = {0, 2, 1, 0, 3, 2, 0, 1, 4, 1, 2, 4, 2, 3, 4, 3, 0, 4};
  const QString path = home.Write(QStringLiteral("pyramid.3ds"), Minimal3ds(points, faces));
  TFreeForm loaded;
  TModelPlacement placement;
  RecordingHost host;
  ASSERT_EQ(OpenModelFile(path, loaded, placement, host), TModelLoadResult::Loaded);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(loaded.TriangleCount(), 6);
  EXPECT_NEAR(placement.ModelSizeX, 40, 1e-4);
  EXPECT_NEAR(placement.ModelSizeY, 40, 1e-4);
  EXPECT_NEAR(placement.ModelSizeZ, 25, 1e-4);
  // Z stays up: the apex is the top of the centred model.
  const TAffineVectorList& v = loaded.MeshObjects[0].Vertices;
  EXPECT_NE(std::find(v.begin(), v.end(), TVector3f{0, 0, 12.5f}), v.end());
}

// A corner that is no finite number would size the grid without bound: the model is refused, as an STL file
// with one is.
TEST(ModelImport, AThreeDsCornerThatIsNotANumberIsRefused) {
  TestHome home;
  const std::vector<int> faces = {0, 1, 2};
  for (const float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    const QString path =
        home.Write(QStringLiteral("bad.3ds"), Minimal3ds({{0, 0, 0}, {40, 0, 0}, {bad, 40, 0}}, faces));
    TFreeForm loaded;
    TModelPlacement placement;
    RecordingHost host;
    EXPECT_EQ(OpenModelFile(path, loaded, placement, host), TModelLoadResult::Unreadable);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_TRUE(host.messages[0].contains("not a finite number")) << host.messages[0].toStdString();
    EXPECT_TRUE(loaded.MeshObjects.empty());
  }
}

// A face that names a vertex its object does not hold was moved onto the object's last vertex, and the program
// machined another shape: the model is refused by the face; a whole neighbour still loads.
TEST(ModelImport, AThreeDsFaceBeyondItsVerticesIsRefused) {
  TestHome home;
  const TAffineVectorList points = {{0, 0, 0}, {40, 0, 0}, {40, 40, 0}, {0, 40, 0}};
  const struct {
    std::vector<int> faces;
    const char* message;
  } cases[] = {
      {{0, 1, 2, 0, 2, 4}, "Face 2 of the object \"Box\" names vertex 4, but the object has 4 vertices"},
      {{65535, 1, 2}, "Face 1 of the object \"Box\" names vertex 65535, but the object has 4 vertices"},
      {{0, 1, 2, 0, 2, 3}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.faces.back());
    const QString path = home.Write(QStringLiteral("faces.3ds"), Minimal3ds(points, c.faces));
    TFreeForm loaded;
    TModelPlacement placement;
    RecordingHost host;
    const TModelLoadResult result = OpenModelFile(path, loaded, placement, host);
    if (!c.message) {
      EXPECT_EQ(result, TModelLoadResult::Loaded);
      EXPECT_EQ(loaded.TriangleCount(), 2);
      continue;
    }
    EXPECT_EQ(result, TModelLoadResult::Unreadable);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_TRUE(host.messages[0].contains(QString::fromUtf8(c.message))) << host.messages[0].toStdString();
    EXPECT_TRUE(loaded.MeshObjects.empty());
  }
}

}  // namespace
