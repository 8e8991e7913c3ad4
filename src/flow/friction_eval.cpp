// friction_eval.cpp - the roughness measures and bed stresses of every cell,
// the point version for the boundary forcing, and the log-law helpers.
//
// The three roughness measures are tied by the depth-averaged logarithmic
// profile U = (u*/0.4)(ln(h/z0) - 1), so Cd = (0.4 / (ln(h/z0) - 1))^2, and
// by Manning's law Cd = g n^2 / h^(1/3). The stress is the quadratic current
// stress without waves, and the mean stress of the chosen wave-current model
// when waves are coupled. The momentum equations linearise it as
// cfrict * uelwc * (velocity).
//
// Bounds: the log law is singular where ln(h/z0) = 1 (h = e z0) and gives
// drag coefficients above 0.16 for z0 < h < e z0; the drag of the log-law
// formulas is capped at 0.16, its value for h <= z0, so that nearly dry cells
// and walls with a roughness reaching the wall distance keep a finite drag.
#include <cmath>

#include "FLOW_DATA.h"
#include "FRIC_DATA.h"
#include "GRID_DATA.h"
#include "SED_DATA.h"
#include "STEER_DATA.h"
#include "WAVE_FIELD_DATA.h"
#include "base/platform.h"
#include "flow/friction.h"
#include "flow/friction_models.h"

namespace {

// The drag of a log-law profile at most 0.16 (the h <= z0 value).
constexpr float log_law_cap = 0.16f;

float capped(float cd) { return cd < log_law_cap ? cd : log_law_cap; }

// sqrt(0 / rho + 1e-15): the friction velocity of a zero stress.
const float ustar_of_no_stress = std::sqrt(1.0e-15f);

// The mean stress of the chosen model at cell i (waves coupled).
void wave_current_stress(int i) {
  using namespace FRIC_DATA;
  using FLOW_DATA::rho_water;
  using FLOW_DATA::u;
  using FLOW_DATA::us;
  using FLOW_DATA::v;
  using FLOW_DATA::vs;
  using FLOW_DATA::visc_kin;
  using WAVE_FIELD_DATA::waveangle;
  using WAVE_FIELD_DATA::Worbrep;
  using WAVE_FIELD_DATA::Wper;
  float& uv = FLOW_DATA::uv(i);
  switch (stress_model) {
    case 1:
      FRIC_STRESS_QUAD(rho_water, cfrict(i), u(i), v(i), us(i), vs(i), WAVE_FIELD_DATA::Worb(i), uv, uelwc(i),
                       taub(i), ustar(i));
      return;
    case 2:
      FRIC_STRESS_DATA2(rho_water, visc_kin, cfrict(i), z0(i), u(i), v(i), us(i), vs(i), Worbrep(i), Wper(i), uv,
                        uelwc(i), taub(i));
      break;
    case 3:
      FRIC_STRESS_DATA13(rho_water, visc_kin, cfrict(i), z0(i), u(i), v(i), us(i), vs(i), Worbrep(i), Wper(i),
                         waveangle(i), uv, uelwc(i), taub(i));
      break;
    case 4:
      FRIC_STRESS_HT91(rho_water, FLOW_DATA::h(i), z0(i), u(i), v(i), us(i), vs(i), Worbrep(i), Wper(i),
                       waveangle(i), uv, uelwc(i), taub(i));
      break;
    case 5:
      FRIC_STRESS_F84(rho_water, cfrict(i), z0(i), u(i), v(i), us(i), vs(i), Worbrep(i), Wper(i), waveangle(i), uv,
                      uelwc(i), taub(i));
      break;
    case 6:
      FRIC_STRESS_DSK88(rho_water, cfrict(i), z0(i), u(i), v(i), us(i), vs(i), Worbrep(i), Wper(i), waveangle(i), uv,
                        uelwc(i), taub(i));
      break;
    case 7:
      FRIC_STRESS_GM79(rho_water, cfrict(i), z0(i), u(i), v(i), us(i), vs(i), Worbrep(i), Wper(i), waveangle(i), uv,
                       uelwc(i), taub(i));
      break;
    default:
      return;
  }
  ustar(i) = std::sqrt(taub(i) / rho_water + 1.0e-15f);
}

}  // namespace

