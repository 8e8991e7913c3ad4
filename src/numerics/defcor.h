// defcor.h - deferred correction of the convective fluxes for the
// higher-order advection schemes, and its scratch storage.
//
// The implicit system of a transported quantity is assembled with upwind
// (or another weighting function's) coefficients. A deferred correction then
// computes, for each interior face, the convective flux that the high-order
// face value would carry beyond the upwind one, c = F (phi_f - phi_C), and
// moves it into the source: the source of each cell is decreased by the sum
// of the corrections of its outgoing fluxes. Each face's correction is stored
// by the face's owner as +c in its own entry and -c in the neighbour's entry
// of a per-face table, and the table is summed per cell afterwards, so the
// face loop needs no locks and the correction is conservative.
//
// The forms in this header take the far-upwind value from the third cell in
// line (the cell beyond the upwind cell) and rely on the north/east/south/
// west numbering of the faces of simple cells; they serve grids whose active
// cells are all simple. The gradient forms (defcor_grad.h) serve the others.
#pragma once

#include "numerics/conv_schemes.h"
#include "qel_array.h"

// Scratch of the deferred corrections: per-face corrections, face index
// first, one table per velocity component (dcor serves scalars and u, dcor_v
// serves v). Sized (nmaxfaces, ncellsd) from the grid counts at the first
// call after the grid is known and reused by every later call.
namespace DEFCOR_DATA {
inline qel::Array2<float> dcor;
inline qel::Array2<float> dcor_v;
// Gradient work arrays of DEFCORPARA (ncellsd).
inline qel::Array1<float> gradx, grady;
}  // namespace DEFCOR_DATA

// Sizes the scratch tables for the grid in GRID_DATA (does nothing when they
// already fit). Every routine of the family calls it on entry, outside its
// parallel region; a set-up routine may call it earlier.
void DEFCOR_ALLOCATE();

// True when the neighbour forms apply: every active cell is simple and the
// grid is Cartesian or telescoping. On a 2dm mesh, whose faces do not follow
// the north/east/south/west numbering, the gradient forms serve every scheme.
bool defcor_neighbour_forms();

// Scalar (sediment class, salinity): su decreased by the corrections.
void DEFCORHLPA(const qel::Array1<float>& phi, qel::Array1<float>& su);
void DEFCORGAMMA(nvd_fn nvd, const qel::Array1<float>& phi, qel::Array1<float>& su);

// Two velocity components: u corrections into su, v corrections into sv.
void DEFCORHLPAVEC(const qel::Array1<float>& u, const qel::Array1<float>& v, qel::Array1<float>& su,
                   qel::Array1<float>& sv);
void DEFCORGAMMAVEC(nvd_fn nvd, const qel::Array1<float>& u, const qel::Array1<float>& v, qel::Array1<float>& su,
                    qel::Array1<float>& sv);
