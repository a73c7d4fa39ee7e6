#pragma once
// What collections learn about toolpath members from this area: boundaries are cut into frags, a frag's
// index (its move class) and length answer for cutting metrics, and boundaries are made from frags.

#include "Tessellation/Evaluators/TessMemberServices.h"

class CToolpathMemberServices : public CTessMemberServices {
public:
  bool MakesFragments() const override { return true; }
  void CreateFragments(CEntityDatabase& database, CEntityKey boundary, bool toolUnset,
                       EntityList& fragments) const override;
  void GetFragmentIndexAndLength(CEntityDatabase& database, CEntityKey fragment, int& index,
                                 double& length) const override;
};

// Installs the answers above, the cutting of new boundaries into frags and the boundary copy of a frag.
void InstallToolpathMemberServices();
