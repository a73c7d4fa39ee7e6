/*
 * Loads the program's options from an INI file and writes them back, driven by one table that ties
 * a section and key name to an option member. Loading first resets the options to their initial
 * values, then lets the table's entries overwrite them, and last derives the folders and replaces
 * unusable tolerances. Saving walks the same table, so a plain option needs just one new entry to
 * be both read and written. The folders that go with the last used files are not stored: loading
 * and the setters both work them out from the file paths.
 */
#include "base/MillrookOptions.h"

#include <QDir>
#include <QFileInfo>

#include <functional>
#include <type_traits>
#include <vector>

#include "base/SpecialFolders.h"

namespace {

// One row of the table. With written false the key is still read, but saving leaves whatever the
// INI holds for it.
struct OptionKey {
  const char* section;
  const char* key;
  bool written;
  std::function<void(const IniFile&, TOptions&)> read;
  std::function<void(IniFile&, const TOptions&)> write;
};

// The branch is picked at compile time from the member's type. Enums and the remaining integer
// types travel as int and are cast back, so their stored numbers must keep their meaning when an
// enum is changed.
template <class T>
T ReadValue(const IniFile& ini, const QString& section, const QString& key, T fallback) {
  if constexpr (std::is_same_v<T, QString>) {
    return ini.ReadString(section, key, fallback);
  } else if constexpr (std::is_same_v<T, bool>) {
    return ini.ReadBool(section, key, fallback);
  } else if constexpr (std::is_same_v<T, int>) {
    return ini.ReadInteger(section, key, fallback);
  } else if constexpr (std::is_floating_point_v<T>) {
    return static_cast<T>(ini.ReadFloat(section, key, fallback));
  } else {
    return static_cast<T>(ini.ReadInteger(section, key, static_cast<int>(fallback)));
  }
}

// The counterpart of ReadValue; the two must test the types in the same order, or a value would be
// written in one form and read in another.
template <class T>
void WriteValue(IniFile& ini, const QString& section, const QString& key, const T& value) {
  if constexpr (std::is_same_v<T, QString>) {
    ini.WriteString(section, key, value);
  } else if constexpr (std::is_same_v<T, bool>) {
    ini.WriteBool(section, key, value);
  } else if constexpr (std::is_same_v<T, int>) {
    ini.WriteInteger(section, key, value);
  } else if constexpr (std::is_floating_point_v<T>) {
    // Single-precision options are widened first, so 0.4 is written as 0.400000005960464.
    ini.WriteFloat(section, key, static_cast<double>(value));
  } else {
    ini.WriteInteger(section, key, static_cast<int>(value));
  }
}

QString FolderOf(const QString& folder, const QString& name) {
  return CleanedPath(folder + u'/' + name, true);
}

QString DocumentsQuarrow(const QString& name) {
  return FolderOf(GetSpecialFolderPath(kFolderDocuments) + QStringLiteral("/Quarrow"), name);
}

}  // namespace

struct OptionKeys {
  // T is deduced from the member pointer, so the option's declared type alone decides how it is
  // stored. The pointer must belong to TOptionValues, which is the part that LoadOptionsFrom
  // resets.
  template <class T>
  static OptionKey Key(const char* section, const char* key, T TOptionValues::*member, bool written = true) {
    // The lambdas copy the section and key pointers, not their text, so both must outlive the
    // entry; string literals do.
    return {section, key, written,
            [=](const IniFile& ini, TOptions& o) {
              // The member's present value is the fallback, which is why the options have to be
              // reset before the table is read: otherwise a key absent from the INI would keep the
              // value of an earlier load.
              o.*member = ReadValue<T>(ini, QString::fromLatin1(section), QString::fromLatin1(key), o.*member);
            },
            [=](IniFile& ini, const TOptions& o) {
              WriteValue<T>(ini, QString::fromLatin1(section), QString::fromLatin1(key), o.*member);
            }};
  }

