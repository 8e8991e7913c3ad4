// face_values.cpp - the face values of a flow state: the face refresh of
// every outer iteration, the set-up of a new state, and the volume residual
// of each cell for output.
#include <algorithm>
#include <cmath>

#include "DER_LIB.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "INTERP_LIB.h"
#include "MET_DATA.h"
#include "STRUCT_DATA.h"
#include "flow/flow_parallel.h"
#include "flow/flow_step.h"
#include "flow/old_level.h"
#include "flow/step_faces.h"
#include "grid/face_interp.h"
#include "met/wind_field.h"
#include "numerics/der_grad.h"

namespace {

// The cell pressures less the reference (ghosts included), kept between calls.
qel::Array1<float> p_rel;

// The driving pressure's cells and faces of the last face_pressures, where
// the atmosphere's gradient is formed with the level's (null elsewhere).
qel::met::DrivingFaces driving;

// Per face (k, i), 1 where the face may take a form of its own in the
// refresh (decide_face_forms), 0 where it takes the interpolated level;
// per cell, 1 where any of its faces may.
qel::Array2<unsigned char> face_form;
qel::Array1<unsigned char> cell_form;

// Per cell, 1 where a resistance structure's drag may stand (decide_face_forms).
qel::Array1<unsigned char> drag;

// Whether a polygon cell's face level is reconstructed from its one wet
// side anywhere on the grid (the skewness correction on a mesh): elsewhere
// every face's remainder is the mean (face_remainder).
bool one_sided_faces = false;

// The face depth between cells i and n, given its depth below the
// interpolated face level. Where the lower of the two levels stands no
// higher than the higher of the two beds (water falls from one cell into
// the other, over a crest edge or down a step), the mean of the two levels
// says nothing of the water over the face: the face carries the water of
// the higher cell, its depth above its own bed or the face bed, whichever
// is higher, so that a cell passes on no more than it holds. Which cell
// is the higher passes from the one to the other in proportion while their
// levels stand within a drying depth of each other (both sides form the
// same depth, in either order): taken from whichever level stood higher,
// a face between a cell a few centimetres deep over a bed step and a deep
// one beside it at nearly its level took the deep cell's depth in one outer
// iteration and the shallow cell's in the next, as the two levels passed
// each other by millimetres; the iterations cycled between the two
// conveyances, their pressure norm standing still from the tenth on at a
// share of the step, and a storm's low water over the flats of a bay on a
// mesh halved its step from 300 to 2.3 s and ended as divergent. While the
// lower level rises through the drying depth over that bed the face passes
// from the one depth to the other in proportion: a face that jumped between
// them as a thin sheet over a crest rose and fell by a fraction of a
// millimetre changed its conveyance several times over between the outer
// iterations, which then circled without converging however short the
// step. Under both schemes: a cell that dries holds its three-level share,
// less than its water while it drains, and where cells of a dam break down
// land that falls half a metre per cell dried just before a step taken on
// two levels, that step kept the shortfall (3e-5 of the water) until it
// started from the sum the time term kept (old_level.h). Both sides of a
// face form the same depth. `li` and `zi` are cell i's level (with its
// remainder) and bed, formed once for all its faces.
inline float overfall_depth(double li, double zi, int n, float face_bed, float interpolated) {
  using namespace FLOW_DATA;
  if (n < 1 || n > GRID_DATA::ncells) return interpolated;
  const double ln = (double(p(n)) + prem(n)) * gravinv;
  const double zn = GRID_DATA::zb(n);
  if (std::min(li, ln) >= std::max(zi, zn) + drydep) return interpolated;
  const double low = std::min(li, ln) - std::max(zi, zn);
  // The higher cell's water, its share passing to the other's while the
  // levels stand within a drying depth of each other.
  const double top = std::max(li, ln);
  const double from_i = top - std::max(zi, double(face_bed));
  const double from_n = top - std::max(zn, double(face_bed));
  const double lead = (li - ln) / drydep;
  double depth = lead >= 1.0    ? from_i
                 : lead <= -1.0 ? from_n
                                : 0.5 * (from_i + from_n) + 0.5 * lead * (from_i - from_n);
  if (low > 0.0) depth += low / drydep * (double(interpolated) - depth);
  return static_cast<float>(depth);
}

// The level at face k of cell i, toward n, that cell i's pressure gradient
// takes where the face takes the face-momentum form (step_faces.h), given
// the face level `pf` as interpolated and `free` the face's share of a free
// fall (all relative to the reference, as the face values). The form sets
// the face's flux through two half cells in series, and its level step falls
// across them in proportion to their resistances, the inverses of their
// conductances h^2 dpcoef (`series_level_share`): near the deep cell's level
// at a depth step, nearly all of it across the drag's half beside a
// structure. The interpolated level put the face half way.
// - At a depth step (not over a whole fall) the shallow cell saw too weak a
//   gradient, and a long wave coming off a shelf was reflected 5 to 8 % short.
// - Where a resistance structure's drag stands in n and not in i (a rubble
//   mound, a method-2 gate or weir), and no fall acts, the interpolated level
//   handed the free cell half the structure's fall, a push no drag held back:
//   across a channel the first cell past the drag ran several times faster
//   than its faces passed (0.45 m/s where 0.06 crossed at a step of 600 s),
//   and its momentum went on downstream as a jet with reverse flow beside
//   it, which the discharges then carried (none at 30 s, a jet from 120 s).
//   The drag's own cell keeps the interpolated level: its drag is reckoned
//   on its velocity, and taking the split there too put the whole fall of
//   both its faces into a weir's crest cell and cut the flows it and a gate
//   pass by 4 to 18 %.
// Shared as the face-momentum form shares the face, wholly where it stands
// wholly: the form's share at the face (0 where the interpolated level
// stands) and the share of the step from i to n that falls between i and
// the face. Whatever drives the face takes that one form: under a pressure
// field the driving pressure (the level with its remainder, and the
// atmosphere's head) takes its series level on its own cell values, so that
// where it stands at one value, at the inverse barometer, its face stands
// there too, steps and shores included. (The level's series level beside
// the atmosphere's interpolated face, or its plain gradient on a grid, left
// a basin started at -P/(rho g) a force wherever the bed stepped: an
// odd-even mode of 6.7e-2 m/s along the rows of a mesh of quads over a
// shelf, 0.10 m/s on triangles, and on a grid a force with a curl along
// the shore, 6.5e-4 m/s after 12 h and growing.)
struct SeriesFace {
  float share = 0.0f;
  float toward = 0.0f;
};
SeriesFace series_face(int i, int n, int k, float free) {
  using namespace FLOW_DATA;
  if (n < 1 || n > GRID_DATA::ncells) return {};
  if (qel::flow::structure_drag(i, n)) {
    if (free > 0.0f || STRUCT_DATA::sp_struct(i) > 0.0f) return {};
  } else if (!(free < 1.0f)) {
    return {};
  }
  const float share = qel::flow::contrast_shares(i, n).momentum;
  if (!(share > 0.0f)) return {};
  return {share, qel::flow::series_level_share(i, n, INTERP_LIB::fintp(k, i))};
}

// The face value `pf` of a head that stands at `pc` in i and steps by
// `step` from i to n, moved to the series level by the form's share.
inline float series_face_level(const SeriesFace& s, float pf, float pc, float step) {
  return pf + s.share * (pc + s.toward * step - pf);
}

}  // namespace

