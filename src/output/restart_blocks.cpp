// restart_blocks.cpp - the restart blocks of the flow: the clock and step
// state, the flow and friction fields of both time levels, the start values
// of the boundary forcing, the cross-shore strings' velocities and the
// structures' memory.
//
// The flow block holds every per-cell and per-face field of the flow state
// (the face bed elevations included), so the step after a restart reads
// exactly what it would have read in the run that wrote the file.
#include <string>
#include <utility>

#include "BND_DATA.h"
#include "FLOW_DATA.h"
#include "FRIC_DATA.h"
#include "GRID_DATA.h"
#include "HOTSTART_DATA.h"
#include "MET_DATA.h"
#include "STRUCT_DATA.h"
#include "base/messages.h"
#include "base/text_format.h"
#include "output/restart.h"

namespace {

using namespace qel::restart;

// ---- Clock and step state ----
template <class Visit>
void clock_fields(Visit&& visit) {
  using namespace FLOW_DATA;
  visit("ntime", ntime);
  visit("dt", dt);
  visit("dtprev", dtprev);
  visit("timesec", timesec);
  visit("timehrs", timehrs);
  visit("ramp", ramp);
  visit("ndtred", ndtred);
  visit("ndtsteps", ndtsteps);
  visit("flow_status", flow_status);
  visit("iter", iter);
  visit("tcoef1", tcoef1);
  visit("tcoef2", tcoef2);
  visit("tcoef3", tcoef3);
  visit("ponding_on", ponding_on);
  visit("resnorm", resnorm);
  visit("resnorm0", resnorm0);
  visit("resnorm_old", resnorm_old);
  visit("wb_storage", wb_storage);
  visit("wb_efflux_bnd", wb_efflux_bnd);
  visit("wb_efflux", wb_efflux);
  visit("wb_precip", wb_precip);
  visit("wb_evap", wb_evap);
  visit("wb_storage_max", wb_storage_max);
  visit("wb_storage_rem", wb_storage_rem);
  visit("wb_efflux_bnd_rem", wb_efflux_bnd_rem);
  visit("wb_efflux_rem", wb_efflux_rem);
  visit("wb_precip_rem", wb_precip_rem);
  visit("wb_evap_rem", wb_evap_rem);
  visit("wb_moved", wb_moved);
}

// ---- Flow and friction fields ----
template <class Visit>
void flow_fields(Visit&& visit) {
  using namespace FLOW_DATA;
  visit("iwet", iwet);
  visit("iwet1", iwet1);
  visit("idrynb", idrynb);
  visit("flux", flux);
  visit("flux1", flux1);
  visit("p", p);
  visit("p1", p1);
  visit("pk", pk);
  visit("dpx", dpx);
  visit("dpy", dpy);
  visit("eta", eta);
  visit("uv", uv);
  visit("h", h);
  visit("h1", h1);
  visit("hdry", hdry);
  visit("hdry_rem", hdry_rem);
  visit("hrain", hrain);
  visit("prem", prem);
  visit("prem1", prem1);
  visit("prem2", prem2);
  visit("hk", hk);
  // The face bed elevations: on a mesh a face beside a dry cell takes the
  // bed of its wet side, so they keep the wet and dry cells of the time they
  // were made (the start of the run, or the last bed change), which the
  // flags of a later restart do not give back.
  visit("zbk", GRID_DATA::zbk);
  visit("u", u);
  visit("u1", u1);
  visit("dux", dux);
  visit("duy", duy);
  visit("v", v);
  visit("v1", v1);
  visit("dvx", dvx);
  visit("dvy", dvy);
  visit("su", su);
  visit("sv", sv);
  visit("sp", sp);
  visit("hwb0", hwb0);
  visit("acoef", acoef);
  visit("spu", spu);
  visit("spv", spv);
  visit("su0", su0);
  visit("sv0", sv0);
  visit("sup0", sup0);
  visit("spuv0", spuv0);
  visit("spp0", spp0);
  visit("pp", pp);
  visit("dppx", dppx);
  visit("dppy", dppy);
  visit("dpratio", dpratio);
  visit("dpcoef", dpcoef);
  visit("ddpcoefx", ddpcoefx);
  visit("ddpcoefy", ddpcoefy);
  visit("uhat", uhat);
  visit("duhatx", duhatx);
  visit("duhaty", duhaty);
  visit("vhat", vhat);
  visit("dvhatx", dvhatx);
  visit("dvhaty", dvhaty);
  visit("resp", resp);
  visit("resu", resu);
  visit("resv", resv);
  visit("u2", u2);
  visit("v2", v2);
  visit("p2", p2);
  visit("h2", h2);
  visit("flux2", flux2);
  visit("detax", detax);
  visit("detay", detay);
  visit("vis", vis);
  visit("diffk", diffk);
  visit("visk", visk);
  visit("dwall", dwall);
  visit("us", us);
  visit("vs", vs);
  using namespace FRIC_DATA;
  visit("cfrict", cfrict);
  visit("z0", z0);
  visit("uelwc", uelwc);
  visit("taub", taub);
  visit("ustar", ustar);
  visit("bslope_fac", bslope_fac);
  visit("fric_sink", fric_sink);
}

// ---- Start values of the boundary forcing (the ramp blends from them) ----
template <class Records>
void boundary_starts(const char* kind, int n, Records& records, hid_t group, bool write) {
  for (int r = 1; r <= n; ++r) {
    auto& rec = records(r);
    const std::string name = std::string(kind) + "_" + std::to_string(r) + "_";
    auto visit = [&](const char* field, qel::Array1<float>& a) {
      if (write) put(group, name + field, a);
      else get(group, name + field, a);
    };
    visit("wse0", rec.wse0);
    if constexpr (requires { rec.ubnd0; }) {
      visit("ubnd0", rec.ubnd0);
      visit("vbnd0", rec.vbnd0);
    }
  }
}

// The velocities through the cross-shore strings start the sweeps of the
// next step. A file written without them is read as before: they start at 0.
void cross_shore_velocities(hid_t group, bool write) {
  using namespace BND_DATA;
  for (int r = 1; r <= n_cs_bnd; ++r) {
    cs_bnd_rec& rec = cs_bnd(r);
    const std::string name = "cs_" + std::to_string(r) + "_";
    for (auto [field, a] : {std::pair{"cs_aux1", &rec.cs_aux1}, std::pair{"cs_aux2", &rec.cs_aux2}}) {
      if (write) put(group, name + field, *a);
      else get(group, name + field, *a);
    }
  }
}

void boundary(hid_t group, bool write) {
  using namespace BND_DATA;
  cross_shore_velocities(group, write);
  boundary_starts("tide", n_tide_bnd, tide_bnd, group, write);
  boundary_starts("wse", n_wse_bnd, wse_bnd, group, write);
  boundary_starts("mwse", n_mwse_bnd, mwse_bnd, group, write);
  boundary_starts("mwsevel", n_mwsevel_bnd, mwsevel_bnd, group, write);
  boundary_starts("nest_wse", n_nest_wse_bnd, nest_wse_bnd, group, write);
  boundary_starts("nest_wsevel", n_nest_wsevel_bnd, nest_wsevel_bnd, group, write);
  boundary_starts("tdb_wse", n_tdb_wse_bnd, tdb_wse_bnd, group, write);
  boundary_starts("tdb_wsevel", n_tdb_wsevel_bnd, tdb_wsevel_bnd, group, write);
}

}  // namespace