float FRIC_N_FROM_CD(float cd, float h) {
  if (cd == 0.0f) return cd;  // no drag, no roughness: the power would only be multiplied by zero
  const float hc = h < 10.0f ? h : 10.0f;
  return std::sqrt(cd * std::pow(hc, 0.3333f) * FLOW_DATA::gravinv);
}

float FRIC_CD_FROM_N(float n, float h) {
  const float hc = h < 10.0f ? h : 10.0f;
  const float hn = hc > 0.1f * n ? hc : 0.1f * n;
  return 9.81f * n * n / std::pow(hn, 0.3333f);
}

float FRIC_Z0_FROM_CD(float cd, float h) {
  if (cd == 0.0f) return 1.0e-6f;  // no drag: the length h / e^inf = 0, raised to its floor
  const float z0 = h / std::exp(0.4f / std::sqrt(cd) + 1.0f);
  return z0 > 1.0e-6f ? z0 : 1.0e-6f;
}

float FRIC_CD_FROM_Z0(float z0, float h) {
  const float r = 0.4f / (std::log(h / (z0 < h ? z0 : h)) - 1.0f);
  return capped(r * r);
}

float FRIC_DRAG_LOGLAW(float d, float z) {
  const float zr = z > 1.0e-6f ? z : 1.0e-6f;
  const float r = 0.4f / std::log(d / (zr < d ? zr : d));
  return capped(r * r);
}

float WAVE_FRIC_FACTOR(float a, float b, float c) {
  const float cd = a * c / (b > 1.0e-6f ? b : 1.0e-6f);
  const float f = std::exp(-1.0f - 0.4f / std::sqrt(cd > 1.0e-5f ? cd : 1.0e-5f));
  return f < 0.01f ? f : 0.01f;
}

float WAVE_BED_TERM(float, float uw, float t, float l) {
  const float fw = 3.6147f * std::pow(1.25e-5f / ((uw > 1.0e-6f ? uw : 1.0e-6f) * t), 0.52f);
  return 0.0637f * FLOW_DATA::rho_water * fw * uw * uw * uw * l / t;
}

float FRIC_NEG2LOG10(float x) { return -2.0f * std::log10(x); }

void FRIC_REL_VEL(float c, float a, float b, float r, float s, float& dx, float& dy, float& m, float& ex,
                  float& ey) {
  dx = a - r;
  dy = b - s;
  m = std::sqrt(dx * dx + dy * dy);
  if (m < 1.0e-8f) m = 1.0e-8f;
  ex = c * dx / m;
  ey = c * dy / m;
}

void FRIC_STRESS_CURRENT(float rho, float cd, float u, float v, float& uv, float& uelwc, float& taub,
                         float& ustar) {
  uv = std::sqrt(u * u + v * v);
  uelwc = uv;
  taub = rho * cd * uv * uv;
  // No drag (cd = 0) leaves a zero stress, whose friction velocity is the
  // floor's root: taken as that constant without the division and root
  // (a zero, infinite or NaN density takes the formula, as its result may
  // differ).
  ustar = taub == 0.0f && std::isnormal(rho) ? ustar_of_no_stress : std::sqrt(taub / rho + 1.0e-15f);
}

void FRIC_STRESS_QUAD(float rho, float cd, float u, float v, float us, float vs, float worb, float& uv,
                      float& uelwc, float& taub, float& ustar) {
  const float dx = u - us;
  const float dy = v - vs;
  const float ur = std::sqrt(dx * dx + dy * dy);
  const float ueff = std::sqrt(FRIC_DATA::wave_fric_coef * worb * worb + ur * ur);
  uv = ur;
  uelwc = ueff;
  taub = rho * cd * ur * ueff;
  ustar = std::sqrt(taub / rho + 1.0e-15f);
}

