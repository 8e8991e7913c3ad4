// bnd_flux.cpp - flux boundaries: the total flow of a string spread over its
// faces as ghost-cell velocities, the face fluxes of the flux and
// cross-shore strings from their ghost velocities, and three routines of one
// string that no step calls.
//
// The flow is spread like a Manning conveyance: each face takes a share
// proportional to hk^conv_coef / n, so a deeper, smoother cell carries more
// and a dry cell or ghost nothing. Face fluxes are positive out of the cell,
// so an inflow has a negative flux on the cell's side.
#include <algorithm>
#include <cmath>
#include <string>

#include "BND_DATA.h"
#include "FLOW_DATA.h"
#include "FRIC_DATA.h"
#include "GRID_DATA.h"
#include "base/messages.h"
#include "base/text_format.h"
#include "boundary/bnd_forcing.h"
#include "boundary/boundary.h"
#include "structures/structures.h"

using namespace BND_DATA;
using namespace FLOW_DATA;
using GRID_DATA::cell2cell;
using GRID_DATA::ds;
using GRID_DATA::face_back;
using GRID_DATA::fnx;
using GRID_DATA::fny;

namespace {

constexpr float deg2rad = 0.017453292f;

// The ghost velocity's flux through face k of cell c, out of c, for the wet
// flag given.
float face_flux(int c, int k, int g, float wet) {
  return ds(k, c) * hk(k, c) * wet * (fnx(k, c) * u(g) + fny(k, c) * v(g));
}

void string_face_flux(int nbcells, const qel::Array1<int>& cells, const qel::Array1<int>& faces) {
  for (int j = 1; j <= nbcells; ++j) {
    const int c = cells(j), k = faces(j), g = cell2cell(k, c);
    flux(k, c) = face_flux(c, k, g, static_cast<float>(iwet(c)));
    flux(face_back(k, c), g) = -flux(k, c);
  }
}

}  // namespace

void BND_FLUX_DISTRIB() {
  for (int b = 1; b <= n_flux_bnd; ++b) {
    flux_bnd_rec& r = flux_bnd(b);
    const float theta = r.angle * deg2rad;
    const float cx = std::cos(theta), cy = std::sin(theta);

    // Conveyance weights along the inflow direction, and the flow they carry.
    float T = 0.0f;
    for (int j = 1; j <= r.nbcells; ++j) {
      const int c = r.cells(j), k = r.faces(j), g = cell2cell(k, c);
      const float E = static_cast<float>(iwet(c) * iwet(g)) * std::pow(hk(k, c), r.conv_coef) /
                      std::max(FRIC_DATA::manning(c), 1.0e-5f);
      u(g) = E * cx;
      v(g) = E * cy;
      T += ds(k, c) * hk(k, c) * (fnx(k, c) * u(g) + fny(k, c) * v(g));
    }

    // Scaled to the boundary's flow; inflow counts positive in Qc.
    const float s = r.qcur / std::max(std::fabs(T), 1.0e-6f);
    float Qc = 0.0f;
    for (int j = 1; j <= r.nbcells; ++j) {
      const int c = r.cells(j), k = r.faces(j), g = cell2cell(k, c);
      u(g) *= s;
      v(g) *= s;
      flux(k, c) = face_flux(c, k, g, static_cast<float>(iwet(c) * iwet(g)));
      flux(face_back(k, c), g) = -flux(k, c);
      Qc -= flux(k, c);
    }

    if (std::fabs(Qc - r.qcur) > 0.001f * std::fabs(r.qcur))
      DIAG_WARNING("Problem distributing flow at flux boundary ",
                   qel::text::free_line({"  Flux Boundary:   ", r.id}),
                   qel::text::free_line({"  Specified Flux:  ", r.qcur, " m^3/s"}),
                   qel::text::free_line({"  Calculated Flux: ", Qc, " m^3/s"}));
  }
}

void BND_FACE_FLUX() {
  for (int b = 1; b <= n_flux_bnd; ++b) string_face_flux(flux_bnd(b).nbcells, flux_bnd(b).cells, flux_bnd(b).faces);
  for (int b = 1; b <= n_cs_bnd; ++b) string_face_flux(cs_bnd(b).nbcells, cs_bnd(b).cells, cs_bnd(b).faces);
  STRUCT_FACE_FLUX();
}

void BND_STRING_FLUX(int nbcells, const qel::Array1<int>& cells, const qel::Array1<int>& faces) {
  string_face_flux(nbcells, cells, faces);
}

void BND_GHOST_LEVEL(int nbcells, const qel::Array1<int>& cells, const qel::Array1<int>& faces) {
  for (int j = 1; j <= nbcells; ++j) {
    const int c = cells(j), g = cell2cell(faces(j), c);
    p(g) = p(c);
    h(g) = std::max(mindep, p(c) * gravinv - GRID_DATA::zb(g));
  }
}

void BND_GHOST_VEL(int nbcells, const qel::Array1<int>& cells, const qel::Array1<int>& faces) {
  for (int j = 1; j <= nbcells; ++j) {
    const int c = cells(j), g = cell2cell(faces(j), c);
    // The cell's unit discharge carried into the ghost; a ghost without
    // depth takes the minimum depth.
    const float ratio = static_cast<float>(iwet(c)) * h(c) / std::max(h(g), mindep);
    u(g) = u(c) * ratio;
    v(g) = v(c) * ratio;
  }
}
