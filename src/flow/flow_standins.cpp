// Stand-ins of the hydrodynamic routines not built yet. They keep the run
// going: no hydrodynamic card is taken, the flow step leaves the state as it
// is, and PREPARE_FLOW does only what the time loop needs (clock, ramp,
// temporal scheme, arrays, previous levels). Replace each body with the real
// routine.
#include <algorithm>
#include <cmath>

#include "FLOW_DATA.h"
#include "FRIC_DATA.h"
#include "GRID_DATA.h"
#include "flow/flow.h"
#include "flow/friction.h"
#include "flow/q3d_profiles.h"
#include "base/platform.h"
#include "base/time_lib.h"

void READ_HYDRO_CARD(std::string_view, bool& found) { found = false; }

void PREPARE_FLOW() {
  using namespace FLOW_DATA;
  // Ramp and clock.
  ramp = 1.0f;
  if (dt > 0.0f) {
    rampdur = std::max(rampdur, dt / 3600.0f);
    nramp = static_cast<int>(rampdur * 3600.0f / dt);
    if (nramp > 1) ramp = time_ramp(timehrs, rampdur);
  }
  timesec = tstart;
  timehrs = tstart / 3600.0f;
  ndtred = 0;
  ntime = 0;
  ndtsteps = 0;
  // Temporal scheme and the interval of the clock reports.
  if (impl_weight > 1e-4f && sol_scheme == 0) {
    tscheme = 2;
    nreport = 20;
  } else {
    tscheme = 1;
    if (sol_scheme == 0) nreport = 20;
    if (sol_scheme == 1 || sol_scheme == 2) nreport = 4000;
  }
  ALLOCATE_FLOW_ARRAYS();
  mindep = drydep;
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) {
    u1(i) = u(i);
    v1(i) = v(i);
    p1(i) = p(i);
    h1(i) = h(i);
  }
  for (int k = 1; k <= 5; ++k) {
    resnorm0(k) = 1e10f;
    resnorm(k) = 0.0f;
  }
  flow_status = 1;
  if (nthreads > 0) qel::set_thread_count(nthreads);
}

void REPORT_HYDRO_SETTINGS() {}
void FLOW_WETDRY(int) {}
void FLOW_GRAD_INTERP() {}
void FLOW_CONVFLUX() {}
void FLOW_EDDYVIS() {}
void FLOW_IMP() { FLOW_DATA::flow_status = 2; }

void FRIC_DEFAULT() {}
void FRIC_CARD(std::string_view, bool& found) { found = false; }
// The friction arrays, without roughness: zero drag, a roughness length of 1e-5 m.
void FRIC_INIT() {
  const int nd = GRID_DATA::ncellsd;
  for (auto* a : {&FRIC_DATA::cfrict, &FRIC_DATA::uelwc, &FRIC_DATA::taub}) {
    a->allocate(nd);
    a->fill(0.0f);
  }
  FRIC_DATA::z0.allocate(nd);
  FRIC_DATA::z0.fill(1.0e-5f);
}
void FRIC_PRINT() {}
void FRIC_EVAL() {}

// Without rain and evaporation (no meteorological forcing is built yet).
void FLOW_VOLRES(qel::Array1<float>& res) {
  using namespace FLOW_DATA;
  const int n = GRID_DATA::ncells;
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= n; ++i) {
    float outflow = 0.0f;
    for (int k = 1; k <= GRID_DATA::ncface(i); ++k) outflow += flux(k, i);
    const float change = tscheme == 1 ? h(i) - h1(i) : tcoef1 * h(i) - tcoef2 * h1(i) + tcoef3 * h2(i);
    res(i) = change * GRID_DATA::areap(i) + dt * outflow;
  }
}

float WAVE_FRIC_FACTOR(float uelwc, float speed, float cfrict) {
  return std::min(std::exp(-1.0f - 0.4f / std::sqrt(std::max(uelwc * cfrict / std::max(speed, 1.0e-6f), 1.0e-5f))),
                  0.01f);
}

// No profile: the depth mean alone (kind 0); a dry cell gets zero profiles.
void Q3D_PROFILE_POINT(int i, int n, const qel::Array1<float>&, int& kind, float& ue, float& ve, float& tx,
                       float& ty, float& wrx, float& wry, float& z0h, float& ew, float& kappa, float& nu,
                       float& nu_b, float& s, qel::Array1<float>& u, qel::Array1<float>& v) {
  if (FLOW_DATA::iwet(i) == 0) {
    for (int j = 1; j <= n; ++j) u(j) = v(j) = 0.0f;
    return;
  }
  kind = 0;
  ue = FLOW_DATA::u(i);
  ve = FLOW_DATA::v(i);
  tx = ty = wrx = wry = z0h = ew = kappa = nu = nu_b = s = 0.0f;
}
