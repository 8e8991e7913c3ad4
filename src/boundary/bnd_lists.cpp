// bnd_lists.cpp - the wall-face list and the ghost copy across open
// boundaries.
#include "boundary/bnd_lists.h"

#include "BND_DATA.h"
#include "GRID_DATA.h"

void BND_WALL_LIST() {
  using namespace BND_DATA;
  using GRID_DATA::cell2cell;
  using GRID_DATA::ncface;
  const int ncells = GRID_DATA::ncells;
  const int ncellsd = GRID_DATA::ncellsd;

  // 1 for every ghost that may be a wall; the ghosts outside open-boundary
  // faces are cleared (a ghost shared by an open face and another face is
  // open for both).
  qel::Array1<int> closed;
  closed.allocate(ncellsd > 0 ? ncellsd : 0);
  closed.fill(1);
  for (int s = 1; s <= n_open_bnd; ++s) {
    const open_bnd_rec& b = open_bnd(s);
    for (int k = 1; k <= b.nbcells; ++k) {
      const int g = cell2cell(b.faces(k), b.cells(k));
      if (g >= 1 && g <= ncellsd) closed(g) = 0;
    }
  }

  auto is_wall = [&](int i, int k) {
    const int j = cell2cell(k, i);
    return j > ncells && j <= ncellsd && closed(j) == 1;
  };
  int count = 0;
  for (int i = 1; i <= ncells; ++i)
    for (int k = 1; k <= ncface(i); ++k)
      if (is_wall(i, k)) ++count;

  nwallface = count;
  wallcell.allocate(count);
  wallface.allocate(count);
  int m = 0;
  for (int i = 1; i <= ncells; ++i)
    for (int k = 1; k <= ncface(i); ++k)
      if (is_wall(i, k)) {
        ++m;
        wallcell(m) = i;
        wallface(m) = k;
      }
}

void BND_GHOST_COPY(qel::Array1<float>& var) {
  using namespace BND_DATA;
  for (int s = 1; s <= n_open_bnd; ++s) {
    const open_bnd_rec& b = open_bnd(s);
    for (int k = 1; k <= b.nbcells; ++k) {
      const int c = b.cells(k);
      var(GRID_DATA::cell2cell(b.faces(k), c)) = var(c);
    }
  }
}
