// flow_state.cpp - defaults of the hydrodynamic settings, and the allocation
// and release of the flow arrays.
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "flow/flow.h"

// Gives the hydrodynamic settings their starting values, then sizes and frees the flow arrays
// according to them. The defaults have to come first, because the allocation reads sol_scheme,
// tscheme, turb_model and water_balance_on to choose which arrays exist. The release tests the
// first three again, so they must keep their values between the two calls. Settings and arrays are
// shared through FLOW_DATA, where the outer iterations and the face refresh use them directly.
void FLOW_DEFAULTS() {
  using namespace FLOW_DATA;
  REGISTER_HYDRO_CARD_WORDS();
  // Water properties, wetting and drying.
  eos_mode = 2;
  rho_water = 1025.0f;
  temp_water = 15.0f;
  visc_mode = 2;
  visc_kin = 1.1812e-6f;
  sal_water = 35.0f;
  ponding_on = false;
  narrow_on = false;
  mindep = 0.05f;
  mindep_card.clear();
  // The face depth divides by this when it blends two levels, so it must stay above zero.
  drydep = 0.05f;
  drydep1 = 0.25f;
  drydep2 = 0.1f;
  narrow_dry_warned = false;
  wave_flux_on = false;
  roller_flux_on = false;
  volcorr_on = false;
  water_balance_on = false;
  // Turbulence and Coriolis.
  turb_model = 5;
  visc_const = 1e-6f;
  visc_cbot = 0.0667f;
  visc_chor = 0.2f;
  visc_cwave = 0.5f;
  visc_cbrk = 0.1f;
  visc_max = 20.0f;
  crossdiff_on = false;
  coriolis_mode = 1;
  fcor0 = 0.0f;
  // Solution scheme, iterations and convergence.
  sol_scheme = 0;
  tscheme = 1;
  impl_weight = -1.0f;
  adv_scheme = 4;
  skew_corr = true;
  pp_grad_lag = true;
  predcorr_on = false;
  expl_order = 1;
  riemann = 2;
  // FLOW_IMP loops while iter <= maxiter and would make no pass at zero, so a positive count must
  // be in place before the first step.
  maxiter = 0;
  maxiter_set = 0;
  niter.allocate(5);
  niter_set.allocate(5);
  relax.allocate(5);
  relax(1) = 1.0f;
  for (int k = 2; k <= 5; ++k) relax(k) = 0.8f;
  // Entry 1 holds the norm of the pressure correction, 2 and 3 those of the u and v solves.
  resnorm.allocate(5);
  resnorm0.allocate(5);
  resnorm_old.allocate(5);
  pres_relax = 1.0f;
  pcorr_fac = 0.2f;
  sor_omega = 1.8f;
  pres_max_res = 0.001f;
  pres_target_res = 1e-4f;
  pres_min_res = 1e-8f;
  vel_max_res = 0.01f;
  vel_target_res = 0.001f;
  vel_min_res = 1e-7f;
  pres_ratio_max = 0.5f;
  vel_ratio_max = 1.0f;
  wse_max = 196.2f;
  vel_max = 10.0f;
  // Divisor in iter % nprint, so never zero; at 10 the console gets iterations 10, 20, 30 and so
  // on.
  nprint = 10;
  flow_status = 1;
  nthreads = 1;
  maxthreads = 0;
  debug_mode = false;
  make_flow_1d = 0;
  make_flow_1d_line = 0;
  spinup_iter = 0;
  // Time state.
  tstart = 0.0f;
  ramp = 0.0f;
  rampdur = 0.0f;
  nramp = 0;
  nreport = 20;
  dt_reduce_on = true;
  nkept_unconverged = 0;
  duration_given = false;
  start_date_given = false;
}

