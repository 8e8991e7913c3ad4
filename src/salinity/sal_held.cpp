// sal_held.cpp - the salt in the water of dry cells.
//
// A dry cell holds the depth hdry continuity left it (the film, or the depth
// a pond test dried), and that water holds salt: the salt the cell's water
// column had in the step it dried, kept while it stays dry. When the cell
// wets, its storage term starts from that water (flow/old_level.h) and so
// from that salt. The salt is kept as depth times salinity (ppt m), so that
// a held depth that grows or shrinks while the cell is dry (rain,
// evaporation) changes the salinity, not the salt. A dry cell's written
// salinity stays that of its wet neighbours, which the equations give it.
#include <algorithm>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "SAL_DATA.h"
#include "flow/old_level.h"
#include "salinity/salinity.h"

using namespace SAL_DATA;

void SAL_HELD_START() {
  using FLOW_DATA::hdry;
  using FLOW_DATA::iwet;
  for (int i = 1; i <= GRID_DATA::ncells; ++i)
    sal_held(i) = iwet(i) == 0 ? static_cast<float>(double(hdry(i)) * (double(sal(i)) + sal_rem(i))) : 0.0f;
}

// The held salt that joins the water of cell i as salt, not as a salinity
// over its held depth: that of a cell that wets holding no water
// (evaporation took it while the cell was dry and left the salt), whose old
// level holds no salt. Zero otherwise.
float SAL_JOINING_SALT(int i) {
  using FLOW_DATA::hdry;
  if (!qel::flow::newly_wet(i)) return 0.0f;
  return hdry(i) > 0.0f && FLOW_DATA::hdry1(i) > 0.0f ? 0.0f : sal_held(i);
}

void SAL_HELD_UPDATE() {
  using FLOW_DATA::hdry;
  using FLOW_DATA::iwet;
  using FLOW_DATA::iwet1;
  const bool older = sal_old2.allocated();
  const bool three_level = older && FLOW_DATA::tscheme != 1;
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    if (iwet(i) == 0 && iwet1(i) == 1) {
      // Water drained below the bed holds no salt (its held depth is 0).
      // Under three levels the cell holds its share of the salt the time
      // term conserves, h S + tcoef3 (h S - h_old S_old), as its water holds
      // its share of the depth: a uniform salinity stays uniform.
      const double depth = std::max(0.0, qel::flow::stored_old_depth(i));
      double salt = depth * (double(sal_old(i)) + sal_old_rem(i));
      if (three_level) {
        const double before = qel::flow::stored_older_depth(i) * (double(sal_old2(i)) + sal_old2_rem(i));
        salt += FLOW_DATA::tcoef3 * (salt - before);
      }
      sal_held(i) = hdry(i) > 0.0f ? static_cast<float>(std::max(0.0, salt)) : 0.0f;
    } else if (qel::flow::newly_wet(i)) {
      const double s = hdry(i) > 0.0f ? double(sal_held(i)) / hdry(i) : 0.0;
      sal_old(i) = static_cast<float>(s);
      sal_old_rem(i) = static_cast<float>(s - sal_old(i));
      if (older) {
        sal_old2(i) = sal_old(i);
        sal_old2_rem(i) = sal_old_rem(i);
      }
    }
  }
}
