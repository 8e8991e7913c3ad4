// spectrum_file.cpp - the spectrum file.
//
// Plain form: "nfreq ndir", the nfreq frequencies (Hz, free layout), then one
// record per wave condition: "date wspd wdir fp tide" and an energy block of
// nfreq rows of ndir densities E(f, m). Nested form: "nfreq ndir npts angle"
// (angle: the parent grid's angle) and npts records per record time, each
// header line also giving the point's x, y and wave height. The frequencies
// must be positive and increasing.
#include "wave/input/spectrum_file.h"

#include <cmath>
#include <mutex>
#include <string>

#include "RUN_DATA.h"
#include "WAVE_MODEL_DATA.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/text_format.h"
#include "base/text_list.h"
#include "wave/wave_io.h"

namespace W = WAVE_MODEL_DATA;
using qel::text::ListStatus;

namespace {

// The frequencies of a header: n values in one read.
void read_frequencies(qel::text::LineFile& file, int n, qel::Array1<float>& freq) {
  freq.allocate(1, n);
  qel::text::ListCursor cursor(file);
  for (int k = 1; k <= n; ++k) {
    const auto s = cursor.read(freq(k));
    if (s == ListStatus::end_of_file)
      qel::wave::stop_input("the file ends before its " + std::to_string(n) + " frequencies are read", file);
    if (s != ListStatus::ok) qel::wave::stop_input("cannot read frequency " + std::to_string(k), file);
  }
  for (int k = 1; k <= n; ++k)
    if (!(freq(k) > 0.0f) || (k > 1 && !(freq(k) > freq(k - 1))))
      qel::wave::stop_input("the frequencies must be positive and increasing (frequency " + std::to_string(k) + ")",
                            file);
}

[[noreturn]] void stop_too_many_frequencies() {
  using qel::text::free_line;
  const std::string l1 = free_line({"ERROR: Number of input frequencies ", W::nfreq_in});
  const std::string l2 = free_line({"  is larger than then maximum value of ", W::max_plain_freqs});
  {
    std::lock_guard<std::recursive_mutex> lock(qel::message_mutex());
    qel::wave::screen(l1);
    qel::wave::screen(l2);
    if (RUN_DATA::diag_unit.is_open()) {
      RUN_DATA::diag_unit.write_line(l1);
      RUN_DATA::diag_unit.write_line(l2);
    }
  }
  qel::console_stop({"  Press any key to continue"});
}

}  // namespace

namespace qel::wave {

void read_spectrum_header() {
  auto& file = W::spec_file;
  file.rewind();
  W::npts = 1;
  ListStatus s;
  if (W::ibnd == 0) {
    s = qel::text::read_list(file, W::nfreq_in, W::ndir);
  } else {
    s = qel::text::read_list(file, W::nfreq_in, W::ndir, W::npts, W::nest_angle);
  }
  if (!qel::text::read_ok(s)) stop_input("cannot read the counts of the spectrum file's header", file);
  if (W::nfreq_in < 1 || W::ndir < 1 || W::npts < 1)
    stop_input("the header must give at least one frequency, one direction and one point", file);
  if (W::ibnd == 0 && W::nfreq_in > W::max_plain_freqs) stop_too_many_frequencies();
  if (W::ibnd != 0) {
    // The parent grid's angle is brought next to this grid's own.
    if (W::azimuth >= 330.0f && std::fabs(W::nest_angle) <= 10.0f) W::nest_angle += 360.0f;
    if (std::fabs(W::azimuth) <= 10.0f && W::nest_angle >= 330.0f) W::nest_angle -= 360.0f;
  }
  read_frequencies(file, W::nfreq_in, W::freq_in);

  if (W::spec2_on == 1 && W::nfreq2 > 0 && (W::nfreq2 != W::nfreq_in || W::ndir2 != W::ndir))
    stop({"QEL-Wave input error: the second spectrum file does not match the spectrum file",
          "  File: " + W::spec2_file.name(),
          "  Frequencies and directions: " + std::to_string(W::nfreq2) + " " + std::to_string(W::ndir2),
          "  Spectrum file: " + std::to_string(W::nfreq_in) + " " + std::to_string(W::ndir)});
}

void read_second_header() {
  auto& file = W::spec2_file;
  std::string line;
  W::nfreq2 = 0;
  W::ndir2 = 0;
  W::npts2 = 1;
  if (!file.read(line)) return;  // an empty file: no header values
  qel::text::read_list(qel::text::fixed_text(line, 80), W::nfreq2, W::ndir2, W::npts2);
  screen(qel::text::free_line({"2nd Wave File header =", W::nfreq2, W::ndir2, W::npts2}));
  if (W::nfreq2 < 1 || W::ndir2 < 1 || W::npts2 < 1)
    stop_input("the header must give at least one frequency, one direction and one point", file);
  qel::Array1<float> freq;
  read_frequencies(file, W::nfreq2, freq);
}

bool skip_record(qel::text::LineFile& file, int nf, int nd) {
  std::string line;
  if (!file.read(line)) return false;
  qel::text::ListCursor cursor(file);
  float e = 0.0f;
  for (int k = 0; k < nf * nd; ++k)
    if (cursor.read(e) != ListStatus::ok) return false;
  return true;
}

}  // namespace qel::wave
