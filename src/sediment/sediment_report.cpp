// sediment_report.cpp - REPORT_SEDIMENT_SETTINGS: the sediment section of
// the start-up summary, with the values the set-up resolved.
//
// Labels are written exactly, trailing blanks included, the field right
// after them; every number goes through the text layer, and a value too wide
// for its field widens it (never asterisks). The section goes to the console and then
// to the diagnostic file, as one block under the message lock.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "DER_LIB.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "RUN_DATA.h"
#include "SED_DATA.h"
#include "SOLVER_DATA.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/strings.h"
#include "base/text_format.h"
#include "numerics/conv_schemes.h"
#include "sediment/sediment.h"
#include "solver/solve.h"

using namespace SED_DATA;
using qel::text::wide::fmt_f;
using qel::text::wide::fmt_i;

namespace {

// The code is checked against the table's own bounds, so a table may start at 0, 1 or below. An
// unallocated table or a code outside it gives an empty string, and the line then shows its label
// with nothing after it instead of ending the run.
std::string name(const qel::Array1<std::string>& table, int code) {
  if (!table.allocated() || code < table.lbound() || code > table.ubound()) return "";
  return std::string(qel::trim_right(table(code)));
}

// Trailing blanks are cut before a file name or path is shown. A value made only of blanks becomes
// empty, which the hard-bottom path relies on to leave out its line.
std::string text(const std::string& t) { return std::string(qel::trim_right(t)); }

// Minimum, maximum and mean bed fraction (percent) of each class and layer
// over the active cells.
struct LayerStats {
  // Subscripts are (class, layer). The values are fractions while layer_statistics accumulates
  // them and percent once it returns.
  qel::Array2<float> min, max, mean;
};

// One sweep over the bed fractions pbk serves every layer, so the caller makes it once and hands
// the result to each layer's table. The mean counts every cell equally, whatever its area:
// fractions of 0.2, 0.3 and 0.4 in three cells give 20, 40 and 30 as minimum, maximum and mean.
LayerStats layer_statistics() {
  LayerStats s;
  for (qel::Array2<float>* a : {&s.min, &s.max, &s.mean}) a->allocate(nsed, nlay);
  // The starting values lie far outside the range of a fraction, so the first cell replaces both
  // the minimum and the maximum.
  s.min.fill(1.0e6f);
  s.max.fill(-1.0e6f);
  s.mean.fill(0.0f);
  for (int l = 1; l <= nlay; ++l) {
    for (int k = 1; k <= nsed; ++k) {
      for (int i = 1; i <= GRID_DATA::ncells; ++i) {
        const float f = pbk(i, k, l);
        s.min(k, l) = std::min(s.min(k, l), f);
        s.max(k, l) = std::max(s.max(k, l), f);
        s.mean(k, l) += f;
      }
      // The change to percent waits until the cell loop of this class and layer has ended. Done
      // inside it, the running minimum and maximum would be compared with fractions in another
      // unit.
      s.min(k, l) *= 100.0f;
      s.max(k, l) *= 100.0f;
      s.mean(k, l) = s.mean(k, l) * 100.0f / static_cast<float>(GRID_DATA::ncells);
    }
  }
  return s;
}

using Lines = std::vector<std::string>;

// A single size is written as a labelled list of class 1, several sizes as a table with a row per
// class. Diameters are held in metres and shown in millimetres, so 0.0002 appears as 0.200 in the
// list.
void grain_lines(Lines& out) {
  // The critical Shields parameter and shear stress are shown only with capacity formulas 1 and 3.
  // The same flag picks the table's headings and its rows, so the two must change together.
  const bool stresses = cap_form == 1 || cap_form == 3;
  if (single_size) {
    out.push_back("    Charactestic Diameter:   " + fmt_f(diam(1) * 1000.0f, 8, 3) + "   mm");
    out.push_back("    Fall Velocity:          " + fmt_f(wsfall(1), 10, 4) + " m/s");
    out.push_back("    Corey Shape Factor:     " + fmt_f(csf(1), 10, 4));
    if (stresses) {
      out.push_back("    Shields Parameter:      " + fmt_f(shields_cr(1), 10, 4));
      out.push_back("    Critical Shear Stress:  " + fmt_f(taucr(1), 10, 4) + " Pa");
    }
    // The first flag that is set decides the line, so a size from the D50 dataset takes precedence
    // over a transport size, and that over a constant one. The warning about an ignored dataset
    // can appear only in the last case; with no flag set nothing is added.
    if (d50_size_on) {
      out.emplace_back("    Grain Size Determined from D50 Dataset");
    } else if (trans_size_on) {
      out.emplace_back("    Transport Grain Size Specified");
    } else if (const_size_on) {
      out.emplace_back("    Constant Grain Size Specified");
      if (d50_var_on) out.emplace_back("    WARNING: D50 Dataset will be Ignored");
    }
    return;
  }
  if (stresses) {
    out.emplace_back("    Size   Characteristic    Fall        Shields    Critical   Corey Shape");
    out.emplace_back("    Class   Diameter,mm   Velocity,m/s  Parameter   Stress,Pa     Factor");
    for (int k = 1; k <= nsed; ++k) {
      out.push_back("   " + fmt_i(k, 3) + " " + "   " + fmt_f(diam(k) * 1000.0f, 10, 4) + "   " + fmt_f(wsfall(k), 10, 4) +
                    "   " + fmt_f(shields_cr(k), 10, 4) + "   " + fmt_f(taucr(k), 10, 4) + "  " + fmt_f(csf(k), 10, 3));
    }
  } else {
    out.emplace_back("    Size   Characteristic    Fall      Corey Shape");
    out.emplace_back("    Class   Diameter,mm   Velocity,m/s   Factor");
    for (int k = 1; k <= nsed; ++k) {
      out.push_back("   " + fmt_i(k, 3) + " " + "   " + fmt_f(diam(k) * 1000.0f, 10, 4) + "   " + fmt_f(wsfall(k), 10, 4) +
                    "   " + fmt_f(csf(k), 10, 4));
    }
  }
}

// Only the inputs that the chosen method uses are listed, so a value set for another method does
// not look as if it were in effect. A method without inputs of its own shows just its name.
void adaptation_lines(Lines& out) {
  out.emplace_back("  Total-load Adaptation Coefficient");
  out.push_back("    Method:                     " + name(adapt_tot_names, adapt_tot_method));
  switch (adapt_tot_method) {
    case 1: out.push_back("    Adaptation length:         " + fmt_f(adapt_len_tot, 6, 2) + " m"); break;
    case 2: out.push_back("    Adaptation time:           " + fmt_f(adapt_time_tot, 6, 2) + " sec"); break;
    case 3:
      out.push_back("    Adaptation length file:     " + text(adapt_len_file));
      out.push_back("    Adaptation length path:     " + text(adapt_len_path));
      break;
    case 4:
      out.push_back("    Erosion length:            " + fmt_f(adapt_eros_len_tot, 6, 2) + " m");
      out.push_back("    Deposition length:         " + fmt_f(adapt_depo_len_tot, 6, 2) + " m");
      break;
    default: break;
  }
  // Methods 5 and 6 combine a bed-load and a suspended-load part, each with a method of its own.
  // For the others those settings play no part, and the set-up does not check them either, so the
  // section ends here.
  if (adapt_tot_method != 5 && adapt_tot_method != 6) return;
  out.emplace_back("  Bed-load Adaptation Coefficient");
  out.push_back("    Method:                     " + name(adapt_bed_names, adapt_bed_method));
  if (adapt_bed_method == 1) out.push_back("    Adaptation length:         " + fmt_f(adapt_len_bed, 6, 2) + " m");
  if (adapt_bed_method == 2) out.push_back("    Adaptation time:           " + fmt_f(adapt_time_bed, 6, 2) + " sec");
  if (adapt_bed_method == 5) out.push_back("    Depth dependant factor:    " + fmt_f(adapt_depth_fac, 6, 2));
  out.emplace_back("  Suspended-load Adaptation Coefficient ");
  out.push_back("    Method:                     " + name(adapt_sus_names, adapt_sus_method));
  if (adapt_sus_method == 1) out.push_back("    Adaptation length:         " + fmt_f(adapt_len_sus, 6, 2) + " m");
  if (adapt_sus_method == 2) out.push_back("    Adaptation time:           " + fmt_f(adapt_time_sus, 6, 2) + " sec");
  if (adapt_sus_method == 3) out.push_back("    Adaptation coefficient:    " + fmt_f(adapt_alpha, 6, 2));
}

void bed_option_lines(Lines& out) {
  if (hardbot_on) {
    out.emplace_back("  Hardbottom:                   ON");
    out.push_back("    Hardbottom file:           " + text(hardbot_file));
    if (!text(hardbot_path).empty()) out.push_back("    Hardbottom path:           " + text(hardbot_path));
  } else {
    out.emplace_back("  Hardbottom:                   OFF");
  }
  if (aval_on) {
    // The set-up keeps the tangent of the repose angle; the angle is shown.
    out.emplace_back("  Avalanching:                  ON");
    // RESOLVE_SEDIMENT_OPTIONS must have run first: it turns 32 degrees into the tangent 0.6249,
    // and the arctangent divided by pi/180 brings back 32.00. Taken before that step, the same 32
    // would be shown as 88.21.
    out.push_back("    Repose angle:               " + fmt_f(std::atan(repose_angle) / (3.1415927f / 180.0f), 6, 2) + " deg");
    out.push_back("    Relaxation coefficient:     " + fmt_f(aval_relax, 6, 2));
    out.push_back("    Maximum iterations:         " + fmt_i(aval_maxiter, 3));
  } else {
    out.emplace_back("  Avalanching:                  OFF");
  }
  out.emplace_back("  Scaling factors ");
  out.push_back("    Suspended Load:           " + fmt_f(suspload_fac, 6, 2));
  out.push_back("    Bed Load:                 " + fmt_f(bedload_fac, 6, 2));
  out.push_back("    Morphologic:              " + fmt_f(morph_fac, 6, 2));
  out.emplace_back("  Bed slope effects");
  out.push_back("    Diffusion coefficient:    " + fmt_f(bedslope_coef, 6, 2));
  out.push_back("    Transport Correction:       " + name(bedslope_names, bedslope_form));
  if (bedslope_form == 2) {
    out.push_back("    Bed-load coefficient:     " + fmt_f(bedslope_bl_coef, 6, 2));
    out.push_back("    Susp-load coefficient:    " + fmt_f(bedslope_sus_coef, 6, 2));
  }
  // The set-up resolves a formulation and a coefficient for every run, even one with a single
  // uniform size. They are listed only where grain sizes can differ, between classes or from cell
  // to cell.
  if (d50_var_on || !single_size) {
    out.emplace_back("  Hiding and Exposure");
    out.push_back("    Formulation                 " + name(hidexp_names, hidexp_form));
    if (hidexp_form == 2 || hidexp_form == 3) out.push_back("    Coefficient:              " + fmt_f(hidexp_coef, 6, 2));
  }
  if (sed_model <= 2) {
    // Only the coefficient in effect is shown, because the set-up neutralises the other: a
    // constant mixing coefficient sets the Schmidt number to 1.0e25, which would print as 26
    // digits and widen its field, and a Schmidt number in use sets mix_coef to 0.
    if (mix_const_on) out.push_back("  Constant Mixing Coefficient:" + fmt_f(mix_coef, 6, 2));
    else out.push_back("  Schmidt Number:             " + fmt_f(schmidt, 6, 2));
  }
  // What the open boundaries let in: the capacity (times the loading
  // factor; clear water at 0) or a given rate per unit width.
  if (sed_inflow_type == 2) {
    out.push_back("  Inflow Condition:             INFLOW_RATE, " + qel::text::short_real(sed_inflow_rate) + " kg/m/s");
  } else {
    // The comparison with zero is exact. A factor of 0.001 still counts as CAPACITY, although the
    // loading factor below is then rounded to 0.00.
    out.emplace_back(sed_inflow_fac == 0.0f ? "  Inflow Condition:             CLEAR_WATER"
                                            : "  Inflow Condition:             CAPACITY");
  }
  out.push_back("  Inflow Loading Factor:      " + fmt_f(sed_inflow_fac, 6, 2));
  if (sed_model <= 2) {
    // Profile 0 uses the constant btk_const that the set-up spreads over all cells. Any value
    // other than 0 and 1 is labelled ROUSE.
    if (conc_profile == 0) {
      out.push_back("  Constant Total Load Correction Factor: " + fmt_f(btk_const, 6, 2));
    } else {
      out.emplace_back(conc_profile == 1 ? "  Concentration profile:        EXPONENTIAL" : "  Concentration profile:        ROUSE");
      out.emplace_back("   Note: Used for Total Load Correction Factor");
    }
  }
}

// perc_index is subscripted by the percentile itself, such as 50, and gives a position counted
// from 1 in the layer's list, hence the 1 taken off. The percentile p must be one that has such a
// position.
void dataset_lines(Lines& out, const bed_layer_rec& layer, int p, const char* file_label, const char* path_label) {
  const perc_entry_rec& e = layer.perc[static_cast<size_t>(perc_index[p] - 1)];
  out.push_back(file_label + text(e.file));
  out.push_back(path_label + text(e.path));
}

// Class k lies between diamlim(k) and diamlim(k + 1), so the limits need one entry more than there
// are classes. The caller supplies the fraction columns in tail, and the widths here must stay in
// line with the headings of both tables that use them.
void bounds_columns(Lines& out, int k, const std::string& tail) {
  out.push_back("   " + fmt_i(k, 5) + "  " + fmt_f(diamlim(k) * 1000.0f, 8, 3) + "  " + fmt_f(diamlim(k + 1) * 1000.0f, 8, 3) +
                "  " + fmt_f(diam(k) * 1000.0f, 8, 3) + "    " + tail);
}

void summary_table(Lines& out, const LayerStats& s, int l) {
  out.emplace_back("    Layer grain size distribution summary (all cells)");
  out.emplace_back("            Lower     Upper  Characteristic   Minimum    Maximum     Mean");
  out.emplace_back("    Class  bound,mm  bound,mm  diameter,mm   fraction,% fraction,% fraction,%");
  for (int k = 1; k <= nsed; ++k)
    bounds_columns(out, k, "   " + fmt_f(s.min(k, l), 8, 2) + "   " + fmt_f(s.max(k, l), 8, 2) + "   " + fmt_f(s.mean(k, l), 8, 2));
}

void layer_lines(Lines& out, const LayerStats& s, int l) {
  const bed_layer_rec& layer = bed_layer(l);
  out.push_back("   Bed Layer: " + fmt_i(l, 2));
  out.push_back("    Layer Thickness Method:     " + name(thick_names, layer.thick_method));
  // Methods 0 to 2 show a single thickness and method 3 the dataset it is read from; a code
  // outside these leaves only the method line.
  if (layer.thick_method >= 0 && layer.thick_method <= 2) {
    out.push_back("    Layer Thickness:          " + fmt_f(layer.thick, 6, 2) + " m");
  } else if (layer.thick_method == 3) {
    out.push_back("    Layer Thickness Dataset File:   " + text(layer.thick_file));
    out.push_back("    Layer Thickness Dataset Path:   " + text(layer.thick_path));
  }
  out.push_back("    Composition Method:         " + name(comp_names, layer.comp_method));
  switch (layer.comp_method) {
    case 1:
      dataset_lines(out, layer, 50, "    D50 Dataset File:           ", "    D50 Dataset Path:           ");
      out.push_back("    Geometric standard deviation:" + fmt_f(layer.sigma, 6, 3) + " mm");
      summary_table(out, s, l);
      break;
    case 2:
    case 3: {
      // Method 2 is described by D16, D50 and D84, method 3 by D35, D50 and D90.
      const int lo = layer.comp_method == 2 ? 16 : 35, hi = layer.comp_method == 2 ? 84 : 90;
      for (int p : {lo, 50, hi}) {
        const std::string d = "    D" + std::to_string(p) + " Dataset ";
        // The label strings are temporaries that live until the call has returned, so the pointers
        // are valid only inside dataset_lines and must not be kept there.
        dataset_lines(out, layer, p, (d + "File:           ").c_str(), (d + "Path:           ").c_str());
      }
      summary_table(out, s, l);
      break;
    }
    case 4:
      out.emplace_back("            Lower     Upper  Characteristic  Size Class");
      out.emplace_back("    Class  bound,mm  bound,mm  diameter,mm   Fraction,% ");
      for (int k = 1; k <= nsed; ++k) {
        // A layer keeps the list it was given or took from the layer above.
        const float f = layer.fractions.allocated() && k <= layer.fractions.size() ? layer.fractions(k) : pbk(1, k, l);
        // Fractions are stored from 0 to 1, so 0.125 is shown as 12.50. When the layer has no list
        // entry for the class, the value comes from cell 1 alone and not from a mean over the
        // grid.
        bounds_columns(out, k, "   " + fmt_f(f * 100.0f, 8, 2));
      }
      break;
    case 6:
      // perc_list and the layer's entries run in parallel, so the same position gives both the
      // percentile for the label and its dataset. Percentiles that were not given are passed over.
      for (int j = 1; j <= n_perc; ++j) {
        const perc_entry_rec& e = layer.perc[static_cast<size_t>(j - 1)];
        if (!e.given) continue;
        const std::string d = "    D" + fmt_i(perc_list[static_cast<size_t>(j - 1)], 2) + " Dataset";
        out.push_back(d + " File:            " + text(e.file));
        out.push_back(d + " Path:            " + text(e.path));
      }
      summary_table(out, s, l);
      break;
    default: break;
  }
}

// A single size has no mixing layer or layer tables to show, so it returns before the sweep over
// all cells, classes and layers is made.
void bed_lines(Lines& out) {
  if (single_size) {
    if (d50_var_on) {
      out.emplace_back("  Variable D50:                 ON");
      // The layers may be unallocated or empty with a single size. A default record then stands in
      // for the first layer's D50 entry, so that no missing layer is read.
      const bool have = bed_layer.allocated() && bed_layer.size() >= 1;
      const perc_entry_rec e = have ? bed_layer(1).perc[static_cast<size_t>(perc_index[50] - 1)] : perc_entry_rec{};
      out.push_back("    D50 Dataset File:           " + text(e.file));
      out.push_back("    D50 Dataset Path:           " + text(e.path));
    } else {
      out.emplace_back("  Variable D50:                 OFF");
    }
    return;
  }
  const LayerStats s = layer_statistics();
  out.emplace_back("  Mixing Layer");
  if (mixlay_const) {
    out.emplace_back("    Formulation:                CONSTANT");
    out.push_back("    Thickness:                 " + fmt_f(mixlay_thick, 6, 2));
  } else {
    out.emplace_back("    Formulation:                AUTOMATIC");
  }
  out.push_back("  Minimum Layer Thickness:    " + fmt_f(lay_thick_min, 6, 2));
  out.push_back("  Maximum Layer Thickness:    " + fmt_f(lay_thick_max, 6, 2));
  out.push_back("  Number of Bed Layers:         " + fmt_i(nlay, 2));
  for (int l = 1; l <= nlay; ++l) layer_lines(out, s, l);
}

void closing_lines(Lines& out) {
  out.emplace_back(sed_balance_on ? "  Global Sediment Balance Log:  ON" : "  Global Sediment Balance Log:  OFF");
  out.emplace_back("  Numerical Methods");
  out.push_back("    Matrix Solver:              " + solver_name(SOLVER_DATA::solver_type));
  // Every scheme other than 1 is reported as three-level, and only then does the implicit
  // weighting factor have a line.
  if (FLOW_DATA::tscheme == 1) {
    out.emplace_back("    Temporal Scheme:            TWO-LEVEL");
  } else {
    out.emplace_back("    Temporal Scheme:            THREE-LEVEL");
    out.push_back("    Implicit Weighting Factor:  " + fmt_f(FLOW_DATA::impl_weight, 6, 2));
  }
  const int adv = FLOW_DATA::adv_scheme;
  // These name lists count from 0 and carry no lower bound of their own, so the code is checked
  // here rather than in name(); one outside the list leaves the label without a value.
  out.push_back("    Advection Scheme:           " +
                (adv >= 0 && adv < static_cast<int>(scheme_names.size()) ? std::string(qel::trim_right(scheme_names[adv])) : std::string()));
  const int der = DER_LIB::der_method;
  out.push_back("    Spatial Derivative Scheme:  " +
                (der >= 0 && der < static_cast<int>(DER_LIB::method_names.size())
                     ? std::string(qel::trim_right(DER_LIB::method_names[der]))
                     : std::string()));
  out.push_back("    Maximum transport iterations:" + fmt_i(sed_maxiter, 3));
  // The limit on bed iterations is listed only with several size classes.
  if (!single_size) out.push_back("    Maximum bed iterations:    " + fmt_i(bed_maxiter, 3));
}

// The lines are only collected here, in the order they will appear, and nothing is written. With
// sediment off the section is a blank line and the OFF line, and no sediment array is touched.
// Otherwise the set-up must be complete, since the sections read resolved options and per-class
// arrays.
Lines sediment_settings_lines() {
  Lines out;
  out.emplace_back("");
  if (!sed_on) {
    out.emplace_back("Sediment Transport:             OFF");
    return out;
  }
  out.emplace_back("Sediment Transport:             ON");
  out.push_back("  Transport Model:              " + name(sed_model_names, sed_model));
  out.push_back("  Transport Capacity Formula:   " + name(cap_names, cap_form));
  out.emplace_back("  Timing");
  // Both time steps show the same value, FLOW_DATA::dt: transport and bed change advance with the
  // flow step.
  out.push_back("    Transport Time Step:       " + fmt_f(FLOW_DATA::dt, 8, 2) + " sec");
  out.push_back("    Morphologic Time Step:     " + fmt_f(FLOW_DATA::dt, 8, 2) + " sec");
  // When morphology is to start after the ramp, the set-up has replaced this time with the ramp
  // duration, and that is the value shown.
  out.push_back("    Morphology Starting Time:  " + fmt_f(morph_start, 8, 2) + " hrs");
  if (nsed >= 2) out.push_back("    Composition Starting Time: " + fmt_f(bedcomp_start, 8, 2) + " hrs");
  out.emplace_back("  Sediment Properties");
  out.push_back("    Density:                   " + fmt_f(rhosed, 8, 2) + " kg/m^3");
  out.push_back("    Porosity:                 " + fmt_f(porosity, 6, 2) + " ");
  grain_lines(out);
  adaptation_lines(out);
  bed_option_lines(out);
  bed_lines(out);
  closing_lines(out);
  return out;
}

}  // namespace

// The whole section is built before write_summary is called, so no time is spent on the cell
// statistics between two lines of output.
void REPORT_SEDIMENT_SETTINGS() { qel::write_summary(sediment_settings_lines()); }
