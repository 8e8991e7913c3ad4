// roller_settings.cpp - the surface roller's settings (defaults, cards,
// summary) and its arrays on the wave grid.
#include <string>
#include <string_view>
#include <vector>

#include "ROLLER_DATA.h"
#include "WAVE_FIELD_DATA.h"
#include "base/card_values.h"
#include "base/messages.h"
#include "base/text_format.h"
#include "coupling/roller.h"

namespace {

// Each list serves twice: ROL_DEFAULT registers its spellings and ROL_CARDS matches against them,
// so a spelling added here is both announced and accepted.
constexpr std::string_view on_off_words[] = {"CALC_ROLLER", "SURFACE_ROLLER", "ROLLER"};
constexpr std::string_view diss_words[] = {"ROLLER_DISSIPATION_COEFFICIENT", "ROLLER_DISSIPATION_COEF"};
constexpr std::string_view eff_words[] = {"ROLLER_EFFICIENCY_COEFFICIENT", "ROLLER_EFFICIENCY_COEF"};
constexpr std::string_view scheme_words[] = {"ROLLER_SCHEME", "ROLLER_TRANSPORT_SCHEME", "ROLLER_ADVECTION_SCHEME"};
constexpr std::string_view tolerance_words[] = {"ROLLER_NORM_TOLERANCE"};

// Exact, case-sensitive comparison with no trimming; ROL_CARDS strips trailing blanks before it
// calls.
template <class Words>
bool one_of(std::string_view word, const Words& words) {
  for (auto w : words)
    if (word == w) return true;
  return false;
}

// The transport scheme of a card value: LAX..., UPWIND2... or SOU..., anything
// else first-order upwind. Upper case only.
int scheme_of(const std::string& value) {
  // Only the leading characters count, so LAX-WENDROFF gives 2. A value shorter than the prefix
  // does not match: UPWIND lacks the 2 and falls through to 1, as does an empty value.
  if (value.compare(0, 3, "LAX") == 0) return 2;
  if (value.compare(0, 7, "UPWIND2") == 0 || value.compare(0, 3, "SOU") == 0) return 3;
  return 1;
}

// Spans of one axis from its centres: c the span between the neighbours
// (one-sided at the ends), s the step to the next centre (the last repeats).
void spacings(const qel::Array1<float>& x, int n, qel::Array1<float>& c, qel::Array1<float>& s) {
  // Needs n of at least 2, which ROL_WAVEGRID checks first. Centres 0, 10, 30 give c = 10, 30, 20
  // and s = 10, 20, 20.
  c.allocate(n);
  s.allocate(n);
  c(1) = x(2) - x(1);
  c(n) = x(n) - x(n - 1);
  for (int k = 2; k <= n - 1; ++k) c(k) = x(k + 1) - x(k - 1);
  for (int k = 1; k <= n - 1; ++k) s(k) = x(k + 1) - x(k);
  // The repeated last step keeps s(k + 1) defined at k = n - 1, where the LAX terms of the solver
  // read it.
  s(n) = s(n - 1);
}

}  // namespace

void ROL_DEFAULT() {
  using namespace ROLLER_DATA;
  qel::register_card_words(on_off_words);
  qel::register_card_words(diss_words);
  qel::register_card_words(eff_words);
  qel::register_card_words(scheme_words);
  qel::register_card_words(tolerance_words);
  calc_roller = false;
  roller_scheme = 1;
  roller_massflux = false;
  // The solver uses roller_diss as beta in the roller's own dissipation, g beta E / c, and
  // roller_eff as the share of breaking dissipation that feeds the roller.
  roller_diss = 0.1f;
  roller_eff = 1.0f;
  // Compared with the root-mean-square energy change of one sweep, from the 20th sweep on.
  roller_tol = 0.001f;
}

void ROL_CARDS(std::string_view card, bool& found) {
  using namespace ROLLER_DATA;
  const std::string_view word = qel::trim_right(card);
  // Assumed matched; only the final branch takes it back, so a new card needs its branch before
  // that one.
  found = true;
  if (one_of(word, on_off_words)) {
    int status = 0;
    READ_ON_OFF_CARD(qel::card_unit(), calc_roller, status);
  } else if (one_of(word, diss_words)) {
    qel::read_card_value(card, roller_diss);
  } else if (one_of(word, eff_words)) {
    qel::read_card_value(card, roller_eff);
  } else if (one_of(word, tolerance_words)) {
    qel::read_card_value(card, roller_tol);
  } else if (one_of(word, scheme_words)) {
    std::string value;
    qel::read_card_value(card, value);
    roller_scheme = scheme_of(value);
  } else {
    found = false;
  }
}

void ROL_SUMMARY() {
  using namespace ROLLER_DATA;
  std::vector<std::string> lines = {""};
  if (!calc_roller) {
    lines.push_back("Roller Model:                   OFF");
  } else {
    lines.push_back("Roller Model:                   ON");
    lines.push_back(roller_massflux ? "  Mass Flux:                    ON" : "  Mass Flux:                    OFF");
    lines.push_back("  Dissipation Coefficient:     " + qel::text::wide::fmt_f(roller_diss, 6, 2));
    lines.push_back("  Wave Breaking Efficiency:    " + qel::text::wide::fmt_f(roller_eff, 6, 2));
    lines.push_back(roller_scheme == 1   ? "  Transport Scheme:             UPWIND1"
                    : roller_scheme == 2 ? "  Transport Scheme:             LAX"
                                         : "  Transport Scheme:             UPWIND2");
  }
  qel::write_summary(lines);
}

void ROL_WAVEGRID() {
  using namespace ROLLER_DATA;
  namespace W = WAVE_FIELD_DATA;
  // Every spacing needs two centres along its axis.
  if (W::ni_w < 2 || W::nj_w < 2)
    DIAG_ERROR("The surface roller needs a wave grid of at least 2 columns and 2 rows",
               "  Wave grid: " + std::to_string(W::ni_w) + " columns, " + std::to_string(W::nj_w) + " rows");
  // The spacings are built before the roller switch is looked at, so they exist with the roller
  // off too.
  spacings(W::wxgrid, W::ni_w, rol_dxc, rol_dxs);
  spacings(W::wygrid, W::nj_w, rol_dyc, rol_dys);
  if (!calc_roller) {
    roller_massflux = false;
    return;
  }
  // The zeros matter beyond the first solve's starting energy: the sweep skips the end columns and
  // masked cells, yet rol_diss is added to the wave dissipation over the whole grid. rol_e2_start
  // must match rol_e2 in size because ROL_SOLVE copies one into the other whole.
  for (auto* a : {&rol_e2, &rol_e2_start, &rol_diss, &rol_fx, &rol_fy}) {
    a->allocate(W::ni_w, W::nj_w);
    a->fill(0.0f);
  }
}