  // Every key in the order in which it is written; the defaults are the members' initial values.
  static std::vector<OptionKey> All() {
    const char* files = "FILES";
    const char* material = "MATERIAL";
    const char* units = "UNITS";
    const char* model = "MODEL";
    const char* machining = "MACHINING";
    const char* menu = "MENUOPTIONS";
    const char* billet = "BILLET";
    return {
        Key(files, "LASTFILEOPENED", &TOptions::lastFileUsed_),
        Key(files, "LASTFILEWASBMP", &TOptions::LastFileWasBMP),
        Key(files, "LASTFILEWASTORVEX", &TOptions::LastFileWasTorvex),
        Key(files, "LASTFNCSAVED", &TOptions::lastSavedFNC_),
        Key(files, "LASTBMPFILE", &TOptions::lastBMPUsed_),
        Key(files, "MACHINE", &TOptions::LastMachineName),
        Key(files, "LASTPROJECT", &TOptions::lastProjectFile_),
        Key(files, "LASTPOSTINDEX", &TOptions::LastPostIndex),
        Key(files, "LASTPOSTNAME", &TOptions::LastPostName),
        Key(files, "NATIVEOUTPUT", &TOptions::NativeOutput),
        Key(files, "GNCFILENAME", &TOptions::gncFile_, false),
        Key(files, "POST", &TOptions::postDir_, false),
        Key(files, "LASTTOOLFILE", &TOptions::lastToolFile_, false),
        Key(material, "TEXTUREDIR", &TOptions::TextureDirectory),
        Key(material, "MATERIALTYPE", &TOptions::MaterialType),
        Key(material, "MODELMATERIALTYPE", &TOptions::ModelMaterialType),
        Key(material, "CUSTOMTEXTURE", &TOptions::CustomTexture),
        Key(material, "COLOR", &TOptions::MaterialColor),
        Key(material, "MODELCOLOR", &TOptions::ModelColor),
        Key(material, "LINEARCOLOR", &TOptions::LinearColor),
        Key(material, "RECALCCOLOR", &TOptions::ReCalcColor),
        Key(material, "ARCCOLOR", &TOptions::ArcColor),
        Key(material, "RAPIDCOLOR", &TOptions::RapidColor),
        Key(material, "BACKGROUNDCOLOR", &TOptions::BackgroundColor),
        Key(material, "BILLETCOLOR", &TOptions::BilletColor),
        {units, "UNITS", true,
         [](const IniFile& ini, TOptions& o) {
           // Units are stored as a word, so this entry bypasses Key. The comparison ignores case:
           // "metric" gives Metric, any other word, such as "MM", gives Inch, and a missing key
           // counts as METRIC.
           const QString text = ini.ReadString(QStringLiteral("UNITS"), QStringLiteral("UNITS"), QStringLiteral("METRIC"));
           o.LastUnits = text.toUpper() == QStringLiteral("METRIC") ? TUnits::Metric : TUnits::Inch;
         },
         [](IniFile& ini, const TOptions& o) {
           ini.WriteString(QStringLiteral("UNITS"), QStringLiteral("UNITS"),
                           o.LastUnits == TUnits::Metric ? QStringLiteral("METRIC") : QStringLiteral("INCH"));
         }},
        Key(units, "SAFEHEIGHT", &TOptions::SafeHeight),
        Key(units, "GRIDSIZE", &TOptions::GridSize),
        Key(units, "FEATUREANGLE", &TOptions::FeatureAngleTolerance),
        Key(units, "ACCURACY", &TOptions::accuracy_),
        Key(units, "SIMACCURACY", &TOptions::SimAccuracy),
        Key(units, "ARCSTEPSIZE", &TOptions::ArcStepSize),
        Key(units, "MINARCRADIUS", &TOptions::MinArcRadius),
        Key(units, "ACCURATEMODELGRID", &TOptions::AccurateModelGrid),
        Key(model, "SCALE", &TOptions::Scale),
        Key(model, "PITCHANGLE", &TOptions::LastPitchAngle),
        Key(model, "TURNANGLE", &TOptions::LastTurnAngle),
        Key(model, "ROLLANGLE", &TOptions::LastRollAngle),
        Key(model, "MODELPOS", &TOptions::ModelPos),
        Key(model, "MODELZPOS", &TOptions::ModelZPos),
        Key(model, "MODELPLACED", &TOptions::ModelPlaced),
        Key(model, "MODELPOSX", &TOptions::ModelPosX),
        Key(model, "MODELPOSY", &TOptions::ModelPosY),
        Key(model, "CARCENTRE", &TOptions::CarCentre),
        Key(model, "MODELININCHES", &TOptions::ModelInInches),
        Key(machining, "FEED", &TOptions::LastFeed),
        Key(machining, "SPEED", &TOptions::LastSpeed),
        Key(machining, "PLUNGERATE", &TOptions::LastPlungeRate),
        Key(machining, "RUFFFEED", &TOptions::RuffFeed),
        Key(machining, "RUFFSPEED", &TOptions::RuffSpeed),
        Key(machining, "RUFFALLOWANCE", &TOptions::RUFFAllowance),
        Key(machining, "BORDERATTOP", &TOptions::BorderAtTop),
        Key(machining, "USERUFFTOOL", &TOptions::UseRUFFTool),
        Key(machining, "CUTTYPE", &TOptions::LastCutType),
        Key(machining, "RUFFCUTTYPE", &TOptions::LastRUFFCutType),
        Key(machining, "CUTPLANEHEIGHT", &TOptions::CutPlaneHeight),
        Key(machining, "CUTPLANETYPE", &TOptions::CutPlaneType),
        Key(machining, "XBORDERSIZE", &TOptions::XBorderSize),
        Key(machining, "YBORDERSIZE", &TOptions::YBorderSize),
        Key(machining, "BMPDEPTH", &TOptions::BitmapDepth),
        Key(menu, "SHOWTOOLPATH", &TOptions::ShowToolPath),
        Key(menu, "DIRECTTODOXI", &TOptions::DirectToDoxi),
        Key(menu, "QUARROWDIRECTIVES", &TOptions::QuarrowDirectives),
        Key(menu, "AUTOCALCULATE", &TOptions::AutoCalculate),
        Key(menu, "LOADBOUNDARY", &TOptions::LoadBoundary),
        Key(menu, "RAPIDOVER", &TOptions::RapidOver),
        Key(menu, "DEFAULTIMAGEX", &TOptions::DefaultImageX),
        Key(menu, "DEFAULTIMAGEY", &TOptions::DefaultImageY),
        Key(menu, "DEFAULTTORVEXBILLETX", &TOptions::DefaultTorvexBilletX),
        Key(menu, "DEFAULTTORVEXBILLETY", &TOptions::DefaultTorvexBilletY),
        Key(menu, "DEFAULTTORVEXBILLETZ", &TOptions::DefaultTorvexBilletZ),
        Key(menu, "DEFAULTTORVEXCARCENTRE", &TOptions::DefaultTorvexCarCentre),
        Key(menu, "TORVEXCUTPASTCENTREZ", &TOptions::TorvexCutPastCentreZ),
        Key(machining, "LASTBMPTRACK", &TOptions::BMPTrack),
        Key(machining, "LASTBMPGAMMA", &TOptions::BMPGamma),
        Key(machining, "LASTBMPBRIGHTNESS", &TOptions::BMPBrightness),
        Key(machining, "LASTBMPCONTRAST", &TOptions::BMPContrast),
        Key(machining, "LASTBMPSMOOTH", &TOptions::BMPSmooth),
        Key(machining, "LASTBMPINVERT", &TOptions::BMPInvert),
        Key(billet, "BILLETX", &TOptions::BilletSizeX),
        Key(billet, "BILLETY", &TOptions::BilletSizeY),
        Key(billet, "BILLETZ", &TOptions::BilletSizeZ),
        Key(billet, "DATUMPOSX", &TOptions::DatumPosX),
        Key(billet, "DATUMPOSY", &TOptions::DatumPosY),
        Key(billet, "DATUMPOSZ", &TOptions::DatumPosZ),
    };
  }
};

