// momentum.cpp - the U and V momentum equations of the implicit flow step.
//
// For a cell of area A, depth h and velocity (u, v), with p = 9.81 x water
// level, the depth-integrated momentum balance discretised in time is
//   A (h u - h1 u1)/dt = A (f v h - h dp/dx) - Cd |U| A u
//                        + sum over faces of convection and diffusion + forcing
// (three-level form: A (tcoef1 h u - tcoef2 h1 u1 + tcoef3 h2 u2)/dt, whose
// new-level part enters through the continuity equation). The old levels and
// the forcing of the step are gathered once per step; the terms that follow
// the iterate are rebuilt every outer iteration.
#include "flow/momentum.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "FLOW_DATA.h"
#include "FRIC_DATA.h"
#include "GRID_DATA.h"
#include "MET_DATA.h"
#include "STEER_DATA.h"
#include "WAVE_FIELD_DATA.h"
#include "flow/face_range.h"
#include "flow/flow_parallel.h"
#include "flow/old_level.h"
#include "flow/pressure_correction.h"

namespace {

// Waves act on the flow only in the coupled run modes.
bool waves_coupled() { return STEER_DATA::run_mode >= 3; }

inline bool same_bits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

// The diffusive share of the weight through a function pointer (nullptr:
// the weight has none, W is called whole), or the exponential one inline.
struct SharePointer {
  conv_fn f;
  bool none() const { return f == nullptr; }
  float operator()(const float& D, const float& F) const { return f(D, F); }
};
struct ShareExponential {
  static constexpr bool none() { return false; }
  float operator()(const float& D, const float& F) const { return conv_share_exponential(D, F); }
};

// The neighbour coefficients of the owned faces of cell i, both sides of a
// face by its owner: the sides share the diffusive part of the weight (its
// exponential) whenever their conductances and flux magnitudes agree to the
// last bit; otherwise each side has its own. The cell's face columns are
// read through plain pointers (a column is contiguous), not the two-index
// form per entry.
template <class Share>
inline void face_weights(int i, int ncells, Share share, conv_fn W, bool upwind) {
  using namespace FLOW_DATA;
  const int nown = GRID_DATA::nface_own(i);
  if (nown == 0) return;
  const int* own = &GRID_DATA::face_own(1, i);
  const int* nbr = &GRID_DATA::cell2cell(1, i);
  const int* back = &GRID_DATA::face_back(1, i);
  const float* visk_i = &visk(1, i);
  const float* hk_i = &hk(1, i);
  const float* dsxy_i = &GRID_DATA::dsxy(1, i);
  const float* flux_i = &flux(1, i);
  float* acoef_i = &acoef(1, i);
  for (int m = 0; m < nown; ++m) {
    const int k = own[m] - 1;  // from 0
    const int nb = nbr[k];
    const float D = visk_i[k] * hk_i[k] * dsxy_i[k];
    const float F = flux_i[k];
    const float s = share.none() ? 0.0f : share(D, F);
    acoef_i[k] = share.none() ? W(D, F) : upwind ? s + std::max(0.0f, -F) : std::max(0.0f, -F) + s;
    if (nb > ncells) continue;  // a ghost cell has no equation
    const int b = back[k];
    const float Db = visk(b, nb) * hk(b, nb) * GRID_DATA::dsxy(b, nb);
    const float Fb = flux(b, nb);
    if (!share.none() && same_bits(Db, D) && same_bits(std::fabs(Fb), std::fabs(F))) {
      acoef(b, nb) = upwind ? s + std::max(0.0f, -Fb) : std::max(0.0f, -Fb) + s;
    } else {
      acoef(b, nb) = W(Db, Fb);
    }
  }
}

}  // namespace

void FLOW_SRCSNK_STATIC() {
  using namespace FLOW_DATA;
  using GRID_DATA::areap;
  const int ncells = GRID_DATA::ncells;
  const float rdt = 1.0f / dt;
  const float rgdt = 1.0f / (9.81f * dt);
  const bool two_level = tscheme == 1;
  const bool waves = waves_coupled();
  const bool eulerian_wind = !MET_DATA::wind_lagrangian;
  const bool wind_curve = MET_DATA::wind_curve_on;
  // Stations give a wind per cell as the fields do.
  const bool wind_field = MET_DATA::windpres_field_on || MET_DATA::metsta_on;

#pragma omp parallel if (qel::flow::in_parallel(GRID_DATA::ncells))
  {
    // Time derivative: the old levels as sources, the new level's factor as
    // sink. A newly wetted cell's old level is the depth it held while dry
    // (its mass at least the film).
#pragma omp for schedule(static)
    for (int i = 1; i <= ncells; ++i) {
      using qel::flow::old_mass_depth, qel::flow::old_pressure, qel::flow::older_mass_depth,
          qel::flow::older_pressure;
      const float A = areap(i);
      spp0(i) = -A * rgdt;
      if (two_level) {
        sup0(i) = A * old_pressure(i) * rgdt;
        const float m = A * old_mass_depth(i) * rdt;
        spuv0(i) = -m;
        su0(i) = m * u1(i);
        sv0(i) = m * v1(i);
      } else {
        const float ha = old_mass_depth(i), hb = older_mass_depth(i);
        sup0(i) = A * (tcoef2 * old_pressure(i) - tcoef3 * older_pressure(i)) * rgdt;
        spuv0(i) = -A * (tcoef2 * ha - tcoef3 * hb) * rdt;
        su0(i) = A * (tcoef2 * ha * u1(i) - tcoef3 * hb * u2(i)) * rdt;
        sv0(i) = A * (tcoef2 * ha * v1(i) - tcoef3 * hb * v2(i)) * rdt;
      }
    }

    // Radiation-stress forcing of the waves (per unit density, m^2/s^2).
    if (waves) {
      using WAVE_FIELD_DATA::wavestrx;
      using WAVE_FIELD_DATA::wavestry;
#pragma omp for schedule(static)
      for (int i = 1; i <= ncells; ++i) {
        su0(i) = su0(i) + wavestrx(i) * areap(i);
        sv0(i) = sv0(i) + wavestry(i) * areap(i);
      }
    }

    // Wind stress of the Eulerian frame: the curve's uniform stress, else the
    // stress per cell of the fields or stations. The Lagrangian frame adds
    // its stress every iteration instead.
    if (eulerian_wind && (wind_curve || wind_field)) {
      using namespace MET_DATA;
#pragma omp for schedule(static)
      for (int i = 1; i <= ncells; ++i) {
        const float tx = wind_curve ? tauwind_curve_x : tauwindx(i);
        const float ty = wind_curve ? tauwind_curve_y : tauwindy(i);
        su0(i) = su0(i) + tx * areap(i);
        sv0(i) = sv0(i) + ty * areap(i);
      }
    }
  }
}

