// global_xmdf.cpp - the global solution of the flow model in XMDF files.
//
// In every output pass each group (1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 13, in
// that order) is asked whether its next listed time has come; a due group
// writes one time step of each of its datasets, in the order of its table,
// into its own file under the group "<sim_label>/". Groups 9 and 12 only lend
// their time lists and files to other groups.
//
// Cells written: "wet" datasets hold -999 at dry cells (mode 0), "all"
// datasets hold every active cell (mode 1). Values computed for output
// (magnitudes, products, differences, unit conversions) go into three scratch
// arrays: an output pass never changes the model's own fields.
#include <algorithm>
#include <cmath>
#include <string>

#include "DER_LIB.h"
#include "FLOW_DATA.h"
#include "FRIC_DATA.h"
#include "GRID_DATA.h"
#include "MET_DATA.h"
#include "OUTPUT_DATA.h"
#include "ROLLER_DATA.h"
#include "SAL_DATA.h"
#include "SED_DATA.h"
#include "WAVE_FIELD_DATA.h"
#include "base/messages.h"
#include "base/text_format.h"
#include "coupling/interp_coefficients.h"
#include "flow/flow.h"
#include "flow/flow_step.h"
#include "flow/friction.h"
#include "numerics/der_onecell.h"
#include "output/output.h"
#include "output/output_fields.h"
#include "output/xmdf_output.h"
#include "sediment/bed_composition.h"
#include "salinity/salinity.h"
#include "sediment/sediment.h"

namespace {

using qel::Array1;
using namespace OUTPUT_DATA;

constexpr int wet = 0;  // mode: dry cells hold the null value
constexpr int all = 1;  // mode: every active cell holds its value

// Water level from pressure: 1 / 9.81.
constexpr float gravinv = FLOW_DATA::gravinv;

// Scratch of one pass (see output_fields.h), sized for the grid by
// size_scratch at the start of every pass.
Array1<float>& s1 = qel::output_scratch(1);
Array1<float>& s2 = qel::output_scratch(2);
Array1<float>& s3 = qel::output_scratch(3);

void size_scratch() {
  for (int k = 1; k <= 3; ++k) qel::output_scratch(k);
}

void zero_ghosts(Array1<float>& a) { qel::output_zero_ghosts(a); }

// The writers of one due group: its file, the common group prefix and the
// time OUTPUT_TIME_DUE has just stamped the group with. A group that
// announces its pass writes the progress line before its first step that
// is not in its file already (a continued run finds some steps there).
struct GroupWriter {
  std::string file;
  std::string prefix;
  bool* written = nullptr;  // the pass's progress flag, when the group announces it