namespace qel::flow {

// The reference is 9.81 times the whole metre nearest the middle of the
// wet cells' levels: 0 near the datum (the face values are then those of p
// itself), and near the water anywhere else, so that p - pk_ref carries
// the digits of the level. The extremes are exact in any order, so the
// reference does not depend on the thread count.
void face_pressures(const qel::Array1<float>* gradx, const qel::Array1<float>* grady) {
  using namespace FLOW_DATA;
  const int ncells = GRID_DATA::ncells;
  const int ncellsd = GRID_DATA::ncellsd;
  float lo = 1.0e30f, hi = -1.0e30f;
#pragma omp parallel for schedule(static) reduction(min : lo) reduction(max : hi) if (qel::flow::in_parallel(ncells))
  for (int i = 1; i <= ncells; ++i) {
    if (iwet(i) != 1) continue;
    lo = std::min(lo, p(i));
    hi = std::max(hi, p(i));
  }
  pk_ref = lo <= hi ? 9.81f * std::round(0.5f * (lo + hi) * gravinv) : 0.0f;
  if (!p_rel.allocated() || p_rel.size() != ncellsd) p_rel.allocate(ncellsd);
  const float ref = pk_ref;
#pragma omp parallel for schedule(static) if (qel::flow::in_parallel(ncells))
  for (int i = 1; i <= ncellsd; ++i) p_rel(i) = p(i) - ref;
  qel::linear_face_values(p_rel, 1, gradx, grady, pk);
  // The driving pressure's faces with the level's, carried as the level's
  // are: the face refresh forms the atmosphere's gradient from them.
  driving = ATMOSPHERIC_DRIVING_FACES(p_rel, gradx != nullptr && grady != nullptr);
}

// The remainder below p's last digit at the face between cell i and its
// neighbour n: their mean, save where the face's level is reconstructed
// from one wet side (a polygon cell whose skewed faces are corrected,
// beside a wall's ghost or a dry neighbour, takes its own level and
// gradient there): then the remainder is that side's own, as the level
// is. Half a wet triangle's remainder at its wall faces was a step no
// level made: 100 m below the datum, where p's last digit is 6e-5
// m^2/s^2, a push of up to 6e-8 m/s^2 on every wall cell, which drove a
// closed basin of triangles under 1 mm/h of rain to 4.5e-4 m/s in 12 h.
// A simple cell's face toward a wall or a dry cell takes the cell's p
// without its gradient and keeps the mean: there it leaves a basin still
// (at -100 m to 8e-8 m/s after 12 h of rain), and the wall cell's own
// remainder in its place left a level step in a basin of squares a closed
// circulation of 5e-6 m^3/s through a face after four hours.
inline float face_remainder(int i, int n) {
  using namespace FLOW_DATA;
  if (!one_sided_faces) return 0.5f * (prem(i) + prem(n));
  const bool reconstructed = i <= GRID_DATA::ncellpoly || n <= GRID_DATA::ncellpoly;
  const bool wet_i = iwet(i) == 1, wet_n = iwet(n) == 1;
  if (reconstructed && wet_i && !wet_n) return prem(i);
  if (reconstructed && wet_n && !wet_i) return prem(n);
  return 0.5f * (prem(i) + prem(n));
}

void decide_face_forms() {
  using namespace GRID_DATA;
  const int n = ncells;
  if (!face_form.allocated() || face_form.size(1) != nmaxfaces || face_form.size(2) != n)
    face_form.allocate(nmaxfaces, n);
  one_sided_faces = FLOW_DATA::skew_corr && ncellpoly > 0;
  // The cells a resistance structure's drag may stand in: those of a gate,
  // a weir or a rubble mound and every cell beside them.
  const bool structures = STRUCT_DATA::sp_struct.allocated();
  if (structures) {
    using namespace STRUCT_DATA;
    if (!drag.allocated() || drag.size() != ncellsd) drag.allocate(ncellsd);
    drag.fill(0);
    auto mark = [&](int c) {
      drag(c) = 1;
      for (int k = 1; k <= ncface(c); ++k) drag(cell2cell(k, c)) = 1;
    };
    if (ntg > 0)
      for (int j = 1; j <= tg_ptr(ntg); ++j) mark(tg_cell(j));
    if (nwr > 0)
      for (int j = 1; j <= wr_ptr(nwr); ++j) mark(wr_cell(j));
    if (nrm > 0)
      for (int j = 1; j <= rm_ptr(nrm); ++j) mark(rm_cell(j));
  }
  if (!cell_form.allocated() || cell_form.size() != n) cell_form.allocate(n);
#pragma omp parallel for schedule(static) if (qel::flow::in_parallel(n))
  for (int i = 1; i <= n; ++i) {
    const int nf = ncface(i);
    const int* nbr = &cell2cell(1, i);
    unsigned char* form_i = &face_form(1, i);
    const float zi = zb(i);
    const bool drag_i = structures && drag(i) != 0;
    unsigned char any = 0;
    for (int k = 0; k < nf; ++k) {
      const int nb = nbr[k];
      const bool interior = nb >= 1 && nb <= n;
      form_i[k] = interior && (zi != zb(nb) || drag_i || (structures && drag(nb) != 0)) ? 1 : 0;
      any |= form_i[k];
    }
    cell_form(i) = any;
  }
}

}  // namespace qel::flow

