// SOLVE, the entry of every implicit equation, and the solver settings.
#include "solver/solve.h"

#include <climits>
#include <cmath>
#include <string>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "SOLVER_DATA.h"
#include "base/messages.h"
#include "base/platform.h"
#include "solver/solver_failure.h"
#include "solver/bicgstab.h"
#include "solver/csr.h"
#include "solver/factor_reuse.h"
#include "solver/gmres.h"
#include "solver/iccg.h"
#include "solver/kernels.h"
#include "solver/sip.h"
#include "solver/stationary.h"
#include "solver/wavefront.h"

namespace {

std::string pad32(const std::string& text) {
  std::string s = text;
  s.resize(32, ' ');
  return s;
}

bool uses_compressed_rows(int type) { return type == 3 || type == 4 || type == 5; }
bool is_five_point(int type) { return type >= 6 && type <= 8; }

}  // namespace

std::string solver_name(int type) {
  if (!SOLVER_DATA::solver_names.allocated() || type < 0 || type > 8) return "";
  return std::string(qel::trim_right(SOLVER_DATA::solver_names(type)));
}

void SOLVER_DEFAULTS() {
  using namespace SOLVER_DATA;
  static const char* const names[] = {"ADI", "GAUSS-SEIDEL", "GAUSS-SEIDEL-SOR", "BICGSTAB", "GMRES",
                                      "HYBRID", "SIP", "ICCG", "ICCGSTAB"};
  solver_names.allocate(0, 8);
  for (int k = 0; k <= 8; ++k) solver_names(k) = pad32(names[k]);
  solver_type = 4;
  ilu_fill = 8;
  ilu_droptol = 0.001f;
  ilu_permtol = 0.5f;
  solvers.allocate(4);
  const float relax_rec[] = {0.8f, 1.0f, 0.8f, 0.8f};
  for (int k = 1; k <= 4; ++k) {
    solvers(k) = solver_rec{};
    solvers(k).relax = relax_rec[k - 1];
  }
}

void ensure_solver_work() {
  using namespace SOLVER_DATA;
  const int nd = GRID_DATA::ncellsd, n = GRID_DATA::ncells;
  if (!work.allocated() || work.size(1) != nd) work.allocate(nd, nwork);
  if (!ap.allocated() || ap.size() != n) ap.allocate(n);
  if (!dphi.allocated() || dphi.size() != nd) dphi.allocate(nd);
}

bool FIVE_POINT_GRID_FITS() {
  using namespace GRID_DATA;
  if (nmaxfaces < 4 || ncelljoint > 0) return false;
  static const int opposite[5] = {0, 3, 4, 1, 2};
  const bool check_back = face_back.allocated() && face_back.size(1) >= 4 && face_back.size(2) >= ncells;
  for (int i = 1; i <= ncells; ++i) {
    if (ncface(i) != 4) return false;
    for (int k = 1; k <= 4; ++k) {
      const int nb = cell2cell(k, i);
      if (nb <= 0 || nb > ncellsd) return false;
      if (nb > ncells) continue;  // ghost cell: a known value
      // North and east lead upwards in the numbering, south and west downwards.
      if (k <= 2 ? nb <= i : nb >= i) return false;
      if (check_back && face_back(k, i) != opposite[k]) return false;
    }
  }
  return true;
}

void PREPARE_SOLVER_ARRAYS() {
  using namespace SOLVER_DATA;
  const int n = GRID_DATA::ncells;
  const int nmf = GRID_DATA::nmaxfaces;
  ensure_solver_work();

  // The five-point solvers read faces 1..4 as north, east, south and west in
  // row order; on any other grid their result would be silently wrong.
  if (is_five_point(solver_type) && !FIVE_POINT_GRID_FITS()) {
    DIAG_WARNING("Matrix solver " + solver_name(solver_type) + " needs a grid of four-sided cells in row order",
                 "The GMRES solver is used instead.");
    solver_type = 4;
  }
  prepared_type = solver_type;
  prepared_ncells = n;
  // Schedules of the sweeps over the connectivity (stationary and five-point
  // solvers, and the Gauss-Seidel half of HYBRID).
  qel::solver::build_grid_wavefronts();
  if (!uses_compressed_rows(solver_type)) return;

  ilu_fill = solver_type == 4 ? 8 : 35;

  // Compressed rows: at most the diagonal and one entry per face in each row.
  // The factors size their storage from the fill they produce (ILUTP).
  const long long nnz = static_cast<long long>(nmf + 1) * n;
  if (nnz > INT_MAX)
    DIAG_ERROR("Grid too large for the matrix solver " + solver_name(solver_type),
               "  Active cells: " + std::to_string(n));

  csr_val.allocate(static_cast<int>(nnz));
  csr_val.fill(0.0f);
  csr_row.allocate(n + 1);
  csr_col.allocate(static_cast<int>(nnz));
  csr_lowface.allocate(1, n, 1, nmf);
  csr_uppface.allocate(1, n, 1, nmf);
  csr_pos.allocate(1, n, 0, nmf);
  csr_nupp.allocate(n);
  csr_nlow.allocate(n);
  ilu_permuted = false;
  CSR_BUILD();
}

