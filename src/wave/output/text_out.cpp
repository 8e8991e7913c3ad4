// text_out.cpp - the text outputs of one pass of a wave condition, in their
// fixed order, and the record helpers that all files share.
//
// The first of two passes writes only the nest spectra and, with the full
// set-up, the exchange file "setup.dat"; every other file receives one block
// per condition, from the single pass or from the second.
#include "wave/output/text_out.h"

#include <cmath>
#include <cstdlib>

#include "WAVE_MODEL_DATA.h"
#include "wave/loop/orientation.h"
#include "wave/output/output_steps.h"

namespace W = WAVE_MODEL_DATA;
using qel::text::format_text;

namespace qel::wave {

std::string date_field(int hi, int lo) {
  if (hi < 1) return format_text("(I8)", {lo});
  if (lo > 9999) return format_text("(I8,I5)", {hi, lo});
  return format_text("(I7,I6)", {hi / 10, lo + (hi % 10) * 100000});
}

std::string point_date_field(int hi, int lo) { return (hi < 1 ? "     " : "") + date_field(hi, lo); }

std::string wave_series_date_line(int hi, int lo) {
  if (W::isteer == 1 && lo <= 9999) return qel::text::list_line({W::iidate});
  if (hi != 0) return date_field(hi, lo);
  return format_text("(1X,I8)", {lo});
}

std::string setup_date_line(int hi, int lo) {
  if (W::isteer == 1 && lo <= 9999) return qel::text::list_line({W::iidate});
  if (lo <= 9999) return format_text("(I7,I6)", {hi / 10, lo + (hi % 10) * 100000});
  return format_text("(I8,I10)", {hi, lo});
}

float at_input(const W::Plane& plane, int ii, int jj) {
  int i = 0, j = 0;
  input_to_march(ii, jj, i, j);
  return plane(i, j);
}

int at_input(const W::IPlane& plane, int ii, int jj) {
  int i = 0, j = 0;
  input_to_march(ii, jj, i, j);
  return plane(i, j);
}

float written_direction(float d, float resolution) {
  const double half = 0.5 * static_cast<double>(resolution);
  if (std::signbit(d) && -static_cast<double>(d) < half) return 0.0f;  // not -0
  if (static_cast<double>(d) < 360.0 - half) return d;
  const float turned = d - 360.0f;
  return static_cast<double>(turned) < half ? 0.0f : turned;
}

void forcing_in_input_axes(int ii, int jj, float& gx, float& gy) {
  const float fx = at_input(W::rsfx, ii, jj), fy = at_input(W::rsfy, ii, jj);
  switch (W::imod) {
    case 0: gx = fx; gy = fy; break;
    case 1: gx = -fy; gy = fx; break;
    case 2: gx = -fx; gy = -fy; break;
    default: gx = fy; gy = -fx; break;
  }
}

}  // namespace qel::wave

void WAVE_TEXT_OUT() {
  using namespace qel::wave;
  W::surface.fill(0.0f);
  if (W::inest >= 1) write_nest_spectra();
  if (W::nrow >= 1) merge_heights();
  if (W::block_on == 1) clear_blocked_cells();
  if (W::imod == 0) {
    find_cell_centres();
    write_point_grid();
  }
  fill_uniform();
  if (W::ipass != 1) {
    if (W::ibk >= 2 && W::ixmdf == 0) write_dissipation_file();
    if (W::kout >= 0 && W::irs >= 1 && W::ixmdf == 0) write_forcing_file();
  }
  surface_and_setup();
  if (W::ipass == 1) return;
  turn_directions_back();
  if (W::ixmdf < 1) {
    if (W::ibk == 1) write_breaking_flags();
    write_field_files();
  }
  if (std::abs(W::kout) >= 1 && W::ixmdf != 2) write_selected_cells();
}
