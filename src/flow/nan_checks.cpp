// nan_checks.cpp - the debug-mode checks of assembled systems before they are
// solved, and the check of the wave forcing on the flow grid.
//
// A NaN in a source, sink or face coefficient would spread through the solve
// into the whole field; these scans name the cell where it first appears,
// with the dump of the cell's variables, and write the debug datasets once
// per scan. They run on one thread, so their messages come in cell order.
#include <cmath>
#include <string>

#include "DER_LIB.h"
#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "WAVE_FIELD_DATA.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/text_format.h"
#include "flow/flow_step.h"
#include "numerics/der_onecell.h"
#include "output/debug_output.h"
#include "solver/solver_failure.h"

namespace {

using namespace FLOW_DATA;

// A finding of the momentum check: the warning and the dump of the cell.
void momentum_finding(int i, int ieq, std::string_view what, OptText second = {}) {
  DIAG_WARNING(what, second);
  DIAG_SOLVER_FAILURE(i, ieq);
  flow_status = 0;
}

// A finding of the NaN scan: the console line and the dump of the cell.
void nan_finding(int i, int ieq, std::string_view what) {
  qel::console_write_line(qel::text::free_line({what}));
  DIAG_SOLVER_FAILURE(i, ieq);
  flow_status = 0;
}

// The wave forcing of the check, per active cell (allocated at its first
// call and kept), and its radiation stresses (one call).
qel::Array1<float> wavstrx, wavstry;

}  // namespace

void FLOW_COEF_CHECK() {
  using GRID_DATA::cell2cell;
  flow_status = 1;
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    if (std::isnan(su(i))) momentum_finding(i, 2, "Source term su(i) = NaN", "for U velocity component");
    if (std::isnan(sv(i))) momentum_finding(i, 3, "Source term sv(i) = NaN", "for V velocity component");
    if (std::isnan(spu(i))) momentum_finding(i, 2, "Source term spu(i) = NaN", "for U velocity component");
    if (std::isnan(spv(i))) momentum_finding(i, 3, "Source term spv(i) = NaN", "for V velocity component");
    for (int k = 1; k <= GRID_DATA::ncface(i); ++k) {
      if (std::isnan(acoef(k, i)))
        momentum_finding(i, 2, "Coefficient term acoef(k,i) = NaN", "for velocity fields");
      // Toward a dry cell (ghosts included) nothing may flow or couple.
      if (iwet(i) * iwet(cell2cell(k, i)) == 0) {
        if (std::fabs(flux(k, i)) > 1.0e-15f) momentum_finding(i, 2, "Non-zero flux between at dry boundary");
        if (std::fabs(acoef(k, i)) >= 1.0e-15f)
          momentum_finding(i, 2, "Non-zero coefficient at dry boundary for velocity fields");
      }
    }
  }
  if (flow_status == 0) DEBUG_OUTPUT();
}

void NAN_REPORT(int ieq) {
  flow_status = 1;
  bool debug_written = false;
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    if (std::isnan(su(i))) nan_finding(i, ieq, "su(i)=NaN");
    if (std::isnan(sp(i))) nan_finding(i, ieq, "sp(i)=NaN");
    for (int k = 1; k <= GRID_DATA::ncface(i); ++k)
      if (std::isnan(acoef(k, i))) nan_finding(i, ieq, "acoef(k,i)=NaN");
    if (flow_status == 0 && !debug_written) {
      DEBUG_OUTPUT();
      debug_written = true;
    }
  }
}

void WAVE_NAN_CHECK() {
  using namespace WAVE_FIELD_DATA;
  const int n = GRID_DATA::ncells;
  if (wavstrx.size() != GRID_DATA::ncellsd) {
    wavstrx.allocate(GRID_DATA::ncellsd);
    wavstry.allocate(GRID_DATA::ncellsd);
  }
  // Radiation stresses per unit density (m^3/s^2) of linear waves: energy
  // E = g H^2 / 16 and group-to-phase ratio n.
  qel::Array1<float> sxx(GRID_DATA::ncellsd), sxy(GRID_DATA::ncellsd), syy(GRID_DATA::ncellsd);
  for (int i = 1; i <= n; ++i) {
    const float kh = std::min(6.2831855f / Wlen(i) * h(i), 10.0f);
    const float ng = kh / std::sinh(2.0f * kh) + 0.5f;
    const float e = 0.613125f * Whgt(i) * Whgt(i);
    sxx(i) = ((wunitx(i) * wunitx(i) + 1.0f) * ng - 0.5f) * e;
    syy(i) = ((wunity(i) * wunity(i) + 1.0f) * ng - 0.5f) * e;
    sxy(i) = ng * e * wunitx(i) * wunity(i);
  }
  const der_op_rec& op = DER_LIB::der_op_all;
  for (int i = 1; i <= n; ++i) {
    float xa = 0.0f, yb = 0.0f, xb = 0.0f, yc = 0.0f;
    DER_STENCIL_SUMX(op, i, sxx, xa);
    DER_STENCIL_SUMY(op, i, sxy, yb);
    DER_STENCIL_SUMX(op, i, sxy, xb);
    DER_STENCIL_SUMY(op, i, syy, yc);
    wavstrx(i) = -(xa + yb);
    wavstry(i) = -(xb + yc);
    const bool bad = std::isnan(wavstrx(i)) || std::isnan(wavstry(i)) || std::fabs(wavstrx(i)) > 10.0f ||
                     std::fabs(wavstry(i)) > 10.0f;
    if (!bad) continue;
    auto line = [](const char* label, float value) {
      return qel::text::fmt_a(label) + std::string(12 - std::string(label).size(), ' ') + qel::text::free_field(value);
    };
    qel::console_write_line("ERROR: Found NaN");
    qel::console_write_line("i:" + std::string(10, ' ') + qel::text::free_field(i));
    for (auto [label, value] : {std::pair{"h(i):", h(i)}, {"wavstrx(i):", wavstrx(i)}, {"wavstry(i):", wavstry(i)},
                                {"whgt(i):", Whgt(i)}, {"wunitx(i):", wunitx(i)}, {"wunity(i):", wunity(i)},
                                {"wlen(i):", Wlen(i)}, {"wper(i):", Wper(i)}, {"Sxx(i):", sxx(i)},
                                {"Sxy(i):", sxy(i)}, {"Syy(i):", syy(i)}})
      qel::console_write_line(line(label, value));
    qel::console_write_line("  Press any key to continue");
    // One line from the console; at the end of the input the check goes on.
    std::string answer;
    qel::console_read_line(answer);
  }
}