void COEFFSOURCESINK_UV(conv_fn W) {
  using namespace FLOW_DATA;
  using FRIC_DATA::fric_sink;
  using GRID_DATA::areap;
  const int ncells = GRID_DATA::ncells;
  const bool lagrangian_wind = MET_DATA::wind_lagrangian &&
                               (MET_DATA::wind_curve_on || MET_DATA::windpres_field_on || MET_DATA::metsta_on);
  const bool mass_flux = waves_coupled() && wave_flux_on;
  const bool coriolis_on_faces = GRID_DATA::ncellpoly == 0;  // the cells whose velocity the faces bound
  const conv_fn share = conv_weight_share(W);
  const bool upwind = W == CONV_UPWIND;  // D + max(0, -F): the share first
  const bool exponential = W == CONV_EXPONENTIAL;  // the default: its share inline

#pragma omp parallel if (qel::flow::in_parallel(GRID_DATA::ncells))
  {
#pragma omp for schedule(static)
    for (int i = 1; i <= ncells; ++i) {
      const float A = areap(i);
      // Coriolis and the pressure gradient (the level's and, with a field,
      // the atmosphere's over the water density), on the depth of the cell:
      // that of a wet cell with the remainder of its level (far from the
      // datum the depth of p alone moves in steps of some 1e-5 m, and the
      // iterations chase them).
      const float hd = iwet(i) == 1 ? std::max(mindep, static_cast<float>(qel::flow::level_depth(i))) : h(i);
      // With a pressure field, the atmosphere's gradient on the same depth:
      // at a level that balances it, the two cancel in every cell.
      const float gx = qel::flow::driving_gradient_x(i), gy = qel::flow::driving_gradient_y(i);
      // The Coriolis force turns what the cell's faces carry: a velocity
      // of the cell alone (beside a wall under a uniform stress, where the
      // cell's own gradient sees half the slope) is no water moving, and
      // turned it drove a current of 8.8e-4 m/s along the walls of a basin
      // otherwise at rest.
      float uc = u(i), vc = v(i);
      if (coriolis_on_faces && fcor(i) != 0.0f) qel::flow::within_face_range(i, uc, vc);
      su(i) = (vc * fcor(i) - gx) * hd * A + su0(i);
      sv(i) = (-uc * fcor(i) - gy) * hd * A + sv0(i);
      // Bottom friction, implicit in the velocity.
      fric_sink(i) = FRIC_DATA::bslope_fac(i) * FRIC_DATA::cfrict(i) * FRIC_DATA::uelwc(i) * A;
      const float lin = qel::flow::friction_linearisation(i);
      sp(i) = spuv0(i) - fric_sink(i) - lin;
      su(i) = su(i) + lin * u(i);
      sv(i) = sv(i) + lin * v(i);
      // Convection and eddy-viscosity diffusion through each face.
      if (exponential) {
        face_weights(i, ncells, ShareExponential{}, W, upwind);
      } else {
        face_weights(i, ncells, SharePointer{share}, W, upwind);
      }
    }

    // Wind stress on the wind relative to the current corrected by the
    // mass-flux velocity: wind_coef (W - (U - Us)).
    if (lagrangian_wind) {
      using namespace MET_DATA;
      const bool curve = wind_curve_on;
#pragma omp for schedule(static)
      for (int i = 1; i <= ncells; ++i) {
        const float wu = curve ? wind_curve_u : wind_u(i);
        const float wv = curve ? wind_curve_v : wind_v(i);
        su(i) = su(i) + (us(i) + wu) * wind_coef(i);
        sv(i) = sv(i) + (vs(i) + wv) * wind_coef(i);
        sp(i) = sp(i) - wind_coef(i);
      }
    }

    // Friction acts on the Eulerian part of the velocity: the wave mass flux
    // (us, vs) is taken out of it.
    if (mass_flux) {
#pragma omp for schedule(static)
      for (int i = 1; i <= ncells; ++i) {
        su(i) = su(i) + us(i) * fric_sink(i);
        sv(i) = sv(i) + vs(i) * fric_sink(i);
      }
    }

  }
}
