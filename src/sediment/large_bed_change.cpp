// large_bed_change.cpp - the bed update at the end of a sediment step, with
// the warning and the cell dump where the bed moved by more than half the
// water depth in one step: a sign of a time step or a morphological factor
// too large for the flow, which the modeller should see with its causes.
#include <cmath>
#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "SED_DATA.h"
#include "STEER_DATA.h"
#include "WAVE_FIELD_DATA.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/text_format.h"
#include "grid/cell_maps.h"
#include "sediment/sediment_step.h"

using namespace SED_DATA;

// Free-form records on the console only; zb(i) is still the bed of the start
// of the step, su and sp what the last assembled equation left.
void DUMP_SEDIMENT_CELL(int i, int ks) {
  using qel::console_write_line;
  using qel::text::free_line;
  console_write_line("");
  console_write_line(free_line({"id=", GRID_INPUT_CELL(i), "ks=", ks}));
  const std::vector<std::pair<const char*, float>> rows = {
      {"Ctk1(i,ks) ", Ctk1(i, ks)},       {"Ctk(i,ks) ", Ctk(i, ks)},         {"Ctkstar(i,ks) ", Ctkstar(i, ks)},
      {"CtstarP(i,ks) ", CtstarP(i, ks)}, {"pbk(i,ks,1) ", pbk(i, ks, 1)},    {"Sb(i,ks) ", Sb(i, ks)},
      {"alphat(i)", alphat(i)},           {"su(i) ", FLOW_DATA::su(i)},       {"sp(i) ", FLOW_DATA::sp(i)},
      {"h(i) ", FLOW_DATA::h(i)},         {"eta(i) ", FLOW_DATA::eta(i)},     {"zb(i) ", GRID_DATA::zb(i)},
      {"dzb(i) ", dzb(i)},                {"uv(i) ", FLOW_DATA::uv(i)}};
  for (const auto& [label, value] : rows) console_write_line(free_line({label, value}));
  if (STEER_DATA::waves_on_flow_grid()) {
    console_write_line(free_line({"Whgt(i) ", WAVE_FIELD_DATA::Whgt(i)}));
    console_write_line(free_line({"Worb(i) ", WAVE_FIELD_DATA::Worb(i)}));
    console_write_line(free_line({"Wper(i) ", WAVE_FIELD_DATA::Wper(i)}));
  }
}

void APPLY_BED_CHANGE() {
  for (int i = 1; i <= GRID_DATA::ncells; ++i) {
    if (std::fabs(dzb(i)) > 0.5f * FLOW_DATA::h(i)) {
      DIAG_WARNING("Large bed change");
      DUMP_SEDIMENT_CELL(i, 1);
    }
    // A step's change is often smaller than the spacing of floats at the
    // bed (7.6e-6 m at 100 m): the remainder carries what zb cannot hold.
    const double exact = double(zb1(i)) + zbr(i) + double(dzb(i));
    GRID_DATA::zb(i) = static_cast<float>(exact);
    zbr(i) = exact - double(GRID_DATA::zb(i));
  }
}

// A bed that no sediment step has moved (no remainder held yet) is the bed
// of the input.
double BED_CHANGE_SINCE_START(int i) {
  const double r = zbr.allocated() ? zbr(i) : 0.0;
  return (double(GRID_DATA::zb(i)) - double(zb0(i))) + r;
}
