// tecplot.cpp - the Tecplot snapshot and history files of the flow solution.
//
// Both hold the header (title and variable list) and zones in block format:
// one block of ncellsd values per variable, ghost cells included. The
// snapshot "_tecplot.dat" holds the latest state alone and is rewritten every
// second step (into a temporary file renamed over it, so a failed rewrite
// leaves the earlier snapshot). The history "_tecplot.his" receives a zone
// titled with the time every twelfth step; it is the one output file that
// stays open for the whole run, flushed after each zone.
#include "output/tecplot.h"
#include "output/xmdf_output.h"

#include <string>

#include "FLOW_DATA.h"
#include "FRIC_DATA.h"
#include "GRID_DATA.h"
#include "HOTSTART_DATA.h"
#include "MET_DATA.h"
#include "OUTPUT_DATA.h"
#include "SAL_DATA.h"
#include "SED_DATA.h"
#include "STEER_DATA.h"
#include "WAVE_FIELD_DATA.h"
#include "base/messages.h"
#include "base/text_format.h"
#include "output/appended_files.h"
#include "output/output.h"
#include "output/output_fields.h"
#include "output/text_output.h"

namespace {

using qel::text::free_field;

// A free-layout record: a blank, then the text.
std::string record(std::string_view text) { return " " + std::string(text); }

// Values per line of a block.
constexpr int block_width = 8;

// The header of both files; the wave line differs between them.
template <class Out>
void header(Out& out, bool history) {
  out.line(record("title= \"QEL2D Results\""));
  out.line(record("variables = \"x\",\"y\",\"u\",\"v\","));
  out.line(record("\"uv\",\"h\",\"zs\",\"zb\",\"taub\",\"vis\",\"iwet\""));
  if (SED_DATA::sed_on) out.line(record(",\"sed\""));
  if (SAL_DATA::calc_salinity) out.line(record(",\"sal\""));
  if (STEER_DATA::run_mode == 3)
    out.line(record(history ? ",\"wavestrx\",\"wavestry\",  \"waveh\",\"wavet\",\"waveob\",\"wavangle\",\"wavediss\""
                            : ",\"wavestrx\",\"wavestry\", \"waveh\",\"wavet\",\"waveob\",\"waveangle\",\"wavediss\""));
  if (MET_DATA::wind_curve_on || MET_DATA::windpres_field_on) out.line(record(",\"tauwindx\",\"tauwindy\""));
  if (MET_DATA::pres_field_on) out.line(record(",\"pressatm\""));
}

// One block: the values of cells 1 to ncellsd, block_width to a line.
template <class Out, class Array>
void block(Out& out, const Array& a) {
  const int n = GRID_DATA::ncellsd;
  std::string row = " ";
  for (int i = 1; i <= n; ++i) {
    row += free_field(a(i));
    if (i % block_width == 0 || i == n) {
      out.line(row);
      row = " ";
    }
  }
}

// The variables of the header, in its order.
template <class Out>
void zone_values(Out& out) {
  using namespace FLOW_DATA;
  block(out, GRID_DATA::x);
  block(out, GRID_DATA::y);
  block(out, u);
  block(out, v);
  block(out, uv);
  block(out, h);
  // The water level from the pressure; the model's own fields are only read.
  qel::Array1<float>& level = qel::output_scratch(1);
  qel::output_scaled(p, gravinv, level);
  block(out, level);
  block(out, GRID_DATA::zb);
  block(out, FRIC_DATA::taub);
  block(out, vis);
  block(out, iwet);
  if (SED_DATA::sed_on) block(out, SED_DATA::Ct);
  if (SAL_DATA::calc_salinity) block(out, SAL_DATA::sal);
  if (STEER_DATA::run_mode == 3) {
    using namespace WAVE_FIELD_DATA;
    for (const auto* a : {&wavestrx, &wavestry, &Whgt, &Wper, &Worb, &Wang, &Wdiss}) block(out, *a);
  }
  if (MET_DATA::wind_curve_on || MET_DATA::windpres_field_on) {
    if (MET_DATA::tauwindx.size() > 0) {
      block(out, MET_DATA::tauwindx);
      block(out, MET_DATA::tauwindy);
    } else {
      // A wind curve alone keeps no stress per cell: its stress is the same
      // in every cell.
      qel::Array1<float>& stress = qel::output_scratch(1);
      stress.fill(MET_DATA::tauwind_curve_x);
      block(out, stress);
      stress.fill(MET_DATA::tauwind_curve_y);
      block(out, stress);
    }
  }
  if (MET_DATA::pres_field_on) block(out, MET_DATA::pressatm);
}

// The history stream as the writers above see it.
struct HistoryLines {
  void line(std::string_view text) { OUTPUT_DATA::tecplot_his_unit.write_line(text); }
};

}  // namespace

void WRITE_TECPLOT_FIRST() {
  qel::TextOutput out(OUTPUT_DATA::tecplot_file, qel::TextOutput::Mode::rewrite);
  header(out, false);
  out.line(record("zone f=block,"));
  out.line(record("i =" + free_field(GRID_DATA::ncellsd)));
  zone_values(out);
  out.close();
}

void WRITE_TECPLOT_ZONE() {
  HistoryLines out;
  header(out, true);
  out.line(record("zone t=\"" + free_field(FLOW_DATA::timesec / 3600.0f) + "\",    f=block,"));
  out.line(record("i =" + free_field(GRID_DATA::ncellsd)));
  zone_values(out);
  OUTPUT_DATA::tecplot_his_unit.flush();
}

void TECPLOT_STEP() {
  using namespace OUTPUT_DATA;
  const int ntime = FLOW_DATA::ntime;
  if (ntime % 2 == 0) WRITE_TECPLOT_FIRST();
  // The history is opened by the run's first Tecplot pass: anew on a cold
  // start, continued otherwise.
  if (!tecplot_his_unit.is_open()) {
    const auto mode = HOTSTART_DATA::cold_start ? qel::TextUnit::Mode::Write : qel::TextUnit::Mode::Append;
    if (!tecplot_his_unit.open(tecplot_his_file, mode)) qel::output_file_failed(tecplot_his_file);
  }
  if (ntime % 12 == 0) WRITE_TECPLOT_ZONE();
}

void CLOSE_OUTPUT_FILES() {
  qel::finish_fresh_xmdf_files();
  qel::finish_fresh_text_files();
  qel::warn_of_files_left_as_they_were();
  if (OUTPUT_DATA::tecplot_his_unit.is_open() && !OUTPUT_DATA::tecplot_his_unit.close())
    qel::output_file_failed(OUTPUT_DATA::tecplot_his_file);
}