// Keeps the trailing separator, so a file name can be appended directly: "a/b\c.stl" gives "a/b\".
// A bare name such as "c.stl" gives an empty string, which callers use as the sign that there is
// no folder.
QString ExtractFilePath(const QString& path) {
  const qsizetype slash = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
  return slash < 0 ? QString() : path.left(slash + 1);
}

// The default path has to be set before the argument is looked at and before LoadOptions, since
// both use it.
TOptions::TOptions(TNetUtil& netUtil, const QStringList& arguments) : netUtil_(netUtil) {
  defaultPath_ = netUtil_.DefaultPath();
  ValidatePath(defaultPath_);
  if (!arguments.isEmpty()) {
    const QString& argument = arguments.front();
    // Only the first argument counts. A bare "part.stl" is looked for in the default path, while
    // "sub/part.stl" is taken as given, relative to the working directory.
    openWithFile_ = ExtractFilePath(argument).isEmpty() ? defaultPath_ + argument : argument;
    // A folder or a file that does not exist leaves the name empty.
    if (!QFileInfo(openWithFile_).isFile()) openWithFile_.clear();
  }
  LoadOptions();
}

// One pass can leave a double slash behind, so it repeats: "a////b" becomes "a//b", then "a/b".
void TOptions::ValidatePath(QString& path) {
  while (path.contains(QStringLiteral("//"))) path.replace(QStringLiteral("//"), QStringLiteral("/"));
}

// Gives the INI's path in the user's settings folder, or beside the executable when there is no
// such folder. Despite being const, it calls ForceFolder on the Quarrow folder. Only the last
// extension is dropped: "mill.v2.exe" gives "mill.v2.INI".
QString TOptions::get_EXE_INI() const {
  const QString name = QFileInfo(netUtil_.ExecutableName()).completeBaseName() + QStringLiteral(".INI");
  const QString user = GetSpecialFolderPath(kFolderUserSettings);
  if (user.isEmpty()) {
    const QString exe = netUtil_.ExecutablePath();
    return ExtractFilePath(exe) + name;
  }
  ForceFolder(user + QStringLiteral("/Quarrow"));
  return user + QStringLiteral("/Quarrow/") + name;
}

