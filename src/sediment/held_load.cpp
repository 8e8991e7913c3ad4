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
// equations give it; the balance counts the held load. As the water does,
// a cell drained below its bed holds that deficit's load, below nothing
// (load_per_depth, sediment.h): held at nothing, the load its faces had
// carried beyond its water was made again as it wetted; when it wets, the
// deficit's load over the deficit is its old concentration.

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
    for (int k = 1; k <= nsed; ++k)
      ctk_held(i, k) = iwet(i) == 0 ? static_cast<float>(hdry(i) * load_per_depth_double(hdry(i), Ctk(i, k), btk(i, k)))
                                    : 0.0f;
}

namespace {

// A cell that wets holding its load over a held depth (a deficit too): its
// old (and older) level starts from the held load over the held depth, the
// history its water has. Not a cell that wets holding no water (evaporation
// took it while the cell was dry, and kept the load behind): that load joins
// its water whole.
bool held_over_water(int i) { return FLOW_DATA::hdry(i) != 0.0f && FLOW_DATA::hdry1(i) != 0.0f; }

}  // namespace

// The held load of class k that joins the water of cell i as a load, not
// as a concentration over its held depth: that of a cell that wets not
// holding it over a held depth, whose old level then holds no load. Zero
// otherwise.
float SED_JOINING_LOAD(int i, int k) {
  if (!qel::flow::newly_wet(i)) return 0.0f;
  return held_over_water(i) ? 0.0f : ctk_held(i, k);
}

void SED_HELD_UPDATE() {
  using FLOW_DATA::hdry;
  using FLOW_DATA::iwet;
  using FLOW_DATA::iwet1;
  const bool older = ctk2.allocated() && ctk2.size() > 0;
  const bool three_level = reads_older_load();
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    if (iwet(i) == 0 && iwet1(i) == 1) {
      // The cell holds the load of its old level, as its water holds that
      // depth, sign included: below its bed, the deficit's load. Under
      // three levels it holds its share of the load the time term conserves,
      // h c + tcoef3 (h c - h_old c_old - E), E the load its water took from
      // the bed in that step (concentration_equations.cpp), as its water
      // holds its share of the depth.
      const double depth = qel::flow::stored_old_depth(i);
      const double older_depth = three_level ? qel::flow::stored_older_depth(i) : 0.0;
      for (int k = 1; k <= nsed; ++k) {
        double load = depth * load_per_depth_double(depth, Ctk1(i, k), btk1(i, k));
        if (three_level) {
          const double exchanged = ctk_exchanged.allocated() ? ctk_exchanged(i, k) : 0.0;
          const double older = older_depth * load_per_depth_double(older_depth, ctk2(i, k), btk2(i, k));
          load += FLOW_DATA::tcoef3 * (load - older - exchanged);
        }
        ctk_held(i, k) = static_cast<float>(load);
      }
    } else if (qel::flow::newly_wet(i)) {
      // The old levels of the time term: the held load over the held depth
      // (as load_per_depth reads it), or none where the held load joins the
      // water whole.
      const bool over_depth = held_over_water(i), above_bed = hdry(i) > 0.0f;
      for (int k = 1; k <= nsed; ++k) {
        const float load = over_depth ? ctk_held(i, k) / hdry(i) : 0.0f;
        Ctk1(i, k) = above_bed ? load * btk1(i, k) : load;
        if (older) ctk2(i, k) = above_bed ? load * btk2(i, k) : load;
      }
    }
  }
}
