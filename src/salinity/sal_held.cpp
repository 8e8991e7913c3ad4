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
// leaves a salt below nothing over water, which the bound below hands to
// the cells around it.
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
// level stands over it), or began it there, has no water for a salinity
// either: its row, whose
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
#include <cmath>
#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "SAL_DATA.h"
#include "SED_DATA.h"
#include "flow/old_level.h"
#include "flow/wetdry.h"
#include "salinity/salinity.h"
#include "structures/structures.h"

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

// The weight of the new level's salt in what the step's time term keeps:
// tcoef1 in a step taken on three levels (the content it conserves is
// tcoef1 h S - tcoef3 h_old S_old), 1 in a step on two.
double new_level_weight() {
  const bool two_level = FLOW_DATA::tscheme == 1 || !sal_old2.allocated();
  return two_level ? 1.0 : double(FLOW_DATA::tcoef1);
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

bool SAL_HELD_ROW(int i) {
  if (SAL_WATER_DEFICIT(i)) return true;
  return FLOW_DATA::iwet(i) == 1 && !evaporated_dry(i) && qel::flow::stored_old_depth(i) <= 0.0;
}

void SAL_HELD_DEFICIT(int i, double salt) {
  if (SAL_WATER_DEFICIT(i)) {
    sal_held(i) = static_cast<float>(double(outside_salt(i)) + salt);
    return;
  }
  // Water again: the imbalance joins it (with what the cell held outside
  // its water, which its row took in, SAL_JOINING_SALT), weighed as the
  // time term weighs the new level.
  const double s = double(sal(i)) + sal_rem(i) + salt / (new_level_weight() * qel::flow::stored_depth(i));
  sal(i) = static_cast<float>(s);
  sal_rem(i) = static_cast<float>(s - sal(i));
  sal_held(i) = 0.0f;
}

void SAL_HELD_UPDATE() {
  using FLOW_DATA::hdry;
  using FLOW_DATA::iwet;
  using FLOW_DATA::iwet1;
  const bool older = sal_old2.allocated();
  const bool three_level = sal_reads_older_level();
  // The bound of the salt cells hold starts from the water the first step
  // starts from (SAL_HELD_BOUND): the salinity of the cells wet then, and of
  // the dry ones holding a film. A dry cell holding no water has a
  // salinity no water carries (a scatter point's on land, 34.67 ppt at a
  // lagoon's end where its wet water held 30.006, which the bound let the
  // redistribution fill its neighbours up to).
  if (sal_bound < 0.0f) {
    sal_bound = 0.0f;
    for (int i = 1; i <= GRID_DATA::ncells; ++i)
      if (iwet1(i) == 1 || FLOW_DATA::hdry1(i) > 0.0f) sal_bound = std::max(sal_bound, sal(i));
  }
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

// ---- The bound of the salt a cell holds ----
//
// A cell's salinity stays within [0, sal_bound], its water's held salt over
// its held water included: between nothing and sal_bound times its water,
// and for a deficit (water below nothing) between sal_bound times the
// deficit and nothing. Rain beyond evaporation concentrates nothing, so no
// water may grow saltier than the saltiest water at the start or an input
// brings. The held salt broke it:
// a deficit holds the salt its faces carried away beyond its water at its
// own salinity, and takes in whatever salinity refills it, so that a
// deficit of 0.6 m at 10 ppt refilled at 30 ppt held 20 ppt m over no
// water, which joined whole the 7 mm the cell then held (1009 ppt in a
// closed lagoon of triangles, 95 ppt written beside it where the inputs
// brought 34.67); a deficit that rain filled held its salt below nothing
// over water (-316 ppt as it wetted). The neighbours hold the rest of that
// salt: the water the deficit passed on beyond its own, or the refilling
// water's. So after each step's sweeps the salt of every cell holding
// salt over held water (dry, or a deficit), or wet from it in the step (it
// wetted, or took the salt it held outside its water), that lies outside
// its bound goes to its neighbours within their room to theirs: first the
// cells across its faces, by their room, then the cells beyond them, ring
// by ring. Salt that no cell has room for stays (it is never dropped). The
// salt of a column evaporation emptied is left alone. Everything else is
// the solve's: a wet cell's salinity, a mix of its old one and its
// neighbours', stays within its inputs (the moving bed's allowance aside,
// sal_bed.cpp). One thread, in cell order: the cells are few and the
// result does not depend on the team.

namespace {

// The relative round-off within which a cell's salt counts as within its bound.
constexpr double round_off = 1.0e-6;

qel::Array1<int> bound_seen;       // the search that last reached a cell
std::vector<int> bound_ring, bound_next;
int bound_search = 0;

// The area whose water holds cell i's salt, m^2.
double salt_area(int i) { return double(GRID_DATA::areap(i)) * STRUCT_WATER_SHARE(i); }

// A wet cell whose salinity is its water's alone (no salt held outside it).
bool plain_wet(int i) {
  return FLOW_DATA::iwet(i) == 1 && !evaporated_dry(i) && !SAL_WATER_DEFICIT(i);
}

// The water of cell i at the new level (m, a deficit below 0) and the salt
// it holds (ppt m): a plain wet cell's water times its salinity (weighed by
// water_weight); a deficit's with the salt held outside it; a dry cell's
// held salt over its held depth.
double held_water(int i) { return qel::flow::stored_depth(i); }

// The weight of cell i's water in the salt add_salt moves: a plain wet
// cell's salt is its new level's share of what the time term keeps
// (new_level_weight), held salt is salt as it stands. The salt above the
// bound and the room below it are measured in that share, so that the salt
// taken from a cell or given to it moves its salinity to the bound, not a
// share of the way: under three levels, where a cell took salt from its
// new level's weight of 1.5 while its excess was measured on its water
// alone, a cell that wetted from dry land beside the sea at 32 ppt kept a
// third of its excess (36.5 ppt in the state, 32.2 written).
double water_weight(int i) { return plain_wet(i) ? new_level_weight() : 1.0; }

double held_salt(int i) {
  if (FLOW_DATA::iwet(i) == 0) return sal_held(i);
  const double water = held_water(i) * (double(sal(i)) + sal_rem(i));
  return plain_wet(i) ? water_weight(i) * water : water + sal_held(i);
}

// The bounds of the salt cell i may hold, ppt m.
double salt_floor(int i) { return std::min(0.0, double(sal_bound) * water_weight(i) * held_water(i)); }
double salt_ceiling(int i) { return std::max(0.0, double(sal_bound) * water_weight(i) * held_water(i)); }

// Salt (ppt m^3) added to cell i: to a plain wet cell's salinity (with what
// lies below its last digit), else to what it holds outside its water.
// Returns what was added, the held salt being single precision.
double add_salt(int i, double amount) {
  const double per_area = amount / salt_area(i);
  if (plain_wet(i)) {
    const double s = double(sal(i)) + sal_rem(i) + per_area / (new_level_weight() * held_water(i));
    sal(i) = static_cast<float>(s);
    sal_rem(i) = static_cast<float>(s - sal(i));
    return amount;
  }
  const float before = sal_held(i);
  sal_held(i) = static_cast<float>(double(before) + per_area);
  return (double(sal_held(i)) - before) * salt_area(i);
}

// Cell i holds salt over held water, or took its start from it this step.
bool holds_held_salt(int i) {
  using FLOW_DATA::iwet;
  if (iwet(i) == 0) return FLOW_DATA::hdry(i) != 0.0f;  // not salt evaporation left over no water
  if (SAL_WATER_DEFICIT(i)) return true;
  if (evaporated_dry(i)) return false;
  return qel::flow::newly_wet(i) || held_outside_before(i);
}

// A cell that may take salt from another: active, and not a column whose
// water evaporation took (its salt is left as evaporation left it).
bool takes_salt(int i) { return i <= GRID_DATA::ncells && !evaporated_dry(i); }

// Room of cell i for salt of the sign of `excess` (ppt m^3, not below 0).
double room(int i, double excess) {
  const double salt = held_salt(i);
  const double r = excess > 0.0 ? salt_ceiling(i) - salt : salt - salt_floor(i);
  return std::max(r, 0.0) * salt_area(i);
}

// The next ring: the cells across the faces of the ring's cells not yet
// reached by this search.
void next_ring() {
  bound_next.clear();
  for (const int c : bound_ring)
    for (int k = 1; k <= GRID_DATA::ncface(c); ++k) {
      const int nb = GRID_DATA::cell2cell(k, c);
      if (!takes_salt(nb) || bound_seen(nb) == bound_search) continue;
      bound_seen(nb) = bound_search;
      bound_next.push_back(nb);
    }
  bound_ring.swap(bound_next);
}

// Gives `excess` (ppt m^3; negative: salt taken) from cell i to the cells
// around it within their room, ring by ring; returns what none took.
double spread(int i, double excess) {
  ++bound_search;
  bound_seen(i) = bound_search;
  bound_ring.assign(1, i);
  next_ring();
  while (!bound_ring.empty() && excess != 0.0) {
    double total = 0.0;
    for (const int c : bound_ring) total += room(c, excess);
    if (total > 0.0) {
      const double share = std::min(1.0, std::abs(excess) / total);
      double given = 0.0;
      for (const int c : bound_ring) {
        const double r = room(c, excess);
        if (r > 0.0) given += add_salt(c, std::copysign(r * share, excess));
      }
      excess -= given;
      if (share < 1.0) break;
    }
    next_ring();
  }
  return excess;
}

}  // namespace

void SAL_HELD_BOUND_INIT() {
  bound_seen.allocate(GRID_DATA::ncellsd);
  bound_seen.fill(0);
  bound_search = 0;
  bound_ring.reserve(static_cast<size_t>(GRID_DATA::ncells));
  bound_next.reserve(static_cast<size_t>(GRID_DATA::ncells));
  sal_bound = -1.0f;
}

void SAL_HELD_BOUND() {
  const int n = GRID_DATA::ncells;
  // The bound: the start's water, every boundary's value, and a column
  // that evaporation beyond rain concentrated while it kept its water.
  for (int b = 1; b <= nsal_bnd; ++b) sal_bound = std::max(sal_bound, sal_bnd(b).val);
  for (int i = 1; i <= n; ++i)
    if (FLOW_DATA::hrain(i) < 0.0f && plain_wet(i) && !holds_held_salt(i)) sal_bound = std::max(sal_bound, sal(i));
  for (int i = 1; i <= n; ++i) {
    if (!holds_held_salt(i)) continue;
    // Within the bound to the round-off of single precision (held salt and
    // held depth each keep about seven digits): moved, that noise would
    // carry a uniform salinity off its value in the shallow cells taking it.
    const double salt = held_salt(i);
    const double noise = round_off * double(sal_bound) * std::fabs(water_weight(i) * held_water(i));
    if (salt >= salt_floor(i) - noise && salt <= salt_ceiling(i) + noise) continue;
    const double kept = std::clamp(salt, salt_floor(i), salt_ceiling(i));
    const double excess = (salt - kept) * salt_area(i);
    const double left = spread(i, excess);
    add_salt(i, left - excess);
  }
}
