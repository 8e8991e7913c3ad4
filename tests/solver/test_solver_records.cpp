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

struct Record {
  const char* grid;
  const char* solver;
  std::uint64_t hash;
  std::vector<double> history;
};

// The grids. The mesh is written to a temporary directory and read by the
// model's own reader.
void make_grid(const std::string& grid, const qel::test::TempDir& dir) {
  if (grid == "cartesian") qel::test::make_cartesian(50, 48, {45, 466, 467, 1203, 2399});
  else if (grid == "refined") qel::test::make_refined(30);
  else if (grid == "triangles") qel::test::make_triangles(34, 34);
  else qel::test::read_mesh(dir, qel::test::mesh_grid_text(40, 30, 1.0f));
}

std::uint64_t hash_of(const qel::Array1<float>& phi) {
  std::uint64_t h = 1469598103934665603ull;  // FNV-1a, 64 bits
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) {
    std::uint32_t bits;
    std::memcpy(&bits, &phi(i), sizeof bits);
    for (int b = 0; b < 4; ++b) {
      h ^= (bits >> (8 * b)) & 0xffu;
      h *= 1099511628211ull;
    }
  }
  return h;
}

using Call = std::function<void(ManufacturedSystem&)>;

struct Case {
  std::string name;
  int type;               // solver type whose arrays are prepared
  bool five_point;        // only on grids that fit the five-point reading
  int ieq;                // > 0: through SOLVE for this equation, with solver_type = type
  Call call;              // direct call (ieq = 0)
  float velocity = 2.0f;  // of the manufactured system
};

std::vector<Case> cases() {
  std::vector<Case> list;
  // The incomplete-Cholesky solvers take the matrix as symmetric: the
  // pressure correction they solve gets a pure diffusion.
  for (int type = 0; type <= 8; ++type)
    for (int ieq : {1, 2})
      list.push_back({"SOLVE type " + std::to_string(type) + " ieq " + std::to_string(ieq), type, false, ieq, {},
                      ieq == 1 && type >= 7 ? 0.0f : 2.0f});
  auto add = [&](const char* name, int type, bool five_point, Call call, float velocity = 2.0f) {
    list.push_back({name, type, five_point, 0, std::move(call), velocity});
  };
  add("GAUSS_SEIDEL", 1, false, [](auto& m) { GAUSS_SEIDEL(7, m.acoef, m.ap, m.su, m.phi); });
  add("GAUSS_SEIDEL_SOR", 1, false, [](auto& m) { GAUSS_SEIDEL_SOR(7, 1.4f, m.acoef, m.ap, m.su, m.phi); });
  add("SOLV_GS", 1, false, [](auto& m) { SOLV_GS(7, m.acoef, m.ap, m.su, m.phi); });
  add("SOLV_SOR", 1, false, [](auto& m) { SOLV_SOR(7, 1.5f, m.acoef, m.ap, m.su, m.phi); });
  add("SOLV_SGS", 2, false, [](auto& m) { SOLV_SGS(8, m.acoef, m.ap, m.su, m.phi); });
  add("SOLV_SSOR", 2, false, [](auto& m) { SOLV_SSOR(8, 1.8f, m.acoef, m.ap, m.su, m.phi); });
  add("SOLV_SSORAC", 2, false, [](auto& m) { SOLV_SSORAC(8, m.acoef, m.ap, m.su, m.phi); });
  add("PGMRES", 4, false, [](auto& m) { PGMRES(4, m.acoef, m.ap, m.su, m.phi); });
  add("PBICGSTAB", 3, false, [](auto& m) { PBICGSTAB(4, m.acoef, m.ap, m.su, m.phi); });
  add("SIP5", 6, true, [](auto& m) { SIP5(6, m.acoef, m.ap, m.su, m.phi); });
  add("ICCG5", 7, true, [](auto& m) { ICCG5(6, m.acoef, m.ap, m.su, m.phi); }, 0.0f);
  add("ICCGSTAB5", 8, true, [](auto& m) { ICCGSTAB5(3, m.acoef, m.ap, m.su, m.phi); }, 0.5f);
  return list;
}

