// sal_held.cpp - the salt in the water of dry cells, and the salt
// evaporation leaves behind.
//
// A dry cell holds the depth hdry continuity left it (the film, or the depth
// a pond test dried), and that water holds salt: the salt the cell's water
// column had in the step it dried, kept while it stays dry. When the cell
// wets, its storage term starts from that water (flow/old_level.h) and so
// from that salt. The salt is kept as depth times salinity (ppt m), so that
// a held depth that grows or shrinks while the cell is dry (rain,
// evaporation) changes the salinity, not the salt. A dry cell's written
// salinity stays that of its wet neighbours, which the equations give it.
//
// The held salt follows the held water, sign included. A cell drained below
// its bed dries holding that deficit as a negative depth (flow/wetdry.cpp),
// and its salt is the same depth times its salinity: the salt its faces
// carried away beyond its water. Held at no less than nothing, that salt
// was made as the cell wetted again: its old water, below nothing, took
// salt from its neighbours without holding any (a storm shore wrote 32.8
// ppt in water of 20 ppt). When it wets, the deficit's salt over the
// deficit is its old salinity. Rain filling a deficit while the cell is dry
// leaves a salt below nothing over water: its salinity is below nothing,
// kept so (the salt is the deficit's), and written as nothing.
//
// Evaporation takes water, not salt. A wet cell whose water evaporation
// took in the step (to less than a thousandth of the step's evaporation)
// has no water left to hold its salt: the salt its old level held goes to
// sal_held and its old salinities to 0, so that its row carries only what
// its faces bring. The cell dries at the next step keeping that salt, or,
// if water reaches it first, the salt joins its water whole.
//
// A wet cell whose water ends the step at or below its bed (it passed on
// more than it held; the flow keeps such a cell wet while a neighbour's
// level stands over it) has no water for a salinity either: its row, whose
// storage and outflow then weigh its salinity by nothing or less, made the
// sweeps diverge (a storm shore on a mesh 100 m below the datum wrote
// 7e12 ppt). Its salinity is held as it was (sal_imp.cpp), and what its
// faces brought beyond that, the row's imbalance, is salt held outside its
// water, kept while it stays a deficit and joining its water whole when it
// holds water again, or kept when it dries.
//
// sal_held of any other wet cell is 0 (and not read: a file of a run that
// left it over a wetted cell's water holds no salt there): a cell's salt is
// its water's plus sal_held.

#include <algorithm>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "SAL_DATA.h"
#include "SED_DATA.h"
#include "flow/old_level.h"
#include "flow/wetdry.h"
#include "salinity/salinity.h"

using namespace SAL_DATA;

namespace {

// Evaporation took the water of a wet level: what it left is less than a
// thousandth of what it took (a run without evaporation takes none; one
// continued from an evaporating run's restart block reads that run's last
// step).
bool emptied(double depth, float taken) { return taken < 0.0f && depth <= -1.0e-3 * taken; }

// Wet, and evaporation took the water of its level in this step.
bool evaporated_dry(int i) {
  return FLOW_DATA::iwet(i) == 1 && emptied(qel::flow::level_depth(i), FLOW_DATA::hrain(i));
}

// The depth of cell i's old level over the bed the previous step's salinity
// read. The salinity step follows the step's bed change, so a moving bed
// makes it another depth than the one this step reads: a deficit of 1e-5 m
// under a bed lowered by 4e-5 m read as water, and the salt the deficit
// held outside its water (the step before decided it held some) was
// dropped as the cell refilled (-6,800 ppt m^3 in one step of a storm
// shore under rain). The step before read the bed this step's bed change
// started from.
double previous_step_depth(int i) {
  using namespace FLOW_DATA;
  const bool moved = SED_DATA::sed_on && SED_DATA::zb1.allocated();
  const float bed = moved ? SED_DATA::zb1(i) : GRID_DATA::zb(i);
  return (static_cast<double>(p1(i)) + prem1(i)) * gravinv - bed;
}

// Wet at the previous step, whose water evaporation took then: the salt it
// holds is that water's (any other wet cell's sal_held is none of its salt).
bool evaporated_dry_before(int i) {
  return FLOW_DATA::iwet1(i) == 1 && emptied(previous_step_depth(i), FLOW_DATA::hrain1(i));
}

// Wet at the previous step and holding salt outside its water then: its
// water evaporated, or was a deficit (SAL_WATER_DEFICIT at that step), as
// that step saw them.
bool held_outside_before(int i) {
  return evaporated_dry_before(i) || (FLOW_DATA::iwet1(i) == 1 && previous_step_depth(i) <= 0.0);
}

// The salt the old level of cell i held, as its time term carries it: the
// stored depth (below the bed a deficit) times the salinity, under three
// levels with the share of the content the time term conserves,
// h S + tcoef3 (h S - h_old S_old), as the water holds its share of the
// depth (flow/wetdry.cpp): a uniform salinity stays uniform. With the salt
// of the water the step's bed change displaced from under that level
// (sal_bed.cpp): the salt the previous step left.
double old_level_salt(int i, bool three_level) {
  double salt = qel::flow::stored_old_depth(i) * (double(sal_old(i)) + sal_old_rem(i));
  if (three_level) {
    const double before = qel::flow::stored_older_depth(i) * (double(sal_old2(i)) + sal_old2_rem(i));
    salt += FLOW_DATA::tcoef3 * (salt - before);
  }
  return salt + SAL_OLD_LEVEL_DISPLACED(i, three_level);
}

// The salt cell i keeps outside its water when it dries or evaporation
// takes its water: its old level's, and what it held outside its water
// already at the step before.
float kept_salt(int i, bool three_level) {
  const double before = held_outside_before(i) ? double(sal_held(i)) : 0.0;
  return static_cast<float>(before + old_level_salt(i, three_level));
}

// The old (and older) salinity of cell i set to s.
void start_from(int i, double s, bool older) {
  sal_old(i) = static_cast<float>(s);
  sal_old_rem(i) = static_cast<float>(s - sal_old(i));
  if (older) {
    sal_old2(i) = sal_old(i);
    sal_old2_rem(i) = sal_old_rem(i);
  }
}

}  // namespace

