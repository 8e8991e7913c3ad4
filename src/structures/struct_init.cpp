// struct_init.cpp - the structure input made ready for the flow solution,
// once the grid is known: the rubble mound built from its datasets, every
// structure cell turned from an input-grid id into an active-cell index, and
// the bed set at the structure cells; and, after the flow set-up, the
// Forchheimer coefficients of the rubble mounds.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "RUN_DATA.h"
#include "STRUCT_DATA.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/text_format.h"
#include "grid/cell_maps.h"
#include "io/xmdf_readers.h"
#include "structures/struct_input.h"
#include "structures/structures.h"

using namespace STRUCT_DATA;

namespace {

constexpr std::string_view rubble_block = "RUBBLE_MOUND_BEGIN";

// Every tide gate needs an operation type each step; the schedule sizes its
// arrays by the gates read before it.
void require_schedule() {
  if (ntg <= 0 || sched_place.line > 0) return;
  DIAG_ERROR("Tide gates without an operation schedule",
             "  Tide gates: " + tg_place.card + " on line " + std::to_string(tg_place.line) + " of the card file",
             "  Give TIDE_GATE_OPERATION_SCHEDULE or a SCHEDULE_BEGIN block in the tide gate block");
}

// The structure terms work across faces of the four directions, which the
// faces of a 2dm mesh do not carry.
void require_directed_faces() {
  if (GRID_DATA::igridtype != 2) return;
  const struct_place* first = nullptr;
  if (ntg > 0) first = &tg_place;
  else if (nwr > 0) first = &wr_place;
  else if (ncv > 0) first = &cv_place;
  else if (nrm > 0 || rm_dsets == 1) first = &rm_place;
  if (first == nullptr) return;
  DIAG_ERROR("Structures are not available on a 2dm mesh",
             "  Card: " + first->card + " on line " + std::to_string(first->line) + " of the card file",
             "  Structures need a Cartesian or telescoping grid, whose faces have directions");
}

// A dataset named in the block: as written, else beside the card file.
std::string dataset_file(const std::string& file) {
  if (qel::file_exists(file) || file.empty() || file[0] == '/' || file[0] == '\\') return file;
  const std::string beside = RUN_DATA::flow_path + file;
  return qel::file_exists(beside) ? beside : file;
}

// One rubble-mound dataset onto the cells (the other entries stay 0). A
// dataset the block did not name is a missing card.
void read_rubble_dataset(const std::string& card, const std::string& file, const std::string& path,
                         qel::Array1<float>& values) {
  if (file.empty()) structin::missing(card, rubble_block, rm_place.line);
  int status = 0;
  const std::string name = dataset_file(file);
  READ_XMDF_SCALAR(name, path, values, status);
  if (status < 0) DIAG_ERROR("Could not read rubble mound dataset", "  File: " + name, "  Path: " + path);
}

// A property of every entry: the constant when it is above 0, else the
// dataset's value at the entry's cell.
void rubble_property(float constant, const std::string& dataset_card, const std::string& file,
                     const std::string& path, qel::Array1<float>& full, const std::vector<int>& cells,
                     qel::Array1<float>& entry) {
  if (constant > 0.0f) {
    entry.fill(constant);
    return;
  }
  read_rubble_dataset(dataset_card, file, path, full);
  for (int e = 1; e <= nrm; ++e) entry(e) = full(cells[static_cast<size_t>(e - 1)]);
}

// A value of a rubble-mound cell that the drag cannot take.
[[noreturn]] void invalid_cell_value(const std::string& what, int e, float value, const std::string& rule) {
  DIAG_ERROR("Invalid " + what + " of rubble mound cell " + std::to_string(rm_cell(e)) + ": " +
                 qel::text::short_real(value),
             "  Rubble mound given in the " + std::string(rubble_block) + " block of line " +
                 std::to_string(rm_place.line),
             rule);
}

// The rubble mound of the block: every cell with a positive value in the
// rubble-mound dataset is one entry, its properties from the constants or the
// datasets. The entries keep input-grid ids, mapped with the other cells.
void rubble_from_datasets() {
  const int nf = GRID_DATA::ncellsfull;
  for (auto* a : {&rm_full, &rm_diam_full, &rm_poros_full, &rm_dbase_full, &rm_meth_full}) {
    a->allocate(nf);
    a->fill(0.0f);
  }
  read_rubble_dataset("RUBBLE_MOUND_DATASET", rm_file, rm_path, rm_full);
  nrm = 0;
  std::vector<int> cells;  // active cell of each entry
  for (int c = 1; c <= GRID_DATA::ncells; ++c)
    if (rm_full(c) > 0.0f) cells.push_back(c);
  nrm = static_cast<int>(cells.size());
  if (nrm == 0) return;

  structin::size_rubble_mounds(nrm);
  rm_dbase.allocate(nrm);
  rm_cell.allocate(nrm);
  for (int e = 0; e <= nrm; ++e) rm_ptr(e) = e;
  for (int e = 1; e <= nrm; ++e) rm_cell(e) = GRID_DATA::act2full(cells[static_cast<size_t>(e - 1)]);

  rubble_property(rm_diam_const, "ROCK_DIAMETER_DATASET", rm_diam_file, rm_diam_path, rm_diam_full, cells, rm_diam);
  rubble_property(rm_poros_const, "STRUCTURE_POROSITY_DATASET", rm_poros_file, rm_poros_path, rm_poros_full, cells,
                  rm_poros);
  rubble_property(rm_dbase_const, "STRUCTURE_BASE_DEPTH_DATASET", rm_dbase_file, rm_dbase_path, rm_dbase_full,
                  cells, rm_dbase);
  rubble_property(rm_meth_const, "FORCHHEIMER_COEFF_METHOD_DATASET", rm_meth_file, rm_meth_path, rm_meth_full,
                  cells, rm_meth);

  for (int e = 1; e <= nrm; ++e) {
    if (!(rm_diam(e) > 0.0f)) {
      invalid_cell_value("rock diameter", e, rm_diam(e), "  The rock diameter must be larger than 0");
    }
    if (!(rm_poros(e) > 0.0f && rm_poros(e) <= 1.0f)) {
      invalid_cell_value("porosity", e, rm_poros(e), "  Porosity is a fraction larger than 0 and at most 1");
    }
  }
}

// The cell lists of every kind, structure by structure, so that a cell
// without an active cell is reported with the structure that names it.
void map_cell_list(const qel::Array1<int>& ptr, qel::Array1<int>& cells, int n, const std::string& kind) {
  for (int i = 1; i <= n; ++i) {
    const int first = ptr(i - 1) + 1;
    const int count = ptr(i) - ptr(i - 1);
    if (count > 0) GRID_MAP_CELL(count, &cells(first), "  Structure: " + kind + " " + std::to_string(i));
  }
}

void map_cells() {
  map_cell_list(tg_ptr, tg_cell, ntg, "tide gate");
  map_cell_list(wr_ptr, wr_cell, nwr, "weir");
  for (int end = 1; end <= 2; ++end) {
    for (int i = 1; i <= ncv; ++i) {
      GRID_MAP_CELL(1, &cv_cell(i, end),
                    "  Structure: culvert " + std::to_string(i) + ", end " + std::to_string(end));
    }
  }
  map_cell_list(rm_ptr, rm_cell, nrm, "rubble mound");
}

// Later steps win where structures share a cell: a gate or weir raises the
// bed to its bottom or crest, a culvert lowers each end to its invert, and a
// rubble mound of the block sets the bed to minus its base depth.
void set_beds() {
  qel::Array1<float>& zb = GRID_DATA::zb;
  for (int i = 1; i <= ntg; ++i)
    for (int j = tg_ptr(i - 1) + 1; j <= tg_ptr(i); ++j) zb(tg_cell(j)) = std::max(zb(tg_cell(j)), tg_zbot(i));
  for (int i = 1; i <= nwr; ++i)
    for (int j = wr_ptr(i - 1) + 1; j <= wr_ptr(i); ++j) zb(wr_cell(j)) = std::max(zb(wr_cell(j)), wr_zcrest(i));
  for (int i = 1; i <= ncv; ++i) {
    zb(cv_cell(i, 1)) = std::min(zb(cv_cell(i, 1)), cv_zinv1(i));
    zb(cv_cell(i, 2)) = std::min(zb(cv_cell(i, 2)), cv_zinv2(i));
  }
  if (rm_dsets == 1) {
    for (int i = 1; i <= nrm; ++i)
      for (int j = rm_ptr(i - 1) + 1; j <= rm_ptr(i); ++j) zb(rm_cell(j)) = -rm_dbase(i);
  }
}

// The through-flow (method-1) gate and weir cells: the structure, as
// "tide gate 2" or "weir 1", of each such cell, empty for every other cell.
std::vector<std::string> through_flow_cells() {
  std::vector<std::string> owner(static_cast<size_t>(GRID_DATA::ncells) + 1);
  auto mark = [&](const std::string& kind, int n, const qel::Array1<int>& ptr, const qel::Array1<int>& cells,
                  const qel::Array1<int>& meth) {
    for (int i = 1; i <= n; ++i)
      if (meth(i) == 1)
        for (int j = ptr(i - 1) + 1; j <= ptr(i); ++j) owner[static_cast<size_t>(cells(j))] = kind + " " + std::to_string(i);
  };
  mark("tide gate", ntg, tg_ptr, tg_cell, tg_meth);
  mark("weir", nwr, wr_ptr, wr_cell, wr_meth);
  return owner;
}

// A gate or weir passes water from the cells on its back side to those on
// its forward side: a cell with no active cell on either side (a boundary
// cell, a cell against inactive cells) would pass nothing and take a dry
// boundary cell with it. Each structure cell needs an active neighbour
// across a face of its forward and of its back direction. A through-flow
// gate or weir cell is always dry, so it is no side of another through-flow
// cell: two such structures side by side would pass no water at all. It is
// a side of a resistance (method 2) gate or weir cell, which holds water:
// the through-flow structure passes its flow into that cell as into any
// water cell beside it.
void require_two_sides(const struct_place& place, const std::string& kind, int n, const qel::Array1<int>& ptr,
                       const qel::Array1<int>& cells, const qel::Array1<int>& dirfw, const qel::Array1<int>& dirbk,
                       const qel::Array1<int>& meth, const std::vector<std::string>& through_flow) {
  using namespace GRID_DATA;
  static const char* const side_names[] = {"", "north", "east", "south", "west"};
  for (int i = 1; i <= n; ++i) {
    for (int j = ptr(i - 1) + 1; j <= ptr(i); ++j) {
      const int c = cells(j);
      for (int d : {dirbk(i), dirfw(i)}) {
        bool active = false;
        int structure_cell = 0;  // a through-flow structure cell across that face
        for (int k = 1; k <= ncface(c); ++k) {
          const int nb = cell2cell(k, c);
          if (idirface(k, c) != d || nb < 1 || nb > ncells) continue;
          if (meth(i) != 1 || through_flow[static_cast<size_t>(nb)].empty()) active = true;
          else structure_cell = nb;
        }
        if (active) continue;
        const std::string side = side_names[d];
        const std::string across =
            structure_cell == 0
                ? "  No active cell across its " + side + " face"
                : "  Across its " + side + " face lies cell " + std::to_string(act2full(structure_cell)) + " of " +
                      through_flow[static_cast<size_t>(structure_cell)] +
                      ", a through-flow structure cell, which is always dry";
        DIAG_ERROR("Structure cell without two sides: " + kind + " " + std::to_string(i) + ", cell " +
                       std::to_string(act2full(c)),
                   "  Card: " + place.card + " on line " + std::to_string(place.line) + " of the card file", across,
                   "  A tide gate or weir cell lies between active cells on its back and forward sides");
      }
    }
  }
}

// A culvert carries water from one cell to another.
void require_two_ends() {
  for (int i = 1; i <= ncv; ++i) {
    if (cv_cell(i, 1) != cv_cell(i, 2)) continue;
    DIAG_ERROR("Culvert with both ends in one cell: culvert " + std::to_string(i) + ", cell " +
                   std::to_string(GRID_DATA::act2full(cv_cell(i, 1))),
               "  Card: " + cv_place.card + " on line " + std::to_string(cv_place.line) + " of the card file",
               "  A culvert joins two different cells");
  }
}

}  // namespace

