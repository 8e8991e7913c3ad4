// Maps between active cells and input-grid cells.
#include "grid/cell_maps.h"

#include <string>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "base/messages.h"
#include "base/text_format.h"

namespace {

// Value of an input cell that is not active (or not wet) in written datasets.
constexpr float kFillValue = -999.0f;

}  // namespace

void FULL2ACT_SCAL(const qel::Array1<float>& src, qel::Array1<float>& dst) {
  using GRID_DATA::full2act;
  for (int f = 1; f <= GRID_DATA::ncellsfull; ++f) {
    const int a = full2act(f);
    if (a != 0) dst(a) = src(f);
  }
}

void FULL2ACT_VEC(const qel::Array2<float>& src, qel::Array1<float>& dstx, qel::Array1<float>& dsty) {
  using GRID_DATA::full2act;
  for (int f = 1; f <= GRID_DATA::ncellsfull; ++f) {
    const int a = full2act(f);
    if (a != 0) {
      dstx(a) = src(1, f);
      dsty(a) = src(2, f);
    }
  }
}

bool CELL_WRITTEN_WET(int a) { return FLOW_DATA::iwet(a) == 1 && FLOW_DATA::eta(a) != kFillValue; }

void ACT2FULL_SCAL(const qel::Array1<float>& src, qel::Array1<float>& dst, int mode) {
  using GRID_DATA::full2act;
  const int nfull = GRID_DATA::ncellsfull;
  for (int f = 1; f <= nfull; ++f) dst(f) = kFillValue;
  for (int f = 1; f <= nfull; ++f) {
    const int a = full2act(f);
    if (a == 0) continue;
    if (mode == 1 || CELL_WRITTEN_WET(a)) dst(f) = src(a);
  }
}

void ACT2FULL_VEC(const qel::Array1<float>& srcx, const qel::Array1<float>& srcy, qel::Array2<float>& dst,
                  int mode) {
  using GRID_DATA::full2act;
  const int nfull = GRID_DATA::ncellsfull;
  for (int f = 1; f <= nfull; ++f) {
    dst(1, f) = kFillValue;
    dst(2, f) = kFillValue;
  }
  for (int f = 1; f <= nfull; ++f) {
    const int a = full2act(f);
    if (a == 0) continue;
    if (mode == 1 || CELL_WRITTEN_WET(a)) {
      dst(1, f) = srcx(a);
      dst(2, f) = srcy(a);
    }
  }
}

int GRID_INPUT_CELLS() { return GRID_DATA::igridtype == 2 ? GRID_DATA::ncells : GRID_DATA::ncellsfull; }

int GRID_ACTIVE_CELL(int id) {
  if (id < 1 || id > GRID_INPUT_CELLS()) return 0;
  return GRID_DATA::igridtype == 2 ? id : GRID_DATA::full2act(id);
}

int GRID_INPUT_CELL(int a) {
  if (a < 1) return 0;
  // Before the map is built (a message of the grid's own set-up) a cell has
  // no other number than its own.
  if (GRID_DATA::igridtype != 2 && !GRID_DATA::act2full.allocated()) return a;
  if (a > GRID_DATA::ncells) return 0;
  return GRID_DATA::igridtype == 2 ? a : GRID_DATA::act2full(a);
}

grid_world_centres GRID_WORLD_CENTRES() {
  if (GRID_DATA::igridtype == 2) return {GRID_DATA::x, GRID_DATA::y};
  return {GRID_DATA::xglob, GRID_DATA::yglob};
}

void GRID_MAP_CELL(int n, int* ids, OptText reference) {
  for (int k = 0; k < n; ++k) {
    const int id = ids[k];
    // A number beyond the input grid names a cell the grid does not have; it
    // is reported like an inactive cell, with the grid's size as the limit.
    if (id < 1 || id > GRID_INPUT_CELLS()) {
      const std::string cell = "  Cell: " + qel::text::free_field(id);
      const std::string limit = "  Cells of the input grid: " + qel::text::free_field(GRID_INPUT_CELLS());
      DIAG_ERROR("Problem mapping cell from full grid to active", cell, limit,
                 "  Check all cell references including cell strings and structures.", reference);
    }
    const int a = GRID_ACTIVE_CELL(id);
    if (a == 0) {
      const std::string cell = "  Cell: " + qel::text::free_field(id);
      DIAG_ERROR("Problem mapping cell from full grid to active", cell,
                 "  Check all cell references including cell strings and structures.", reference);
    }
    ids[k] = a;
  }
}

void GRID_MAP_CELL(int n, qel::Array1<int>& ids) {
  if (n <= 0) return;
  GRID_MAP_CELL(n, &ids(1));
}
