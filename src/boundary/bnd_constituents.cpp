// bnd_constituents.cpp - the constituent and component lines of the tidal
// and harmonic blocks (the sub-blocks of a boundary block and the old form):
// names looked up in the constituent table of the start year, values turned
// into the units of the records.
#include "FLOW_DATA.h"
#include "base/card_values.h"
#include "base/messages.h"
#include "boundary/bnd_block.h"

namespace {
constexpr float deg2rad = 0.017453292f;
}  // namespace

void bnd::load_constituent_table(bnd_constituent_lines& c) {
  TIDAL_CONSTITUENT_TABLE(FLOW_DATA::start_date[0], c.names, c.speeds, c.species, c.nodal_factors, c.args);
}

int bnd::constituent_index(const bnd_constituent_lines& c, const std::string& name) {
  for (int k = 0; k < ntide_const; ++k)
    if (c.names[static_cast<size_t>(k)] == name) return k;
  DIAG_WARNING("Tidal constituent not found: " + name,
               "  on line " + std::to_string(qel::card_unit().line_number()) + " of the card file",
               "  The constituent is ignored");
  return -1;
}

void bnd::list_constituent(bnd_constituent_lines& c, int index, float amplitude, float phase) {
  c.listed.push_back(index);
  c.amp_of[static_cast<size_t>(index)] = amplitude;
  c.phase_of[static_cast<size_t>(index)] = phase;
}

void bnd::store_constituents(const bnd_constituent_lines& c, float amp_factor, float phase_factor,
                             qel::Array1<float>& amplitude, qel::Array1<float>& phase, qel::Array1<float>& speed,
                             qel::Array1<float>& nodal_f, qel::Array1<float>& eq_arg,
                             qel::Array1<std::string>& cname) {
  const int n = static_cast<int>(c.listed.size());
  for (auto* a : {&amplitude, &phase, &speed, &nodal_f, &eq_arg}) a->allocate(n);
  cname.allocate(n);
  for (int k = 1; k <= n; ++k) {
    const auto j = static_cast<size_t>(c.listed[static_cast<size_t>(k - 1)]);
    amplitude(k) = amp_factor * c.amp_of[j];
    phase(k) = phase_factor * c.phase_of[j];
    speed(k) = c.speeds[j] * deg2rad;
    nodal_f(k) = c.nodal_factors[j];
    eq_arg(k) = c.args[j] * deg2rad;
    cname(k) = c.names[j];
  }
}

void bnd::store_components(const std::vector<bnd_component>& components, float speed_factor, float amp_factor,
                           float phase_factor, qel::Array1<float>& speed, qel::Array1<float>& amplitude,
                           qel::Array1<float>& phase) {
  const int n = static_cast<int>(components.size());
  speed.allocate(n);
  amplitude.allocate(n);
  phase.allocate(n);
  for (int k = 1; k <= n; ++k) {
    const bnd_component& c = components[static_cast<size_t>(k - 1)];
    speed(k) = c[0] * speed_factor;
    amplitude(k) = c[1] * amp_factor;
    phase(k) = c[2] * phase_factor;
  }
}