void STRUCT_INIT() {
  require_schedule();
  require_directed_faces();
  if (rm_dsets == 1) rubble_from_datasets();
  map_cells();
  structin::size_passed_flows();
  const std::vector<std::string> through_flow = through_flow_cells();
  require_two_sides(tg_place, "tide gate", ntg, tg_ptr, tg_cell, tg_dirfw, tg_dirbk, tg_meth, through_flow);
  require_two_sides(wr_place, "weir", nwr, wr_ptr, wr_cell, wr_dirfw, wr_dirbk, wr_meth, through_flow);
  require_two_ends();
  set_beds();
  // The drag each structure puts into the flow's common sink, per cell.
  if (ntg + nwr + nrm > 0) {
    sp_struct.allocate(GRID_DATA::ncellsd);
    sp_struct.fill(0.0f);
  }
  // What the cells beside the gates, weirs and culverts give them.
  if (ntg + nwr + ncv > 0) {
    for (auto* a : {&asked_of, &brought_to}) a->allocate(GRID_DATA::ncellsd);
    for (auto* a : {&give_share, &last_share}) {
      a->allocate(GRID_DATA::ncellsd);
      a->fill(1.0f);
    }
    fed.allocate(GRID_DATA::ncellsd);
    fed.fill(0);
  }
  if (nrm > 0) {
    pore_share.allocate(GRID_DATA::ncellsd);
    pore_share.fill(1.0f);
    for (int m = 1; m <= nrm; ++m)
      for (int j = rm_ptr(m - 1) + 1; j <= rm_ptr(m); ++j) pore_share(rm_cell(j)) = rm_poros(m);
  }
}

