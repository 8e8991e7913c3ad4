// global_super.cpp - the global solution a second time, as the text datasets
// of the ASCII super file.
//
// The groups are asked in the order of the XMDF writer, right after it in
// the same pass, so they are due at the same listed times. The text datasets
// hold every active cell (no wet/dry selection), in world axes; their list
// is a subset of the XMDF one, under short names that make the file names.
#include "DER_LIB.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "MET_DATA.h"
#include "OUTPUT_DATA.h"
#include "ROLLER_DATA.h"
#include "RUN_DATA.h"
#include "SAL_DATA.h"
#include "SED_DATA.h"
#include "sediment/sediment.h"
#include "WAVE_FIELD_DATA.h"
#include "base/messages.h"
#include "coupling/interp_coefficients.h"
#include "numerics/der_onecell.h"
#include "output/ascii_output.h"
#include "output/output.h"
#include "output/text_output.h"
#include "output/output_fields.h"

namespace {

using qel::Array1;
using namespace OUTPUT_DATA;

// One dataset step of the super file's datasets: prefix, dataset name and
// short name (the file). Like the XMDF groups, a group that announces its
// pass writes the progress line before its first step that is not in its
// file already.
struct SuperWriter {
  std::string prefix = qel::run_prefix();
  bool* written = nullptr;  // the pass's progress flag, while a group that announces it writes
  bool step_wanted(std::string_view short_name) const {
    if (qel::ascii_step_held(prefix, short_name, OUTPUT_DATA::out_time)) return false;
    if (written != nullptr) OUTPUT_PROGRESS(*written, OUTPUT_DATA::out_time);
    return true;
  }
  void scalar(std::string_view name, std::string_view short_name, const Array1<float>& values) const {
    if (step_wanted(short_name)) WRITE_SCALAR_DAT(prefix, name, short_name, values, OUTPUT_DATA::out_time);
  }
  void vector(std::string_view name, std::string_view short_name, const Array1<float>& x,
              const Array1<float>& y) const {
    if (step_wanted(short_name)) WRITE_VECTOR_DAT(prefix, name, short_name, x, y, OUTPUT_DATA::out_time);
  }
  // The groups after this one announce the pass (or do not).
  const SuperWriter& announcing(bool* progress) {
    written = progress;
    return *this;
  }
};

void write_wse(const SuperWriter& w) {
  using namespace FLOW_DATA;
  Array1<float>& s1 = qel::output_scratch(1);
  Array1<float>& s2 = qel::output_scratch(2);
  // The level from the pressure in every cell, dry cells included.
  qel::output_scaled(p, gravinv, s1);
  w.scalar("Water_Elevation", "eta", s1);
  if (out_pres_res) w.scalar("Pres_Norm_Res", "rsp", normres_p);
  if (out_pressure) w.scalar("Pressure", "p", p);
  if (out_depth) w.scalar("Total_Water_Depth", "h", h);
  if (out_wse_grad) {
    qel::output_scaled(dpx, gravinv, s1);
    qel::output_scaled(dpy, gravinv, s2);
    w.scalar("detax", "detax", s1);
    w.scalar("detay", "detay", s2);
  }
  if (out_pres_grad) {
    w.scalar("dpx", "dpx", dpx);
    w.scalar("dpy", "dpy", dpy);
  }
  if (out_pres_cor) w.scalar("Pressure_Correction", "pp", pp);
  if (out_pres_cor_grad) {
    w.scalar("dppx", "dppx", dppx);
    w.scalar("dppy", "dppy", dppy);
  }
}

void write_vel(const SuperWriter& w) {
  using namespace FLOW_DATA;
  Array1<float>& s1 = qel::output_scratch(1);
  Array1<float>& s2 = qel::output_scratch(2);
  if (wave_flux_on) {
    qel::output_current(s1, s2);
    w.vector("Current_Velocity", "vel", s1, s2);
  } else {
    w.vector("Current_Velocity", "vel", u, v);
  }
  if (wave_flux_on && out_total_vel) w.vector("Total_Velocity", "totvel", u, v);
  if (out_vel_grad) {
    w.scalar("dux", "dux", dux);
    w.scalar("duy", "duy", duy);
    w.scalar("dvx", "dvx", dvx);
    w.scalar("dvy", "dvy", dvy);
  }
  if (out_vel_curv) {
    qel::output_zero_ghosts(s1);
    qel::output_zero_ghosts(s2);
    CURVXY(DER_LIB::der_op_wet, dux, duy, s1, s2);
    w.scalar("d2udx2", "d2udx2", s1);
    w.scalar("d2udy2", "d2udy2", s2);
    CURVXY(DER_LIB::der_op_wet, dvx, dvy, s1, s2);
    w.scalar("d2vdx2", "d2vdx2", s1);
    w.scalar("d2vdy2", "d2vdy2", s2);
  }
  if (out_stream_curv) {
    qel::output_streamwise_curvature(s1);
    w.scalar("curv", "curv", s1);
  }
  if (out_vel_res) {
    w.scalar("Vx_Norm_Res", "rsu", normres_u);
    w.scalar("Vy_Norm_Res", "rsv", normres_v);
  }
}

void write_sed(const SuperWriter& w) {
  using namespace SED_DATA;
  if (out_conc) w.scalar("Concentration", "Ct", Ct);
  if (out_capac && sed_model != 3) w.scalar("Capacity", "Ctstar", Ctstar);
  w.vector("Total_Sediment_Transport", "Qt", qtx, qty);
  if (out_frac_susp) w.scalar("Fraction_Suspended", "rs", rs);
}

void write_morph(const SuperWriter& w) {
  Array1<float>& s1 = qel::output_scratch(1);
  qel::output_scaled(GRID_DATA::zb, -1.0f, s1);
  w.scalar("Depth", "dep", s1);
  if (out_morph) {
    for (int i = 1; i <= GRID_DATA::ncellsd; ++i) s1(i) = static_cast<float>(BED_CHANGE_SINCE_START(i));
    w.scalar("Morphology_Change", "dzb", s1);
  }
}

void write_wave(const SuperWriter& w) {
  using namespace WAVE_FIELD_DATA;
  Array1<float>& s1 = qel::output_scratch(1);
  Array1<float>& s2 = qel::output_scratch(2);
  w.scalar("Wave_Height", "Hs", Whgt);
  w.scalar("Wave_Period", "Tp", Wper);
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) {
    s1(i) = Whgt(i) * wunitx(i);
    s2(i) = Whgt(i) * wunity(i);
  }
  w.vector("Wave_Vector", "wav", s1, s2);
  if (out_wave_diss) w.scalar("Wave_Dissipation", "wdiss", Wdiss);
  if (out_wave_break_index) w.scalar("Wave_Breaking", "wbrkind", Wbrk);
  if (out_wave_rad) w.vector("Wave_Stress", "rad", wavestrx, wavestry);
  if (out_wave_orb_vel) w.scalar("Wave_Bot_Orb_Vel", "wOrb", Worb);
  if (out_wave_length) w.scalar("Wave_Length", "wLen", Wlen);
  if (out_wave_vel) w.vector("Wave_Flux_Velocity", "wvel", FLOW_DATA::us, FLOW_DATA::vs);
  if (out_roller_energy) {
    qel::output_scaled(Wroller, 0.5f, s1);
    w.scalar("Roller_Energy", "rolenergy", s1);
  }
  if (out_roller_stress) {
    TO_FLOW_GRID_VECTOR(ROLLER_DATA::rol_fx, ROLLER_DATA::rol_fy, s1, s2);
    w.vector("Roller_Stress", "rolstress", s1, s2);
  }
  if (out_roller_diss) {
    TO_FLOW_GRID_SCALAR(ROLLER_DATA::rol_diss, s1);
    w.scalar("Roller_Dissipation", "roldiss", s1);
  }
}

