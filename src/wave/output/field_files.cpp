// field_files.cpp - the whole-grid text files: the wave field file, the
// total, swell and wind-sea files, and the set-up file; one block per wave
// condition, a date line and the fields in the input orientation.
#include "WAVE_MODEL_DATA.h"
#include "wave/output/output_steps.h"

namespace W = WAVE_MODEL_DATA;

namespace qel::wave {

void write_field_files() {
  using qel::TextUnit;
  const int hi = W::rec_date_hi, lo = W::rec_date_lo;
  const bool total = W::iwet == -2 || W::iwet == -3;
  const bool swell_sea = W::iwet == -1 || W::iwet == -3;
  const bool setup = W::irs >= 2 && W::kout >= 0;
  auto field = [](const W::Plane& p) { return [&p](int ii, int jj) { return at_input(p, ii, jj); }; };
  // Directions at the one decimal the files keep.
  auto directions = [](const W::Plane& p) {
    return [&p](int ii, int jj) { return written_direction(at_input(p, ii, jj), 0.1f); };
  };

  W::wavfld_out.write_line(date_field(hi, lo));
  if (W::iwet < 0) {
    const std::string line = wave_series_date_line(hi, lo);
    if (total) W::total_out.write_line(line);
    if (swell_sea) {
      W::swell_out.write_line(line);
      W::sea_out.write_line(line);
    }
  }

  // Heights.
  write_block(W::wavfld_out, "(16F7.3)", field(W::hsig));
  if (total) write_block(W::total_out, "(16F7.3)", field(W::hsig));
  if (swell_sea) {
    write_block(W::swell_out, "(16F7.3)", field(W::hswell));
    write_block(W::sea_out, "(16F7.3)", field(W::hsea));
  }
  if (setup) write_block(W::setup_out, "(16F7.3)", field(W::weta));

  // Periods (three decimals in the wave field file of a grid shallower than 1 m).
  write_block(W::wavfld_out, W::dmax >= 1.0f ? "(16F5.1)" : "(16F7.3)", field(W::twave));
  if (total) write_block(W::total_out, "(16F5.1)", field(W::twave));
  if (swell_sea) {
    write_block(W::swell_out, "(16F5.1)", field(W::tswell));
    write_block(W::sea_out, "(16F5.1)", field(W::tsea));
  }
  if (setup) write_block(W::setup_out, "(16F9.4)", field(W::surface));

  // Directions; in the set-up file turned back where the level lies below still water.
  write_block(W::wavfld_out, "(16F6.1)", directions(W::dwave));
  if (total) write_block(W::total_out, "(16F6.1)", directions(W::dwave));
  if (swell_sea) {
    write_block(W::swell_out, "(16F6.1)", directions(W::dswell));
    write_block(W::sea_out, "(16F6.1)", directions(W::dsea));
  }
  if (setup)
    write_block(W::setup_out, "(16F6.0)", [](int ii, int jj) {
      const float d = at_input(W::dwave, ii, jj);
      return written_direction(at_input(W::weta, ii, jj) >= 0.0f ? d : d - 180.0f, 1.0f);
    });
}

void write_dissipation_file() {
  W::break_out.write_line(date_field(W::rec_date_hi, W::rec_date_lo));
  write_block(W::break_out, "", [](int ii, int jj) { return at_input(W::dissw, ii, jj); });
}

void write_breaking_flags() {
  W::break_out.write_line(date_field(W::rec_date_hi, W::rec_date_lo));
  write_block(W::break_out, "(16I5)", [](int ii, int jj) { return at_input(W::ibrk, ii, jj); });
}

void write_forcing_file() {
  auto& unit = W::rads_out;
  if (!unit.is_open()) return;
  unit.write_line(date_field(W::rec_date_hi, W::rec_date_lo));
  const int n = W::ni_in;
  std::vector<qel::text::Value> row(static_cast<std::size_t>(2 * n));
  for (int jj = W::nj_in; jj >= 1; --jj) {
    for (int ii = 1; ii <= n; ++ii) {
      float gx = 0.0f, gy = 0.0f;
      forcing_in_input_axes(ii, jj, gx, gy);
      row[static_cast<std::size_t>(2 * ii - 2)] = gx;
      row[static_cast<std::size_t>(2 * ii - 1)] = gy;
    }
    unit.write_line(qel::text::list_line(row));
  }
}

}  // namespace qel::wave