// The block also keeps the settings the clock was written with: the card step
// and the implicit weighting. The block restores state, not settings.
void RESTART_WRITE_CLOCK(hid_t group) {
  clock_fields([&](const char* name, const auto& value) { put(group, name, value); });
  put(group, "dt0", FLOW_DATA::dt0);
  put(group, "impl_weight", FLOW_DATA::impl_weight);
}

namespace {

// Where the cards set another step or weighting than the file was written
// with, the cards hold: the card step with no reduction in force, the time
// weights of the card weighting. Two-level on both sides (a weighting not set,
// or one too small to keep a second previous level) is no difference. The
// group is read twice at a start (when the file is read and when the model
// is brought in line with it): the warning is said at the first.
bool two_level(float weight) { return !(weight > 1.0e-4f); }

std::string weighting_text(float weight) {
  return weight < 0.0f ? std::string(" not set (two-level)") : qel::text::wide::fmt_f(weight, 12, 4);
}

void card_settings_hold(hid_t group) {
  using namespace FLOW_DATA;
  const auto value = [](float v) { return qel::text::wide::fmt_f(v, 12, 4); };
  float file_dt0 = dt0, file_weight = impl_weight;
  get(group, "dt0", file_dt0);
  get(group, "impl_weight", file_weight);
  const bool warn = !HOTSTART_DATA::restart_read;
  if (file_dt0 != dt0) {
    if (warn)
      DIAG_WARNING("HYDRO_TIMESTEP differs from the step the hot start file was written with",
                   "  File:" + value(file_dt0) + " sec, card:" + value(dt0) + " sec", "  The card holds");
    dt = dt0;
    ndtred = 0;
  }
  if (file_weight != impl_weight && !(two_level(file_weight) && two_level(impl_weight))) {
    if (warn)
      DIAG_WARNING("IMPLICIT_WEIGHTING_FACTOR differs from the weighting the hot start file was written with",
                   "  File:" + weighting_text(file_weight) + ", card:" + weighting_text(impl_weight),
                   "  The card holds");
    tcoef1 = 1.0f + 0.5f * impl_weight;
    tcoef2 = 1.0f + impl_weight;
    tcoef3 = 0.5f * impl_weight;
  }
}

}  // namespace

