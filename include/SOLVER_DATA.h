// SOLVER_DATA - the settings of the linear solvers, the solver-name table,
// the compressed-row copy of the active-cell system, its incomplete LU
// factors and the work storage of the solvers.
//
// Everything here is allocated at initialisation (PREPARE_SOLVER_ARRAYS) from
// the grid counts and kept to the end of the run; the storage of the factor
// entries is sized by the first factorisation from the fill it produces and
// grows only when a later one needs more. Indices are 1-based; reals single
// precision.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "qel_array.h"

// Per-equation solver record: SOLVER_DEFAULTS gives each its relaxation
// factor; no card fills it and nothing reads it (SOLVE takes its settings
// from the settings below and FLOW_DATA).
struct solver_rec {
  int solver = 0;         // index into solver_names
  float sor_omega = 0.0f; // over-relaxation constant
  int niter = 0;          // iteration count
  int niter0 = 0;         // saved copy of the count
  float relax = 0.0f;     // relaxation factor
};

namespace SOLVER_DATA {

// ---- Settings ----
// 0 ADI, 1 GAUSS-SEIDEL, 2 GAUSS-SEIDEL-SOR, 3 BICGSTAB, 4 GMRES, 5 HYBRID,
// 6 SIP, 7 ICCG, 8 ICCGSTAB.
inline int solver_type = 4;
inline qel::Array1<std::string> solver_names;  // (0:8), 32 characters, blank-padded
inline qel::Array1<solver_rec> solvers;        // (1:4) per-equation records

// Incomplete LU parameters: most entries kept per row in L (and in U with the
// diagonal), drop tolerance of the multipliers (absolute) and of U entries
// (relative to the row's mean magnitude), and the column-exchange threshold.
inline int ilu_fill = 8;
inline float ilu_droptol = 0.001f;
inline float ilu_permtol = 0.5f;

// ---- Compressed-row copy of the active-cell system (order ncells) ----
// Row i: its lower entries, the diagonal, its upper entries, columns ascending.
inline qel::Array1<float> csr_val;     // entry values
inline qel::Array1<int> csr_row;       // (ncells+1) first position of each row
inline qel::Array1<int> csr_col;       // column (cell number) of each entry; never renumbered
inline qel::Array1<int> csr_nlow;      // (ncells) entries left of the diagonal
inline qel::Array1<int> csr_nupp;      // (ncells) entries right of the diagonal
inline qel::Array2<int> csr_lowface;   // (ncells, nmaxfaces) face of the m-th lower entry
inline qel::Array2<int> csr_uppface;   // (ncells, nmaxfaces) face of the m-th upper entry
inline qel::Array2<int> csr_pos;       // (ncells, 0:nmaxfaces) position of face k's entry; k=0 diagonal

// ---- Incomplete LU factors ----
// Row i of the factors: the inverse pivot ilu_diag(i) = 1/u(i,i); then,
// consecutive from ilu_row(i), its ilu_nlow(i) multipliers l(i,j), j < i (L
// has a unit diagonal, not stored), and its ilu_nupp(i) entries u(i,j), j > i,
// each a value with its column, in the order the factorisation left them
// (the substitutions sum in that order). Columns are places: the cell
// numbers, unless the factorisation exchanged columns (below).
struct ilu_entry {
  float val;
  int col;
};
inline qel::Array1<float> ilu_diag;
inline qel::Array1<ilu_entry*> ilu_row;
inline qel::Array1<int> ilu_nlow;
inline qel::Array1<int> ilu_nupp;
// Storage of the entries: blocks (of ilu_block_sizes entries) that never
// move, filled anew by every factorisation and added to only when the fill
// produced needs more than all earlier factorisations did.
inline std::vector<std::unique_ptr<ilu_entry[]>> ilu_blocks;
inline std::vector<std::size_t> ilu_block_sizes;
// Column exchanges of the last factorisation: the factors approximate the
// matrix with its columns reordered; ilu_cellof(k) is the cell whose column
// stands at place k, and the substitution maps its result back to cells.
inline qel::Array1<int> ilu_cellof;
inline qel::Array1<int> ilu_placeof;
inline bool ilu_permuted = false;
inline qel::Array1<float> ilu_perm_work;
// What the factors at hand were made from: ILUTP of csr_val as it stands,
// with these parameters, on the pattern of CSR_BUILD number
// ilu_made_pattern. ilu_from_csr is false when that is not known (csr_val
// refilled since, or ILU0).
inline bool ilu_from_csr = false;
inline int ilu_made_fill = 0;
inline float ilu_made_droptol = 0.0f;
inline float ilu_made_permtol = 0.0f;
inline long ilu_made_pattern = 0;
inline long csr_pattern = 0;  // CSR_BUILDs so far

// ---- Work storage of the solves ----
inline qel::Array1<float> ap;      // (ncells) the relaxed diagonal of the current solve
inline qel::Array2<float> work;    // (ncellsd, nwork) work vectors of the solvers
inline qel::Array1<float> dphi;    // (ncellsd) the change SOLVE_INCREMENT solves for, 0 at the ghosts
inline constexpr int nwork = 8;

// ---- What the arrays were prepared for ----
inline int prepared_type = -1;   // solver type of the last preparation, -1 none
inline int prepared_ncells = -1; // grid size of the last preparation

}  // namespace SOLVER_DATA
