// debug_output.cpp - the dump of the model state when a step fails.
//
// When the flow step diverges or a solve fails, when the step can no longer
// be halved, or when a check finds NaN terms, the present state of the flow
// model and of the coupled modules is written as one time step of a set of
// "_Debug" datasets into the run's "_diag.h5", so the modeller can see where
// the run went wrong. The first dump of a run replaces the file an earlier
// run left; later dumps of the same run add a step each.
//
// The dump only reads the model: the water level it shows is recomputed from
// the pressure into a work array.
#include "output/debug_output.h"

#include <cmath>
#include <string>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "MET_DATA.h"
#include "OUTPUT_DATA.h"
#include "RUN_DATA.h"
#include "SED_DATA.h"
#include "STEER_DATA.h"
#include "WAVE_FIELD_DATA.h"
#include "base/messages.h"
#include "base/platform.h"
#include "output/ascii_output.h"
#include "output/text_output.h"
#include "output/xmdf_output.h"
#include "sediment/bed_composition.h"

namespace {

using qel::Array1;

constexpr int wet = 0;  // mode: dry cells hold the null value
constexpr int all = 1;  // mode: every active cell holds its value

// Composition of a bed layer given by D16, D50 and D84.
constexpr int comp_d16_d50_d84 = 2;

// Work arrays of one dump, kept between dumps (sized once for the grid).
Array1<float> w1, w2, w3;

void clear_work() {
  const int n = GRID_DATA::ncellsd;
  for (Array1<float>* a : {&w1, &w2, &w3}) {
    if (!a->allocated() || a->size() != n) a->allocate(n);
    a->fill(0.0f);
  }
}

struct DebugWriter {
  std::string file = OUTPUT_DATA::diag_xmdf_file;
  std::string prefix = std::string(qel::trim_right(OUTPUT_DATA::sim_label)) + "/";

  void scalar(std::string_view name, const Array1<float>& values, std::string_view units, int mode) const {
    WRITE_XMDF_SCALAR(file, prefix, name, values, units, FLOW_DATA::timehrs, mode);
  }
  void vector(std::string_view name, const Array1<float>& x, const Array1<float>& y, std::string_view units,
              int mode) const {
    WRITE_XMDF_VECTOR(file, prefix, name, x, y, units, FLOW_DATA::timehrs, mode);
  }
};

// Column k of a (cell, class) field.
void column(const qel::Array2<float>& a, int k, Array1<float>& out) {
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) out(i) = a(i, k);
}

void write_flow(const DebugWriter& w) {
  using namespace FLOW_DATA;
  const int n = GRID_DATA::ncellsd;
  for (int i = 1; i <= n; ++i) w1(i) = -GRID_DATA::zb(i);
  w.scalar("Depth_Debug", w1, "m", all);
  for (int i = 1; i <= n; ++i) w1(i) = static_cast<float>(iwet(i));
  w.scalar("Wet_Debug", w1, "m", all);
  w.scalar("Total_Depth_Debug", h, "m", all);
  // The water level from the pressure in wet cells, -999 in dry ones.
  for (int i = 1; i <= n; ++i)
    w1(i) = static_cast<float>(iwet(i)) * p(i) * gravinv - static_cast<float>(1 - iwet(i)) * 999.0f;
  w.scalar("Water_Elevation_Debug", w1, "m", wet);
  w.vector("Current_Velocity_Debug", u, v, "m/s", wet);
  w.scalar("dux_Debug", dux, "m/s", wet);
  w.scalar("duy_Debug", duy, "m/s", wet);
  w.scalar("dvx_Debug", dvx, "m/s", wet);
  w.scalar("dvy_Debug", dvy, "m/s", wet);
  w.scalar("Current_Magnitude_Debug", uv, "m/s", wet);
  w.scalar("Eddy_Viscosity_Debug", vis, "m^2/s", wet);
  w.scalar("Pressure_Debug", p, "m^2/s^2", all);
  w.scalar("dpx_Debug", dpx, "m/s^2", all);
  w.scalar("dpy_Debug", dpy, "m/s^2", all);
  w.scalar("Pressure_Correction_Debug", pp, "m^2/s^2", all);
  w.scalar("dppx_Debug", dppx, "m/s^2", all);
  w.scalar("dppy_Debug", dppy, "m/s^2", all);
  w.scalar("Vx_Norm_Res", normres_u, "none", all);
  w.scalar("Vy_Norm_Res", normres_v, "none", all);
  w.scalar("Pres_Norm_Res", normres_p, "none", all);
}

// A percentile diameter of the mixing layer in mm.
void write_percentile(const DebugWriter& w, int p, std::string_view name) {
  w1.fill(0.0f);
  SEDPERCENTILE(p, w1);
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) w1(i) = 1000.0f * w1(i);
  w.scalar(name, w1, "mm", all);
}