namespace {

// The face depths of cell i and its Gauss gradients, the level's and under
// a pressure field the driving pressure's (FLOW_FACE_REFRESH). `Plain`: no
// face of the cell takes a form of its own, no pressure field drives it and
// every face's remainder is the mean, the cells of a flat bed, which pay
// nothing for the forms.
template <bool Plain>
inline void refresh_cell(int i, float ref, const qel::met::DrivingFaces& driving_now) {
  using namespace FLOW_DATA;
  using namespace GRID_DATA;
  const qel::Array1<float>* driving_cells = driving_now.cells;
  const qel::Array2<float>* driving_faces = Plain ? nullptr : driving_now.faces;
  float gx = 0.0f, gy = 0.0f, rx = 0.0f, ry = 0.0f, qx = 0.0f, qy = 0.0f;
  // The cell's face columns through plain pointers (a column is contiguous).
  const int nf = ncface(i);
  if (nf > 0) {
    const float* pk_i = &pk(1, i);
    const float* zbk_i = &zbk(1, i);
    const float* dsx_i = &dsx(1, i);
    const float* dsy_i = &dsy(1, i);
    const int* nbr = &cell2cell(1, i);
    const unsigned char* form_i = &face_form(1, i);
    float* hk_i = &hk(1, i);
    const float pc = p(i) - ref;
    const double li = (double(p(i)) + prem(i)) * gravinv, zi = zb(i);
    for (int k = 0; k < nf; ++k) {
      hk_i[k] = std::max(mindep, overfall_depth(li, zi, nbr[k], zbk_i[k],
                                                static_cast<float>((double(pk_i[k]) + ref) * gravinv - zbk_i[k])));
      float pf = pk_i[k];
      if constexpr (Plain) {
        gx += (pf - pc) * dsx_i[k];
        gy += (pf - pc) * dsy_i[k];
        const float rk = 0.5f * (prem(i) + prem(nbr[k]));
        rx += rk * dsx_i[k];
        ry += rk * dsy_i[k];
        continue;
      }
      SeriesFace series;
      if (form_i[k] != 0) {
        // Over a free fall the upper cell sees the edge's level at the
        // face, the lower its own (step_faces.h).
        const qel::flow::Fall fall = qel::flow::fall_face(i, nbr[k]);
        if (fall.free > 0.0f) pf += fall.free * ((fall.upper == i ? pc - qel::flow::fall_to_edge(fall) : pc) - pf);
        series = series_face(i, nbr[k], k + 1, fall.free);
      }
      const float pfall = pf;
      if (series.share > 0.0f) pf = series_face_level(series, pf, pc, p(nbr[k]) - p(i));
      gx += (pf - pc) * dsx_i[k];
      gy += (pf - pc) * dsy_i[k];
      if (driving_faces != nullptr) {
        // The driving pressure takes the fall's level as the level does,
        // and the series level on its own cell values: at rest, where it
        // stands at one value, its face stands there too, however the
        // level and the atmosphere's head step across the face.
        const float qc = (*driving_cells)(i);
        float qf = (*driving_faces)(k + 1, i) + (pfall - pk_i[k]);
        if (series.share > 0.0f) qf = series_face_level(series, qf, qc, (*driving_cells)(nbr[k]) - qc);
        qx += (qf - qc) * dsx_i[k];
        qy += (qf - qc) * dsy_i[k];
      }
      const float rk = qel::flow::face_remainder(i, nbr[k]);
      rx += rk * dsx_i[k];
      ry += rk * dsy_i[k];
    }
  }
  dpx(i) = (gx + rx) / areap(i);
  dpy(i) = (gy + ry) / areap(i);
  if (driving_faces != nullptr) {
    MET_DATA::dpatmx(i) = rho_water * (qx / areap(i) - dpx(i));
    MET_DATA::dpatmy(i) = rho_water * (qy / areap(i) - dpy(i));
  }
}

}  // namespace