// Only the wind of fields or stations is written; the constant wind of a
// curve, the magnitudes and the pressure are not.
void write_met(const SuperWriter& w) {
  using namespace MET_DATA;
  if (windpres_field_on || metsta_on) {
    if (wind_field_type != 7) w.vector("Wind_Velocity", "wind", wind_u, wind_v);
    // The stress per unit water density, written in N/m^2.
    if (out_wind_stress) {
      Array1<float>& s1 = qel::output_scratch(1);
      Array1<float>& s2 = qel::output_scratch(2);
      for (int i = 1; i <= GRID_DATA::ncellsd; ++i) {
        s1(i) = FLOW_DATA::rho_water * tauwindx(i);
        s2(i) = FLOW_DATA::rho_water * tauwindy(i);
      }
      w.vector("Wind_Stress", "wndstr", s1, s2);
    }
  }
}

}  // namespace

void WRITE_GLOBAL_SUPER(bool& written) {
  SuperWriter w;
  if (OUTPUT_TIME_DUE(grp_wse)) write_wse(w.announcing(&written));
  if (OUTPUT_TIME_DUE(grp_vel)) write_vel(w.announcing(&written));
  if (OUTPUT_TIME_DUE(grp_eddy)) w.announcing(&written).scalar("Eddy_Viscosity", "vis", FLOW_DATA::vis);
  if (OUTPUT_TIME_DUE(grp_sed)) write_sed(w.announcing(&written));
  if (OUTPUT_TIME_DUE(grp_morph)) write_morph(w.announcing(&written));
  // The salinity writes without a progress line of its own.
  if (OUTPUT_TIME_DUE(grp_salt)) w.announcing(nullptr).scalar("Salinity", "sal", SAL_DATA::sal);
  if (OUTPUT_TIME_DUE(grp_wave)) write_wave(w.announcing(&written));
  if (OUTPUT_TIME_DUE(grp_met)) write_met(w.announcing(&written));
  // The bed composition, size fractions and roughness have no text datasets;
  // their groups are asked all the same, so the schedule stays the XMDF one.
  OUTPUT_TIME_DUE(grp_bedcomp);
  OUTPUT_TIME_DUE(grp_sedfrac);
  OUTPUT_TIME_DUE(grp_rough);
}
