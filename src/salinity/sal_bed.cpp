// sal_bed.cpp - the salt of the water a moving bed displaces.
//
// The sediment step moves the bed under the level the flow step left, and
// keeps that level: continuity and the water balance count levels, and
// neither sees the depth the bed took from the water or gave to it. The
// salinity step follows the bed change and reads the depths of its time
// term over the moved bed: a cell wet at the old level reads the water of
// that level less the depth the bed moved, and a cell that wets in the
// step (its old level is the depth it held dry, over no bed) reads the
// water continuity gave it over the bed before the move less that depth.
// The salt of the water the bed displaced went with that water, into no
// book: a storm shore whose sand moved made and lost up to 2.5e-5 of its
// salt in 4 h under either scheme, where a fixed bed keeps it to 1e-8.
// As the sediment step keeps the load of a column when the bed moves under
// it, the column keeps its salt: the salt of the displaced water is taken
// whole into the cell's water, whose salinity rises where the bed rose and
// falls where it fell.
//
// A cell wet at the old level: the depth the bed moved times the old
// salinity, under three levels with the share of the content the time term
// conserves (its old and older levels are both read over the moved bed). A
// cell that wets in the step: the depth the bed moved times its salinity
// at the new level, under three levels times that level's weight tcoef1.

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "SAL_DATA.h"
#include "SED_DATA.h"
#include "salinity/salinity.h"

using namespace SAL_DATA;

namespace {

// How far the step's bed change moved the bed of cell i, m (up positive):
// none in a run without a moving bed.
double bed_moved(int i) {
  if (!(SED_DATA::sed_on && SED_DATA::zb1.allocated())) return 0.0;
  return double(GRID_DATA::zb(i)) - SED_DATA::zb1(i);
}

}  // namespace

double SAL_OLD_LEVEL_DISPLACED(int i, bool three_level) {
  if (FLOW_DATA::iwet1(i) != 1) return 0.0;
  const double moved = bed_moved(i);
  if (moved == 0.0) return 0.0;
  const double s = double(sal_old(i)) + sal_old_rem(i);
  if (!three_level) return moved * s;
  return moved * (s + FLOW_DATA::tcoef3 * (s - (double(sal_old2(i)) + sal_old2_rem(i))));
}

float SAL_DISPLACED_SALT(int i, float s, bool two_level) {
  if (FLOW_DATA::iwet(i) != 1) return 0.0f;
  if (FLOW_DATA::iwet1(i) == 1) return static_cast<float>(SAL_OLD_LEVEL_DISPLACED(i, sal_reads_older_level()));
  const double moved = bed_moved(i);
  if (moved == 0.0) return 0.0f;
  return static_cast<float>(moved * (two_level ? 1.0 : double(FLOW_DATA::tcoef1)) * s);
}