void FLOW_FACE_REFRESH() {
  using namespace FLOW_DATA;
  using namespace GRID_DATA;
  // Face depth: the face level less the face bed, at least mindep. Pressure
  // gradient: the face sum of p ds n over the cell area (Gauss), which
  // balances the face pressures that move the water, each face taken as its
  // step from the cell's own p (the sum of the face vectors is zero, and the
  // steps keep the digits a sum of whole pressures would lose), plus that of
  // the remainders below p's last digit (their face mean), summed apart so
  // that their digits survive: the face fluxes step across each face by
  // p + prem, and a momentum that saw p alone would be driven by the
  // difference, a closed circulation that no continuity removes.
  // Under a pressure field the driving gradient is summed alike from the
  // driving pressure's own faces (the whole level, remainders included, and
  // the atmosphere's over the water density, which at rest stand at one
  // value), with the fall's level and the series level of the level's, and
  // the atmosphere's gradient is the driving one less the level's: two
  // gradients summed from their own faces, each rounded near the level's
  // digits, left their difference in every cell at rest, a force of 1e-9
  // m/s^2 that a polygon's own velocity took up; the remainders summed
  // apart met the walls at half their value (ATMOSPHERIC_DRIVING_FACES).
  // On every grid: where the bed steps, the level's face takes its series
  // level, and a gradient of the atmosphere's own faces did not follow it.
  // The faces' forms are decided with each step's beds (decide_face_forms);
  // a refresh on a grid they were not decided for decides them first.
  if (!face_form.allocated() || face_form.size(1) != nmaxfaces || face_form.size(2) != ncells ||
      !cell_form.allocated() || cell_form.size() != ncells)
    qel::flow::decide_face_forms();
  const float ref = pk_ref;
  const qel::met::DrivingFaces driving_now = driving;
  const bool general = driving_now.faces != nullptr || one_sided_faces;
#pragma omp parallel for schedule(static) if (qel::flow::in_parallel(ncells))
  for (int i = 1; i <= ncells; ++i) {
    if (!general && cell_form(i) == 0) {
      refresh_cell<true>(i, ref, driving_now);
    } else {
      refresh_cell<false>(i, ref, driving_now);
    }
  }
}

