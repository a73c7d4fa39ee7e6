#pragma once
// Reads stereolithography files, binary or ASCII, into raw triangle surfaces ("STL Triangulation"). The
// binary form is tried first; facets with a non-zero attribute word are grouped by that word into surfaces
// coloured from its 5-5-5 colour. Entities are made only after the whole file has been read, so a failed
// load leaves the database as it was.

#include <cstdint>
#include <memory>
#include <vector>

#include "Database/Lists.h"
#include "Files/TextInputOutputFile.h"
#include "Formats/Mesh/STLFileProperties.h"
#include "Tessellation/RawSurfaces/RawSurface.h"

class CEntityDatabase;
class CProgressScope;
class CSTLRecordPtr;

// The facets of one non-zero attribute word, in file order.
struct CSTLColourGroup {
  std::uint16_t attribute = 0;
  CRawVertexSoup soup;
};

namespace STLLimits {
constexpr std::uint32_t kMaxFacets = 10000000;
constexpr std::uint64_t kHeaderBytes = 80;
constexpr std::uint64_t kFirstFacetOffset = 84;
constexpr std::uint64_t kFacetBytes = 50;
}  // namespace STLLimits

class CSTLFile : public CTextInputOutputFile {
public:
  // Maps the file; one that cannot be opened raises the file layer's exception.
  explicit CSTLFile(const CString& path);
  ~CSTLFile() override = default;

  // Binary, else ASCII. Reads the mapped bytes only and fills the properties.
  bool IsSTLFile();
  // Reads the file and appends the keys of the new surfaces to `keys`. False (with the error recorded) when
  // the file is not STL or is malformed; then nothing is created.
  bool Load(CEntityDatabase* database, EntityList& keys, CProgressScope& progress);
  // The caller owns the properties from now on.
  std::unique_ptr<STLFileProperties> TakeProperties() { return std::move(properties_); }
  const STLFileProperties* Properties() const { return properties_.get(); }

  bool IsBinarySTLFile();
  bool IsASCIISTLFile();
  bool ReadBinary(CProgressScope& progress);
  bool ReadBinaryFacets(std::uint32_t facetCount, const std::uint8_t* firstFacet, CProgressScope& progress);
  bool ReadHeaderName(CString& name) const;
  bool ReadASCII(CSTLRecordPtr& cursor, CProgressScope& progress);
  bool ReadASCIIFacet(CSTLRecordPtr& cursor, std::int32_t facetNumber);

  // The packed colour of an attribute word: red bits 0-4, green 5-9, blue 10-14, each times 8, opaque.
  static std::uint32_t AttributeColour(std::uint16_t attribute);

  const CRawVertexSoup& PlainSoup() const { return plain_; }
  const std::vector<CSTLColourGroup>& ColourGroups() const { return groups_; }

private:
  bool ReadCoordinate(CSTLRecordPtr& cursor, float& value);
  // The facet list after the name read in pieces on every core, recording nothing: the facet count, the facets
  // in plain_, or -1 where the file is small or is not read to its end that way.
  std::int32_t ReadASCIIInPieces(const char* first, CProgressScope& progress);
  // One facet into `soup` with each coordinate read by `coordinate`; `begun` tells whether "facet" matched.
  template <class Coordinate>
  static bool ParseASCIIFacet(CSTLRecordPtr& cursor, std::int32_t facetNumber, CRawVertexSoup& soup, bool& begun,
                              Coordinate&& coordinate);

  CRawVertexSoup plain_;
  std::vector<CSTLColourGroup> groups_;
  std::unique_ptr<STLFileProperties> properties_;
  // Whether the last facet that failed had begun (its "facet" matched): such a facet is malformed, not the
  // end of the list.
  bool facetBegun_ = false;
};
