// held_load.cpp - the sediment in the water of dry cells.
//
// A dry cell holds the depth hdry continuity left it (the film, or the depth
// a pond test dried), and that water holds sediment: the load of each class
// the cell's water column had in the step it dried, kept while it stays
// dry. When the cell wets, its time term starts from that water
// (flow/old_level.h) and so from that load. The load is kept per unit area
// (depth times C / bt, kg/m^2), so that a held depth that grows or shrinks
// while the cell is dry changes the concentration, not the sediment. A dry
// cell's written concentration stays that of its wet neighbours, which the
// equations give it; the balance counts the held load.
#include <algorithm>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "SED_DATA.h"
#include "flow/old_level.h"
#include "sediment/sediment.h"

using namespace SED_DATA;

void SED_HELD_START() {
  using FLOW_DATA::hdry;
  using FLOW_DATA::iwet;
  for (int i = 1; i <= GRID_DATA::ncells; ++i)
    for (int k = 1; k <= nsed; ++k) ctk_held(i, k) = iwet(i) == 0 ? hdry(i) * Ctk(i, k) / btk(i, k) : 0.0f;
}

// The held load of class k that joins the water of cell i as a load, not
// as a concentration over its held depth: that of a cell that wets holding
// no water (evaporation took it while the cell was dry, and kept the load
// behind), whose old level holds no load. Zero otherwise.
float SED_JOINING_LOAD(int i, int k) {
  using FLOW_DATA::hdry;
  if (!qel::flow::newly_wet(i)) return 0.0f;
  return hdry(i) > 0.0f && FLOW_DATA::hdry1(i) > 0.0f ? 0.0f : ctk_held(i, k);
}

void SED_HELD_UPDATE() {
  using FLOW_DATA::hdry;
  using FLOW_DATA::iwet;
  using FLOW_DATA::iwet1;
  const bool older = ctk2.allocated() && ctk2.size() > 0;
  const bool three_level = reads_older_load();
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    if (iwet(i) == 0 && iwet1(i) == 1) {
      // Under three levels the cell holds its share of the load the time
      // term conserves, h c + tcoef3 (h c - h_old c_old - E), E the load its
      // water took from the bed in that step (concentration_equations.cpp),
      // as its water holds its share of the depth; none where that share is
      // none.
      const double depth = std::max(0.0, qel::flow::stored_old_depth(i));  // none below the bed
      const double older_depth = three_level ? qel::flow::stored_older_depth(i) : 0.0;
      for (int k = 1; k <= nsed; ++k) {
        double load = depth * Ctk1(i, k) / btk1(i, k);
        if (three_level) {
          const double exchanged = ctk_exchanged.allocated() ? ctk_exchanged(i, k) : 0.0;
          load += FLOW_DATA::tcoef3 * (load - older_depth * ctk2(i, k) / btk2(i, k) - exchanged);
        }
        ctk_held(i, k) = hdry(i) > 0.0f ? static_cast<float>(std::max(0.0, load)) : 0.0f;
      }
    } else if (qel::flow::newly_wet(i)) {
      // The old levels of the time term: the held load over the held depth.
      for (int k = 1; k <= nsed; ++k) {
        const float load = hdry(i) > 0.0f ? ctk_held(i, k) / hdry(i) : 0.0f;
        Ctk1(i, k) = load * btk1(i, k);
        if (older) ctk2(i, k) = load * btk2(i, k);
      }
    }
  }
}