void FLOW_GRAD_INTERP() {
  using namespace FLOW_DATA;
  qel::flow::decide_face_forms();
  DER_GRADVEC_EVAL(DER_LIB::der_op_wet, DER_LIB::ilimiter, u, v, dux, duy, dvx, dvy);
  if (DER_LIB::ilimiter > 0) DER_LIMIT(p, DER_LIB::ilimiter, dpx, dpy);
  qel::flow::face_pressures(&dpx, &dpy);
  FLOW_FACE_REFRESH();
}

void FLOW_VOLRES(qel::Array1<float>& res) {
  using namespace FLOW_DATA;
  using namespace GRID_DATA;
  const bool two_level = tscheme == 1;
#pragma omp parallel for schedule(static) if (qel::flow::in_parallel(ncells))
  for (int i = 1; i <= ncells; ++i) {
    float out = 0.0f;
    for (int k = 1; k <= ncface(i); ++k) out += flux(k, i);
    // The storage change as continuity forms it, from the level change with
    // the remainders: a difference of two depths far from the datum would
    // keep only the digits the datum leaves them.
    res(i) = qel::flow::storage_change(i, two_level) * areap(i) + dt * out;
    // Less the rain and evaporation of the step, where the cell stored it:
    // in a wet level, the depth it took; in a cell dry at both levels, all
    // its held depth changed by.
    if (MET_DATA::rainevap_on) {
      const bool still_dry = iwet(i) != 1 && iwet1(i) == 0;
      res(i) = res(i) - areap(i) * (still_dry ? qel::flow::depth_rise(i) : qel::flow::level_rain(i));
    }
  }
}
