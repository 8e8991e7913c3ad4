// Every solver's results, recorded to the last bit.
//
// Each case builds the manufactured convection-diffusion system of
// solver_fixtures.h on one of four grids (a Cartesian grid with inactive
// cells, the grid with a refined 2:1 region in shuffled numbering, a
// triangle mesh in shuffled numbering and a quad/triangle mesh read from a
// 2dm file), runs a solver several times in a row and records an FNV-1a hash
// of the bits of phi after the last call together with the residual history:
// resnorm after each SOLVE, or the 2-norm of the residual (in double) after
// each direct call. Every case runs at 1, 2, 4 and 8 threads with every
// parallel loop forced on, and must give the recorded values exactly.
//
// The records were produced once, by the solvers as they stood before their
// rework for speed (commit 013f61f), with
//   build/test_solver --gtest_also_run_disabled_tests
//                     --gtest_filter='SolverRecords.DISABLED_Print'
// which prints the table below. The grids are small enough to be one block
// of the former stationary sweeps, so those records are the serial sweeps.
#include <gtest/gtest.h>
#include <omp.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "SOLVER_DATA.h"
#include "base/platform.h"
#include "solver/bicgstab.h"
#include "solver/gmres.h"
#include "solver/iccg.h"
#include "solver/kernels.h"
#include "solver/sip.h"
#include "solver/solve.h"
#include "solver/stationary.h"
#include "support/mesh_fixtures.h"
#include "support/run_helpers.h"
#include "support/solver_fixtures.h"

namespace {

using qel::test::ManufacturedSystem;

// One row of the table, and also what a run returns. run_case leaves grid and solver empty,
// because check_grid compares only hash and history, and the printing test takes both names from
// its own loops. The names are bare pointers that own nothing, so they suit string literals, not
// the text of a temporary std::string.
struct Record {
  const char* grid;
  const char* solver;
  std::uint64_t hash;
  // One entry per call: four for a case that goes through SOLVE, three for a direct call. The
  // SOLVE entries have single precision, and widening them to double is exact, so comparing with
  // == loses nothing.
  std::vector<double> history;
};

// The grids. The mesh is written to a temporary directory and read by the
// model's own reader.
void make_grid(const std::string& grid, const qel::test::TempDir& dir) {
  // The sizes, the listed cells and the 1.0f are as much a part of the records as the solvers are:
  // with any of them changed, the rows of that grid no longer apply. The last branch takes every
  // name not matched before it, so a new grid needs its own branch above that one.
  if (grid == "cartesian") qel::test::make_cartesian(50, 48, {45, 466, 467, 1203, 2399});
  else if (grid == "refined") qel::test::make_refined(30);
  else if (grid == "triangles") qel::test::make_triangles(34, 34);
  else qel::test::read_mesh(dir, qel::test::mesh_grid_text(40, 30, 1.0f));
}

// Runs to ncellsd, not ncells, so the values in the ghost cells count too: a solver that writes to
// a ghost changes the hash even when all the inner cells agree. Since bits are hashed and not
// values, 0.0f and -0.0f give different results. The start value, the multiplier and the order of
// the bytes are baked into every recorded hash.
std::uint64_t hash_of(const qel::Array1<float>& phi) {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a, 64 bits
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) {
    std::uint32_t bits;
    // Copying the bytes is the defined way to see a float as an integer; a pointer cast would
    // break the aliasing rules. It relies on float having the four bytes of bits.
    std::memcpy(&bits, &phi(i), sizeof bits);
    for (int b = 0; b < 4; ++b) {
      // The shifts take the lowest byte first whatever the byte order of the machine. For 1.0f,
      // whose bits are 0x3f800000, the bytes go in as 00, 00, 80, 3f.
      h ^= (bits >> (8 * b)) & 0xffu;
      // The product wraps modulo 2^64, which is well defined for an unsigned type. Mixing the byte
      // in first and multiplying after is what separates FNV-1a from FNV-1, so the two steps can't
      // be swapped.
      h *= 1099511628211ull;
    }
  }
  return h;
}

using Call = std::function<void(ManufacturedSystem&)>;

// ieq decides which way run_case takes: above 0 it goes through SOLVE and call stays empty, at 0
// it invokes call, which must then be set, as an empty std::function throws when invoked.
struct Case {
  // Together with the name of the grid this is the key into the records, compared character by
  // character. Renaming a case means renaming its rows.
  std::string name;
  int type;               // solver type whose arrays are prepared
  bool five_point;        // only on grids that fit the five-point reading
  int ieq;                // > 0: through SOLVE for this equation, with solver_type = type
  Call call;              // direct call (ieq = 0)
  float velocity = 2.0f;  // of the manufactured system
};

