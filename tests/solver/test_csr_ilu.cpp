// Compressed-row copy of the system and the incomplete LU factors.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "GRID_DATA.h"
#include "SOLVER_DATA.h"
#include "solver/csr.h"
#include "solver/ilu.h"
#include "solver/kernels.h"
#include "solver/solve.h"
#include "support/solver_fixtures.h"

namespace {

using qel::test::ManufacturedSystem;

void prepare_gmres() {
  SOLVER_DEFAULTS();
  SOLVER_DATA::solver_type = 4;
  PREPARE_SOLVER_ARRAYS();
}

std::vector<int> row_columns(int i) {
  std::vector<int> cols;
  for (int p = SOLVER_DATA::csr_row(i); p < SOLVER_DATA::csr_row(i + 1); ++p) cols.push_back(SOLVER_DATA::csr_col(p));
  return cols;
}

TEST(CompressedRows, TwoByTwoBlock) {
  qel::test::make_cartesian(2, 2);  // 1 2 below, 3 4 above
  prepare_gmres();
  using namespace SOLVER_DATA;
  EXPECT_EQ(row_columns(1), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(row_columns(2), (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(row_columns(3), (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(row_columns(4), (std::vector<int>{2, 3, 4}));
  const int row[] = {1, 4, 7, 10, 13}, nlow[] = {0, 1, 1, 2}, nupp[] = {2, 1, 1, 0}, diag[] = {1, 5, 8, 12};
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(csr_row(i), row[i - 1]);
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(csr_nlow(i), nlow[i - 1]);
    EXPECT_EQ(csr_nupp(i), nupp[i - 1]);
    EXPECT_EQ(csr_pos(i, 0), diag[i - 1]);
  }
}

TEST(CompressedRows, FacesOutOfOrder) {
  // Cell 5 has faces leading to 7, 3 and 9; the other cells link back to it
  // or lead to ghost cells.
  std::vector<qel::test::FixtureCell> cells(9);
  auto face = [](int nb) {
    qel::test::FixtureFace f;
    f.nb = nb;
    return f;
  };
  cells[4].faces = {face(7), face(3), face(9)};
  for (int i : {3, 7, 9}) cells[i - 1].faces = {face(5), face(0)};
  for (int i : {1, 2, 4, 6, 8}) cells[i - 1].faces = {face(0)};
  qel::test::install_grid(cells, 3, 0);
  prepare_gmres();
  using namespace SOLVER_DATA;
  EXPECT_EQ(row_columns(5), (std::vector<int>{3, 5, 7, 9}));
  EXPECT_EQ(csr_lowface(5, 1), 2);
  EXPECT_EQ(csr_uppface(5, 1), 1);
  EXPECT_EQ(csr_uppface(5, 2), 3);
  EXPECT_EQ(csr_col(csr_pos(5, 3)), 9);  // the last active cell, last in the row
  EXPECT_EQ(row_columns(1), (std::vector<int>{1}));  // only ghost neighbours: the diagonal alone
}

TEST(CompressedRows, RefillsAgreeAndLeaveOutGhostCouplings) {
  qel::test::make_refined(6);
  prepare_gmres();
  ManufacturedSystem m;
  m.build();
  using namespace SOLVER_DATA;
  COEF2CSR(m.acoef, m.ap);
  const std::vector<float> parallel = csr_val.storage();
  csr_val.fill(-7.0f);
  COEF2CSR_SERIAL(m.acoef, m.ap);
  const int nnz = csr_row(GRID_DATA::ncells + 1) - 1;
  for (int p = 1; p <= nnz; ++p) ASSERT_EQ(csr_val(p), parallel[p - 1]);

  // A times ones: ap minus the coefficients of faces to active cells only.
  const int n = GRID_DATA::ncells;
  std::vector<float> ones(n, 1.0f), y(n);
  CEAAMBK(n, csr_val.data(), csr_col.data(), csr_row.data(), ones.data(), y.data());
  for (int i = 1; i <= n; ++i) {
    float expect = m.ap(i);
    for (int k = 1; k <= GRID_DATA::ncface(i); ++k)
      if (GRID_DATA::cell2cell(k, i) <= n) expect -= m.acoef(k, i);
    EXPECT_NEAR(y[i - 1], expect, 1e-5f);
  }
}

// y = A x in the compressed-row copy (cell numbering).
std::vector<float> multiply(const std::vector<float>& x) {
  using namespace SOLVER_DATA;
  std::vector<float> y(x.size());
  CEAAMBK(static_cast<int>(x.size()), csr_val.data(), csr_col.data(), csr_row.data(), x.data(), y.data());
  return y;
}

TEST(IncompleteLU, ExactOnATridiagonalMatrix) {
  qel::test::make_cartesian(12, 1);
  prepare_gmres();
  ManufacturedSystem m;
  m.build(0.0f);
  COEF2CSR(m.acoef, m.ap);
  int ierr = -1;
  ILUTP(GRID_DATA::ncells, ierr);
  EXPECT_EQ(ierr, 0);
  EXPECT_FALSE(SOLVER_DATA::ilu_permuted);
  std::vector<float> x(12);
  for (int i = 0; i < 12; ++i) x[i] = std::sin(1.0f + i);
  std::vector<float> y = multiply(x);
  CSR_SUBSTITUTE(12, y.data(), y.data());  // in place
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(y[i], x[i], 1e-5f);
}

TEST(IncompleteLU, ColumnExchangesKeepTheCopyAndInvertTheMatrix) {
  // Rows with a weak diagonal make entries of U dominate: the factorisation
  // exchanges columns. With unlimited fill and no dropping the factors are
  // exact, so M^-1 must invert A in cell numbering.
  qel::test::make_cartesian(5, 4);
  prepare_gmres();
  ManufacturedSystem m;
  m.build(1.5f);
  for (int i = 1; i <= GRID_DATA::ncells; i += 3) m.ap(i) = 0.05f;
  const int n = GRID_DATA::ncells;
  using namespace SOLVER_DATA;
  ilu_fill = n;  // the factors grow their storage for this fill themselves
  ilu_droptol = 0.0f;
  const std::vector<int> columns_before = csr_col.storage();
  for (int pass = 1; pass <= 2; ++pass) {
    SCOPED_TRACE(pass);
    COEF2CSR(m.acoef, m.ap);
    int ierr = 0;
    ILUTP(n, ierr);
    EXPECT_TRUE(ilu_permuted);
    EXPECT_EQ(csr_col.storage(), columns_before);
    std::vector<float> y(n);
    for (int i = 0; i < n; ++i) y[i] = std::cos(0.7f * i);
    std::vector<float> x(n);
    CSR_SUBSTITUTE(n, y.data(), x.data());
    const std::vector<float> back = multiply(x);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(back[i], y[i], 2e-3f);
  }
}

TEST(IncompleteLU, FillLimitAndZeroRow) {
  qel::test::make_triangles(6, 6);
  prepare_gmres();
  ManufacturedSystem m;
  m.build();
  const int n = GRID_DATA::ncells;
  m.ap(5) = 0.0f;  // a row of zeros
  for (int k = 1; k <= GRID_DATA::ncface(5); ++k) m.acoef(k, 5) = 0.0f;
  using namespace SOLVER_DATA;
  ilu_fill = 2;
  COEF2CSR(m.acoef, m.ap);
  int ierr = 0;
  ILUTP(n, ierr);
  bool limit_reached = false;
  for (int i = 1; i <= n; ++i) {
    const int nl = ilu_nlow(i), nu = ilu_nupp(i);
    EXPECT_LE(nl, 2);
    EXPECT_LE(nu, 1);
    if (nl == 2) limit_reached = true;
    EXPECT_TRUE(std::isfinite(ilu_diag(i))) << "row " << i;
  }
  EXPECT_TRUE(limit_reached);
}

// The factors' storage grows block by block with the fill produced: small
// blocks (many of them, and rows larger than a block in blocks of their own)
// hold the same factors as one large block.
TEST(IncompleteLU, StorageInSmallBlocksHoldsTheSameFactors) {
  qel::test::make_refined(8);
  SOLVER_DEFAULTS();
  SOLVER_DATA::solver_type = 3;  // fill 35: long rows
  PREPARE_SOLVER_ARRAYS();
  ManufacturedSystem m;
  m.build();
  const int n = GRID_DATA::ncells;
  std::vector<float> y(n);
  for (int i = 0; i < n; ++i) y[i] = std::cos(0.3f * i);
  auto factor_and_apply = [&] {
    COEF2CSR(m.acoef, m.ap);
    int ierr = 0;
    ILUTP(n, ierr);
    std::vector<float> x(n);
    CSR_SUBSTITUTE(n, y.data(), x.data());
    return x;
  };
  const std::vector<float> one_block = factor_and_apply();
  const std::size_t saved = qel::solver::ilu_block_entries;
  for (const std::size_t entries : {std::size_t{64}, std::size_t{5}}) {
    SCOPED_TRACE(entries);
    SOLVER_DATA::ilu_blocks.clear();
    SOLVER_DATA::ilu_block_sizes.clear();
    qel::solver::ilu_block_entries = entries;
    EXPECT_EQ(factor_and_apply(), one_block);
    EXPECT_GT(SOLVER_DATA::ilu_blocks.size(), 10u);
    // Every row lies inside one block.
    for (int i = 1; i <= n; ++i) {
      const auto* first = SOLVER_DATA::ilu_row(i);
      const auto* last = first + SOLVER_DATA::ilu_nlow(i) + SOLVER_DATA::ilu_nupp(i);
      bool inside = SOLVER_DATA::ilu_nlow(i) + SOLVER_DATA::ilu_nupp(i) == 0;
      for (std::size_t b = 0; b < SOLVER_DATA::ilu_blocks.size() && !inside; ++b) {
        const auto* lo = SOLVER_DATA::ilu_blocks[b].get();
        inside = first >= lo && last <= lo + SOLVER_DATA::ilu_block_sizes[b];
      }
      ASSERT_TRUE(inside) << "row " << i;
    }
  }
  qel::solver::ilu_block_entries = saved;
  SOLVER_DATA::ilu_blocks.clear();
  SOLVER_DATA::ilu_block_sizes.clear();
}

// Everything the factorisation leaves, as bits: per row the inverse pivot,
// the counts and the entries in their order, then the column places.
std::vector<std::uint32_t> factor_bits(int n) {
  using namespace SOLVER_DATA;
  std::vector<std::uint32_t> bits;
  auto put = [&](float v) {
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    bits.push_back(b);
  };
  for (int i = 1; i <= n; ++i) {
    put(ilu_diag(i));
    bits.push_back(static_cast<std::uint32_t>(ilu_nlow(i)));
    bits.push_back(static_cast<std::uint32_t>(ilu_nupp(i)));
    for (int q = 0; q < ilu_nlow(i) + ilu_nupp(i); ++q) {
      put(ilu_row(i)[q].val);
      bits.push_back(static_cast<std::uint32_t>(ilu_row(i)[q].col));
    }
  }
  bits.push_back(ilu_permuted ? 1u : 0u);
  if (ilu_permuted)
    for (int k = 1; k <= n; ++k) bits.push_back(static_cast<std::uint32_t>(ilu_cellof(k)));
  return bits;
}

// Several threads factorise the rows of a long system band by band, each
// row waiting for the earlier rows it eliminates with; a row that exchanges
// columns ends a parallel pass, and after some passes the rest goes on one
// thread. Whatever the case, the factors are those of one thread, to the
// last bit: with no exchange, with a few (each a new pass), and with more
// exchanges than parallel passes.
TEST(IncompleteLU, ParallelFactorsAreTheSerialOnes) {
  struct Case {
    int weak_every;  // rows with a weak diagonal (0: none)
    int fill;
    bool exchanges;
  };
  const Case cases[] = {{0, 8, false}, {0, 35, false}, {701, 8, true}, {13, 35, true}};
  const int saved_threads = omp_get_max_threads();
  const int saved_passes = qel::solver::ilu_parallel_passes;
  qel::solver::ilu_parallel_passes = 4;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.weak_every);
    qel::test::make_cartesian(70, 60);
    prepare_gmres();
    SOLVER_DATA::ilu_fill = c.fill;
    ManufacturedSystem m;
    m.build(1.5f);
    const int n = GRID_DATA::ncells;
    if (c.weak_every > 0)
      for (int i = 5; i <= n; i += c.weak_every) m.ap(i) = 0.05f;
    COEF2CSR(m.acoef, m.ap);
    omp_set_num_threads(1);
    int ierr = 0;
    ILUTP(n, ierr);
    const std::vector<std::uint32_t> serial = factor_bits(n);
    int moved = 0;
    if (SOLVER_DATA::ilu_permuted)
      for (int k = 1; k <= n; ++k) moved += SOLVER_DATA::ilu_cellof(k) != k;
    EXPECT_EQ(moved > 0, c.exchanges);
    if (c.weak_every == 13) {
      EXPECT_GT(moved, 2 * 4);  // more exchanges than parallel passes
    }
    const qel::test::ForceParallel force;
    for (int threads : {2, 4, 8}) {
      SCOPED_TRACE(threads);
      omp_set_num_threads(threads);
      for (int again = 0; again < 2; ++again) {  // a second time on the storage the first left
        ILUTP(n, ierr);
        EXPECT_TRUE(factor_bits(n) == serial);
      }
      EXPECT_GE(qel::solver::ilu_factor.nband(), 6);
    }
  }
  qel::solver::ilu_parallel_passes = saved_passes;
  omp_set_num_threads(saved_threads);
}

TEST(IncompleteLU, RowSort) {
  std::vector<float> a = {1.0f, -5.0f, 3.0f, 0.5f, 4.0f};
  std::vector<int> ind = {1, 2, 3, 4, 5};
  auto a0 = a;
  auto i0 = ind;
  CSR_ROW_SORT(a.data(), ind.data(), 5, 0);
  EXPECT_EQ(a, a0);
  CSR_ROW_SORT(a.data(), ind.data(), 5, 6);
  EXPECT_EQ(ind, i0);
  CSR_ROW_SORT(a.data(), ind.data(), 5, 2);
  for (int j = 2; j < 5; ++j) EXPECT_LE(std::fabs(a[j]), std::fabs(a[1]));
  EXPECT_LE(std::fabs(a[1]), std::fabs(a[0]));
  for (int j = 0; j < 5; ++j) EXPECT_EQ(a[j], a0[ind[j] - 1]);  // values carried with their index
}

}  // namespace
