// The material and colour pickers and the capture viewer: what each button does to the chosen values and to
// the preview's material.
#include <QFile>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include "CaptureView.h"
#include "MillrookOptions.h"
#include "PickerColours.h"
#include "PickerMaterial.h"

namespace {

QString WritePicture(const QDir& folder, const QString& name, QColor colour) {
  QImage picture(8, 8, QImage::Format_RGB32);
  picture.fill(colour);
  const QString path = folder.filePath(name);
  picture.save(path);
  return path;
}

}  // namespace

class PickerFormsTest : public QObject {
  Q_OBJECT
private slots:
  void MaterialDefaultIsGlossInTheDefaultColour() {
    TMaterialPicker picker;
    picker.SetMaterialType(TMatType::mtWood);
    picker.SetMaterialColor(0x123456);
    picker.Initialise();
    picker.DefaultClick();
    QCOMPARE(picker.MaterialType(), TMatType::mtPlastic);
    QVERIFY(picker.MaterialButton(TMatType::mtPlastic)->isChecked());
    QCOMPARE(picker.MaterialColor(), 0xFE7AB3);
    QCOMPARE(picker.Preview().Diffuse, QColor(0xB3, 0x7A, 0xFE));
    QVERIFY(!picker.Preview().TextureEnabled);
    QCOMPARE(picker.Preview().Specular, QColor(Qt::white));
    QVERIFY(!picker.UseDiffuseColorMode);
  }