namespace {

// The arrays of the solver type in force: a type changed after
// initialisation (or a new grid) is prepared here, once.
void prepare_for_solve() {
  if (SOLVER_DATA::prepared_type != SOLVER_DATA::solver_type || SOLVER_DATA::prepared_ncells != GRID_DATA::ncells)
    PREPARE_SOLVER_ARRAYS();
}

// The relaxed diagonal ap = (sum_k acoef - sp) / relax(ieq) of cell i.
inline float relaxed_diagonal(int i, const qel::Array2<float>& acoef, const qel::Array1<float>& sp, float rrelax) {
  float s = 0.0f;
  for (int k = 1; k <= GRID_DATA::ncface(i); ++k) s += acoef(k, i);
  return (s - sp(i)) * rrelax;
}

// The solver of solver_type on ap phi = sum_k acoef phi_nb + su, from phi
// as given. False when the iteration broke down.
bool run_solver(int ieq, const qel::Array2<float>& acoef, qel::Array1<float>& ap, qel::Array1<float>& su,
                qel::Array1<float>& phi) {
  using namespace FLOW_DATA;
  switch (SOLVER_DATA::solver_type) {
    case 1:
      GAUSS_SEIDEL(niter(ieq), acoef, ap, su, phi);
      return true;
    case 2:
      if (ieq == 1 && resnorm(1) < 0.001f) SOLV_SSOR(niter(1), sor_omega, acoef, ap, su, phi);
      else SOLV_SGS(niter(ieq), acoef, ap, su, phi);
      return true;
    case 3:
      return PBICGSTAB(niter(ieq), acoef, ap, su, phi);
    case 4:
      PGMRES(niter(ieq), acoef, ap, su, phi);
      return true;
    case 5:
      // The pressure correction by BiCGStab while its norm is large, and
      // whenever it is handed a count other than its own: the closing
      // solves of a step's last correction hand it runs of a few iterations
      // (qel::flow::close_last_correction), each of which must halve the
      // water it leaves, nearly all the level of the water body as a whole.
      // Gauss-Seidel's sweeps take that level down slowly: from the base
      // count every run became 80 sweeps (the lagoon example's closing 1 % of
      // its instructions), four times the count handed (16 sweeps) halved it
      // too seldom and left 10 to 100 times the water (a storm lagoon on
      // triangles at 120 s under three levels -2.7e-7 -> 2.1e-5 %), and both
      // left 4.8e-4 % on that lagoon cut alternately at 300 s; BiCGStab,
      // with the factors it shares with the Krylov solvers, takes runs of
      // the count handed as GMRES does (-1.3e-6 %).
      if (ieq == 1 && (resnorm(1) > 1.0e-4f || niter(1) != niter0(1)))
        return PBICGSTAB(niter(1), acoef, ap, su, phi);
      {
        // Gauss-Seidel with raised counts: four times the base counts of the
        // flow equations, three times those of U and V for sediment and
        // salinity. The working counts themselves are left as they are.
        const int raised[6] = {0, 4 * niter0(1), 4 * niter0(2), 4 * niter0(3), 3 * niter0(2), 3 * niter0(3)};
        if (ieq == 1 && resnorm(1) < 0.001f) GAUSS_SEIDEL_SOR(raised[1], sor_omega, acoef, ap, su, phi);
        else GAUSS_SEIDEL(raised[ieq], acoef, ap, su, phi);
      }
      return true;
    case 6:
      SIP5(niter(ieq), acoef, ap, su, phi);
      return true;
    case 7:
      if (ieq == 1) return ICCG5(niter(1), acoef, ap, su, phi);
      SIP5(niter(ieq), acoef, ap, su, phi);
      return true;
    case 8:
      if (ieq == 1) return ICCG5(niter(1), acoef, ap, su, phi);
      ICCGSTAB5(niter(ieq), acoef, ap, su, phi);
      return true;
    default:
      return true;  // ADI and unknown types: no solve
  }
}

// A solution holding a NaN or an infinity is a failed solve, in every run:
// the first such cell is reported and the callers see flow_status 0. A
// breakdown leaves a finite phi that solves nothing: reported at the cell of
// the largest residual at entry.
void check_solution(bool solved, const qel::Array1<float>& res, const qel::Array1<float>& phi, int ieq) {
  using namespace FLOW_DATA;
  const int n = GRID_DATA::ncells;
  flow_status = 1;
  if (!solved) {
    int worst = 1;
    for (int i = 2; i <= n; ++i)
      if (std::fabs(res(i)) > std::fabs(res(worst))) worst = i;
    DIAG_SOLVER_FAILURE(worst, ieq);
    flow_status = 0;
    return;
  }
  for (int i = 1; i <= n; ++i) {
    if (!std::isfinite(phi(i))) {
      if (debug_mode) qel::console_write_line("isnan(phi(i))");
      DIAG_SOLVER_FAILURE(i, ieq);
      flow_status = 0;
      return;
    }
  }
}

}  // namespace

