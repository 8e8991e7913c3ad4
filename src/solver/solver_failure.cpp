// DIAG_SOLVER_FAILURE - the dump of a failing cell.
#include "solver/solver_failure.h"

#include <mutex>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "FRIC_DATA.h"
#include "GRID_DATA.h"
#include "RUN_DATA.h"
#include "SED_DATA.h"
#include "STEER_DATA.h"
#include "WAVE_FIELD_DATA.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/text_format.h"
#include "grid/cell_maps.h"

namespace {

using qel::text::Value;
using Lines = std::vector<std::string>;

// A value of a field at an index; a field that the run has not allocated (yet)
// reads 0, so a report written early in a run never reads outside its storage.
template <class T>
T at(const qel::Array1<T>& a, int i) {
  // The bounds come from the array itself, and the allocation test stands first so that they are
  // only asked of an array that has storage. An index outside them, such as a neighbour number of
  // 0 in an array starting at 1, gives T{}, so a printed 0 can mean "no such entry" as well as a
  // true zero.
  return a.allocated() && i >= a.lbound() && i <= a.ubound() ? a(i) : T{};
}
template <class T>
T at(const qel::Array2<T>& a, int i, int j) {
  return a.allocated() && i >= a.lbound(1) && i <= a.ubound(1) && j >= a.lbound(2) && j <= a.ubound(2) ? a(i, j)
                                                                                                         : T{};
}
template <class T>
T at(const qel::Array3<T>& a, int i, int j, int k) {
  // Each index is tested against its own dimension; one that strays is enough to give T{}, so no
  // index can run over into a neighbouring row.
  return a.allocated() && i >= a.lbound(1) && i <= a.ubound(1) && j >= a.lbound(2) && j <= a.ubound(2) &&
                 k >= a.lbound(3) && k <= a.ubound(3)
             ? a(i, j, k)
             : T{};
}

// A label line and the free-form line of the values it names.
void dump(Lines& lines, const char* label, const std::vector<Value>& values) {
  // Label and values go in as two separate lines, so an empty value list still leaves its label
  // followed by a line of its own.
  lines.push_back(qel::text::free_line({label}));
  lines.push_back(qel::text::free_line(values));
}

Lines heading(int i, int ieq) {
  using namespace GRID_DATA;
  static const char* const equations[] = {
      "ERROR in solving the pressure equation", "ERROR in solving the U-momentum equation",
      "ERROR in solving the V-momentum equation", "ERROR in solving the sediment transport equation",
      "ERROR in solving the salinity transport equation"};
  Lines lines;
  lines.emplace_back();
  // The table counts from 0 and ieq from 1: ieq 4 reads equations[3], the sediment message.
  if (ieq >= 1 && ieq <= 5) lines.push_back(qel::text::free_line({equations[ieq - 1]}));
  lines.push_back(qel::text::free_line({"Iteration:", FLOW_DATA::iter}));
  // The cell's number in the input grid once the map exists.
  const int id = i >= 1 && i <= ncells ? GRID_INPUT_CELL(i) : i;
  lines.push_back(qel::text::free_line({"Cell ID:", id}));
  if (igridtype == 0) {
    lines.push_back(qel::text::free_line({"Global Coordinates: ", at(xglob, i), at(yglob, i)}));
    lines.push_back(qel::text::free_line({" i: ", at(cell_i, i), ", j: ", at(cell_j, i)}));
  } else {
    lines.push_back(qel::text::free_line({"Global Coordinates: ", at(x, i), at(y, i)}));
  }
  return lines;
}

Lines flow_dump(int i) {
  using namespace GRID_DATA;
  using namespace FLOW_DATA;
  Lines lines;
  // An index without an entry in ncface gives nf = 0; the loops over faces then add nothing and
  // the per-face lists below come out empty.
  const int nf = at(ncface, i);
  // One value per face of the cell, or per neighbour across its faces.
  auto per_face = [&](auto value) {
    std::vector<Value> v;
    // Wrapping each entry in Value lets integer fields such as iwet and real ones such as h share
    // one list type. Entry k always belongs to face k, so the lists can be read column by column
    // against the cell2cell line.
    for (int k = 1; k <= nf; ++k) v.emplace_back(value(k));
    return v;
  };
  // This may be a ghost cell, numbered above ncells. A field whose storage ends at the active
  // cells then shows 0 for it through at().
  auto neighbour = [&](int k) { return at(cell2cell, k, i); };

  dump(lines, "iwet(i),iwet1(i)", {at(iwet, i), at(iwet1, i)});
  dump(lines, "u(i),v(i),uv(i),u1(i),v1(i)", {at(u, i), at(v, i), at(uv, i), at(u1, i), at(v1, i)});
  dump(lines, "zb(i),p(i)*gravinv,pp(i),h(i),h1(i)",
       {at(zb, i), at(p, i) * gravinv, at(pp, i), at(h, i), at(h1, i)});
  dump(lines, "cell2cell(1:ncface(i),i)", per_face([&](int k) { return Value{neighbour(k)}; }));
  dump(lines, "iwet(cell2cell(1:ncface(i),i))", per_face([&](int k) { return Value{at(iwet, neighbour(k))}; }));
  dump(lines, "pp(cell2cell(1:ncface(i),i)", per_face([&](int k) { return Value{at(pp, neighbour(k))}; }));
  dump(lines, "h(cell2cell(1:ncface(i),i)", per_face([&](int k) { return Value{at(h, neighbour(k))}; }));
  // Unlike the cell's own p above, these values are not multiplied by gravinv; scale them before
  // comparing the two.
  dump(lines, "p(cell2cell(1:ncface(i),i)", per_face([&](int k) { return Value{at(p, neighbour(k))}; }));
  dump(lines, "(flux(k,i),k=1,ncface(i))", per_face([&](int k) { return Value{at(flux, k, i)}; }));
  // Read from the shared arrays, since the report is handed only i and ieq. They match the failed
  // system only if the caller of the solver passed these same arrays.
  dump(lines, "(acoef(k,i),k=1,ncface(i))", per_face([&](int k) { return Value{at(acoef, k, i)}; }));
  dump(lines, "(hk(k,i),k=1,ncface(i))", per_face([&](int k) { return Value{at(hk, k, i)}; }));
  dump(lines, "(dsxy(k,i),k=1,ncface(i))", per_face([&](int k) { return Value{at(dsxy, k, i)}; }));
  dump(lines, "(visk(k,i),k=1,ncface(i))", per_face([&](int k) { return Value{at(visk, k, i)}; }));
  // SOLVE adds its relaxation term to the source array it is given before the solver runs, so if
  // that array is this su, the value shown includes it. With relax 0.8, a coefficient sum minus sp
  // of 8 and phi = 2, ap is 10 and su has grown by 0.2 * 10 * 2 = 4. sp is left unchanged.
  dump(lines, "su(i),sp(i)", {at(su, i), at(sp, i)});
  dump(lines, "cfrict(i)", {at(FRIC_DATA::cfrict, i)});
  dump(lines, "vis(i),uelwc(i)", {at(vis, i), at(FRIC_DATA::uelwc, i)});
  dump(lines, "dpx(i),dpy(i)", {at(dpx, i), at(dpy, i)});
  dump(lines, "dppx(i),dppy(i)", {at(dppx, i), at(dppy, i)});
  dump(lines, "dux(i),duy(i),dvx(i),dvy(i)", {at(dux, i), at(duy, i), at(dvx, i), at(dvy, i)});
  return lines;
}

Lines sediment_dump(int i) {
  using namespace SED_DATA;
  Lines lines;
  dump(lines, "alphat(i),dzb(i)", {at(alphat, i), at(dzb, i)});
  // With a single size only class 1 is printed, and the return below skips the class lists, among
  // them dzbk, pbk and rsk. Ctkstar appears in this branch alone.
  if (single_size) {
    dump(lines, "wsfall(1),varsigma(i,1),Sb(i,1)", {at(wsfall, 1), at(varsigma, i, 1), at(Sb, i, 1)});
    dump(lines, "btk(i,1),btk1(i,1)", {at(btk, i, 1), at(btk1, i, 1)});
    dump(lines, "CtstarP(i,1),Ctkstar(i,1)", {at(CtstarP, i, 1), at(Ctkstar, i, 1)});
    dump(lines, "Ctk(i,1),Ctk1(i,1)", {at(Ctk, i, 1), at(Ctk1, i, 1)});
    return lines;
  }
  // Runs over the classes as per_face does over faces: with nsed = 3 each list holds three values,
  // in class order.
  auto per_class = [&](auto value) {
    std::vector<Value> v;
    for (int ks = 1; ks <= nsed; ++ks) v.emplace_back(value(ks));
    return v;
  };
  dump(lines, "(dzbk(i,ks),ks=1,nsed)", per_class([&](int ks) { return Value{at(dzbk, i, ks)}; }));
  dump(lines, "(wsfall(ks),ks=1,nsed)", per_class([&](int ks) { return Value{at(wsfall, ks)}; }));
  dump(lines, "(Sb(i,ks),ks=1,nsed)", per_class([&](int ks) { return Value{at(Sb, i, ks)}; }));
  dump(lines, "(varsigma(i,ks),ks=1,nsed)", per_class([&](int ks) { return Value{at(varsigma, i, ks)}; }));
  dump(lines, "(CtstarP(i,ks),ks=1,nsed)", per_class([&](int ks) { return Value{at(CtstarP, i, ks)}; }));
  dump(lines, "(btk(i,ks),ks=1,nsed)", per_class([&](int ks) { return Value{at(btk, i, ks)}; }));
  dump(lines, "(btk1(i,ks),ks=1,nsed)", per_class([&](int ks) { return Value{at(btk1, i, ks)}; }));
  dump(lines, "(Ctk(i,ks),ks=1,nsed)", per_class([&](int ks) { return Value{at(Ctk, i, ks)}; }));
  dump(lines, "(Ctk1(i,ks),ks=1,nsed)", per_class([&](int ks) { return Value{at(Ctk1, i, ks)}; }));
  // The last index of pbk stays at 1, as does that of db and db1 below, so the other entries along
  // that dimension are not reported.
  dump(lines, "(pbk(i,ks,1),ks=1,nsed)", per_class([&](int ks) { return Value{at(pbk, i, ks, 1)}; }));
  dump(lines, "(pbk1(i,ks),ks=1,nsed)", per_class([&](int ks) { return Value{at(pbk1, i, ks)}; }));
  dump(lines, "db(i,1),db1(i,1)", {at(db, i, 1), at(db1, i, 1)});
  dump(lines, "(rsk(i,ks),ks=1,nsed)", per_class([&](int ks) { return Value{at(rsk, i, ks)}; }));
  return lines;
}

Lines wave_dump(int i) {
  using namespace WAVE_FIELD_DATA;
  Lines lines;
  dump(lines, "Whgt(i),Wper(i),Wlen(i)", {at(Whgt, i), at(Wper, i), at(Wlen, i)});
  dump(lines, "wavestrx(i),wavestry(i)", {at(wavestrx, i), at(wavestry, i)});
  dump(lines, "Worb(i),Worbrep(i)", {at(Worb, i), at(Worbrep, i)});
  dump(lines, "us(i),vs(i)", {at(FLOW_DATA::us, i), at(FLOW_DATA::vs, i)});
  return lines;
}

}  // namespace

