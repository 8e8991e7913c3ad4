// wave_fields.cpp - allocation and start values of the coupling's wave
// fields (see wave_fields.h and WAVE_FIELD_DATA.h).
#include "coupling/wave_fields.h"

#include <algorithm>
#include <initializer_list>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "WAVE_FIELD_DATA.h"

using namespace WAVE_FIELD_DATA;

namespace {

void allocate_cells(std::initializer_list<qel::Array1<float>*> fields, float value) {
  for (auto* a : fields) {
    a->allocate(GRID_DATA::ncellsd);
    a->fill(value);
  }
}

void allocate_plane(std::initializer_list<qel::Array2<float>*> fields) {
  for (auto* a : fields) a->allocate(ni, nj);
}

// wetmax starts all-or-nothing: 1 everywhere as soon as one active cell lies
// deeper than the drying depth, so the first transfer to the wave grid treats
// every cell as having been wet; 0 everywhere on a grid that is dry at rest.
float start_wetmax() {
  for (int i = 1; i <= GRID_DATA::ncells; ++i)
    if (-GRID_DATA::zb(i) > FLOW_DATA::drydep) return 1.0f;
  return 0.0f;
}

}  // namespace

void ALLOCATE_FLOW_WAVE_FIELDS() {
  const int nd = GRID_DATA::ncellsd;
  allocate_cells({&Whgt, &Whgt1, &Whgt2}, 0.0f);
  allocate_cells({&Wper, &Wper1, &Wper2}, 1.0f);
  allocate_cells({&Wang, &Wbrk, &Wbrk1, &Wbrk2, &Wdiss, &Wdiss1, &Wdiss2}, 0.0f);
  allocate_cells({&Wlen}, 1.0f);
  allocate_cells({&Worb, &Worbrep, &wavestrx, &wavestry, &wavestrx1, &wavestry1, &wavestrx2, &wavestry2}, 0.0f);
  w2f_cells.allocate(2, nd);
  w2f_weights.allocate(4, nd);
  allocate_cells({&wunitx, &wunitx1, &wunitx2, &wunity, &wunity1, &wunity2, &ucurr, &vcurr}, 0.0f);
  allocate_cells({&wetmax}, start_wetmax());
  allocate_cells({&Wroller}, 0.0f);
}

void ALLOCATE_WAVE_GRID_FIELDS() {
  wxc.allocate(ni);
  wyc.allocate(nj);
  wdx.allocate(ni);
  wdy.allocate(nj);
  // The results of a wave run, breaking and dissipation included: the
  // wave-to-flow transfer writes them all.
  allocate_plane({&wxrs1, &wyrs1, &wheight, &wperiod, &wcos, &wsin, &wbreak, &wdiss});
}

void ALLOCATE_WAVE_FORCING_FIELDS() {
  allocate_plane({&wdepth, &wtotdepth, &weta, &wu, &wv});
  // A wave cell lists up to nncellmax flow cells (the cells around a mesh
  // node), and at least the four of a rectangle of cell centres.
  const int nmax = std::max(GRID_DATA::nncellmax, 4);
  f2w_cells.allocate(0, nmax, 1, ni, 1, nj);
  f2w_weights.allocate(nmax, ni, nj);
}

void RELEASE_WAVE_GRID_AXES() {
  wxc.deallocate();
  wyc.deallocate();
  wdx.deallocate();
  wdy.deallocate();
}