  void BuiltInTexturesAndTheirMissingPicture_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("present");
    QTest::newRow("wood present") << int(TMatType::mtWood) << true;
    QTest::newRow("marble missing") << int(TMatType::mtMarble) << false;
    QTest::newRow("metal present") << int(TMatType::mtMetal) << true;
  }
  void BuiltInTexturesAndTheirMissingPicture() {
    QFETCH(int, type);
    QFETCH(bool, present);
    QTemporaryDir folder;
    WritePicture(QDir(folder.path()), QStringLiteral("Wood.jpg"), Qt::red);
    WritePicture(QDir(folder.path()), QStringLiteral("Metal.jpg"), Qt::red);
    TMaterialPicker picker;
    picker.SetTextureDirectory(folder.path() + QLatin1Char('/'));
    picker.Initialise();
    picker.MaterialButton(static_cast<TMatType>(type))->click();
    QCOMPARE(picker.MaterialType(), static_cast<TMatType>(type));
    QVERIFY(picker.Preview().TextureEnabled);
    QCOMPARE(picker.Preview().TextureIsDefault, !present);
    QCOMPARE(picker.Preview().Texture.size(), present ? QSize(8, 8) : picker.DefaultImage().size());
    QCOMPARE(picker.Preview().Diffuse, QColor(Qt::white));  // a texture shows its own colours
    QVERIFY(picker.UseDiffuseColorMode);
  }

  void CustomWithoutTextureAsksAndKeepsCustomWhenCancelled() {
    TMaterialPicker picker;
    int asked = 0;
    picker.ChooseTexture = [&](const QString&) {
      ++asked;
      return QString();
    };
    picker.Initialise();
    picker.MaterialButton(TMatType::mtCustom)->click();
    QCOMPARE(asked, 1);
    QCOMPARE(picker.MaterialType(), TMatType::mtCustom);
    QVERIFY(picker.Preview().TextureIsDefault);
    QVERIFY(picker.Preview().UserPlaneMapping);
  }

  void BrowsingPressesCustomButLeavesTheType() {
    QTemporaryDir folder;
    const QString file = WritePicture(QDir(folder.path()), QStringLiteral("mine.png"), Qt::green);
    TMaterialPicker picker;
    picker.ChooseTexture = [&](const QString&) { return file; };
    picker.SetMaterialType(TMatType::mtNormal);
    picker.Initialise();
    picker.BrowseTextureClick();
    QCOMPARE(picker.CustomTexture(), file);
    QVERIFY(picker.MaterialButton(TMatType::mtCustom)->isChecked());
    QCOMPARE(picker.MaterialType(), TMatType::mtNormal);
    picker.Initialise();
    QCOMPARE(picker.PictureFolder(), folder.path());
  }

  void CustomFileLineShortensLongPaths_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("line");
    const QString longPath = QStringLiteral("/home/user/pictures/textures/for/the/billet/walnut.bmp");  // 54
    QTest::newRow("short") << "/tmp/oak.bmp" << "CUSTOM:/tmp/oak.bmp";
    QTest::newRow("long") << longPath << "CUSTOM:walnut.bmp";
    QTest::newRow("sixty characters") << QStringLiteral("/") + QString(52, QLatin1Char('a')) + QStringLiteral("/ab.bmp")
                                      << "CUSTOM:ab.bmp";
  }
  void CustomFileLineShortensLongPaths() {
    QFETCH(QString, path);
    QFETCH(QString, line);
    TMaterialPicker picker;
    picker.SetCustomTexture(path);
    QCOMPARE(picker.CustomFileText(), line);
  }

  void ColourButtonTakesTheColourAndCloses() {
    TMaterialPicker picker;
    QColor started;
    picker.ChooseColour = [&](const QColor& start) -> std::optional<QColor> {
      started = start;
      return QColor(10, 20, 30);
    };
    picker.SetMaterialColor(0x0000FF);
    picker.SetMaterialType(TMatType::mtPlastic);
    picker.Initialise();
    picker.ColourClicked(true);
    QCOMPARE(started, QColor(255, 0, 0));
    QCOMPARE(picker.MaterialColor(), 0x1E140A);
    QCOMPARE(picker.result(), int(QDialog::Accepted));
    int refreshed = 0;
    picker.OnRefresh = [&] { ++refreshed; };
    for (QPushButton* button : picker.findChildren<QPushButton*>())
      if (button->text() == QLatin1String("&Apply")) button->click();
    QCOMPARE(refreshed, 1);
  }

  void ColourPickerDefaultsAreTheOptionDefaults() {
    TMainPicker picker;
    for (int tag = 0; tag < 7; ++tag) picker.SetSwatchColour(static_cast<TMainPicker::TSwatch>(tag), 0x010203);
    picker.DefaultClick();
    const TOptionValues defaults;
    QCOMPARE(picker.SwatchColour(TMainPicker::Model), defaults.ModelColor);
    QCOMPARE(picker.SwatchColour(TMainPicker::Linear), defaults.LinearColor);
    QCOMPARE(picker.SwatchColour(TMainPicker::Recalc), defaults.ReCalcColor);
    QCOMPARE(picker.SwatchColour(TMainPicker::Arc), defaults.ArcColor);
    QCOMPARE(picker.SwatchColour(TMainPicker::Rapid), defaults.RapidColor);
    QCOMPARE(picker.SwatchColour(TMainPicker::Background), defaults.BackgroundColor);
    QCOMPARE(picker.SwatchColour(TMainPicker::Billet), defaults.BilletColor);
    QCOMPARE(picker.Preview().Diffuse, QColor(0xEF, 0xC5, 0x32));
  }

  void SwatchesTakeTheChosenColour_data() {
    QTest::addColumn<int>("swatch");
    QTest::addColumn<bool>("previewFollows");
    QTest::newRow("model") << int(TMainPicker::Model) << true;
    QTest::newRow("rapid") << int(TMainPicker::Rapid) << false;
    QTest::newRow("billet") << int(TMainPicker::Billet) << false;
  }
  void SwatchesTakeTheChosenColour() {
    QFETCH(int, swatch);
    QFETCH(bool, previewFollows);
    TMainPicker picker;
    picker.Initialise();
    const QColor before = picker.Preview().Diffuse;
    QColor started;
    picker.ChooseColour = [&](const QColor& start) -> std::optional<QColor> {
      started = start;
      return QColor(1, 2, 3);
    };
    const auto which = static_cast<TMainPicker::TSwatch>(swatch);
    const TColor old = picker.SwatchColour(which);
    picker.SwatchClicked(which);
    QCOMPARE(QColorToStoredColour(started), old);
    QCOMPARE(picker.SwatchColour(which), 0x030201);
    QCOMPARE(picker.Preview().Diffuse, previewFollows ? QColor(1, 2, 3) : before);
    picker.ChooseColour = [](const QColor&) -> std::optional<QColor> { return std::nullopt; };
    picker.SwatchClicked(which);
    QCOMPARE(picker.SwatchColour(which), 0x030201);
  }

  void GlossAndMattSetTheSpecular() {
    TMainPicker picker;
    picker.MattButton()->click();
    QCOMPARE(picker.MaterialType(), TMatType::mtNormal);
    QCOMPARE(picker.Preview().Specular, QColor(Qt::black));
    QVERIFY(picker.UseDiffuseColorMode);
    picker.GlossButton()->click();
    QCOMPARE(picker.MaterialType(), TMatType::mtPlastic);
    QCOMPARE(picker.Preview().Specular, QColor(Qt::white));
    QVERIFY(!picker.UseDiffuseColorMode);
    picker.SetMaterialType(TMatType::mtNormal);
    QVERIFY(picker.MattButton()->isChecked());
  }

  void TransparencyBelowAHundredBlends() {
    TMainPicker picker;
    QVERIFY(picker.Transparency()->isHidden());
    picker.ToggleTransparency();
    QVERIFY(!picker.Transparency()->isHidden());
    picker.Transparency()->setValue(40);
    QVERIFY(picker.Preview().Blending);
    QCOMPARE(picker.Preview().Diffuse.alphaF(), 0.4f);
    QCOMPARE(picker.Preview().Ambient, QColor(Qt::white));
    picker.Transparency()->setValue(100);
    QVERIFY(!picker.Preview().Blending);
    QCOMPARE(picker.Preview().Diffuse.alphaF(), 1.0f);
  }

  void CaptureViewerSavesInTheChosenFormat() {
    QTemporaryDir folder;
    TBMPOutputForm viewer;
    QCOMPARE(viewer.windowTitle(), QStringLiteral("BMPOutputForm"));
    QImage capture(16, 12, QImage::Format_RGB32);
    capture.fill(Qt::blue);
    viewer.SetPicture(capture);
    QString answer = folder.filePath(QStringLiteral("capture.png"));
    viewer.ChooseSaveFile = [&] { return answer; };
    QVERIFY(viewer.SaveClick());
    QImage saved(answer);
    QCOMPARE(saved.size(), QSize(16, 12));
    QCOMPARE(saved.pixelColor(3, 3), QColor(Qt::blue));
    answer = folder.filePath(QStringLiteral("plain"));
    QVERIFY(viewer.SaveClick());
    QFile bitmap(answer);
    QVERIFY(bitmap.open(QIODevice::ReadOnly));
    QCOMPARE(bitmap.read(2), QByteArray("BM"));
    answer.clear();
    QVERIFY(!viewer.SaveClick());
  }
};

QTEST_MAIN(PickerFormsTest)
#include "PickerFormsTest.moc"