void DIAG_SOLVER_FAILURE(int i, int ieq) {
  // One report at a time, and never interleaved with another message, when
  // cells are reported from a parallel loop.
  std::lock_guard<std::recursive_mutex> lock(qel::message_mutex());
  // The one handle of the diagnostic file: used as it is when a caller holds
  // it open (and left open for that caller), else opened here for appending
  // and closed at the end.
  auto& diag = RUN_DATA::diag_unit;
  bool opened_here = false;
  // An open handle is reused only if it is on the diagnostic file itself; one open on another file
  // is closed first. With an empty diag_file name nothing is opened or closed here.
  if (!(diag.is_open() && diag.name() == RUN_DATA::diag_file) && !RUN_DATA::diag_file.empty()) {
    diag.close();
    // Appending keeps the reports already in the file. The flag takes the result of open, so the
    // close at the end runs only after an opening that succeeded here.
    opened_here = diag.open(RUN_DATA::diag_file, qel::TextUnit::Mode::Append);
  }
  auto write_section = [&](const Lines& lines) {
    for (const auto& line : lines) qel::console_write_line(line);
    for (const auto& line : lines) diag.write_line(line);
  };
  write_section(heading(i, ieq));
  write_section(flow_dump(i));
  if (ieq == 4) write_section(sediment_dump(i));
  if (STEER_DATA::run_mode >= 3) write_section(wave_dump(i));
  if (opened_here) diag.close();
}