  explicit GroupWriter(int group, bool* progress = nullptr)
      : file(out_group(group).file), prefix(std::string(qel::trim_right(sim_label)) + "/"), written(progress) {}
  // False when the file holds the step already: nothing is written.
  bool step_wanted(std::string_view name) const {
    if (qel::xmdf_step_held(qel::trim_right(file), prefix + std::string(name), OUTPUT_DATA::out_time)) return false;
    if (written != nullptr) OUTPUT_PROGRESS(*written, OUTPUT_DATA::out_time);
    return true;
  }
  void scalar(std::string_view name, const Array1<float>& values, std::string_view units, int mode) const {
    if (step_wanted(name)) WRITE_XMDF_SCALAR(file, prefix, name, values, units, OUTPUT_DATA::out_time, mode);
  }
  void vector(std::string_view name, const Array1<float>& x, const Array1<float>& y, std::string_view units,
              int mode) const {
    if (step_wanted(name)) WRITE_XMDF_VECTOR(file, prefix, name, x, y, units, OUTPUT_DATA::out_time, mode);
  }
};

void magnitude(const Array1<float>& x, const Array1<float>& y, Array1<float>& out) {
  qel::output_magnitude(x, y, out);
}
void scaled(const Array1<float>& a, float f, Array1<float>& out) { qel::output_scaled(a, f, out); }
void current(Array1<float>& cx, Array1<float>& cy) { qel::output_current(cx, cy); }

// ---- Group 1: water level -------------------------------------------------------------

void write_wse(bool& written) {
  using namespace FLOW_DATA;
  const GroupWriter w(grp_wse, &written);
  w.scalar("Water_Elevation", eta, "m", wet);
  if (out_pres_res) w.scalar("Pres_Norm_Res", normres_p, "none", wet);
  if (out_pressure) w.scalar("Pressure", p, "m^2/s^2", all);
  if (out_depth) w.scalar("Total_Water_Depth", h, "m", wet);
  // The predicted depth and water level have no fields in this model: their
  // switches are cleared when the output files are set up.
  if (out_wse_grad) {
    if (solution_scheme == 0) {
      // The implicit scheme keeps the pressure gradient; the level's is 1/g of it.
      scaled(dpx, gravinv, s1);
      scaled(dpy, gravinv, s2);
      w.scalar("detax", s1, "none", wet);
      w.scalar("detay", s2, "none", wet);
    } else {
      w.scalar("detax", detax, "none", wet);
      w.scalar("detay", detay, "none", wet);
    }
  }
  if (out_pres_grad) {
    w.scalar("dpx", dpx, "none", all);
    w.scalar("dpy", dpy, "none", all);
  }
  if (out_pres_cor) w.scalar("Pressure_Correction", pp, "m^2/s^2", all);
  if (out_pres_cor_grad) {
    w.scalar("dppx", dppx, "m/s^2", all);
    w.scalar("dppy", dppy, "m/s^2", all);
  }
  if (out_vol_res) {
    // The volume residual of the step as a percentage of the cell's water volume.
    FLOW_VOLRES(s1);
    const int n = GRID_DATA::ncells;
#pragma omp parallel for schedule(static) if (n > qel::output_parallel_min)
    for (int i = 1; i <= n; ++i) s1(i) = 100.0f * s1(i) / (h(i) * GRID_DATA::areap(i));
    zero_ghosts(s1);
    w.scalar("Vol_Per_Err", s1, "", wet);
  }
}

// ---- Group 2: velocity ------------------------------------------------------------------

void write_vel(bool& written) {
  using namespace FLOW_DATA;
  const GroupWriter w(grp_vel, &written);
  if (out_vel_mag) w.scalar("Current_Magnitude", uv, "m/s", wet);
  if (wave_flux_on) {
    current(s1, s2);
    w.vector("Current_Velocity", s1, s2, "m/s", wet);
  } else {
    w.vector("Current_Velocity", u, v, "m/s", wet);
  }
  if (wave_flux_on && out_total_vel) {
    w.vector("Total_Flux_Velocity", u, v, "m/s", wet);
    if (out_total_vel_mag) {
      magnitude(u, v, s1);
      w.scalar("Total_Flux_Velocity_Magnitude", s1, "m/s", wet);
    }
  }
  // No predicted velocity exists in this model (its switch is cleared at set-up).
  if (out_vel_grad) {
    w.scalar("dux", dux, "none", wet);
    w.scalar("duy", duy, "none", wet);
    w.scalar("dvx", dvx, "none", wet);
    w.scalar("dvy", dvy, "none", wet);
  }
  if (out_vel_curv) {
    // Second derivatives: the gradient operator applied to the gradients.
    zero_ghosts(s1);
    zero_ghosts(s2);
    CURVXY(DER_LIB::der_op_wet, dux, duy, s1, s2);
    w.scalar("d2udx2", s1, "1/m/s", wet);
    w.scalar("d2udy2", s2, "1/m/s", wet);
    CURVXY(DER_LIB::der_op_wet, dvx, dvy, s1, s2);
    w.scalar("d2vdx2", s1, "1/m/s", wet);
    w.scalar("d2vdy2", s2, "1/m/s", wet);
  }
  if (out_stream_curv) {
    // Curvature of the streamlines of the current (without the wave mass flux).
    qel::output_streamwise_curvature(s1);
    w.scalar("Streamwise_Curvature", s1, "1/m", wet);
  }
  if (out_vel_res) {
    w.scalar("Vx_Norm_Res", normres_u, "none", wet);
    w.scalar("Vy_Norm_Res", normres_v, "none", wet);
  }
}

// ---- Group 3: eddy viscosity ------------------------------------------------------------

void write_eddy(bool& written) {
  GroupWriter(grp_eddy, &written).scalar("Eddy_Viscosity", FLOW_DATA::vis, "m^2/s", wet);
}

// ---- Group 4: sediment transport --------------------------------------------------------

void write_sed(bool& written) {
  using namespace SED_DATA;
  const GroupWriter w(grp_sed, &written);
  if (out_conc) {
    // The transport's small undershoots below zero stay in the state (a
    // clip there would make sediment); a concentration is written not below 0.
    const int nd = GRID_DATA::ncellsd;
    for (int i = 1; i <= nd; ++i) s1(i) = std::max(Ct(i), 0.0f);
    w.scalar("Concentration", s1, "kg/m^3", wet);
  }
  if (out_capac && sed_model != 3) w.scalar("Capacity", Ctstar, "kg/m^3", wet);
  w.vector("Total_Sediment_Transport", qtx, qty, "kg/m/s", wet);
  if (out_frac_susp) w.scalar("Fraction_Suspended", rs, "none", wet);
  if (wave_sed_on) {
    // Wave-induced transport of all classes together, along the wave direction.
    const int n = GRID_DATA::ncells;
#pragma omp parallel for schedule(static) if (n > qel::output_parallel_min)
    for (int i = 1; i <= n; ++i) {
      float q = 0.0f;
      for (int k = 1; k <= nsed; ++k) q += qwsk(i, k);
      s1(i) = q;
    }
    zero_ghosts(s1);
    w.scalar("Wave_Sed_Trans_Onshore", s1, "m^2/s", wet);
    const int nd = GRID_DATA::ncellsd;
#pragma omp parallel for schedule(static) if (nd > qel::output_parallel_min)
    for (int i = 1; i <= nd; ++i) {
      s2(i) = s1(i) * WAVE_FIELD_DATA::wunitx(i);
      s3(i) = s1(i) * WAVE_FIELD_DATA::wunity(i);
    }
    w.vector("Wave_Sed_Trans", s2, s3, "m^2/s", wet);
  }
}

// ---- Group 5: morphology ----------------------------------------------------------------

void write_morph(bool& written) {
  const GroupWriter w(grp_morph, &written);
  const int n = GRID_DATA::ncellsd;
  scaled(GRID_DATA::zb, -1.0f, s1);
  w.scalar("Depth", s1, "m", all);
  if (out_morph) {
#pragma omp parallel for schedule(static) if (n > qel::output_parallel_min)
    for (int i = 1; i <= n; ++i) s1(i) = static_cast<float>(BED_CHANGE_SINCE_START(i));
    w.scalar("Morphology_Change", s1, "m", all);
  }
}

// ---- Group 6: salinity (no progress line of its own) -------------------------------------

// A salinity below zero (the salt a held deficit owes, left over the water
// rain put into it) stays in the state; it is written as zero. A cell whose
// water fell to its film in the step is written dry (CELL_WRITTEN_WET); its
// state stays.
void write_salt() {
  const int nd = GRID_DATA::ncellsd;
  for (int i = 1; i <= nd; ++i) s1(i) = std::max(SAL_DATA::sal(i), 0.0f);
  GroupWriter(grp_salt).scalar("Salinity", s1, "ppt", wet);
}

// ---- Group 7: waves ---------------------------------------------------------------------

void write_wave(bool& written) {
  using namespace WAVE_FIELD_DATA;
  const GroupWriter w(grp_wave, &written);
  const int n = GRID_DATA::ncellsd;
  w.scalar("Wave_Height", Whgt, "m", wet);
  w.scalar("Wave_Period", Wper, "s", wet);
#pragma omp parallel for schedule(static) if (n > qel::output_parallel_min)
  for (int i = 1; i <= n; ++i) {
    s1(i) = Whgt(i) * wunitx(i);
    s2(i) = Whgt(i) * wunity(i);
  }
  w.vector("Wave_Height_Vec", s1, s2, "m", wet);
  if (out_wave_diss) w.scalar("Wave_Dissipation", Wdiss, "none", wet);
  if (out_wave_break_index) w.scalar("Wave_Breaking", Wbrk, "none", wet);
  if (out_wave_rad) {
    w.vector("Wave_Rad_Str", wavestrx, wavestry, "none", wet);
    magnitude(wavestrx, wavestry, s1);
    w.scalar("Wave_Rad_Str_Mag", s1, "none", wet);
  }
  if (out_wave_orb_vel) w.scalar("Wave_Bot_Orb_Vel", Worb, "m/s", wet);
  if (out_wave_length) w.scalar("Wave_Length", Wlen, "m", wet);
  if (out_wave_vel) {
    w.vector("Wave_Flux_Velocity", FLOW_DATA::us, FLOW_DATA::vs, "m/s", wet);
    if (out_wave_vel_mag) {
      magnitude(FLOW_DATA::us, FLOW_DATA::vs, s1);
      w.scalar("Wave_Flux_Velocity_Magnitude", s1, "m/s", wet);
    }
  }
  if (out_roller_energy) {
    scaled(Wroller, 0.5f, s1);
    w.scalar("Roller_Energy", s1, "", wet);
  }
  // The roller's fields live on the wave grid; they are interpolated to the
  // flow cells and left in the wave grid's axes.
  if (out_roller_stress) {
    TO_FLOW_GRID_VECTOR(ROLLER_DATA::rol_fx, ROLLER_DATA::rol_fy, s1, s2);
    w.vector("Roller_Stress", s1, s2, "m/s", wet);
  }
  if (out_roller_diss) {
    TO_FLOW_GRID_SCALAR(ROLLER_DATA::rol_diss, s1);
    w.scalar("Roller_Dissipation", s1, "", wet);
  }
}

// ---- Group 8: wind and atmospheric pressure ---------------------------------------------

void write_met(bool& written) {
  using namespace MET_DATA;
  GroupWriter w(grp_met);
  const int nd = GRID_DATA::ncellsd;
  if (windpres_field_on || metsta_on) {
    w.written = &written;
    // A stress-and-pressure file holds no wind velocity.
    if (wind_field_type != 7) {
      w.vector("Wind_Velocity", wind_u, wind_v, "m/s", all);
      if (out_wind_mag) {
        magnitude(wind_u, wind_v, s1);
        w.scalar("Wind_Magnitude", s1, "m/s", all);
      }
    }
    // The model keeps the stress per unit water density; the rows give it in
    // N/m^2.
    if (out_wind_stress || out_wind_stress_mag) {
      const float rho = FLOW_DATA::rho_water;
      for (int i = 1; i <= nd; ++i) {
        s2(i) = rho * tauwindx(i);
        s3(i) = rho * tauwindy(i);
      }
    }
    if (out_wind_stress) w.vector("Wind_Stress", s2, s3, "N/m^2", all);
    if (out_wind_stress_mag) {
      magnitude(s2, s3, s1);
      w.scalar("Wind_Stress_Magnitude", s1, "N/m^2", all);
    }
  } else if (wind_curve_on) {
    // The wind of a curve is the same in every cell.
    w.written = &written;
    const float speed = std::sqrt(wind_curve_u * wind_curve_u + wind_curve_v * wind_curve_v);
    for (int i = 1; i <= nd; ++i) {
      s1(i) = wind_curve_u;
      s2(i) = wind_curve_v;
      s3(i) = speed;
    }
    w.vector("Wind_Velocity", s1, s2, "m/s", all);
    w.scalar("Wind_Magnitude", s3, "m/s", all);
  }
  if (out_atm_pres) w.scalar("Atm_Pressure", pressatm, "Pa", all);
}

// ---- Group 10: bed composition ----------------------------------------------------------

// "D" and the percentile right-aligned in two characters ("D 5", "D16").
std::string percentile_name(int p) { return "D" + qel::text::fmt_i(p, 2); }

// True when the bed composition uses percentile p.
bool percentile_used(int p) {
  for (int i = 0; i < SED_DATA::n_perc; ++i)
    if (SED_DATA::perc_list[static_cast<size_t>(i)] == p) return SED_DATA::pct_used[static_cast<size_t>(i)];
  return false;
}

void write_bedcomp() {
  using namespace SED_DATA;
  const GroupWriter w(grp_bedcomp);
  scaled(d50, 1000.0f, s1);
  w.scalar("D50", s1, "mm", all);
  if (percentile_used(90)) {
    scaled(d90, 1000.0f, s1);
    w.scalar("D90", s1, "mm", all);
  }
  for (const int p : perc_list) {
    if (p == 50 || p == 90 || !percentile_used(p)) continue;
    zero_ghosts(s1);
    SEDPERCENTILE(p, s1);
    scaled(s1, 1000.0f, s1);
    w.scalar(percentile_name(p), s1, "mm", all);
  }
}

// ---- Group 11: size-class fractions -----------------------------------------------------

// Size class k as two digits ("01" to "20"); layer l as " (l)".
std::string class_text(int k) { return qel::text::fmt_i(k, 2, 2); }
std::string layer_text(int l) { return " (" + std::to_string(l) + ")"; }

void write_sedfrac() {
  using namespace SED_DATA;
  const GroupWriter w(grp_sedfrac);
  const int nd = GRID_DATA::ncellsd;
  for (int k = 1; k <= nsed; ++k) {
    for (int i = 1; i <= nd; ++i) s1(i) = std::max(Ctk(i, k), 0.0f);  // as the total: not below 0
    w.scalar("Concentration_" + class_text(k), s1, "kg/m^3", wet);
    if (sed_model != 3) {
      for (int i = 1; i <= nd; ++i) s1(i) = Ctkstar(i, k);
      w.scalar("Capacity_" + class_text(k), s1, "kg/m^3", wet);
    }
  }
  for (int l = 1; l <= nlay; ++l) {
    for (int i = 1; i <= nd; ++i) s1(i) = db(i, l);
    w.scalar("Thickness" + layer_text(l), s1, "m", all);
    for (int k = 1; k <= nsed; ++k) {
      for (int i = 1; i <= nd; ++i) s1(i) = pbk(i, k, l);
      w.scalar("Fraction_" + class_text(k) + layer_text(l), s1, "none", all);
    }
  }
}

// ---- Group 13: bed shear stress and roughness -------------------------------------------

void write_rough() {
  using namespace FLOW_DATA;
  const GroupWriter w(grp_rough);
  const int n = GRID_DATA::ncells;
  if (out_mean_shear) w.scalar("Bed_Shear_Stress_Mean", FRIC_DATA::taub, "Pa", wet);
  if (out_norm_app_rough) {
    // The apparent roughness of the wave-current flow relative to the depth.
#pragma omp parallel for schedule(static) if (n > qel::output_parallel_min)
    for (int i = 1; i <= n; ++i) s1(i) = WAVE_FRIC_FACTOR(FRIC_DATA::uelwc(i), uv(i), FRIC_DATA::cfrict(i));
    zero_ghosts(s1);
    w.scalar("Norm_App_Rough", s1, "-", wet);
  }
  if (out_norm_rough) {
    // The bed roughness height ks (30 times the roughness length) over the depth.
#pragma omp parallel for schedule(static) if (n > qel::output_parallel_min)
    for (int i = 1; i <= n; ++i) s1(i) = 30.0f * FRIC_DATA::z0(i) / h(i);
    zero_ghosts(s1);
    w.scalar("Norm_Rough", s1, "-", wet);
  }
}

}  // namespace

void WRITE_GLOBAL_XMDF(bool& written) {
  size_scratch();
  if (OUTPUT_TIME_DUE(grp_wse)) write_wse(written);
  if (OUTPUT_TIME_DUE(grp_vel)) write_vel(written);
  if (OUTPUT_TIME_DUE(grp_eddy)) write_eddy(written);
  if (OUTPUT_TIME_DUE(grp_sed)) write_sed(written);
  if (OUTPUT_TIME_DUE(grp_morph)) write_morph(written);
  if (OUTPUT_TIME_DUE(grp_salt)) write_salt();
  if (OUTPUT_TIME_DUE(grp_wave)) write_wave(written);
  if (OUTPUT_TIME_DUE(grp_met)) write_met(written);
  if (OUTPUT_TIME_DUE(grp_bedcomp)) write_bedcomp();
  if (OUTPUT_TIME_DUE(grp_sedfrac)) write_sedfrac();
  if (OUTPUT_TIME_DUE(grp_rough)) write_rough();
}
