// spectrum_file.cpp - the spectrum file.
//
// Plain form: "nfreq ndir", the nfreq frequencies (Hz, free layout), then one
// record per wave condition: "date wspd wdir fp tide" and an energy block of
// nfreq rows of ndir densities E(f, m). Nested form: "nfreq ndir npts angle"
// (angle: the parent grid's angle) and npts records per record time, each
// header line also giving the point's x, y and wave height. The frequencies
// must be positive and increasing.
#include "wave/input/spectrum_file.h"

#include <algorithm>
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

// The header's counts size the spectral arrays before any record is read, so
// they are held against the file first: its frequencies and, when a record
// follows them, the whole first record time (npts blocks of nfreq x ndir
// densities) must be there. Counts that the file cannot hold stop the run
// here instead of sizing arrays beyond the memory. A file that ends after its
// frequencies holds no record and is left to the record reads.
void check_counts_fit(const qel::text::LineFile& file, int nfreq, int ndir, int npts) {
  constexpr long long cap = 1LL << 62;
  const long long block = static_cast<long long>(nfreq) * ndir;
  const long long need = block > (cap - nfreq) / npts ? cap : nfreq + block * npts;
  qel::text::LineFile rest = file;  // counted on a copy: the file keeps its place
  qel::text::ListCursor cursor(rest);
  long long found = 0;
  double value = 0.0;
  ListStatus s = ListStatus::ok;
  while (found < need && (s = cursor.read(value)) == ListStatus::ok) ++found;
  if (s != ListStatus::end_of_file || found == nfreq) return;  // complete, or a value the readers will name
  if (found < nfreq)
    qel::wave::stop_input("the file ends before its " + std::to_string(nfreq) + " frequencies are read", file);
  qel::wave::stop({"end of file encountered reading boundary spectrum", "  File: " + file.name(),
                   "  Line: " + std::to_string(file.record_count()),
                   "  The header's " + std::to_string(nfreq) + " frequencies, " + std::to_string(ndir) +
                       " directions and " + std::to_string(npts) + " points ask for " + std::to_string(need) +
                       " values; the file holds " + std::to_string(found)});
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
  auto& file = W::spectrum_file;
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
  check_counts_fit(file, W::nfreq_in, W::ndir, W::npts);
  if (W::ibnd != 0) {
    // The parent grid's angle is brought next to this grid's own.
    if (W::azimuth >= 330.0f && std::fabs(W::nest_angle) <= 10.0f) W::nest_angle += 360.0f;
    if (std::fabs(W::azimuth) <= 10.0f && W::nest_angle >= 330.0f) W::nest_angle -= 360.0f;
  }
  read_frequencies(file, W::nfreq_in, W::freq_in);

  if (W::second_spectrum_on == 1 && W::nfreq2 > 0 && (W::nfreq2 != W::nfreq_in || W::ndir2 != W::ndir))
    stop({"QEL-Wave input error: the second spectrum file does not match the spectrum file",
          "  File: " + W::second_spectrum_file.name(),
          "  Frequencies and directions: " + std::to_string(W::nfreq2) + " " + std::to_string(W::ndir2),
          "  Spectrum file: " + std::to_string(W::nfreq_in) + " " + std::to_string(W::ndir)});
}