float FRIC_POINT(float h, float cd, float z0, float u, float v, float us, float vs, float worb, float worbrep,
                 float t, float waveangle) {
  using FLOW_DATA::rho_water;
  using FLOW_DATA::visc_kin;
  float uv = 0.0f, uelwc = 0.0f, taub = 0.0f;
  switch (FRIC_DATA::stress_model) {
    case 1: {
      const float dx = u - us;
      const float dy = v - vs;
      return cd * std::sqrt(FRIC_DATA::wave_fric_coef * worb * worb + dx * dx + dy * dy);
    }
    case 2:
      FRIC_STRESS_DATA2(rho_water, visc_kin, cd, z0, u, v, us, vs, worbrep, t, uv, uelwc, taub);
      break;
    case 3:
      FRIC_STRESS_DATA13(rho_water, visc_kin, cd, z0, u, v, us, vs, worbrep, t, waveangle, uv, uelwc, taub);
      break;
    case 4:
      FRIC_STRESS_HT91(rho_water, h, z0, u, v, us, vs, worbrep, t, waveangle, uv, uelwc, taub);
      break;
    case 5:
      FRIC_STRESS_F84(rho_water, cd, z0, u, v, us, vs, worbrep, t, waveangle, uv, uelwc, taub);
      break;
    case 6:
      FRIC_STRESS_DSK88(rho_water, cd, z0, u, v, us, vs, worbrep, t, waveangle, uv, uelwc, taub);
      break;
    default:
      FRIC_STRESS_GM79(rho_water, cd, z0, u, v, us, vs, worbrep, t, waveangle, uv, uelwc, taub);
      break;
  }
  return cd * uelwc;
}

void FRIC_EVAL() {
  using namespace FRIC_DATA;
  using FLOW_DATA::h;
  using FLOW_DATA::rho_water;
  const int ncells = GRID_DATA::ncells;
  const bool waves = STEER_DATA::run_mode >= 3;
  const bool slope_factor = bedslope_fric && SED_DATA::morph_on;
  // HT91 takes the stress from its own drag curve, not from cfrict.
  const bool own_drag = waves && stress_model == 4;

#pragma omp parallel for schedule(static) if (GRID_DATA::ncells > qel::team_min_cells)
  for (int i = 1; i <= ncells; ++i) {
    // 1. The roughness measures for the current depth.
    switch (fric_input) {
      case 1:
        mann(i) = FRIC_N_FROM_CD(cfrict(i), h(i));
        z0(i) = FRIC_Z0_FROM_CD(cfrict(i), h(i));
        break;
      case 2:
        cfrict(i) = FRIC_CD_FROM_N(mann(i), h(i));
        z0(i) = FRIC_Z0_FROM_CD(cfrict(i), h(i));
        break;
      case 3:
        cfrict(i) = FRIC_CD_FROM_Z0(z0(i), h(i));
        mann(i) = FRIC_N_FROM_CD(cfrict(i), h(i));
        break;
      case 4:
        // A provisional drag for the stress models from the last effective
        // velocity; the drag of the step follows from the new one below.
        cfrict(i) = fric_value * h(i) / (uelwc(i) > 1.0e-15f ? uelwc(i) : 1.0e-15f);
        break;
      default:
        break;
    }

    // 2. Friction on a sloping bed acts along the bed, while the bed moves.
    if (slope_factor) {
      const float sx = GRID_DATA::dzbx(i);
      const float sy = GRID_DATA::dzby(i);
      bslope_fac(i) = std::sqrt(1.0f + sx * sx + sy * sy);
    }

    // 3. The stress.
    if (!waves) {
      FRIC_STRESS_CURRENT(rho_water, cfrict(i), FLOW_DATA::u(i), FLOW_DATA::v(i), FLOW_DATA::uv(i), uelwc(i),
                          taub(i), ustar(i));
    } else {
      wave_current_stress(i);
    }

    // Linear friction: the sink cfrict * uelwc must equal fric_value * h with
    // the effective velocity of this evaluation (not the last one, which is
    // zero for a cell starting from rest). The stress follows the same drag.
    if (fric_input == 4) {
      cfrict(i) = fric_value * h(i) / (uelwc(i) > 1.0e-15f ? uelwc(i) : 1.0e-15f);
      mann(i) = FRIC_N_FROM_CD(cfrict(i), h(i));
      z0(i) = FRIC_Z0_FROM_CD(cfrict(i), h(i));
      if (!own_drag) {
        taub(i) = rho_water * cfrict(i) * uelwc(i) * FLOW_DATA::uv(i);
        ustar(i) = std::sqrt(taub(i) / rho_water + 1.0e-15f);
      }
    }
  }
}