void TOptions::LoadOptions() { LoadOptionsFrom(netUtil_.MainIni); }

void TOptions::LoadOptionsFrom(const IniFile& ini) {
  // These two come from the start of the program, not from the INI, so they are carried over the
  // reset below.
  const QString defaultPath = defaultPath_, openWithFile = openWithFile_;
  static_cast<TOptionValues&>(*this) = TOptionValues();
  defaultPath_ = defaultPath;
  openWithFile_ = openWithFile;
  const QFileInfo optionsIni(get_EXE_INI());
  // Set before the table is read, so that this path beside the INI is the fallback for
  // GNCFILENAME.
  gncFile_ = optionsIni.path() + u'/' + optionsIni.completeBaseName() + QStringLiteral(".GNC");
  for (const OptionKey& key : OptionKeys::All()) key.read(ini, *this);
  // From here on values are derived from what was read, so these steps must follow the loop.
  lastProjectDir_ = lastProjectFile_.isEmpty() ? defaultPath_ : ExtractFilePath(lastProjectFile_);
  // A remembered tool file that has since gone is replaced by the standard one. The name is
  // appended without a separator, so the tooling directory has to end with one.
  if (lastToolFile_.isEmpty() || !QFileInfo(lastToolFile_).isFile())
    lastToolFile_ = netUtil_.MILLToolingDirectory() + QStringLiteral("AllOffsets.MOF");
  lastToolFileDir_ = ExtractFilePath(lastToolFile_);
  lastOpenDirectory_ = ExtractFilePath(lastFileUsed_);
  // Without a last file, the dialogs' starting folder falls back to one under the user's
  // documents. If it already exists, mkdir just returns false, which changes nothing here.
  if (lastOpenDirectory_.isEmpty()) {
    lastOpenDirectory_ = DocumentsQuarrow(QStringLiteral("3D Models"));
    QDir().mkdir(lastOpenDirectory_);
  }
  lastSavedFNCDir_ = ExtractFilePath(lastSavedFNC_);
  lastBMPDir_ = ExtractFilePath(lastBMPUsed_);
  if (lastBMPDir_.isEmpty()) {
    lastBMPDir_ = DocumentsQuarrow(QStringLiteral("Images"));
    QDir().mkdir(lastBMPDir_);
  }
  if (TextureDirectory.isEmpty()) TextureDirectory = DocumentsQuarrow(QStringLiteral("Images"));
  // Catches zero, negative and tiny values in the four tolerances: a stored 0 or 0.00005 becomes
  // 0.2, while 0.001 is kept.
  if (SimAccuracy < 0.0001) SimAccuracy = 0.2;
  if (accuracy_ < 0.0001) accuracy_ = 0.2;
  if (ArcStepSize < 0.0001) ArcStepSize = 0.2;
  if (MinArcRadius < 0.0001) MinArcRadius = 0.01;
}

// The values must be in MainIni before UpdateMemINI is called; its result is passed on so the
// caller can report a failure.
FileWriteResult TOptions::SaveOptions() {
  WriteOptionsTo(netUtil_.MainIni);
  return netUtil_.UpdateMemINI();
}

// Goes through the table in its order and changes no option, so it can fill an INI other than the
// main one, as LoadOptionsFrom can read one.
void TOptions::WriteOptionsTo(IniFile& ini) const {
  for (const OptionKey& key : OptionKeys::All())
    if (key.written) key.write(ini, *this);
}

// Like the setters below, this keeps the path and its folder in step. The fallbacks of
// LoadOptionsFrom do not apply here: an empty path or a bare name leaves the folder empty until
// the options are loaded again.
void TOptions::SetLastFileUsed(const QString& file) {
  lastFileUsed_ = file;
  lastOpenDirectory_ = ExtractFilePath(file);
}
void TOptions::SetLastBMPUsed(const QString& file) {
  lastBMPUsed_ = file;
  lastBMPDir_ = ExtractFilePath(file);
}
void TOptions::SetLastSavedFNC(const QString& file) {
  lastSavedFNC_ = file;
  lastSavedFNCDir_ = ExtractFilePath(file);
}
void TOptions::SetLastProjectFile(const QString& file) {
  lastProjectFile_ = file;
  lastProjectDir_ = ExtractFilePath(file);
}
void TOptions::SetLastToolFile(const QString& file) {
  lastToolFile_ = file;
  lastToolFileDir_ = ExtractFilePath(file);
}