void read_second_header() {
  auto& file = W::second_spectrum_file;
  std::string line;
  W::nfreq2 = 0;
  W::ndir2 = 0;
  W::npts2 = 1;
  if (!file.read(line)) return;  // an empty file: no header values
  qel::text::read_list(qel::text::fixed_text(line, 80), W::nfreq2, W::ndir2, W::npts2);
  screen(qel::text::free_line({"2nd Wave File header =", W::nfreq2, W::ndir2, W::npts2}));
  if (W::nfreq2 < 1 || W::ndir2 < 1 || W::npts2 < 1)
    stop_input("the header must give at least one frequency, one direction and one point", file);
  check_counts_fit(file, W::nfreq2, W::ndir2, W::npts2);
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

// ---- Records ------------------------------------------------------------------------

namespace {

using W::spectrum_file;

[[noreturn]] void stop_end_of_spectrum(const qel::text::LineFile& file) {
  qel::wave::stop({"end of file encountered reading boundary spectrum", "  File: " + file.name(),
                   "  Line: " + std::to_string(file.line_number())});
}

// Rewinds the spectrum file to its first record (header and frequencies read again).
void rewind_spectrum_file() {
  spectrum_file.rewind();
  std::string line;
  spectrum_file.read(line);
  qel::Array1<float> freq;
  read_frequencies(spectrum_file, W::nfreq_in, freq);
  W::nest_block = 0;
}

// One record time of the nested form: npts records.
bool skip_block(qel::text::LineFile& file) {
  for (int p = 0; p < W::npts; ++p)
    if (!qel::wave::skip_record(file, W::nfreq_in, W::ndir)) return false;
  ++W::nest_block;
  return true;
}

// Decodes a nested header line into the record values and point 1; the key
// follows only a complete line. False when the line is unreadable.
bool decode_nested_header(const std::string& line) {
  double date = 0.0;
  W::nest_h(1) = 0.0f;
  qel::text::ListCursor cursor(qel::text::fixed_text(line, 150));
  const auto s = qel::wave::read_header_values(cursor, spectrum_file, date, W::wspd, W::wdir, W::fp, W::tide,
                                               W::nest_x(1), W::nest_y(1), W::nest_h(1));
  if (s == ListStatus::ok) qel::wave::set_date_key(date);
  return true;
}

// The header of the next nested record. At the end of the file a wave-only
// run has no more records; "nest.dat" otherwise starts again from the last
// block that holds a record (once per record: a second failure is fatal).
bool read_nested_header() {
  std::string line;
  bool ended = false, ok = true;
  for (int c = 0; c < W::nest_cycle && ok; ++c) {
    ok = skip_block(spectrum_file);
    ended = !ok && spectrum_file.eof();
  }
  if (ok) {
    ok = spectrum_file.read(line);
    ended = !ok;
    if (ok) ok = decode_nested_header(line);
  }
  if (ok) return true;
  if (ended && !qel::wave::coupled()) return false;
  if (!W::nest_on_file) return false;
  const int k = W::nest_block + 1;
  qel::wave::screen({""});
  qel::wave::screen(qel::text::free_line({" *** Reset Input Spectrum to No.", k - 1}));
  qel::wave::screen({""});
  rewind_spectrum_file();
  for (int c = 0; c < k - 2; ++c)
    if (!skip_block(spectrum_file)) break;
  if (spectrum_file.read(line) && decode_nested_header(line)) return true;
  qel::wave::stop({"QEL-Wave input error: the nested spectrum file holds no record to start again from",
                   "  File: " + spectrum_file.name(), "  Record time: " + std::to_string(k)});
}

bool read_plain_header(double& date) {
  qel::text::ListCursor cursor(spectrum_file);
  const auto s = qel::wave::read_header_values(cursor, spectrum_file, date, W::wspd, W::wdir, W::fp, W::tide);
  return s != ListStatus::end_of_file;
}

}  // namespace

namespace qel::wave {

namespace {

const char* header_place(int place) {
  static const char* const places[] = {"date",        "wind speed", "wind direction", "peak frequency",
                                       "water level", "x",          "y",              "wave height"};
  return places[std::clamp(place, 1, 8) - 1];
}

}  // namespace

void stop_unreadable_header_value(const qel::text::LineFile& file, int place) {
  stop_input(std::string("cannot read the ") + header_place(place) + " of a record header", file);
}

void stop_negative_header_value(const qel::text::LineFile& file, int place, double value) {
  stop_input(std::string("the ") + header_place(place) + " of a record header is below zero: " +
                 qel::text::short_real(value),
             file);
}

void set_date_key(double date) {
  if (date < 1.0e8) {
    W::rec_date_hi = 0;
    W::rec_date_lo = static_cast<int>(date);
  } else {
    W::rec_date_hi = static_cast<int>(date / 100000.0);
    W::rec_date_lo = static_cast<int>(std::fmod(date, 100000.0));
  }
}

void write_date_line() {
  using qel::text::format;
  std::string line;
  if (W::rec_date_hi < 1) {
    W::rec_date_lo = std::max({W::iidate, W::itms, W::rec_date_lo});
    line = format("(A,I8)", {"Wave Input Index =", W::rec_date_lo})[0];
  } else if (W::rec_date_lo > 9999) {
    line = format("(A,I8,I5)", {"Wave Input Index =", W::rec_date_hi, W::rec_date_lo})[0];
  } else {
    line = format("(A,I7,I6)", {"Wave Input Index =", W::rec_date_hi / 10,
                                W::rec_date_lo + (W::rec_date_hi % 10) * 100000})[0];
  }
  screen(line);
  screen("");
}

bool read_record_header() {
  bool found;
  if (W::ibnd != 0) {
    found = read_nested_header();
  } else {
    double date = 0.0;
    found = read_plain_header(date);
    if (found) set_date_key(date);
  }
  if (!found) {
    if (!coupled()) return false;
    // A coupled run never runs out of wave conditions: the file starts again.
    screen({"", " *** Reset Input Spectrum ***", ""});
    rewind_spectrum_file();
    double date = 0.0;
    bool again;
    if (W::ibnd != 0) {
      std::string line;
      again = spectrum_file.read(line) && decode_nested_header(line);
    } else {
      again = read_plain_header(date);
    }
    if (!again) stop_end_of_spectrum(spectrum_file);
    if (W::ibnd == 0) {
      W::rec_date_hi = static_cast<int>(date / 100000.0);
      W::rec_date_lo = W::itms + static_cast<int>(std::fmod(date, 100000.0)) - 1;
    }
  }
  if (W::iprp_w == 1) W::wspd = 0.0f;
  write_date_line();
  return true;
}

bool skip_spectrum_record() {
  if (skip_record(spectrum_file, W::nfreq_in, W::ndir)) return true;
  if (!coupled()) return false;
  screen({"", " *** Reset Input Spectrum ***", ""});
  rewind_spectrum_file();
  return skip_record(spectrum_file, W::nfreq_in, W::ndir);
}

bool spectrum_file_ended() {
  for (int n = spectrum_file.line_number() + 1; n <= spectrum_file.record_count(); ++n)
    if (spectrum_file.record(n).find_first_not_of(" \t") != std::string_view::npos) return false;
  return true;
}

void read_second_record_header() {
  auto& file = W::second_spectrum_file;
  std::string line;
  if (!file.read(line))
    stop({"QEL-Wave input error: the second spectrum file ends before the spectrum file", "  File: " + file.name(),
          "  Line: " + std::to_string(file.line_number())});
  double date = 0.0;
  float ws = 0.0f, wd = 0.0f, f = 0.0f, level = 0.0f, x = 0.0f, y = 0.0f, h = 0.0f;
  qel::text::ListCursor cursor(qel::text::fixed_text(line, 150));
  read_header_values(cursor, file, date, ws, wd, f, level, x, y, h);
  if (std::fabs(ws) < 0.001f) wd = 0.0f;
  W::wspd = ws;
  W::wdir = wd;
  if (std::fabs(f) > 0.001f) W::fp = f;
  if (W::iprp_w == 1) W::wspd = 0.0f;
  screen(qel::text::free_line({"Wave Spc Input Index =", date}));
}

void read_energy_block(qel::text::LineFile& file, int nf, int nd, qel::Array2<float>& e) {
  qel::text::ListCursor cursor(file);
  for (int i = 1; i <= nf; ++i)
    for (int m = 1; m <= nd; ++m) {
      const auto s = cursor.read(e(i, m));
      if (s == ListStatus::end_of_file) stop_end_of_spectrum(file);
      if (s != ListStatus::ok)
        stop_input("cannot read value " + std::to_string(m) + " of frequency " + std::to_string(i) +
                       " of an energy block",
                   file);
      // An energy density below zero has no meaning: its height would be NaN.
      if (e(i, m) < 0.0f)
        stop_input("value " + std::to_string(m) + " of frequency " + std::to_string(i) +
                       " of an energy block is below zero: " + qel::text::short_real(e(i, m)),
                   file);
    }
  if (cursor.rest().find_first_not_of(" ,") != std::string_view::npos)
    stop_input("an energy block ends with values left over: the header's " + std::to_string(nf) + " frequencies and " +
                   std::to_string(nd) + " directions do not match the block",
               file);
}

}  // namespace qel::wave