// Gives 30 cases: 9 types times 2 equations through SOLVE, and 12 direct calls. The SOLVE cases of
// types 6 to 8 are not marked five_point, because PREPARE_SOLVER_ARRAYS swaps the type on the
// other grids; the table shows it, as type 6 has the hash of type 4 on those three. A direct call
// has no such fallback, so SIP5, ICCG5 and ICCGSTAB5 run on the Cartesian grid alone, which leaves
// 27 cases for each of the others.
std::vector<Case> cases() {
  std::vector<Case> list;
  // The incomplete-Cholesky solvers take the matrix as symmetric: the
  // pressure correction they solve gets a pure diffusion.
  for (int type = 0; type <= 8; ++type)
    for (int ieq : {1, 2})
      list.push_back({"SOLVE type " + std::to_string(type) + " ieq " + std::to_string(ieq), type, false, ieq, {},
                      ieq == 1 && type >= 7 ? 0.0f : 2.0f});
  // Appends a direct call: the 0 it passes for ieq is what sends run_case to call. The type still
  // matters, since it selects the arrays that are prepared before the solver runs.
  auto add = [&](const char* name, int type, bool five_point, Call call, float velocity = 2.0f) {
    list.push_back({name, type, five_point, 0, std::move(call), velocity});
  };
  // The first argument is the count for one call, and run_case makes three calls on the same phi,
  // so this case asks for 21 sweeps in all. Counts and relaxation factors can't be changed without
  // new records.
  add("GAUSS_SEIDEL", 1, false, [](auto& m) { GAUSS_SEIDEL(7, m.acoef, m.ap, m.su, m.phi); });
  // The update multiplies by the relaxation factor before it divides by ap, which
  // OverRelaxedUpdateRoundsAsWritten in test_solvers.cpp pins down. An algebraically equal
  // rearrangement rounds differently and can fail here.
  add("GAUSS_SEIDEL_SOR", 1, false, [](auto& m) { GAUSS_SEIDEL_SOR(7, 1.4f, m.acoef, m.ap, m.su, m.phi); });
  // Recorded with the same hash and history as GAUSS_SEIDEL on all four grids, so at equal counts
  // these two must stay equal to the last bit.
  add("SOLV_GS", 1, false, [](auto& m) { SOLV_GS(7, m.acoef, m.ap, m.su, m.phi); });
  add("SOLV_SOR", 1, false, [](auto& m) { SOLV_SOR(7, 1.5f, m.acoef, m.ap, m.su, m.phi); });
  // The count is even because a symmetric solver drops the last sweep of an odd one:
  // OddCountsLoseTheirLastSweep checks that SOLV_SGS gives the same for 5 as for 4, and SOLV_SSOR
  // the same for 3 as for 2.
  add("SOLV_SGS", 2, false, [](auto& m) { SOLV_SGS(8, m.acoef, m.ap, m.su, m.phi); });
  // With this strong over-relaxation the residual on the Cartesian grid is about 3.3e5 after the
  // first call, then 1.3e4 and 1.6e3. Such large numbers are the recorded behaviour and no sign of
  // a broken run.
  add("SOLV_SSOR", 2, false, [](auto& m) { SOLV_SSOR(8, 1.8f, m.acoef, m.ap, m.su, m.phi); });
  add("SOLV_SSORAC", 2, false, [](auto& m) { SOLV_SSORAC(8, m.acoef, m.ap, m.su, m.phi); });
  add("PGMRES", 4, false, [](auto& m) { PGMRES(4, m.acoef, m.ap, m.su, m.phi); });
  add("PBICGSTAB", 3, false, [](auto& m) { PBICGSTAB(4, m.acoef, m.ap, m.su, m.phi); });
  add("SIP5", 6, true, [](auto& m) { SIP5(6, m.acoef, m.ap, m.su, m.phi); });
  // The zero velocity replaces the default of 2.0f and leaves a pure diffusion, whose matrix is
  // symmetric as the factorization assumes.
  add("ICCG5", 7, true, [](auto& m) { ICCG5(6, m.acoef, m.ap, m.su, m.phi); }, 0.0f);
  add("ICCGSTAB5", 8, true, [](auto& m) { ICCGSTAB5(3, m.acoef, m.ap, m.su, m.phi); }, 0.5f);
  return list;
}

// Runs one case on the installed grid and returns its hash and history.
Record run_case(const Case& c) {
  Record r{"", "", 0, {}};
  // Settings, counts and solver arrays are global, so each run sets them all again and takes
  // nothing over from the case before. The grid must be installed already, because the arrays and
  // the system are built for it.
  qel::test::install_flow_settings();
  const int counts[5] = {8, 4, 4, 3, 3};
  // The model's arrays count from 1 and counts from 0: entry 1 gets 8 and entry 2 gets 4, the two
  // entries that match the equations used here. Setting niter along with niter0 keeps a value from
  // an earlier run out of both.
  for (int k = 1; k <= 5; ++k) FLOW_DATA::niter(k) = FLOW_DATA::niter0(k) = counts[k - 1];
  SOLVER_DEFAULTS();
  // Set after SOLVER_DEFAULTS, so that the defaults can't replace it, and before
  // PREPARE_SOLVER_ARRAYS, which acts on the type.
  SOLVER_DATA::solver_type = c.type;
  PREPARE_SOLVER_ARRAYS();  // a five-point type on another grid becomes GMRES, with a warning
  ManufacturedSystem m;
  m.build(c.velocity);
  if (c.ieq > 0) {
    const qel::Array1<float> su0 = m.su;
    // Only su is put back between the solves. phi carries over, so each solve starts from the
    // result of the one before. The history need not fall steadily: type 5 with ieq 1 on the
    // Cartesian grid goes from about 7e-8 up to 0.375 and down again.
    for (int call = 0; call < 4; ++call) {
      m.su = su0;  // the caller assembles afresh for every solve
      SOLVE(m.acoef, m.su, m.sp, m.res, m.phi, c.ieq);
      // The recorded norm belongs to the phi that SOLVE was given, not to the one it returns: on
      // each grid the first entry is the same for types 1 to 6 of an equation, and the same as for
      // type 0, which leaves phi alone. The fourth entry thus describes phi after three solves,
      // and the effect of the fourth solve shows in the hash alone.
      r.history.push_back(FLOW_DATA::resnorm(c.ieq));
    }
  } else {
    // The calls continue from one another's phi. Here the norm is computed after the call, so the
    // third entry and the hash describe the same phi, unlike in the SOLVE branch.
    for (int call = 0; call < 3; ++call) {
      c.call(m);
      r.history.push_back(m.residual_norm(2));
    }
  }
  r.hash = hash_of(m.phi);
  return r;
}