void write_sediment(const DebugWriter& w) {
  using namespace SED_DATA;
  w.scalar("Concentration_Debug", Ct, "kg/m^3", wet);
  if (sed_model != 3) w.scalar("Capacity_Debug", Ctstar, "kg/m^3", wet);
  w.vector("Total_Sediment_Transport_Debug", qtx, qty, "m^2/s", wet);
  w.scalar("alphat_Debug", alphat, "", wet);
  if (adapt_tot_method >= 5) {
    w.scalar("vLsus_Debug", lsus, "", wet);
    w.scalar("vLtot_Debug", ltot, "", wet);
  }
  column(btk, 1, w1);
  w.scalar("Beta_t_Debug", w1, "", wet);
  column(bsk, 1, w1);
  w.scalar("Beta_s_Debug", w1, "", wet);
  if (single_size) return;
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) w1(i) = 1000.0f * d50(i);
  w.scalar("D50", w1, "mm", all);
  if (bed_layer.allocated() && bed_layer.size() >= 1 && bed_layer(1).comp_method == comp_d16_d50_d84) {
    write_percentile(w, 16, "D16");
    write_percentile(w, 84, "D84");
  } else {
    write_percentile(w, 35, "D35");
    write_percentile(w, 90, "D90");
  }
}

void write_waves(const DebugWriter& w) {
  using namespace WAVE_FIELD_DATA;
  const int n = GRID_DATA::ncellsd;
  w.scalar("Wave_Height_Debug", Whgt, "m/s", wet);
  w.scalar("Wave_Period_Debug", Wper, "s", wet);
  for (int i = 1; i <= n; ++i) {
    w1(i) = Whgt(i) * wunitx(i);
    w2(i) = Whgt(i) * wunity(i);
  }
  w.vector("Wave_Height_Vec", w1, w2, "m", wet);
  w.vector("Wave_Rad_Stress_Debug", wavestrx, wavestry, "none", wet);
  for (int i = 1; i <= n; ++i) w1(i) = std::sqrt(wavestrx(i) * wavestrx(i) + wavestry(i) * wavestry(i));
  w.scalar("Wave_Rad_Str_Mag_Debug", w1, "none", wet);
}

void write_wind(const DebugWriter& w) {
  using namespace MET_DATA;
  if (wind_curve_on) {
    // The stress of a wind curve is the same in every cell.
    w1.fill(tauwind_curve_x);
    w2.fill(tauwind_curve_y);
    w.vector("Wind_Stress_Debug", w1, w2, "none", wet);
  } else if (windpres_field_on) {
    w.vector("Wind_Stress_Debug", tauwindx, tauwindy, "none", wet);
  }
}

}  // namespace

// The main flow fields as text datasets of the super file. Their short names
// carry "_Debug", so a dump never adds a step to the solution's own text
// datasets ("dpx", "vel", ...).
void DEBUG_ASCII() {
  using namespace FLOW_DATA;
  const std::string prefix = qel::run_prefix();
  clear_work();
  WRITE_SCALAR_DAT(prefix, "Pressure_Debug", "pres_Debug", p);
  WRITE_SCALAR_DAT(prefix, "dpx_Debug", "dpx_Debug", dpx);
  WRITE_SCALAR_DAT(prefix, "dpy_Debug", "dpy_Debug", dpy);
  WRITE_SCALAR_DAT(prefix, "Pressure_Correction_Debug", "pp_Debug", pp);
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) w1(i) = -GRID_DATA::zb(i);
  WRITE_SCALAR_DAT(prefix, "Depth_Debug", "depth_Debug", w1);
  WRITE_SCALAR_DAT(prefix, "Total_Depth_Debug", "totdep_Debug", h);
  WRITE_SCALAR_DAT(prefix, "Eddy_Viscosity_Debug", "vis_Debug", vis);
  WRITE_VECTOR_DAT(prefix, "Current_Velocity_Debug", "vel_Debug", u, v);
  WRITE_SCALAR_DAT(prefix, "Vx_Norm_Res", "rsu_Debug", normres_u);
  WRITE_SCALAR_DAT(prefix, "Vy_Norm_Res", "rsv_Debug", normres_v);
  WRITE_SCALAR_DAT(prefix, "Pres_Norm_Res", "rsp_Debug", normres_p);
}

void DEBUG_OUTPUT() {
  DEBUG_XMDF();
  if (GRID_DATA::ncellpoly > 0) DEBUG_ASCII();
}

void DEBUG_XMDF() {
  clear_work();
  // The first dump of the run starts the file anew.
  if (!OUTPUT_DATA::diag_xmdf_started) {
    if (qel::file_exists(OUTPUT_DATA::diag_xmdf_file) && !qel::delete_file(OUTPUT_DATA::diag_xmdf_file))
      DIAG_ERROR("Could not access output file ");
    OUTPUT_DATA::diag_xmdf_started = true;
  }
  const DebugWriter w;
  write_flow(w);
  if (SED_DATA::sed_on) write_sediment(w);
  if (STEER_DATA::wave_on) write_waves(w);
  write_wind(w);
}