void ALLOCATE_FLOW_ARRAYS() {
  using namespace FLOW_DATA;
  // Sized with the ghost cells, since face loops read p and prem of a neighbour beyond ncells; a
  // negative count becomes zero.
  const int nc = GRID_DATA::ncellsd > 0 ? GRID_DATA::ncellsd : 0;
  const int nf = GRID_DATA::nmaxfaces > 0 ? GRID_DATA::nmaxfaces : 0;
  auto cells = [nc](qel::Array1<float>& a) { a.allocate(nc); };
  // The face index comes first, so one cell's faces lie contiguous and the face refresh can walk
  // them by plain pointer.
  auto faces = [nc, nf](qel::Array2<float>& a) { a.allocate(nf, nc); };

  iwet.allocate(nc);
  iwet.fill(1);
  iwet1.allocate(nc);
  iwet1.fill(1);
  idrynb.allocate(nc);
  below_bed.allocate(nc);
  below_bed.fill(0);
  faces(flux);
  faces(flux1);
  cells(p);
  cells(p1);
  faces(pk);
  cells(dpx);
  cells(dpy);
  cells(eta);
  cells(uv);
  cells(h);
  cells(h1);
  cells(hdry);
  cells(hdry1);
  cells(hdry_rem);
  cells(hrain);
  cells(hrain1);
  cells(prem);
  cells(prem1);
  cells(prem2);
  faces(hk);
  cells(u);
  cells(u1);
  cells(dux);
  cells(duy);
  cells(v);
  cells(v1);
  cells(dvx);
  cells(dvy);
  cells(su);
  cells(sv);
  cells(sp);

  if (water_balance_on) {
    cells(hwb0);
    wb_storage = wb_efflux_bnd = wb_efflux = wb_precip = wb_evap = 0.0f;
    wb_storage_max = wb_moved = 0.0f;
    wb_storage_rem = wb_efflux_bnd_rem = wb_efflux_rem = wb_precip_rem = wb_evap_rem = 0.0f;
  }

  if (sol_scheme == 0) {
    faces(acoef);
    faces(skew_share);
    skew_share.fill(1.0f);
    // The list holds addresses so that the arrays themselves are allocated, not copies of them.
    for (auto* a : {&spu, &spv, &su0, &sv0, &sup0, &spuv0, &spp0, &pp, &dppx, &dppy, &dpratio, &dpcoef, &ddpcoefx,
                    &ddpcoefy, &uhat, &duhatx, &duhaty, &vhat, &dvhatx, &dvhaty, &resp, &resu, &resv})
      cells(*a);
    // The second old level exists only under tscheme 2; under the default of 1 these arrays stay
    // unallocated and must not be indexed.
    if (tscheme == 2) {
      for (auto* a : {&u2, &v2, &p2, &h2}) cells(*a);
      faces(flux2);
    }
  } else {
    faces(acoef);
    if (sol_scheme == 2) {
      cells(spu);
      cells(spv);
    }
    cells(detax);
    cells(detay);
  }

  cells(vis);
  faces(diffk);
  faces(visk);
  if (turb_model == 4) {
    cells(dwall);
    dwall.fill(1.0e8f);
  }
  cells(us);
  cells(vs);
}

void RELEASE_FLOW_ARRAYS() {
  using namespace FLOW_DATA;
  iwet.deallocate();
  iwet1.deallocate();
  idrynb.deallocate();
  below_bed.deallocate();
  for (auto* a : {&eta, &uv}) a->deallocate();
  flux.deallocate();
  flux1.deallocate();
  for (auto* a : {&h, &h1}) a->deallocate();
  hk.deallocate();
  for (auto* a : {&p, &p1, &dpx, &dpy}) a->deallocate();
  pk.deallocate();
  for (auto* a : {&u, &u1, &dux, &duy, &v, &v1, &dvx, &dvy}) a->deallocate();
  // Must see the same scheme the allocation saw, as it picks the arrays to free.
  if (sol_scheme == 0) {
    acoef.deallocate();
    skew_share.deallocate();
    for (auto* a : {&su, &sv, &sp, &spu, &spv, &su0, &sv0, &sup0, &spuv0, &spp0, &pp, &dppx, &dppy, &dpratio, &dpcoef,
                    &ddpcoefx, &ddpcoefy, &uhat, &duhatx, &duhaty, &vhat, &dvhatx, &dvhaty, &resp, &resu, &resv})
      a->deallocate();
    if (tscheme == 2) {
      for (auto* a : {&u2, &v2, &p2, &h2}) a->deallocate();
      flux2.deallocate();
    }
  }
  vis.deallocate();
  diffk.deallocate();
  visk.deallocate();
  if (turb_model == 4) dwall.deallocate();
}