// Recorded by the solvers before their rework (see the head of the file).
const Record records[] = {
    {"cartesian", "SOLVE type 0 ieq 1", 0x706cb60bcbf0876cull,
     {0x1.40abcep-4, 0x1.40abcep-4, 0x1.40abcep-4, 0x1.40abcep-4}},
    {"cartesian", "SOLVE type 0 ieq 2", 0x706cb60bcbf0876cull,
     {0x1.00897p-4, 0x1.00897p-4, 0x1.00897p-4, 0x1.00897p-4}},
    {"cartesian", "SOLVE type 1 ieq 1", 0x5859e7931603afdbull,
     {0x1.40abcep-4, 0x1.8af358p-7, 0x1.49ca36p-8, 0x1.a19f8cp-9}},
    {"cartesian", "SOLVE type 1 ieq 2", 0xda899ee2c0585b89ull,
     {0x1.00897p-4, 0x1.4133ap-5, 0x1.ea4fa6p-6, 0x1.86be52p-6}},
    {"cartesian", "SOLVE type 2 ieq 1", 0xb46fc5185da800c8ull,
     {0x1.40abcep-4, 0x1.4684dap-6, 0x1.17f89ap-7, 0x1.422cc8p-8}},
    {"cartesian", "SOLVE type 2 ieq 2", 0x4745a0164ccd8472ull,
     {0x1.00897p-4, 0x1.4838a8p-5, 0x1.00ab3ep-5, 0x1.a291p-6}},
    {"cartesian", "SOLVE type 3 ieq 1", 0x91f7a23d75e9b9dcull,
     {0x1.40abcep-4, 0x1.36f03ap-24, 0x1.97d516p-25, 0x1.a4bfbap-25}},
    {"cartesian", "SOLVE type 3 ieq 2", 0x6c7cb1bf38aa88e2ull,
     {0x1.00897p-4, 0x1.3b8296p-5, 0x1.d835a2p-6, 0x1.712918p-6}},
    {"cartesian", "SOLVE type 4 ieq 1", 0x1ae2a7ddc21327c6ull,
     {0x1.40abcep-4, 0x1.b2af1p-15, 0x1.253d1ap-24, 0x1.940524p-25}},
    {"cartesian", "SOLVE type 4 ieq 2", 0x599e0dd1d18bd978ull,
     {0x1.00897p-4, 0x1.3b82ecp-5, 0x1.d83624p-6, 0x1.71296cp-6}},
    {"cartesian", "SOLVE type 5 ieq 1", 0xc42302503e1cf4adull,
     {0x1.40abcep-4, 0x1.36f03ap-24, 0x1.8065bap-2, 0x1.d5ff7ap-21}},
    {"cartesian", "SOLVE type 5 ieq 2", 0xec2e77ae252f379bull,
     {0x1.00897p-4, 0x1.3b833ep-5, 0x1.d83818p-6, 0x1.712c2ap-6}},
    {"cartesian", "SOLVE type 6 ieq 1", 0xd3b1bbe7e5cc89d9ull,
     {0x1.40abcep-4, 0x1.87c982p-13, 0x1.57d3d8p-23, 0x1.88f94p-25}},
    {"cartesian", "SOLVE type 6 ieq 2", 0x4d5ba453aa706130ull,
     {0x1.00897p-4, 0x1.3b8366p-5, 0x1.d8380ap-6, 0x1.712c28p-6}},
    {"cartesian", "SOLVE type 7 ieq 1", 0x0f4e80a7c892a880ull,
     {0x1.10a28p-4, 0x1.50c4a2p-11, 0x1.6706f8p-17, 0x1.b6b28ap-23}},
    {"cartesian", "SOLVE type 7 ieq 2", 0x4d5ba453aa706130ull,
     {0x1.00897p-4, 0x1.3b8366p-5, 0x1.d8380ap-6, 0x1.712c28p-6}},
    {"cartesian", "SOLVE type 8 ieq 1", 0x0f4e80a7c892a880ull,
     {0x1.10a28p-4, 0x1.50c4a2p-11, 0x1.6706f8p-17, 0x1.b6b28ap-23}},
    {"cartesian", "SOLVE type 8 ieq 2", 0x2e4271ebf79ee13bull,
     {0x1.00897p-4, 0x1.3b865ap-5, 0x1.d83d0ap-6, 0x1.712e5ep-6}},
    {"cartesian", "GAUSS_SEIDEL", 0xc617dbea4376071eull,
     {0x1.0e3231cef44a5p+2, 0x1.bedb15a7003b3p+0, 0x1.17f90bdd18e87p+0}},
    {"cartesian", "GAUSS_SEIDEL_SOR", 0x58c62120c9715594ull,
     {0x1.bfb36e75087f4p-1, 0x1.2f94df8174e5bp-4, 0x1.379396c127f84p-8}},
    {"cartesian", "SOLV_GS", 0xc617dbea4376071eull,
     {0x1.0e3231cef44a5p+2, 0x1.bedb15a7003b3p+0, 0x1.17f90bdd18e87p+0}},
    {"cartesian", "SOLV_SOR", 0x07d50fe2d2ab923cull,
     {0x1.2b30b89371d4p+3, 0x1.b392bd7da1465p+2, 0x1.2686b9a997f1bp+1}},
    {"cartesian", "SOLV_SGS", 0x32581840cca7b97dull,
     {0x1.79a39914d16ddp+2, 0x1.43cdae48dff74p+1, 0x1.749d644b2dbf9p+0}},
    {"cartesian", "SOLV_SSOR", 0xc932a04536989694ull,
     {0x1.3ef3c9feca8b5p+18, 0x1.9256d648f2748p+13, 0x1.845661d02da28p+10}},
    {"cartesian", "SOLV_SSORAC", 0xadf5516dd2ec006aull,
     {0x1.de2c2d0d68b27p+2, 0x1.4c3ca2dead119p+1, 0x1.9dcb5e07107fdp-2}},
    {"cartesian", "PGMRES", 0xe6f63f8cda0d1dc5ull,
     {0x1.f6bd793985229p-7, 0x1.2aea8344d01e2p-16, 0x1.80ccbf8925ce4p-17}},
    {"cartesian", "PBICGSTAB", 0x2c9743f2b942f45bull,
     {0x1.474a4499dc53cp-16, 0x1.7902880b8dfaap-17, 0x1.757d29931be1ap-17}},
    {"cartesian", "SIP5", 0xdf7ffbfd1aa72ffbull,
     {0x1.91a4c90585f26p-3, 0x1.099d5a5815b9bp-9, 0x1.d7b15312abe2ap-17}},
    {"cartesian", "ICCG5", 0x2c0d44c63c5ed580ull,
     {0x1.bc8ff5f303e5bp-2, 0x1.628fecd4eceaep-6, 0x1.0992e8f88e834p-10}},
    {"cartesian", "ICCGSTAB5", 0x6af83256047bd4b9ull,
     {0x1.ce02d60cd1ca1p-2, 0x1.3d6f00da467d5p-4, 0x1.54256647c4959p-6}},
    {"refined", "SOLVE type 0 ieq 1", 0x6ef89ce2635686e8ull,
     {0x1.9c7282p-4, 0x1.9c7282p-4, 0x1.9c7282p-4, 0x1.9c7282p-4}},
    {"refined", "SOLVE type 0 ieq 2", 0x6ef89ce2635686e8ull,
     {0x1.49f53p-4, 0x1.49f53p-4, 0x1.49f53p-4, 0x1.49f53p-4}},
    {"refined", "SOLVE type 1 ieq 1", 0xaa1cfd183b5195a6ull,
     {0x1.9c7282p-4, 0x1.04eba2p-5, 0x1.0368e8p-6, 0x1.3d1dep-7}},
    {"refined", "SOLVE type 1 ieq 2", 0x1652c6a0010f0568ull,
     {0x1.49f53p-4, 0x1.82be62p-5, 0x1.0a8a38p-5, 0x1.98487ap-6}},
    {"refined", "SOLVE type 2 ieq 1", 0x0ed0f5740efdc24aull,
     {0x1.9c7282p-4, 0x1.44284ap-5, 0x1.7198f8p-6, 0x1.d66792p-7}},
    {"refined", "SOLVE type 2 ieq 2", 0xd02d9ebe7029495full,
     {0x1.49f53p-4, 0x1.9cb582p-5, 0x1.272e8cp-5, 0x1.cb3a42p-6}},
    {"refined", "SOLVE type 3 ieq 1", 0xa1dc41f021913080ull,
     {0x1.9c7282p-4, 0x1.8f56e2p-20, 0x1.c6229ap-25, 0x1.763c72p-25}},
    {"refined", "SOLVE type 3 ieq 2", 0x361aa313228808d5ull,
     {0x1.49f53p-4, 0x1.70dcd8p-5, 0x1.e166bep-6, 0x1.5d3bc6p-6}},
    {"refined", "SOLVE type 4 ieq 1", 0x4d4a643a9502d759ull,
     {0x1.9c7282p-4, 0x1.e2c39cp-16, 0x1.c4a31p-25, 0x1.88203ap-25}},
    {"refined", "SOLVE type 4 ieq 2", 0x7fd948e1899a31f6ull,
     {0x1.49f53p-4, 0x1.70dce6p-5, 0x1.e166e8p-6, 0x1.5d3bd2p-6}},
    {"refined", "SOLVE type 5 ieq 1", 0x909fc3a0058d9731ull,
     {0x1.9c7282p-4, 0x1.8f56e2p-20, 0x1.374346p-4, 0x1.34bffp-20}},
    {"refined", "SOLVE type 5 ieq 2", 0xac4fb75e31ebf0e2ull,
     {0x1.49f53p-4, 0x1.70dbf8p-5, 0x1.e16318p-6, 0x1.5d3794p-6}},
    {"refined", "SOLVE type 6 ieq 1", 0x4d4a643a9502d759ull,
     {0x1.9c7282p-4, 0x1.e2c39cp-16, 0x1.c4a31p-25, 0x1.88203ap-25}},
    {"refined", "SOLVE type 6 ieq 2", 0x7fd948e1899a31f6ull,
     {0x1.49f53p-4, 0x1.70dce6p-5, 0x1.e166e8p-6, 0x1.5d3bd2p-6}},
    {"refined", "SOLVE type 7 ieq 1", 0x3e53b28fade8f928ull,
     {0x1.242a1ap-4, 0x1.ed56a4p-15, 0x1.44c91ep-24, 0x1.7be32p-25}},
    {"refined", "SOLVE type 7 ieq 2", 0x7fd948e1899a31f6ull,
     {0x1.49f53p-4, 0x1.70dce6p-5, 0x1.e166e8p-6, 0x1.5d3bd2p-6}},
    {"refined", "SOLVE type 8 ieq 1", 0x3e53b28fade8f928ull,
     {0x1.242a1ap-4, 0x1.ed56a4p-15, 0x1.44c91ep-24, 0x1.7be32p-25}},
    {"refined", "SOLVE type 8 ieq 2", 0x7fd948e1899a31f6ull,
     {0x1.49f53p-4, 0x1.70dce6p-5, 0x1.e166e8p-6, 0x1.5d3bd2p-6}},
    {"refined", "GAUSS_SEIDEL", 0xc5cc7a7104f54576ull,
     {0x1.637d3cb89cc09p+3, 0x1.7aeea9af27363p+2, 0x1.cbc10ac10c7b7p+1}},
    {"refined", "GAUSS_SEIDEL_SOR", 0x9450c5c9dbcdbcbeull,
     {0x1.b18f7dea29979p+4, 0x1.d882c777ebdc2p+2, 0x1.6fb8d7943c42ep+1}},
    {"refined", "SOLV_GS", 0xc5cc7a7104f54576ull,
     {0x1.637d3cb89cc09p+3, 0x1.7aeea9af27363p+2, 0x1.cbc10ac10c7b7p+1}},
    {"refined", "SOLV_SOR", 0xed5b04e8e268fd96ull,
     {0x1.4e23576dd97f9p+6, 0x1.73627a30756b5p+5, 0x1.2841c7fb27397p+4}},
    {"refined", "SOLV_SGS", 0xcbc14ff0acc0078dull,
     {0x1.8c13e09b1e692p+3, 0x1.c99875342447cp+2, 0x1.20b035dfffc3cp+2}},
    {"refined", "SOLV_SSOR", 0xd6f61b6e3abbb83eull,
     {0x1.277a61fb70c57p+5, 0x1.908afa935b608p+4, 0x1.2bc17ac33d26ep+4}},
    {"refined", "SOLV_SSORAC", 0x9401aa2ac1fbbb23ull,
     {0x1.5530bdde2c98ep+4, 0x1.8061296da3334p+3, 0x1.e9a961a94e8bcp+2}},
    {"refined", "PGMRES", 0x26437822924d8ca6ull,
     {0x1.565319b614efdp-7, 0x1.d773d6aca0fccp-17, 0x1.883a869ac2bf1p-17}},
    {"refined", "PBICGSTAB", 0xd1bee5d7ec4d7170ull,
     {0x1.17b13f473d9ep-11, 0x1.c99c1b48508b7p-17, 0x1.7b7a5978ca27cp-17}},
    {"triangles", "SOLVE type 0 ieq 1", 0x0867b5da9ed09dc2ull,
     {0x1.138f0ap-4, 0x1.138f0ap-4, 0x1.138f0ap-4, 0x1.138f0ap-4}},
    {"triangles", "SOLVE type 0 ieq 2", 0x0867b5da9ed09dc2ull,
     {0x1.b8e4cep-5, 0x1.b8e4cep-5, 0x1.b8e4cep-5, 0x1.b8e4cep-5}},
    {"triangles", "SOLVE type 1 ieq 1", 0xc1f7ea4033893049ull,
     {0x1.138f0ap-4, 0x1.77b092p-6, 0x1.c46298p-7, 0x1.23b16p-7}},
    {"triangles", "SOLVE type 1 ieq 2", 0x2567627e741a178eull,
     {0x1.b8e4cep-5, 0x1.c8390cp-6, 0x1.633e0ap-6, 0x1.2c562ep-6}},
    {"triangles", "SOLVE type 2 ieq 1", 0xb300b7570ccba5e4ull,
     {0x1.138f0ap-4, 0x1.c2a85cp-6, 0x1.371f3ep-6, 0x1.c72bd4p-7}},
    {"triangles", "SOLVE type 2 ieq 2", 0xc7fb7a138b2cd251ull,
     {0x1.b8e4cep-5, 0x1.d5617ap-6, 0x1.781d2p-6, 0x1.44385cp-6}},
    {"triangles", "SOLVE type 3 ieq 1", 0xc0b6645ebd9e47eeull,
     {0x1.138f0ap-4, 0x1.80158ep-23, 0x1.acb8cap-25, 0x1.9fb03cp-25}},
    {"triangles", "SOLVE type 3 ieq 2", 0xf56083f3afe82c42ull,
     {0x1.b8e4cep-5, 0x1.b908e2p-6, 0x1.4b47d4p-6, 0x1.0fe10ep-6}},
    {"triangles", "SOLVE type 4 ieq 1", 0x838fc4c6bc1de347ull,
     {0x1.138f0ap-4, 0x1.5e426ep-15, 0x1.cd65cp-25, 0x1.a19952p-25}},
    {"triangles", "SOLVE type 4 ieq 2", 0xf19b61afdb6e7f73ull,
     {0x1.b8e4cep-5, 0x1.b90b84p-6, 0x1.4b4a66p-6, 0x1.0fe3ap-6}},
    {"triangles", "SOLVE type 5 ieq 1", 0x596145282b51d20dull,
     {0x1.138f0ap-4, 0x1.80158ep-23, 0x1.8d2cb4p-16, 0x1.a5fb7ap-14}},
    {"triangles", "SOLVE type 5 ieq 2", 0x8d2b38e27c9dcbc6ull,
     {0x1.b8e4cep-5, 0x1.b90c62p-6, 0x1.4b4edep-6, 0x1.0feac8p-6}},
    {"triangles", "SOLVE type 6 ieq 1", 0x838fc4c6bc1de347ull,
     {0x1.138f0ap-4, 0x1.5e426ep-15, 0x1.cd65cp-25, 0x1.a19952p-25}},
    {"triangles", "SOLVE type 6 ieq 2", 0xf19b61afdb6e7f73ull,
     {0x1.b8e4cep-5, 0x1.b90b84p-6, 0x1.4b4a66p-6, 0x1.0fe3ap-6}},
    {"triangles", "SOLVE type 7 ieq 1", 0x3206b0d1020aa0a3ull,
     {0x1.169134p-4, 0x1.364e34p-16, 0x1.9651acp-25, 0x1.97b40ep-25}},
    {"triangles", "SOLVE type 7 ieq 2", 0xf19b61afdb6e7f73ull,
     {0x1.b8e4cep-5, 0x1.b90b84p-6, 0x1.4b4a66p-6, 0x1.0fe3ap-6}},
    {"triangles", "SOLVE type 8 ieq 1", 0x3206b0d1020aa0a3ull,
     {0x1.169134p-4, 0x1.364e34p-16, 0x1.9651acp-25, 0x1.97b40ep-25}},
    {"triangles", "SOLVE type 8 ieq 2", 0xf19b61afdb6e7f73ull,
     {0x1.b8e4cep-5, 0x1.b90b84p-6, 0x1.4b4a66p-6, 0x1.0fe3ap-6}},
    {"triangles", "GAUSS_SEIDEL", 0xe8eeff931191e973ull,
     {0x1.4c76d929999e4p+2, 0x1.a23fd251e384p+1, 0x1.1a60353b53376p+1}},
    {"triangles", "GAUSS_SEIDEL_SOR", 0x5fa22d06509d505aull,
     {0x1.7677b40b5d5efp+2, 0x1.378af9652e829p+1, 0x1.25689ea2d45ep+0}},
    {"triangles", "SOLV_GS", 0xe8eeff931191e973ull,
     {0x1.4c76d929999e4p+2, 0x1.a23fd251e384p+1, 0x1.1a60353b53376p+1}},
    {"triangles", "SOLV_SOR", 0xe5c8c2a045b13846ull,
     {0x1.dbf9b9fa3e736p+2, 0x1.5ed07d61b9c47p+1, 0x1.2402022b3c7dep+0}},
    {"triangles", "SOLV_SGS", 0x25a802f5fa0b55f4ull,
     {0x1.72b4d5dfbdbaep+2, 0x1.00153dbfababbp+2, 0x1.76b13cfd3183dp+1}},
    {"triangles", "SOLV_SSOR", 0xfb6808959051db86ull,
     {0x1.b931104a98682p+3, 0x1.78fd624d6bda4p+3, 0x1.496989d15f1d6p+3}},
    {"triangles", "SOLV_SSORAC", 0x63f76cf06b578b84ull,
     {0x1.40d1a9df2e7ep+3, 0x1.c00029017546ap+2, 0x1.4ab09a9ef8e51p+2}},
    {"triangles", "PGMRES", 0x7835dd226e41db5aull,
     {0x1.205da6fda5a29p-7, 0x1.3e74e5a9aad89p-17, 0x1.137d26ffec4ffp-17}},
    {"triangles", "PBICGSTAB", 0xfbd2acfbb61e3695ull,
     {0x1.377bf299b0e75p-15, 0x1.184283927a873p-17, 0x1.0b0259b94abfbp-17}},
    {"mesh", "SOLVE type 0 ieq 1", 0xecbfe35e5e13455aull,
     {0x1.1dc0bep-4, 0x1.1dc0bep-4, 0x1.1dc0bep-4, 0x1.1dc0bep-4}},
    {"mesh", "SOLVE type 0 ieq 2", 0xecbfe35e5e13455aull,
     {0x1.c93454p-5, 0x1.c93454p-5, 0x1.c93454p-5, 0x1.c93454p-5}},
    {"mesh", "SOLVE type 1 ieq 1", 0x1126a08a2da74e85ull,
     {0x1.1dc0bep-4, 0x1.0ddbc2p-6, 0x1.08c042p-7, 0x1.3b9b26p-8}},
    {"mesh", "SOLVE type 1 ieq 2", 0x875e655b9bd75645ull,
     {0x1.c93454p-5, 0x1.e414p-6, 0x1.724744p-6, 0x1.33a754p-6}},
    {"mesh", "SOLVE type 2 ieq 1", 0x5ec049330f87dadeull,
     {0x1.1dc0bep-4, 0x1.55c19ep-6, 0x1.849546p-7, 0x1.da029cp-8}},
    {"mesh", "SOLVE type 2 ieq 2", 0xda5ee34eb9bc697full,
     {0x1.c93454p-5, 0x1.f07c34p-6, 0x1.819d52p-6, 0x1.450382p-6}},
    {"mesh", "SOLVE type 3 ieq 1", 0xb542fe371aef84ecull,
     {0x1.1dc0bep-4, 0x1.412628p-14, 0x1.0b0228p-24, 0x1.87d4acp-25}},
    {"mesh", "SOLVE type 3 ieq 2", 0x319a2d528228730dull,
     {0x1.c93454p-5, 0x1.db2fb4p-6, 0x1.633eb2p-6, 0x1.218732p-6}},
    {"mesh", "SOLVE type 4 ieq 1", 0xaa31ba35b105e957ull,
     {0x1.1dc0bep-4, 0x1.5b6bb8p-16, 0x1.a6c832p-25, 0x1.888b72p-25}},
    {"mesh", "SOLVE type 4 ieq 2", 0xd84715499ab12043ull,
     {0x1.c93454p-5, 0x1.db2fb8p-6, 0x1.633eb8p-6, 0x1.218742p-6}},
    {"mesh", "SOLVE type 5 ieq 1", 0x3aaddaaf6578b9d2ull,
     {0x1.1dc0bep-4, 0x1.412628p-14, 0x1.2b79f2p-4, 0x1.429aecp-23}},
    {"mesh", "SOLVE type 5 ieq 2", 0xf1fbd35ed68b8da6ull,
     {0x1.c93454p-5, 0x1.db31a2p-6, 0x1.634254p-6, 0x1.218beep-6}},
    {"mesh", "SOLVE type 6 ieq 1", 0xaa31ba35b105e957ull,
     {0x1.1dc0bep-4, 0x1.5b6bb8p-16, 0x1.a6c832p-25, 0x1.888b72p-25}},
    {"mesh", "SOLVE type 6 ieq 2", 0xd84715499ab12043ull,
     {0x1.c93454p-5, 0x1.db2fb8p-6, 0x1.633eb8p-6, 0x1.218742p-6}},
    {"mesh", "SOLVE type 7 ieq 1", 0x1a115f9a6ee990f5ull,
     {0x1.231b5p-4, 0x1.0c81b8p-16, 0x1.86c528p-25, 0x1.81344ep-25}},
    {"mesh", "SOLVE type 7 ieq 2", 0xd84715499ab12043ull,
     {0x1.c93454p-5, 0x1.db2fb8p-6, 0x1.633eb8p-6, 0x1.218742p-6}},
    {"mesh", "SOLVE type 8 ieq 1", 0x1a115f9a6ee990f5ull,
     {0x1.231b5p-4, 0x1.0c81b8p-16, 0x1.86c528p-25, 0x1.81344ep-25}},
    {"mesh", "SOLVE type 8 ieq 2", 0xd84715499ab12043ull,
     {0x1.c93454p-5, 0x1.db2fb8p-6, 0x1.633eb8p-6, 0x1.218742p-6}},
    {"mesh", "GAUSS_SEIDEL", 0xe351f57bbfe44efdull,
     {0x1.c2853f33379a4p+1, 0x1.d4c8b1efc0d02p+0, 0x1.1b37c174f1eb5p+0}},
    {"mesh", "GAUSS_SEIDEL_SOR", 0x2086089da207d983ull,
     {0x1.a08e30371f71p+0, 0x1.fd0c65272023ap-2, 0x1.18a1f295f987ap-3}},
    {"mesh", "SOLV_GS", 0xe351f57bbfe44efdull,
     {0x1.c2853f33379a4p+1, 0x1.d4c8b1efc0d02p+0, 0x1.1b37c174f1eb5p+0}},
    {"mesh", "SOLV_SOR", 0xebec62744b5c815aull,
     {0x1.f13d7a907cb43p+0, 0x1.157ac0bde74e8p-2, 0x1.354408cb80b63p-5}},
    {"mesh", "SOLV_SGS", 0xc40348f580482d13ull,
     {0x1.30d18f1ca5433p+2, 0x1.5a95059414f69p+1, 0x1.a6e9453d252cep+0}},
    {"mesh", "SOLV_SSOR", 0x904764756b707f04ull,
     {0x1.85b791780f5b8p+3, 0x1.e07bcc90586a1p+2, 0x1.3040787224b83p+2}},
    {"mesh", "SOLV_SSORAC", 0x3d31bffd2da205cdull,
     {0x1.ffe4f81140751p+2, 0x1.c8e81409e3059p+1, 0x1.f2b3080fc0826p+0}},
    {"mesh", "PGMRES", 0x4b52980df86b00d3ull,
     {0x1.434e9c852ea7ap-8, 0x1.20aa51fc1a603p-17, 0x1.06ccd377a8d33p-17}},
    {"mesh", "PBICGSTAB", 0xee3a638e16045cffull,
     {0x1.cb34f6c728e93p-7, 0x1.646836f16942bp-17, 0x1.1666eef315a95p-17}},
};

