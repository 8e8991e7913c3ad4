// wave_fields.cpp - allocation and start values of the coupling's wave
// fields (see wave_fields.h and WAVE_FIELD_DATA.h).
#include "coupling/wave_fields.h"

#include <algorithm>
#include <initializer_list>
#include <string>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "RUN_DATA.h"
#include "SED_DATA.h"
#include "STEER_DATA.h"
#include "WAVE_FIELD_DATA.h"
#include "WAVE_MODEL_DATA.h"
#include "base/messages.h"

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

// Centres from the cell sizes along one axis of the wave grid's own frame:
// the first half a cell from the origin, each next one half of both cells on.
void centres(const qel::Array1<float>& sizes, qel::Array1<float>& c, int n) {
  if (n < 1) return;
  c(1) = sizes(1) / 2.0f;
  for (int k = 2; k <= n; ++k) c(k) = c(k - 1) + (sizes(k - 1) + sizes(k)) / 2.0f;
}

}  // namespace

void SETTLE_BED_METHOD() {
  if (STEER_DATA::bed_method < 0) STEER_DATA::bed_method = 1;
  if (!SED_DATA::sed_on) STEER_DATA::bed_method = 0;
}

void PREPARE_WAVE_GRID() {
  namespace WM = WAVE_MODEL_DATA;
  w2f_file = std::string(qel::trim_right(STEER_DATA::wave_path)) + "Intpcoef_wavfl.bin";
  f2w_file = std::string(qel::trim_right(RUN_DATA::flow_path)) + "Intpcoef_flwav.bin";
  ALLOCATE_FLOW_WAVE_FIELDS();

  // The wave model's input grid (its counts outside a call always describe
  // the depth file's orientation).
  ni = WM::ni;
  nj = WM::nj;
  nij = ni * nj;
  ALLOCATE_WAVE_GRID_FIELDS();
  ALLOCATE_WAVE_FORCING_FIELDS();

  // Depth from plane 1 of the forcing, which the wave model's first run
  // filled from its depth file.
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i) wdepth(i, j) = wtotdepth(i, j) = WM::wforce(i, j, 1);

  // The bed handed to the wave grid: the flow model's bed unless the card
  // chose otherwise; without sediment transport the bed never changes and the
  // wave grid keeps its own.
  SETTLE_BED_METHOD();
  wdepth0.deallocate();
  if (STEER_DATA::bed_method > 0) wdepth0 = wdepth;  // the start depth, for the bed change

  for (int i = 1; i <= ni; ++i) wdx(i) = WM::dxi(i);
  for (int j = 1; j <= nj; ++j) wdy(j) = WM::dyj(j);
  centres(wdx, wxc, ni);
  centres(wdy, wyc, nj);
  wave_angle = WM::azimuth;
  wave_xorigin = WM::xorig;
  wave_yorigin = WM::yorig;
}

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