void SAL_HELD_START() {
  using FLOW_DATA::hdry;
  using FLOW_DATA::iwet;
  for (int i = 1; i <= GRID_DATA::ncells; ++i)
    sal_held(i) = iwet(i) == 0 ? static_cast<float>(double(hdry(i)) * (double(sal(i)) + sal_rem(i))) : 0.0f;
}

// A cell that wets holding its salt over a held depth (a deficit too): its
// old (and older) level starts from the held salt over the held depth, the
// history its water has, so that a uniform salinity stays uniform under
// three levels as well. Not a cell that wets holding no water (evaporation
// took it while the cell was dry and left the salt): that salt joins its
// water whole.
bool held_over_water(int i) {
  return FLOW_DATA::hdry(i) != 0.0f && FLOW_DATA::hdry1(i) != 0.0f && !evaporated_dry(i);
}

// The salt wet cell i held outside its water when the step began and its
// old levels do not carry: that of a cell that wets not holding it over a
// held depth (held_over_water), and that of a cell whose water evaporated,
// or was a deficit, at the step before.
float outside_salt(int i) {
  if (qel::flow::newly_wet(i)) return held_over_water(i) ? 0.0f : sal_held(i);
  return held_outside_before(i) ? sal_held(i) : 0.0f;
}

bool SAL_WATER_DEFICIT(int i) {
  return FLOW_DATA::iwet(i) == 1 && !evaporated_dry(i) && qel::flow::stored_depth(i) <= 0.0;
}

// The held salt that joins the water of cell i as salt, not as a salinity
// over its held depth: what it held outside its water (outside_salt). Zero
// for a cell whose water evaporation takes in this step or which is a
// deficit (they keep the salt held).
float SAL_JOINING_SALT(int i) {
  if (FLOW_DATA::iwet(i) != 1 || evaporated_dry(i) || SAL_WATER_DEFICIT(i)) return 0.0f;
  return outside_salt(i);
}

void SAL_HELD_DEFICIT(int i, double salt) { sal_held(i) = static_cast<float>(double(outside_salt(i)) + salt); }

void SAL_HELD_UPDATE() {
  using FLOW_DATA::hdry;
  using FLOW_DATA::iwet;
  using FLOW_DATA::iwet1;
  const bool older = sal_old2.allocated();
  const bool three_level = sal_reads_older_level();
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    if (iwet(i) == 0 && iwet1(i) == 1) {
      // A cell that dried keeps the salt of its old level, and what it held
      // when evaporation took its water at the step before.
      sal_held(i) = kept_salt(i, three_level);
    } else if (qel::flow::newly_wet(i)) {
      // Its held salt over its held depth, or (held over no water, or kept
      // by a cell whose water evaporates now) salt to join whole.
      start_from(i, held_over_water(i) ? double(sal_held(i)) / hdry(i) : 0.0, older);
    } else if (evaporated_dry(i)) {
      sal_held(i) = kept_salt(i, three_level);
      start_from(i, 0.0, older);
    }
  }
}

void SAL_HELD_JOINED() {
  for (int i = 1; i <= GRID_DATA::ncells; ++i)
    if (FLOW_DATA::iwet(i) == 1 && !evaporated_dry(i) && !SAL_WATER_DEFICIT(i)) sal_held(i) = 0.0f;
}
