// sediment_balance.cpp - the global sediment balance of a step and of the
// run so far, in m^3 of grains.
//
// Sediment that leaves the bed must be found in the water column or must have
// left through the open boundaries:
//
//   bed change + storage change + net efflux = 0,
//
// with the bed change (zb change) x solid_frac x area, the storage
// h Ctk / btk x area / rhosed over the wet cells (Ctk / btk is the depth-mean
// concentration of the total load; the storage change uses the time
// differencing of the concentration equation) and the efflux the boundary
// cell's current and depth times the ghost cell's concentration through each
// open-boundary face, outflow positive.
//
// The cumulative balance runs from the first step that computes it: the
// storage counts as its change since the start of that step, and the efflux
// is summed from that step on (sed_efflux_cum, kept for a restart with the
// start storage sed_bal_store0). A steady suspended load then balances.
//
// The percent errors divide each balance by the sum of the magnitudes of its
// terms (at least 1e-25): a storage that falls as the sediment settles onto
// the bed counts by its size, not against the deposition.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "BND_DATA.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "SED_DATA.h"
#include "base/messages.h"
#include "base/text_format.h"
#include "sediment/sediment.h"
#include "sediment/sediment_step.h"

using namespace SED_DATA;

namespace {

// Volumes of one balance: storage, net efflux, erosion (<= 0), deposition.
struct Volumes {
  double storage = 0.0, efflux = 0.0, erosion = 0.0, deposition = 0.0;
  double balance(double bed) const { return bed + storage + efflux; }
  double percent_error(double bed) const {
    const double scale = std::fabs(storage) - erosion + deposition + std::fabs(efflux);
    return 100.0 * balance(bed) / std::max(scale, 1.0e-25);
  }
};

void add_bed(double volume, Volumes& v, double& total) {
  total += volume;
  if (volume <= 0.0) {
    v.erosion += volume;
  } else {
    v.deposition += volume;
  }
}

// Sediment held in the water column of a cell per unit of wet area: sum over
// the classes of h Ctk / btk at one time level.
double column_load(int i, const qel::Array1<float>& h, const qel::Array2<float>& c, const qel::Array2<float>& b) {
  double load = 0.0;
  for (int k = 1; k <= nsed; ++k) load += h(i) * c(i, k) / b(i, k);
  return load;
}

// Net volume of grains leaving through the open boundaries in this step.
double boundary_efflux() {
  using namespace GRID_DATA;
  double q = 0.0;
  for (int s = 1; s <= BND_DATA::n_open_bnd; ++s) {
    const open_bnd_rec& str = BND_DATA::open_bnd(s);
    for (int j = 1; j <= str.nbcells; ++j) {
      const int c = str.cells(j), f = str.faces(j);
      const int g = cell2cell(f, c);
      double conc = 0.0;
      for (int k = 1; k <= nsed; ++k) conc += Ctk(g, k);
      const double un = fnx(f, c) * FLOW_DATA::u(c) + fny(f, c) * FLOW_DATA::v(c);
      q += double(FLOW_DATA::dt) * ds(f, c) * FLOW_DATA::h(c) * un * conc / rho_sed;
    }
  }
  return q;
}

std::string balance_line(std::string_view label, const Volumes& v, double bed) {
  std::string line(label);
  for (double x : {v.storage, v.efflux, v.erosion, v.deposition, v.balance(bed)})
    line += " " + qel::text::fmt_e(x, 10, 3, 1);
  return line;
}

}  // namespace

void SEDIMENT_BALANCE() {
  using namespace FLOW_DATA;
  const int ncells = GRID_DATA::ncells;
  Volumes step, cum;
  double bed_step = 0.0, bed_cum = 0.0;
  double store = 0.0, store_start = 0.0;
  for (int i = 1; i <= ncells; ++i) {
    const double area = GRID_DATA::areap(i);
    add_bed(BED_CHANGE_SINCE_START(i) * solid_frac * area, cum, bed_cum);
    add_bed(double(dzb(i)) * solid_frac * area, step, bed_step);
    if (iwet(i) == 0) continue;
    const double f = area / rho_sed;
    const double now = column_load(i, h, Ctk, btk);
    const double before = column_load(i, h1, Ctk1, btk1);
    store += f * now;
    store_start += f * before;
    if (tscheme == 1) {
      step.storage += f * (now - before);
    } else {
      step.storage += f * (wt_new * now - wt_old * before + wt_older * column_load(i, h2, ctk2, btk2));
    }
  }
  if (!sed_bal_started) {
    sed_bal_started = true;
    sed_bal_store0 = store_start;
  }
  step.efflux = boundary_efflux();
  sed_efflux_cum = static_cast<float>(sed_efflux_cum + step.efflux);
  cum.storage = store - sed_bal_store0;
  cum.efflux = sed_efflux_cum;

  using qel::text::fmt_e;
  qel::write_summary({" Sediment Balance Volumes, cu m",
                      "              Storage, Net Efflux, Erosion, Deposition, Balance    ",
                      balance_line(" Current   ", step, bed_step), balance_line(" Cumulative", cum, bed_cum),
                      " Current Sediment Percent Mass Error:  " + fmt_e(step.percent_error(bed_step), 10, 3, 1),
                      " Cumulative Sediment Percent Mass Error:  " + fmt_e(cum.percent_error(bed_cum), 10, 3, 1)});
}