// A start time given on the cards keeps the clock it sets.
void RESTART_READ_CLOCK(hid_t group) {
  const float timesec = FLOW_DATA::timesec, timehrs = FLOW_DATA::timehrs;
  clock_fields([&](const char* name, auto& value) { get(group, name, value); });
  // The step that reached the written time (the file is written before the
  // end-of-step copy makes it the previous step): the output, series and
  // statistics times due at this run's start step are those it passed,
  // whatever step the cards set now.
  float before = 0.0f;
  if (get(group, "dt", before) && before > 0.0f) HOTSTART_DATA::step_before_start = before;
  if (HOTSTART_DATA::ic_time > -1.0e-20f) {
    FLOW_DATA::timesec = timesec;
    FLOW_DATA::timehrs = timehrs;
  }
  card_settings_hold(group);
}

// The mark of a flow block whose held depths are the water its dry cells
// hold. Older builds wrote none (an older one no held depths at all, then
// the film of the drying depth in every dry cell): their held depths are not
// water this run can take.
constexpr const char* held_water_mark = "held_water";

void RESTART_WRITE_FLOW(hid_t group) {
  flow_fields([&](const char* name, const auto& a) { put(group, name, a); });
  put(group, held_water_mark, 1);
}
void RESTART_READ_FLOW(hid_t group) {
  using FLOW_DATA::flux2;
  int mark = 0;
  HOTSTART_DATA::restart_held_water = get(group, held_water_mark, mark) && mark == 1;
  bool older_faces = false;
  // The faces' beds of a file whose bed this run does not keep are not
  // this run's: the grid's stay (FLOW_INIT forms its depths over them).
  const bool grid_bed = HOTSTART_DATA::restart_bed_left;
  flow_fields([&](const char* name, auto& a) {
    if (grid_bed && &a == static_cast<const void*>(&GRID_DATA::zbk)) return;
    const bool read = get(group, name, a);
    if (&a == static_cast<const void*>(&flux2)) older_faces = read;
  });
  // A three-level file written without the faces' older fluxes starts them
  // afresh from the old ones, as after a two-level step.
  if (flux2.allocated() && !older_faces) flux2 = FLOW_DATA::flux1;
}

void RESTART_WRITE_BOUNDARY(hid_t group) { boundary(group, true); }
void RESTART_READ_BOUNDARY(hid_t group) { boundary(group, false); }

// The culvert and through-flow gate flows move halfway to their new values
// at each call, so the last flows are state. The first outer iteration of a
// step solves continuity with the flows and their derivatives in the levels
// as the last iteration of the step before left them (the weirs' too): from
// the levels before that step's rain, which the written levels have taken,
// so they cannot be formed again from the state read (a weir or a culvert
// under rain continued 6e-8 m apart). A file without them starts them from
// the levels it holds, and one without the gate flows starts those from 0.
namespace {

template <class Visit>
void structure_fields(Visit&& visit) {
  using namespace STRUCT_DATA;
  visit("cv_q", cv_q);
  visit("tg_qcell", tg_qcell);
  visit("cv_dq1", cv_dq1);
  visit("cv_dq2", cv_dq2);
  visit("cv_vel", cv_vel);
  visit("tg_dq1", tg_dq1);
  visit("tg_dq2", tg_dq2);
  visit("wr_qcell", wr_qcell);
  visit("wr_dq1", wr_dq1);
  visit("wr_dq2", wr_dq2);
}

}  // namespace

void RESTART_WRITE_STRUCTURES(hid_t group) {
  structure_fields([&](const char* name, const auto& a) { put(group, name, a); });
}
void RESTART_READ_STRUCTURES(hid_t group) {
  structure_fields([&](const char* name, auto& a) { get(group, name, a); });
}

// The meteorological forcing of every cell at the written time: the next step
// evaluates it anew, but the continued run's output at its start time reads
// it before any step (the start-up evaluated it at time 0).
template <class F>
void met_fields(F&& each) {
  using namespace MET_DATA;
  each("wind_u", wind_u);
  each("wind_v", wind_v);
  each("tauwindx", tauwindx);
  each("tauwindy", tauwindy);
  each("pressatm", pressatm);
  each("dpatmx", dpatmx);
  each("dpatmy", dpatmy);
}
void RESTART_WRITE_MET(hid_t group) {
  met_fields([&](const char* name, const auto& a) { put(group, name, a); });
}
void RESTART_READ_MET(hid_t group) {
  met_fields([&](const char* name, auto& a) { get(group, name, a); });
}