// Forchheimer's resistance law for flow through rock, i = a u + b u^2, with
// a (s/m) and b (s^2/m^2) from the rock diameter D (m), the porosity n and the
// kinematic viscosity nu (m^2/s) by one of four fits. Methods 2, 3 and 4 name
// their fits; any other value takes the first.
void STRUCT_FORCHHEIMER() {
  const float nu = FLOW_DATA::visc_kin;
  for (int m = 1; m <= nrm; ++m) {
    const float d = rm_diam(m);
    const float n = rm_poros(m);
    const float method = rm_meth(m);
    if (method == 2.0f) {
      rm_forcha(m) = 255.0f * nu * (1.0f - n) / (9.81f * std::pow(n, 3.7f) * (d * d));
      rm_forchb(m) = 2.0f * (1.0f - n) / (9.81f * (n * n * n) * d);
    } else if (method == 3.0f) {
      rm_forcha(m) = 360.0f * nu / (9.81f * (d * d));
      rm_forchb(m) = 1.0642201f / d;
    } else if (method == 4.0f) {
      rm_forcha(m) = nu * n / d;
      rm_forchb(m) = (n * n) / std::sqrt(d);
    } else {
      rm_forcha(m) = 0.00333f * std::pow(d, -1.5f) * std::pow(n, 0.06f);
      rm_forchb(m) = 0.194f * std::pow(d, -1.265f) * std::pow(n, -1.14f);
    }
  }
}
