// bnd_constituents.cpp - the constituent and component lines of the tidal
// and harmonic blocks (the sub-blocks of a boundary block and the old form):
// names looked up in the constituent table, values turned into the units of
// the records; and the nodal corrections of the run's start year, filled in
// once the cards are read.
#include <algorithm>

#include "BND_DATA.h"
#include "FLOW_DATA.h"
#include "base/card_values.h"
#include "base/input_bounds.h"
#include "base/messages.h"
#include "boundary/bnd_block.h"
#include "boundary/bnd_init.h"

namespace {
constexpr float deg2rad = 0.017453292f;
}  // namespace

void bnd::load_constituent_table(bnd_constituent_lines& c) {
  // Names and speeds only: the start date may come on a later card, so the
  // nodal corrections wait for BND_INIT.
  TIDAL_CONSTITUENT_TABLE(0, c.names, c.speeds, c.species, c.nodal_factors, c.args);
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
  // A constituent named again keeps its first place and takes the values of
  // its last line: summed twice it would force twice its amplitude.
  if (std::find(c.listed.begin(), c.listed.end(), index) != c.listed.end()) {
    DIAG_WARNING("Tidal constituent named twice: " + c.names[static_cast<size_t>(index)],
                 "  on line " + std::to_string(qel::card_unit().line_number()) + " of the card file",
                 "  The values of this line replace those of the earlier line");
  } else {
    c.listed.push_back(index);
  }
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

void bnd::check_constituents(std::string_view card, const qel::Array1<float>& speed,
                              const qel::Array1<float>& amplitude, const qel::Array1<float>& phase) {
  constexpr auto fastest = static_cast<float>(qel::bounds::tidal_speed);
  constexpr auto largest = static_cast<float>(qel::bounds::tidal_amplitude);
  for (int k = 1; k <= speed.size(); ++k) qel::check_card_range(card, speed(k) / deg2rad, -fastest, fastest, "deg/hr");
  for (int k = 1; k <= amplitude.size(); ++k) qel::check_card_range(card, amplitude(k), -largest, largest, "m");
  for (int k = 1; k <= phase.size(); ++k) check_direction(card, phase(k) / deg2rad);
}

void bnd::check_direction(std::string_view card, float degrees) {
  constexpr auto largest_angle = static_cast<float>(qel::bounds::angle);
  qel::check_card_range(card, degrees, -largest_angle, largest_angle);
}

// ---- Nodal corrections of the start year -------------------------------------------

namespace {

// Table index (from 0) of a constituent name, -1 when the table has none.
int table_index(const std::array<std::string, ntide_const>& names, std::string_view name) {
  for (int k = 0; k < ntide_const; ++k)
    if (names[static_cast<size_t>(k)] == name) return k;
  return -1;
}

bool any_record_takes_corrections() {
  using namespace BND_DATA;
  for (int i = 1; i <= n_tide_bnd; ++i)
    if (tide_bnd(i).nodal && tide_bnd(i).nconst > 0) return true;
  return n_tdb_wse_bnd + n_tdb_wsevel_bnd > 0;
}

// Nodal factors and arguments (radians) of the named constituents, in place.
void fill(const std::array<std::string, ntide_const>& names, const std::array<float, ntide_const>& f,
          const std::array<float, ntide_const>& v, int n, const qel::Array1<std::string>& cname,
          qel::Array1<float>& nodal_f, qel::Array1<float>& eq_arg) {
  for (int k = 1; k <= n; ++k) {
    const int j = table_index(names, qel::trim_right(cname(k)));
    if (j < 0) continue;
    nodal_f(k) = f[static_cast<size_t>(j)];
    eq_arg(k) = v[static_cast<size_t>(j)] * deg2rad;
  }
}

}  // namespace

void BND_NODAL_CORRECTIONS() {
  using namespace BND_DATA;
  if (!any_record_takes_corrections()) return;
  const int year = FLOW_DATA::start_date[0];
  std::array<std::string, ntide_const> names;
  std::array<float, ntide_const> speeds{}, f{}, v{};
  std::array<int, ntide_const> species{};
  TIDAL_CONSTITUENT_TABLE(year, names, speeds, species, f, v);
  if (year == 0) {
    DIAG_WARNING("No starting date given for the tidal boundaries",
                 "  The tidal constituents are forced without nodal corrections");
  } else if (year < tide_first_year || year >= tide_first_year + ntide_years) {
    // The yearly rows are made by the same routine for 00:00 on 1 January.
    std::array<float, ntide_const> unused{};
    TIDE_FACTORS(year, 1, 1, 0.0f, 0.0f, tide_factor_names(), unused, f, v);
    DIAG_WARNING("The tidal table has no row for the starting year " + std::to_string(year),
                 "  Nodal factors and equilibrium arguments are computed for 00:00 on 1 January " +
                     std::to_string(year));
  }
  for (int i = 1; i <= n_tide_bnd; ++i) {
    tide_bnd_rec& r = tide_bnd(i);
    if (r.nodal && r.nconst > 0 && r.cname.allocated()) fill(names, f, v, r.nconst, r.cname, r.nodal_f, r.eq_arg);
  }
  for (int i = 1; i <= n_tdb_wse_bnd; ++i) {
    tdb_wse_bnd_rec& r = tdb_wse_bnd(i);
    fill(names, f, v, r.ndb, r.db_cname, r.nodal_f, r.eq_arg);
  }
  for (int i = 1; i <= n_tdb_wsevel_bnd; ++i) {
    tdb_wsevel_bnd_rec& r = tdb_wsevel_bnd(i);
    fill(names, f, v, r.ndb, r.db_cname, r.nodal_f, r.eq_arg);
  }
}