// Read by the printing test alone; the tests that check name their grid themselves. A new grid
// needs an entry here, a branch in make_grid, its own TEST and its rows in the table.
const char* const grid_names[] = {"cartesian", "refined", "triangles", "mesh"};

// Runs every case of a grid at 1, 2, 4 and 8 threads against the records.
void check_grid(const std::string& grid) {
  // Provides the directory that the mesh file goes to, so it has to outlive every make_grid call
  // below.
  qel::test::DiagFileScope diag;
  qel::ConsoleCapture console;
  const int saved_threads = omp_get_max_threads();
  const qel::test::ForceParallel force;  // every loop and sweep in parallel, however short
  int checked = 0;
  for (const Case& c : cases()) {
    // These direct calls have no rows for the other grids, so without this skip the lookup below
    // would stop the test.
    if (c.five_point && grid != "cartesian") continue;
    const Record* want = nullptr;
    // grid and c.name are std::string, so == compares the text and not the addresses of the
    // literals. The search does not stop at a match: if a key stood in the table twice, the later
    // row would be used.
    for (const Record& r : records)
      if (grid == r.grid && c.name == r.solver) want = &r;
    // Must be an ASSERT, since want is dereferenced below. It leaves the function, so a case
    // without a record ends the check of the whole grid.
    ASSERT_NE(want, nullptr) << "no record for " << grid << " " << c.name;
    for (int threads : {1, 2, 4, 8}) {
      SCOPED_TRACE(grid + " " + c.name + " threads " + std::to_string(threads));
      // Set before the grid is made, so that the grid, the solver arrays and the system are also
      // built with this number of threads, not just solved with it.
      omp_set_num_threads(threads);
      // Made again for every thread count, so that each run starts from the same state and not
      // from what the last one left in the global data.
      make_grid(grid, diag.dir());
      const Record got = run_case(c);
      // Guards the loop below, which indexes both histories with one k. The comparisons after it
      // are EXPECTs, so one differing value still lets the other calls and the hash be reported.
      // They allow no tolerance, and a NaN fails because it is unequal even to itself.
      ASSERT_EQ(got.history.size(), want->history.size());
      for (std::size_t k = 0; k < got.history.size(); ++k)
        EXPECT_EQ(got.history[k], want->history[k]) << "call " << k + 1;
      EXPECT_EQ(got.hash, want->hash);
    }
    ++checked;
  }
  // Keeps the test from passing with hardly anything compared. A full run counts 30 cases on the
  // Cartesian grid and 27 on the others, each once and not once per thread count.
  EXPECT_GT(checked, 20);
  omp_set_num_threads(saved_threads);
}