// Runs one case on the installed grid and returns its hash and history.
Record run_case(const Case& c) {
  Record r{"", "", 0, {}};
  qel::test::install_flow_settings();
  const int counts[5] = {20, 5, 5, 3, 3};
  for (int k = 1; k <= 5; ++k) FLOW_DATA::niter(k) = FLOW_DATA::niter0(k) = counts[k - 1];
  SOLVER_DEFAULTS();
  SOLVER_DATA::solver_type = c.type;
  PREPARE_SOLVER_ARRAYS();  // a five-point type on another grid becomes GMRES, with a warning
  ManufacturedSystem m;
  m.build(c.velocity);
  if (c.ieq > 0) {
    const qel::Array1<float> su0 = m.su;
    for (int call = 0; call < 6; ++call) {
      m.su = su0;  // the caller assembles afresh for every solve
      SOLVE(m.acoef, m.su, m.sp, m.res, m.phi, c.ieq);
      r.history.push_back(FLOW_DATA::resnorm(c.ieq));
    }
  } else {
    for (int call = 0; call < 4; ++call) {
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
     {0x1.40abcep-4, 0x1.40abcep-4, 0x1.40abcep-4, 0x1.40abcep-4, 0x1.40abcep-4, 0x1.40abcep-4}},
    {"cartesian", "SOLVE type 0 ieq 2", 0x706cb60bcbf0876cull,
     {0x1.00897p-4, 0x1.00897p-4, 0x1.00897p-4, 0x1.00897p-4, 0x1.00897p-4, 0x1.00897p-4}},
    {"cartesian", "SOLVE type 1 ieq 1", 0xadfe00ca60ef035eull,
     {0x1.40abcep-4, 0x1.ff0b98p-9, 0x1.7cfec2p-10, 0x1.2f4048p-12, 0x1.b1b0dcp-16, 0x1.67fc64p-20}},
    {"cartesian", "SOLVE type 1 ieq 2", 0x184d0ec923ce7377ull,
     {0x1.00897p-4, 0x1.3e6ee6p-5, 0x1.e1a4b8p-6, 0x1.7c6f5p-6, 0x1.30341ep-6, 0x1.e9d128p-7}},
    {"cartesian", "SOLVE type 2 ieq 1", 0xde2dad3de742d1ecull,
     {0x1.40abcep-4, 0x1.9fa2f4p-8, 0x1.50dd6p-9, 0x1.262a8ap-10, 0x1.146eep-12, 0x1.63438ap-17}},
    {"cartesian", "SOLVE type 2 ieq 2", 0x025561fa586575b1ull,
     {0x1.00897p-4, 0x1.4838a8p-5, 0x1.00ab3ep-5, 0x1.a291p-6, 0x1.590196p-6, 0x1.1d9472p-6}},
    {"cartesian", "SOLVE type 3 ieq 1", 0xb7c041c0e2e1fe10ull,
     {0x1.40abcep-4, 0x1.36f03ap-24, 0x1.97d516p-25, 0x1.a4bfbap-25, 0x1.98c25ap-25, 0x1.a3fbd8p-25}},
    {"cartesian", "SOLVE type 3 ieq 2", 0xe068c455a683dc8bull,
     {0x1.00897p-4, 0x1.3b8296p-5, 0x1.d835a2p-6, 0x1.712918p-6, 0x1.24472ap-6, 0x1.d25d76p-7}},
    {"cartesian", "SOLVE type 4 ieq 1", 0x3d621a7fd2a3184cull,
     {0x1.40abcep-4, 0x1.b2af1p-15, 0x1.253d1ap-24, 0x1.8e98f4p-25, 0x1.9d0054p-25, 0x1.8a131ap-25}},
    {"cartesian", "SOLVE type 4 ieq 2", 0x8d8dad3540834767ull,
     {0x1.00897p-4, 0x1.3b82ecp-5, 0x1.d83624p-6, 0x1.71296cp-6, 0x1.244756p-6, 0x1.d25daap-7}},
    {"cartesian", "SOLVE type 5 ieq 1", 0x5db831af9fc59c3eull,
     {0x1.40abcep-4, 0x1.36f03ap-24, 0x1.38b28p-2, 0x1.11dcf4p-21, 0x1.469ab6p-2, 0x1.36b69ap-21}},
    {"cartesian", "SOLVE type 5 ieq 2", 0x3d9dcff3d4713b6bull,
     {0x1.00897p-4, 0x1.3b82ecp-5, 0x1.d836ecp-6, 0x1.712abp-6, 0x1.2448fcp-6, 0x1.d26108p-7}},
    {"cartesian", "SOLVE type 6 ieq 1", 0x285f15514a74059full,
     {0x1.40abcep-4, 0x1.1d74ecp-16, 0x1.821d54p-25, 0x1.7c52c2p-25, 0x1.93c96p-25, 0x1.88dedp-25}},
    {"cartesian", "SOLVE type 6 ieq 2", 0x4ba3022defddd510ull,
     {0x1.00897p-4, 0x1.3b8366p-5, 0x1.d8380ap-6, 0x1.712c28p-6, 0x1.244a72p-6, 0x1.d263e4p-7}},
    {"cartesian", "SOLVE type 7 ieq 1", 0x2846821d9e8c413dull,
     {0x1.10a28p-4, 0x1.8c25p-16, 0x1.7236f6p-24, 0x1.b38a78p-25, 0x1.63ce54p-25, 0x1.52fea2p-25}},
    {"cartesian", "SOLVE type 7 ieq 2", 0x4ba3022defddd510ull,
     {0x1.00897p-4, 0x1.3b8366p-5, 0x1.d8380ap-6, 0x1.712c28p-6, 0x1.244a72p-6, 0x1.d263e4p-7}},
    {"cartesian", "SOLVE type 8 ieq 1", 0x2846821d9e8c413dull,
     {0x1.10a28p-4, 0x1.8c25p-16, 0x1.7236f6p-24, 0x1.b38a78p-25, 0x1.63ce54p-25, 0x1.52fea2p-25}},
    {"cartesian", "SOLVE type 8 ieq 2", 0x7cf40cf32616a6d8ull,
     {0x1.00897p-4, 0x1.3b865ap-5, 0x1.d83d0ap-6, 0x1.712e5ep-6, 0x1.244d1ap-6, 0x1.d267fep-7}},
    {"cartesian", "GAUSS_SEIDEL", 0x9861748e1ede9920ull,
     {0x1.0e3231cef44a5p+2, 0x1.bedb15a7003b3p+0, 0x1.17f90bdd18e87p+0, 0x1.92b9cde9818b2p-1}},
    {"cartesian", "GAUSS_SEIDEL_SOR", 0x259770560ed4127eull,
     {0x1.bfb36e75087f4p-1, 0x1.2f94df8174e5bp-4, 0x1.379396c127f84p-8, 0x1.632d121b2c2b5p-14}},
    {"cartesian", "SOLV_GS", 0x9861748e1ede9920ull,
     {0x1.0e3231cef44a5p+2, 0x1.bedb15a7003b3p+0, 0x1.17f90bdd18e87p+0, 0x1.92b9cde9818b2p-1}},
    {"cartesian", "SOLV_SOR", 0xb138f147fe60ae9eull,
     {0x1.2b30b89371d4p+3, 0x1.b392bd7da1465p+2, 0x1.2686b9a997f1bp+1, 0x1.b050f57daa6a2p-3}},
    {"cartesian", "SOLV_SGS", 0xb46fc5185da800c8ull,
     {0x1.79a39914d16ddp+2, 0x1.43cdae48dff74p+1, 0x1.749d644b2dbf9p+0, 0x1.017e03b8e8814p+0}},
    {"cartesian", "SOLV_SSOR", 0xccdde3bf958d2523ull,
     {0x1.3ef3c9feca8b5p+18, 0x1.9256d648f2748p+13, 0x1.845661d02da28p+10, 0x1.a77ffb6ced2b1p+7}},
    {"cartesian", "SOLV_SSORAC", 0x8326feb6f6d422a7ull,
     {0x1.de2c2d0d68b27p+2, 0x1.4c3ca2dead119p+1, 0x1.9dcb5e07107fdp-2, 0x1.851dd37ee50ebp-5}},
    {"cartesian", "PGMRES", 0xf3445e0dd1d7d848ull,
     {0x1.f6bd793985229p-7, 0x1.2aea8344d01e2p-16, 0x1.80ccbf8925ce4p-17, 0x1.6fa8179cbe2c3p-17}},
    {"cartesian", "PBICGSTAB", 0x91f7a23d75e9b9dcull,
     {0x1.474a4499dc53cp-16, 0x1.7902880b8dfaap-17, 0x1.757d29931be1ap-17, 0x1.7f97ef7cedeefp-17}},
    {"cartesian", "SIP5", 0x91930f5920e03711ull,
     {0x1.91a4c90585f26p-3, 0x1.099d5a5815b9bp-9, 0x1.d7b15312abe2ap-17, 0x1.722bcb6e6e787p-17}},
    {"cartesian", "ICCG5", 0xcabc368012f4ba6cull,
     {0x1.bc8ff5f303e5bp-2, 0x1.628fecd4eceaep-6, 0x1.0992e8f88e834p-10, 0x1.11120b787cbb8p-14}},
    {"cartesian", "ICCGSTAB5", 0x8c003939535ea281ull,
     {0x1.ce02d60cd1ca1p-2, 0x1.3d6f00da467d5p-4, 0x1.54256647c4959p-6, 0x1.5012dadcbad86p-10}},
    {"refined", "SOLVE type 0 ieq 1", 0x6ef89ce2635686e8ull,
     {0x1.9c7282p-4, 0x1.9c7282p-4, 0x1.9c7282p-4, 0x1.9c7282p-4, 0x1.9c7282p-4, 0x1.9c7282p-4}},
    {"refined", "SOLVE type 0 ieq 2", 0x6ef89ce2635686e8ull,
     {0x1.49f53p-4, 0x1.49f53p-4, 0x1.49f53p-4, 0x1.49f53p-4, 0x1.49f53p-4, 0x1.49f53p-4}},
    {"refined", "SOLVE type 1 ieq 1", 0xa3984a64e5bbbcacull,
     {0x1.9c7282p-4, 0x1.9295bcp-7, 0x1.2e50c4p-8, 0x1.5ea7cap-10, 0x1.e5a4fep-14, 0x1.25c662p-18}},
    {"refined", "SOLVE type 1 ieq 2", 0x90a816ea6c0bf88eull,
     {0x1.49f53p-4, 0x1.77b984p-5, 0x1.fa0138p-6, 0x1.7ce0ep-6, 0x1.3272fep-6, 0x1.fcbe26p-7}},
    {"refined", "SOLVE type 2 ieq 1", 0xee3fb7fcbae7e41cull,
     {0x1.9c7282p-4, 0x1.229558p-6, 0x1.e6e838p-8, 0x1.11415p-8, 0x1.fe602cp-10, 0x1.2348f6p-11}},
    {"refined", "SOLVE type 2 ieq 2", 0x6cdde1bb2fcb54d6ull,
     {0x1.49f53p-4, 0x1.9cb582p-5, 0x1.272e8cp-5, 0x1.cb3a42p-6, 0x1.7c05p-6, 0x1.43f374p-6}},
    {"refined", "SOLVE type 3 ieq 1", 0x0c511b64913926c2ull,
     {0x1.9c7282p-4, 0x1.8f56e2p-20, 0x1.c6229ap-25, 0x1.763c72p-25, 0x1.83f96ep-25, 0x1.8cd116p-25}},
    {"refined", "SOLVE type 3 ieq 2", 0xc9e2d64af99f8af9ull,
     {0x1.49f53p-4, 0x1.70dcd8p-5, 0x1.e166bep-6, 0x1.5d3bc6p-6, 0x1.0ffee2p-6, 0x1.b7f81p-7}},
    {"refined", "SOLVE type 4 ieq 1", 0x539c916765d0b0c7ull,
     {0x1.9c7282p-4, 0x1.e2c39cp-16, 0x1.c4a31p-25, 0x1.84c3cap-25, 0x1.826b06p-25, 0x1.79a664p-25}},
    {"refined", "SOLVE type 4 ieq 2", 0xfda9eeed2ba392b9ull,
     {0x1.49f53p-4, 0x1.70dce6p-5, 0x1.e166e8p-6, 0x1.5d3bd2p-6, 0x1.0ffeeap-6, 0x1.b7f83p-7}},
    {"refined", "SOLVE type 5 ieq 1", 0x8b427b6bfbfd4a4aull,
     {0x1.9c7282p-4, 0x1.8f56e2p-20, 0x1.8b6f86p-3, 0x1.c7a1ecp-19, 0x1.021aacp-2, 0x1.4bb57ep-20}},
    {"refined", "SOLVE type 5 ieq 2", 0x86181a8aecbee9bbull,
     {0x1.49f53p-4, 0x1.70dc84p-5, 0x1.e1657cp-6, 0x1.5d3a2cp-6, 0x1.0ffd44p-6, 0x1.b7f524p-7}},
    {"refined", "SOLVE type 6 ieq 1", 0x539c916765d0b0c7ull,
     {0x1.9c7282p-4, 0x1.e2c39cp-16, 0x1.c4a31p-25, 0x1.84c3cap-25, 0x1.826b06p-25, 0x1.79a664p-25}},
    {"refined", "SOLVE type 6 ieq 2", 0xfda9eeed2ba392b9ull,
     {0x1.49f53p-4, 0x1.70dce6p-5, 0x1.e166e8p-6, 0x1.5d3bd2p-6, 0x1.0ffeeap-6, 0x1.b7f83p-7}},
    {"refined", "SOLVE type 7 ieq 1", 0x179a838a181259aeull,
     {0x1.242a1ap-4, 0x1.ed56a4p-15, 0x1.44c91ep-24, 0x1.6e3d4cp-25, 0x1.72df3ap-25, 0x1.750bc4p-25}},
    {"refined", "SOLVE type 7 ieq 2", 0xfda9eeed2ba392b9ull,
     {0x1.49f53p-4, 0x1.70dce6p-5, 0x1.e166e8p-6, 0x1.5d3bd2p-6, 0x1.0ffeeap-6, 0x1.b7f83p-7}},
    {"refined", "SOLVE type 8 ieq 1", 0x179a838a181259aeull,
     {0x1.242a1ap-4, 0x1.ed56a4p-15, 0x1.44c91ep-24, 0x1.6e3d4cp-25, 0x1.72df3ap-25, 0x1.750bc4p-25}},
    {"refined", "SOLVE type 8 ieq 2", 0xfda9eeed2ba392b9ull,
     {0x1.49f53p-4, 0x1.70dce6p-5, 0x1.e166e8p-6, 0x1.5d3bd2p-6, 0x1.0ffeeap-6, 0x1.b7f83p-7}},
    {"refined", "GAUSS_SEIDEL", 0x5e8cab52178be7bcull,
     {0x1.637d3cb89cc09p+3, 0x1.7aeea9af27363p+2, 0x1.cbc10ac10c7b7p+1, 0x1.34527ed01804bp+1}},
    {"refined", "GAUSS_SEIDEL_SOR", 0xe904e1cf9d1408efull,
     {0x1.b18f7dea29979p+4, 0x1.d882c777ebdc2p+2, 0x1.6fb8d7943c42ep+1, 0x1.523bf2e0f0eebp-3}},
    {"refined", "SOLV_GS", 0x5e8cab52178be7bcull,
     {0x1.637d3cb89cc09p+3, 0x1.7aeea9af27363p+2, 0x1.cbc10ac10c7b7p+1, 0x1.34527ed01804bp+1}},
    {"refined", "SOLV_SOR", 0x61aca36e35f2d629ull,
     {0x1.4e23576dd97f9p+6, 0x1.73627a30756b5p+5, 0x1.2841c7fb27397p+4, 0x1.46bdebea4cf02p+4}},
    {"refined", "SOLV_SGS", 0x0ed0f5740efdc24aull,
     {0x1.8c13e09b1e692p+3, 0x1.c99875342447cp+2, 0x1.20b035dfffc3cp+2, 0x1.93bf7f59ea4adp+1}},
    {"refined", "SOLV_SSOR", 0x813c63ddba11cc4aull,
     {0x1.277a61fb70c57p+5, 0x1.908afa935b608p+4, 0x1.2bc17ac33d26ep+4, 0x1.dd83f84d601e5p+3}},
    {"refined", "SOLV_SSORAC", 0x4ed019d8a736836aull,
     {0x1.5530bdde2c98ep+4, 0x1.8061296da3334p+3, 0x1.e9a961a94e8bcp+2, 0x1.50b886de6752p+2}},
    {"refined", "PGMRES", 0xa63dfb51115758b7ull,
     {0x1.565319b614efdp-7, 0x1.d773d6aca0fccp-17, 0x1.883a869ac2bf1p-17, 0x1.7438deeda11p-17}},
    {"refined", "PBICGSTAB", 0xa1dc41f021913080ull,
     {0x1.17b13f473d9ep-11, 0x1.c99c1b48508b7p-17, 0x1.7b7a5978ca27cp-17, 0x1.845ec3e67c26fp-17}},
    {"triangles", "SOLVE type 0 ieq 1", 0x0867b5da9ed09dc2ull,
     {0x1.138f0ap-4, 0x1.138f0ap-4, 0x1.138f0ap-4, 0x1.138f0ap-4, 0x1.138f0ap-4, 0x1.138f0ap-4}},
    {"triangles", "SOLVE type 0 ieq 2", 0x0867b5da9ed09dc2ull,
     {0x1.b8e4cep-5, 0x1.b8e4cep-5, 0x1.b8e4cep-5, 0x1.b8e4cep-5, 0x1.b8e4cep-5, 0x1.b8e4cep-5}},
    {"triangles", "SOLVE type 1 ieq 1", 0x124dcc531f05cdddull,
     {0x1.138f0ap-4, 0x1.6a359ep-7, 0x1.034bfep-8, 0x1.e1cbfp-10, 0x1.864ffep-11, 0x1.0d2048p-12}},
    {"triangles", "SOLVE type 1 ieq 2", 0x64e2b4961be4b6daull,
     {0x1.b8e4cep-5, 0x1.c131fp-6, 0x1.58d3aep-6, 0x1.206a9ep-6, 0x1.f08fd4p-7, 0x1.b1de54p-7}},
    {"triangles", "SOLVE type 2 ieq 1", 0x5c49c210c777cbcfull,
     {0x1.138f0ap-4, 0x1.08de16p-6, 0x1.00c24cp-7, 0x1.0d9686p-8, 0x1.480338p-9, 0x1.898eap-10}},
    {"triangles", "SOLVE type 2 ieq 2", 0x5dce2373f9eb7aaeull,
     {0x1.b8e4cep-5, 0x1.d5617ap-6, 0x1.781d2p-6, 0x1.44385cp-6, 0x1.1e536p-6, 0x1.fffb68p-7}},
    {"triangles", "SOLVE type 3 ieq 1", 0xbfce1263701850e2ull,
     {0x1.138f0ap-4, 0x1.80158ep-23, 0x1.acb8cap-25, 0x1.9fb03cp-25, 0x1.9fbb86p-25, 0x1.a203b2p-25}},
    {"triangles", "SOLVE type 3 ieq 2", 0xe62cfa3f59339382ull,
     {0x1.b8e4cep-5, 0x1.b908e2p-6, 0x1.4b47d4p-6, 0x1.0fe10ep-6, 0x1.cc697ep-7, 0x1.8c6e3p-7}},
    {"triangles", "SOLVE type 4 ieq 1", 0x67d4373092e3bf6eull,
     {0x1.138f0ap-4, 0x1.5e426ep-15, 0x1.cd65cp-25, 0x1.8b15p-25, 0x1.9a8ba2p-25, 0x1.95e86ap-25}},
    {"triangles", "SOLVE type 4 ieq 2", 0xca9c9bcb2238ada3ull,
     {0x1.b8e4cep-5, 0x1.b90b84p-6, 0x1.4b4a66p-6, 0x1.0fe3ap-6, 0x1.cc6e82p-7, 0x1.8c7318p-7}},
    {"triangles", "SOLVE type 5 ieq 1", 0x8948aa7ec8afc35full,
     {0x1.138f0ap-4, 0x1.80158ep-23, 0x1.7e32d4p-14, 0x1.2e5dc4p-13, 0x1.b3bd56p-25, 0x1.d6e714p-14}},
    {"triangles", "SOLVE type 5 ieq 2", 0xf9f29c241ef4bccbull,
     {0x1.b8e4cep-5, 0x1.b9090ep-6, 0x1.4b4844p-6, 0x1.0fe1c8p-6, 0x1.cc6b56p-7, 0x1.8c7082p-7}},
    {"triangles", "SOLVE type 6 ieq 1", 0x67d4373092e3bf6eull,
     {0x1.138f0ap-4, 0x1.5e426ep-15, 0x1.cd65cp-25, 0x1.8b15p-25, 0x1.9a8ba2p-25, 0x1.95e86ap-25}},
    {"triangles", "SOLVE type 6 ieq 2", 0xca9c9bcb2238ada3ull,
     {0x1.b8e4cep-5, 0x1.b90b84p-6, 0x1.4b4a66p-6, 0x1.0fe3ap-6, 0x1.cc6e82p-7, 0x1.8c7318p-7}},
    {"triangles", "SOLVE type 7 ieq 1", 0x6f20f0b512c2656aull,
     {0x1.169134p-4, 0x1.364e34p-16, 0x1.9651acp-25, 0x1.95c8bep-25, 0x1.a71eaap-25, 0x1.9e9b3ep-25}},
    {"triangles", "SOLVE type 7 ieq 2", 0xca9c9bcb2238ada3ull,
     {0x1.b8e4cep-5, 0x1.b90b84p-6, 0x1.4b4a66p-6, 0x1.0fe3ap-6, 0x1.cc6e82p-7, 0x1.8c7318p-7}},
    {"triangles", "SOLVE type 8 ieq 1", 0x6f20f0b512c2656aull,
     {0x1.169134p-4, 0x1.364e34p-16, 0x1.9651acp-25, 0x1.95c8bep-25, 0x1.a71eaap-25, 0x1.9e9b3ep-25}},
    {"triangles", "SOLVE type 8 ieq 2", 0xca9c9bcb2238ada3ull,
     {0x1.b8e4cep-5, 0x1.b90b84p-6, 0x1.4b4a66p-6, 0x1.0fe3ap-6, 0x1.cc6e82p-7, 0x1.8c7318p-7}},
    {"triangles", "GAUSS_SEIDEL", 0x3aa0ca1d05e4f599ull,
     {0x1.4c76d929999e4p+2, 0x1.a23fd251e384p+1, 0x1.1a60353b53376p+1, 0x1.833ee8df85e64p+0}},
    {"triangles", "GAUSS_SEIDEL_SOR", 0x8d08e6e36948e8f8ull,
     {0x1.7677b40b5d5efp+2, 0x1.378af9652e829p+1, 0x1.25689ea2d45ep+0, 0x1.125a713f0ba7ep-1}},
    {"triangles", "SOLV_GS", 0x3aa0ca1d05e4f599ull,
     {0x1.4c76d929999e4p+2, 0x1.a23fd251e384p+1, 0x1.1a60353b53376p+1, 0x1.833ee8df85e64p+0}},
    {"triangles", "SOLV_SOR", 0x3fd67b6b0913c519ull,
     {0x1.dbf9b9fa3e736p+2, 0x1.5ed07d61b9c47p+1, 0x1.2402022b3c7dep+0, 0x1.770808f5b8611p-2}},
    {"triangles", "SOLV_SGS", 0xb300b7570ccba5e4ull,
     {0x1.72b4d5dfbdbaep+2, 0x1.00153dbfababbp+2, 0x1.76b13cfd3183dp+1, 0x1.186ddede58466p+1}},
    {"triangles", "SOLV_SSOR", 0x2f2fe74a6f91f66cull,
     {0x1.b931104a98682p+3, 0x1.78fd624d6bda4p+3, 0x1.496989d15f1d6p+3, 0x1.23aa96024f9f3p+3}},
    {"triangles", "SOLV_SSORAC", 0x761de3b1182dc285ull,
     {0x1.40d1a9df2e7ep+3, 0x1.c00029017546ap+2, 0x1.4ab09a9ef8e51p+2, 0x1.f51b731768ce4p+1}},
    {"triangles", "PGMRES", 0x707f4c7bc7477071ull,
     {0x1.205da6fda5a29p-7, 0x1.3e74e5a9aad89p-17, 0x1.137d26ffec4ffp-17, 0x1.17636a9f842b5p-17}},
    {"triangles", "PBICGSTAB", 0xc0b6645ebd9e47eeull,
     {0x1.377bf299b0e75p-15, 0x1.184283927a873p-17, 0x1.0b0259b94abfbp-17, 0x1.08acdda27f6c4p-17}},
    {"mesh", "SOLVE type 0 ieq 1", 0xecbfe35e5e13455aull,
     {0x1.1dc0bep-4, 0x1.1dc0bep-4, 0x1.1dc0bep-4, 0x1.1dc0bep-4, 0x1.1dc0bep-4, 0x1.1dc0bep-4}},
    {"mesh", "SOLVE type 0 ieq 2", 0xecbfe35e5e13455aull,
     {0x1.c93454p-5, 0x1.c93454p-5, 0x1.c93454p-5, 0x1.c93454p-5, 0x1.c93454p-5, 0x1.c93454p-5}},
    {"mesh", "SOLVE type 1 ieq 1", 0x9097da6ab1e0970cull,
     {0x1.1dc0bep-4, 0x1.8ffdc8p-8, 0x1.21b778p-9, 0x1.d1f18ap-11, 0x1.f9c996p-13, 0x1.6b2014p-15}},
    {"mesh", "SOLVE type 1 ieq 2", 0x04ffdbb85554b821ull,
     {0x1.c93454p-5, 0x1.dfd14p-6, 0x1.6b6ba6p-6, 0x1.2b9c6cp-6, 0x1.fc3672p-7, 0x1.b4ac44p-7}},
    {"mesh", "SOLVE type 2 ieq 1", 0xbc86bd628aef858dull,
     {0x1.1dc0bep-4, 0x1.2bd0b8p-7, 0x1.d395e6p-9, 0x1.d4753p-10, 0x1.c83dbap-11, 0x1.23baccp-10}},
    {"mesh", "SOLVE type 2 ieq 2", 0xff9a055e3d539fe2ull,
     {0x1.c93454p-5, 0x1.f07c34p-6, 0x1.819d52p-6, 0x1.450382p-6, 0x1.196b4p-6, 0x1.ed512cp-7}},
    {"mesh", "SOLVE type 3 ieq 1", 0x301975cd341c48efull,
     {0x1.1dc0bep-4, 0x1.412628p-14, 0x1.0b0228p-24, 0x1.87d4acp-25, 0x1.819562p-25, 0x1.9b9afap-25}},
    {"mesh", "SOLVE type 3 ieq 2", 0xd9d45fbf674d2022ull,
     {0x1.c93454p-5, 0x1.db2fb4p-6, 0x1.633eb2p-6, 0x1.218732p-6, 0x1.e5dce2p-7, 0x1.9d2942p-7}},
    {"mesh", "SOLVE type 4 ieq 1", 0x1501b45099ed8449ull,
     {0x1.1dc0bep-4, 0x1.5b6bb8p-16, 0x1.a6c832p-25, 0x1.888b72p-25, 0x1.90486ep-25, 0x1.86c33cp-25}},
    {"mesh", "SOLVE type 4 ieq 2", 0xe24d01a23c006934ull,
     {0x1.c93454p-5, 0x1.db2fb8p-6, 0x1.633eb8p-6, 0x1.218742p-6, 0x1.e5dcfep-7, 0x1.9d2962p-7}},
    {"mesh", "SOLVE type 5 ieq 1", 0x05b74832701fd075ull,
     {0x1.1dc0bep-4, 0x1.412628p-14, 0x1.03696p-6, 0x1.d56a4ap-25, 0x1.d3644ep-7, 0x1.c1a5a6p-25}},
    {"mesh", "SOLVE type 5 ieq 2", 0x258a403c60c97098ull,
     {0x1.c93454p-5, 0x1.db2fc4p-6, 0x1.633efcp-6, 0x1.2187a4p-6, 0x1.e5ddecp-7, 0x1.9d2a68p-7}},
    {"mesh", "SOLVE type 6 ieq 1", 0x1501b45099ed8449ull,
     {0x1.1dc0bep-4, 0x1.5b6bb8p-16, 0x1.a6c832p-25, 0x1.888b72p-25, 0x1.90486ep-25, 0x1.86c33cp-25}},
    {"mesh", "SOLVE type 6 ieq 2", 0xe24d01a23c006934ull,
     {0x1.c93454p-5, 0x1.db2fb8p-6, 0x1.633eb8p-6, 0x1.218742p-6, 0x1.e5dcfep-7, 0x1.9d2962p-7}},
    {"mesh", "SOLVE type 7 ieq 1", 0xac93772b22eddab3ull,
     {0x1.231b5p-4, 0x1.0c81b8p-16, 0x1.86c528p-25, 0x1.81344ep-25, 0x1.902184p-25, 0x1.800c3ep-25}},
    {"mesh", "SOLVE type 7 ieq 2", 0xe24d01a23c006934ull,
     {0x1.c93454p-5, 0x1.db2fb8p-6, 0x1.633eb8p-6, 0x1.218742p-6, 0x1.e5dcfep-7, 0x1.9d2962p-7}},
    {"mesh", "SOLVE type 8 ieq 1", 0xac93772b22eddab3ull,
     {0x1.231b5p-4, 0x1.0c81b8p-16, 0x1.86c528p-25, 0x1.81344ep-25, 0x1.902184p-25, 0x1.800c3ep-25}},
    {"mesh", "SOLVE type 8 ieq 2", 0xe24d01a23c006934ull,
     {0x1.c93454p-5, 0x1.db2fb8p-6, 0x1.633eb8p-6, 0x1.218742p-6, 0x1.e5dcfep-7, 0x1.9d2962p-7}},
    {"mesh", "GAUSS_SEIDEL", 0xb695b10553fdc7a9ull,
     {0x1.c2853f33379a4p+1, 0x1.d4c8b1efc0d02p+0, 0x1.1b37c174f1eb5p+0, 0x1.804131598b73cp-1}},
    {"mesh", "GAUSS_SEIDEL_SOR", 0xd6ba24dde360e3aaull,
     {0x1.a08e30371f71p+0, 0x1.fd0c65272023ap-2, 0x1.18a1f295f987ap-3, 0x1.9b8b5a61207dcp-6}},
    {"mesh", "SOLV_GS", 0xb695b10553fdc7a9ull,
     {0x1.c2853f33379a4p+1, 0x1.d4c8b1efc0d02p+0, 0x1.1b37c174f1eb5p+0, 0x1.804131598b73cp-1}},
    {"mesh", "SOLV_SOR", 0x8104cd11b0d5a794ull,
     {0x1.f13d7a907cb43p+0, 0x1.157ac0bde74e8p-2, 0x1.354408cb80b63p-5, 0x1.65a2cd53ed5ccp-8}},
    {"mesh", "SOLV_SGS", 0x5ec049330f87dadeull,
     {0x1.30d18f1ca5433p+2, 0x1.5a95059414f69p+1, 0x1.a6e9453d252cep+0, 0x1.203dfafd9751ep+0}},
    {"mesh", "SOLV_SSOR", 0x14710afefbb45833ull,
     {0x1.85b791780f5b8p+3, 0x1.e07bcc90586a1p+2, 0x1.3040787224b83p+2, 0x1.8bd638f9d2925p+1}},
    {"mesh", "SOLV_SSORAC", 0xfad1f32563208491ull,
     {0x1.ffe4f81140751p+2, 0x1.c8e81409e3059p+1, 0x1.f2b3080fc0826p+0, 0x1.31d72d643e8e2p+0}},
    {"mesh", "PGMRES", 0xaa31ba35b105e957ull,
     {0x1.434e9c852ea7ap-8, 0x1.20aa51fc1a603p-17, 0x1.06ccd377a8d33p-17, 0x1.15ce3e5db5b37p-17}},
    {"mesh", "PBICGSTAB", 0xb542fe371aef84ecull,
     {0x1.cb34f6c728e93p-7, 0x1.646836f16942bp-17, 0x1.1666eef315a95p-17, 0x1.09aa75263cdcap-17}},
};

const char* const grid_names[] = {"cartesian", "refined", "triangles", "mesh"};

// Runs every case of a grid at 1, 2, 4 and 8 threads against the records.
void check_grid(const std::string& grid) {
  qel::test::DiagFileScope diag;
  qel::ConsoleCapture console;
  const int saved_threads = omp_get_max_threads();
  const int saved_min = qel::solver::parallel_min;
  qel::solver::parallel_min = 0;  // every loop in parallel, however short
  int checked = 0;
  for (const Case& c : cases()) {
    if (c.five_point && grid != "cartesian") continue;
    const Record* want = nullptr;
    for (const Record& r : records)
      if (grid == r.grid && c.name == r.solver) want = &r;
    ASSERT_NE(want, nullptr) << "no record for " << grid << " " << c.name;
    for (int threads : {1, 2, 4, 8}) {
      SCOPED_TRACE(grid + " " + c.name + " threads " + std::to_string(threads));
      omp_set_num_threads(threads);
      make_grid(grid, diag.dir());
      const Record got = run_case(c);
      ASSERT_EQ(got.history.size(), want->history.size());
      for (std::size_t k = 0; k < got.history.size(); ++k)
        EXPECT_EQ(got.history[k], want->history[k]) << "call " << k + 1;
      EXPECT_EQ(got.hash, want->hash);
    }
    ++checked;
  }
  EXPECT_GT(checked, 20);
  omp_set_num_threads(saved_threads);
  qel::solver::parallel_min = saved_min;
}

TEST(SolverRecords, Cartesian) { check_grid("cartesian"); }
TEST(SolverRecords, Refined) { check_grid("refined"); }
TEST(SolverRecords, Triangles) { check_grid("triangles"); }
TEST(SolverRecords, Mesh) { check_grid("mesh"); }

// Prints the records in the form of the table above.
TEST(SolverRecords, DISABLED_Print) {
  qel::test::DiagFileScope diag;
  std::string out;
  {
    qel::ConsoleCapture console;
    omp_set_num_threads(1);
    for (const char* grid : grid_names) {
      for (const Case& c : cases()) {
        if (c.five_point && std::string(grid) != "cartesian") continue;
        make_grid(grid, diag.dir());
        const Record r = run_case(c);
        char line[128];
        std::snprintf(line, sizeof line, "    {\"%s\", \"%s\", 0x%016" PRIx64 "ull,\n     {", grid, c.name.c_str(),
                      r.hash);
        out += line;
        for (std::size_t k = 0; k < r.history.size(); ++k) {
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