void SOLVE(const qel::Array2<float>& acoef, qel::Array1<float>& su, const qel::Array1<float>& sp,
           qel::Array1<float>& res, qel::Array1<float>& phi, int ieq) {
  using namespace FLOW_DATA;
  prepare_for_solve();
  const qel::solver::SolveSystem system(ieq);

  const int n = GRID_DATA::ncells;
  auto& ap = SOLVER_DATA::ap;
  const float alpha = relax(ieq);
  const float rrelax = 1.0f / alpha;
  const float crelax = 1.0f - alpha;
  const float* phi1 = phi.data() - 1;

  // Under-relaxation: ap/alpha on the diagonal and (1-alpha)*ap*phi in the
  // source leave the converged solution unchanged. The residual, divided by
  // the relaxed diagonal, is alpha times the imbalance of the unrelaxed
  // equation in units of phi; dry cells, and a row without a diagonal (a
  // cell that nothing ties to a value), count zero.
#pragma omp parallel for schedule(static) if (n > qel::solver::parallel_min)
  for (int i = 1; i <= n; ++i) {
    ap(i) = relaxed_diagonal(i, acoef, sp, rrelax);
    su(i) = su(i) + crelax * ap(i) * phi(i);
    const float imbalance = static_cast<float>(iwet(i)) * ((su(i) - ap(i) * phi(i)) + neighbour_sum(i, acoef, phi1));
    res(i) = ap(i) != 0.0f ? imbalance / ap(i) : 0.0f;
  }
  resnorm(ieq) = std::sqrt(ADAK(n, res.data()) / static_cast<float>(n));

  const bool solved = run_solver(ieq, acoef, ap, su, phi);
  check_solution(solved, res, phi, ieq);
}

void SOLVE_INCREMENT(const qel::Array2<float>& acoef, qel::Array1<float>& rhs, const qel::Array1<float>& sp,
                     qel::Array1<float>& res, qel::Array1<float>& phi, int ieq, qel::Array1<float>* rem) {
  using namespace FLOW_DATA;
  prepare_for_solve();
  const qel::solver::SolveSystem system(ieq);

  const int n = GRID_DATA::ncells;
  auto& ap = SOLVER_DATA::ap;
  auto& dphi = SOLVER_DATA::dphi;
  const float rrelax = 1.0f / relax(ieq);

  // The right side is the imbalance of each row at phi: what the caller
  // formed, plus the face terms acoef (phi_nb - phi_P), each a difference
  // (with the difference of the remainders where they are kept).
  // Under-relaxation divides the diagonal by alpha (the increment starts
  // from 0, so the source term of the relaxation vanishes). The residual is
  // the one SOLVE reports for the same rows and phi.
#pragma omp parallel for schedule(static) if (n > qel::solver::parallel_min)
  for (int i = 1; i <= n; ++i) {
    ap(i) = relaxed_diagonal(i, acoef, sp, rrelax);
    const float phi_p = phi(i);
    float b = rhs(i);
    if (rem == nullptr) {
      for (int k = 1; k <= GRID_DATA::ncface(i); ++k) b += acoef(k, i) * (phi(GRID_DATA::cell2cell(k, i)) - phi_p);
    } else {
      const float rem_p = (*rem)(i);
      for (int k = 1; k <= GRID_DATA::ncface(i); ++k) {
        const int nb = GRID_DATA::cell2cell(k, i);
        b += acoef(k, i) * ((phi(nb) - phi_p) + ((*rem)(nb) - rem_p));
      }
    }
    rhs(i) = b;
    res(i) = ap(i) != 0.0f ? static_cast<float>(iwet(i)) * b / ap(i) : 0.0f;
  }
  resnorm(ieq) = std::sqrt(ADAK(n, res.data()) / static_cast<float>(n));

  dphi.fill(0.0f);
  const bool solved = run_solver(ieq, acoef, ap, rhs, dphi);
  check_solution(solved, res, dphi, ieq);
  if (flow_status == 0) return;
#pragma omp parallel for schedule(static) if (n > qel::solver::parallel_min)
  for (int i = 1; i <= n; ++i) {
    if (rem == nullptr) {
      phi(i) = phi(i) + dphi(i);
    } else {
      const double value = (double(phi(i)) + dphi(i)) + (*rem)(i);
      phi(i) = static_cast<float>(value);
      (*rem)(i) = static_cast<float>(value - phi(i));
    }
  }
}
