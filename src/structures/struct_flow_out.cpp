// struct_flow_out.cpp - the flows through the structures, once per
// completed flow step: the flow of every tide gate and weir into its series
// file, the flow of every culvert on a line of the diagnostic file and the
// console. A run continued from a hot start continues the series files of
// the run it continues, as it does the other series files.
#include <mutex>
#include <string>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "HOTSTART_DATA.h"
#include "RUN_DATA.h"
#include "STRUCT_DATA.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/text_format.h"
#include "output/appended_files.h"
#include "output/series_records.h"
#include "output/text_output.h"
#include "structures/struct_sides.h"
#include "structures/structures.h"

using namespace STRUCT_DATA;

namespace {

// The series files beside the card file: "<stem>_tide_gates_method1.txt",
// "..._method2.txt", "<stem>_weirs_method1.txt", "..._method2.txt".
int series_index(bool gates, int method) { return (gates ? 0 : 2) + method - 1; }

std::string series_name(bool gates, int method) {
  return RUN_DATA::flow_path + RUN_DATA::flow_name + (gates ? "_tide_gates" : "_weirs") + "_method" +
         std::to_string(method) + ".txt";
}

// Opened at its first record and kept open: appended to when this run
// continues an earlier run's file, else written afresh.
qel::TextUnit& series(bool gates, int method) {
  const size_t index = static_cast<size_t>(series_index(gates, method));
  qel::TextUnit& unit = flow_series[index];
  if (!unit.is_open()) {
    const std::string name = series_name(gates, method);
    if (!unit.open(name, flow_series_continued[index] ? qel::TextUnit::Mode::Append : qel::TextUnit::Mode::Write))
      DIAG_ERROR("Could not open file: ", name);
  }
  return unit;
}

// Whether any gate (or weir) of the method is in the run.
bool in_use(bool gates, int method) {
  const int n = gates ? ntg : nwr;
  for (int i = 1; i <= n; ++i)
    if ((gates ? tg_meth(i) : wr_meth(i)) == method) return true;
  return false;
}

// The flow (m^3/s) a through-flow gate or weir cell n sends out across its
// face kb towards a neighbour, or nothing when n is none: the flow per unit
// width its side cell across that face took in the last continuity solve
// (positive forward) times the face length, out of the forward faces and
// into the back faces. A closed gate cell sends nothing.
bool through_flow_out(int n, int kb, float& q) {
  const float ds = GRID_DATA::ds(kb, n);
  const int d = GRID_DATA::idirface(kb, n);
  auto out = [&](int fw, int bk, float passed) {
    q = d == fw ? passed * ds : d == bk ? -passed * ds : 0.0f;
    return true;
  };
  for (int i = 1; i <= ntg; ++i) {
    if (tg_meth(i) != 1) continue;
    for (int j = tg_ptr(i - 1) + 1; j <= tg_ptr(i); ++j)
      if (tg_cell(j) == n) return out(tg_dirfw(i), tg_dirbk(i), tg_open(j) == 1 ? tg_qpass(kb, j) : 0.0f);
  }
  for (int i = 1; i <= nwr; ++i) {
    if (wr_meth(i) != 1) continue;
    for (int j = wr_ptr(i - 1) + 1; j <= wr_ptr(i); ++j)
      if (wr_cell(j) == n) return out(wr_dirfw(i), wr_dirbk(i), wr_qpass(kb, j));
  }
  return false;
}

// The flow of one gate or weir (m^3/s) over its cells (all of a weir's, the
// open ones of a gate), taken at the faces of the back direction: method 1
// the flow per unit width the side cells took in the last continuity solve
// times the face length, the water that passed; method 2 the inflow through
// those faces, and across a face to a through-flow gate or weir cell (which
// is dry, its face fluxes nothing) the flow that cell sends out across it.
float structure_flow(int method, int dirbk, const qel::Array1<int>& cells, const qel::Array2<float>& passed,
                     int first, int last, const qel::Array1<int>* open) {
  using namespace GRID_DATA;
  float q = 0.0f;
  for (int j = first; j <= last; ++j) {
    if (open != nullptr && (*open)(j) != 1) continue;
    const int c = cells(j);
    for (int k = 1; k <= ncface(c); ++k) {
      if (idirface(k, c) != dirbk) continue;
      float through = 0.0f;
      if (method == 1) {
        q += passed(k, j) * ds(k, c);
      } else if (through_flow_out(cell2cell(k, c), face_back(k, c), through)) {
        q += through;
      } else {
        q -= FLOW_DATA::flux(k, c);
      }
    }
  }
  return q;
}

// One record, the time (h) and the flow; a record a continued file holds
// already is not written again.
void series_record(bool gates, int method, float q) {
  const float t = FLOW_DATA::timesec / 3600.0f;
  const std::string line = qel::text::list_line({t, q});
  const size_t index = static_cast<size_t>(series_index(gates, method));
  const bool continued = flow_series_continued[index];
  if (continued && qel::number_in_line(line) <= flow_series_held[index]) return;
  series(gates, method).write_line(line);
  if (continued) qel::note_output_received(series_name(gates, method));
}

}  // namespace

void STRUCT_FLOW_FILES() { flow_series_continued.fill(false); }

void STRUCT_FLOW_CONTINUE_FILES() {
  if (HOTSTART_DATA::cold_start) return;
  for (const bool gates : {true, false})
    for (int method = 1; method <= 2; ++method) {
      const std::string name = series_name(gates, method);
      if (!in_use(gates, method) || !qel::file_exists(name)) continue;
      const size_t index = static_cast<size_t>(series_index(gates, method));
      flow_series_continued[index] = true;
      flow_series_held[index] = qel::continue_series_file(name);
      qel::note_appended_file(name, flow_series_held[index]);
    }
}

void STRUCT_FLOW_OUT() {
  for (int i = 1; i <= ntg; ++i) {
    const int method = tg_meth(i);
    if (method != 1 && method != 2) continue;
    tg_q(i) = structure_flow(method, tg_dirbk(i), tg_cell, tg_qpass, tg_ptr(i - 1) + 1, tg_ptr(i), &tg_open);
    series_record(true, method, tg_q(i));
  }
  for (int i = 1; i <= nwr; ++i) {
    const int method = wr_meth(i);
    if (method != 1 && method != 2) continue;
    wr_q(i) = structure_flow(method, wr_dirbk(i), wr_cell, wr_qpass, wr_ptr(i - 1) + 1, wr_ptr(i), nullptr);
    series_record(false, method, wr_q(i));
  }
  if (ncv <= 0) return;
  // Each culvert line goes to the diagnostic file, then to the console.
  std::lock_guard<std::recursive_mutex> lock(qel::message_mutex());
  const bool was_open = RUN_DATA::diag_unit.is_open();
  if (!was_open) RUN_DATA::diag_unit.open(RUN_DATA::diag_file, qel::TextUnit::Mode::Append);
  for (int i = 1; i <= ncv; ++i) {
    // As the end it leaves gave it in the last pressure correction.
    const float q = cv_q(i) * structside::culvert_gives(i);
    const std::string line =
        "   Culvert " + qel::text::fmt_i(i, 4) + " Flow" + qel::text::fmt_f(q, 12, 5) + " m^3/s";
    RUN_DATA::diag_unit.write_line(line);
    qel::console_write_line(line);
  }
  if (!was_open) RUN_DATA::diag_unit.close();
}