// The string must be spelled as in the first column of the table; otherwise the first case finds
// no record and the test stops.
TEST(SolverRecords, Cartesian) { check_grid("cartesian"); }
TEST(SolverRecords, Refined) { check_grid("refined"); }
TEST(SolverRecords, Triangles) { check_grid("triangles"); }
TEST(SolverRecords, Mesh) { check_grid("mesh"); }

// Prints the records in the form of the table above.
TEST(SolverRecords, DISABLED_Print) {
  qel::test::DiagFileScope diag;
  // The text is gathered here and written only after the inner block has ended. While the
  // ConsoleCapture in that block lives, console output is captured, and the table has to reach the
  // real stdout.
  std::string out;
  {
    qel::ConsoleCapture console;
    // One thread and no ForceParallel: what is printed are the serial results, which the checks
    // then demand at every thread count.
    omp_set_num_threads(1);
    for (const char* grid : grid_names) {
      for (const Case& c : cases()) {
        // The std::string is needed because grid is a plain pointer here, and != between two
        // pointers would compare addresses.
        if (c.five_point && std::string(grid) != "cartesian") continue;
        make_grid(grid, diag.dir());
        const Record r = run_case(c);
        // Holds one piece at a time. The longest, the head of a SOLVE row for the triangles, takes
        // 69 characters; snprintf would cut a longer one short without an error, so a much longer
        // case name needs a larger buffer.
        char line[128];
        std::snprintf(line, sizeof line, "    {\"%s\", \"%s\", 0x%016" PRIx64 "ull,\n     {", grid, c.name.c_str(),
                      r.hash);
        out += line;
        for (std::size_t k = 0; k < r.history.size(); ++k) {
          // %a writes the double in hexadecimal without rounding, so the literal pasted into the
          // table reads back as the same bits: 0x1.40abcep-4 is exactly the recorded value, where
          // a short decimal such as 0.0783 is not. The separator is left out before the first
          // entry.
          std::snprintf(line, sizeof line, "%s%a", k ? ", " : "", r.history[k]);
          out += line;
        }
        out += "}},\n";
      }
    }
  }
  std::fputs(out.c_str(), stdout);
}

}  // namespace
