// Benchmark of the march's jumps over deep columns on a current: runs of the
// qel program, each in a fresh process and directory, timed by the CPU
// seconds of the child (user and system) and the wall clock. Each case runs
// beside the same case at rest (no current), and its wave-model time is
// given as a ratio to that of the case at rest. On the deep grid the march
// at rest jumps ten columns at a time (the wind caps a jump at ten); a case
// with a current that changes from every column to the next, which the march
// cannot jump over, gives the time of a march that solves every column, some
// six times as much. A current costs its wave numbers' iterations besides,
// so a case that jumps as at rest still takes up to twice as long. Placed on
// a logarithmic scale from the time at rest (0) to that of every column (1),
// a case below 0.5 jumps, one above 0.95 does not, and one between jumps in
// part (shorter jumps).
//
//   Deep grid: 200 x 64 cells of 10 m, a plane bed from 40 m (column 1) to
//   26 m (column 200); one JONSWAP record of 25 frequencies from 0.04 to
//   0.5 Hz, 35 bins, Hs 1 m, Tp 6 s, gamma 3.3, wind 8 m/s along x; at rest,
//   on a current along x of 0 and -0.02 m/s in turn from column to column
//   (every column solved), on a uniform current of -0.5 m/s along x, of
//   0.02 m/s and of 0.5 m/s across the waves, and on a current along x that
//   grows from 0 in column 1 to -0.5 m/s in column 200 (0.0025 m/s a column:
//   what a current that changes from column to column costs).
//   Coupled tidal bay, its first 3 hours: a flow grid of 150 x 30 cells of
//   100 m, 40 m deep at the mouth (west) to 15 m at the head, M2 of 1 m on the
//   mouth, steps of 300 s, ramp 1 h, Manning 0.025; a wave grid of 300 x 60
//   cells of 50 m over it, JONSWAP 1.5 m, 7 s, wind 8 m/s, steered hourly
//   (4 wave runs), with the flow's currents handed to the wave model and
//   without them (at rest). The flow alone is run too: the wave model's time
//   is the difference. Its ratio to the time at rest is the figure the march
//   on the tide is judged by; there is no march of every column to place it
//   against (180 of its 300 wave columns are deep, where jumps of at most
//   five columns of 50 m save about half the solves).
//
// Given more programs (built with other rules for the jumps), every case runs
// on each, one after the other, and the largest difference of the deep grid's
// heights from those of the last program (the reference) is printed. Each
// case runs three times on each program in turn; the least time counts (the
// machine may be loaded).
//
//   qel_bench_wave_current_jumps [--threads N] QEL [OTHER_QEL...] [REFERENCE_QEL]
//
// N threads (default 1) for every run: the options' thread count of the wave
// model, the flow's NUM_THREADS and OMP_NUM_THREADS.
//
// Build: cmake --build <dir> --target qel_bench_wave_current_jumps
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "io/xmdf.h"
#include "support/wave_cases.h"

namespace fs = std::filesystem;

namespace {

int threads = 1;  // of every run

struct Timing {
  double cpu = 0.0, wall = 0.0;
  int status = -1;
};

double cpu_of_children() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         1e-6 * static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

// Runs program with one argument in dir, its output into console.txt.
Timing run(const std::string& program, const std::string& arg, const fs::path& dir) {
  Timing t;
  const double cpu0 = cpu_of_children();
  const auto t0 = std::chrono::steady_clock::now();
  std::fflush(stdout);  // nothing of the parent's buffer goes out twice
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) std::_Exit(127);
    if (!std::freopen("console.txt", "w", stdout)) std::_Exit(127);
    setenv("OMP_NUM_THREADS", std::to_string(threads).c_str(), 1);
    execl(program.c_str(), program.c_str(), arg.c_str(), static_cast<char*>(nullptr));
    std::_Exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  t.cpu = cpu_of_children() - cpu0;
  t.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return t;
}

std::vector<float> heights(const fs::path& file) {
  std::vector<float> v;
  hid_t fid = -1, gid = -1;
  if (xmdf::open_file(file.string(), true, fid) < 0) return v;
  if (xmdf::open_group(fid, "Dataset/Height", gid) >= 0) {
    int n = 0;
    xmdf::num_values(gid, n);
    v.resize(static_cast<std::size_t>(n));
    if (xmdf::read_scalar_timestep(gid, 1, n, v.data()) < 0) v.clear();
    xmdf::close_group(gid);
  }
  xmdf::close_file(fid);
  return v;
}

// A deep case: its current along x (u) and across (v), uniform, growing
// from 0 in column 1 to u in the last column, or u in every other column
// and 0 between.
enum class Field { uniform, ramp, alternate };

struct Deep {
  const char* what;
  float u, v;
  Field field;
};

void deep_case(const fs::path& dir, const Deep& c) {
  constexpr int ni = 200;
  fs::create_directories(dir);
  const auto b = qel::test::deep_current_case(ni, c.u, c.v, threads);
  qel::test::write_beach_case(dir.string() + "/", b);
  if (c.field == Field::uniform) return;
  std::ofstream current(dir / "current.dat");
  current << ni << " " << b.nj << "\n1\n";
  char value[32];
  for (int j = 1; j <= b.nj; ++j) {
    for (int i = 1; i <= ni; ++i) {
      const double u = c.field == Field::ramp ? c.u * (i - 1) / (ni - 1.0) : c.u * (i % 2);
      std::snprintf(value, sizeof value, " %.7g %.7g", u, c.v);
      current << value;
    }
    current << "\n";
  }
}

// The bay: the flow alone, or with the wave model steered hourly, its
// currents handed to it or not (at rest).
enum class Bay { flow_alone, waves_at_rest, waves_on_currents };

void bay_case(const fs::path& dir, Bay kind) {
  fs::create_directories(dir);
  constexpr int ni = 150, nj = 30;
  std::ofstream tel(dir / "bay.tel");
  tel << "Tidal bay benchmark\n0.0 0.0 0.0 " << ni * nj << "\n";
  for (int j = 1; j <= nj; ++j)
    for (int i = 1; i <= ni; ++i) {
      const int id = i + ni * (j - 1);
      const int n = j < nj ? id + ni : 0, e = i < ni ? id + 1 : 0, s = j > 1 ? id - ni : 0, w = i > 1 ? id - 1 : 0;
      tel << id << ' ' << 100 * i - 50 << ".0 " << 100 * j - 50 << ".0 100.0 100.0 " << n << " 0 " << e << " 0 " << s
          << " 0 " << w << " 0 " << 40.0 - 25.0 * (i - 1) / (ni - 1) << "\n";
    }
  std::ofstream bid(dir / "bay.bid");
  bid << "1\n" << nj << "\n";
  for (int j = 1; j <= nj; ++j) bid << 1 + ni * (j - 1) << (j % 8 == 0 || j == nj ? "\n" : " ");
  const bool waves = kind != Bay::flow_alone;
  std::ofstream(dir / "bay.qelcards")
      << "STARTING_DATE_TIME 2011-07-21 00:00:00\nHYDRO_TIMESTEP 300 sec\nDURATION_RUN 3 hrs\n"
         "DURATION_RAMP 1 hrs\nMANNINGS_N_CONSTANT 0.025\nNUM_THREADS "
      << threads << "\n"
      << (waves ? "WAVE_SIM_FILE case.sim\nSTEERING_INTERVAL 1 hrs\n" : "")
      << (kind == Bay::waves_at_rest ? "WAVE_CURRENT_VELOCITY NONE\n" : "")
      << "BOUNDARY_BEGIN\n  CELLSTRING bay.bid 1\n  WSE_BEGIN\n    WSE_CONSTITUENTS TIDAL\n  WSE_END\n"
         "  TIDAL_CONSTITUENTS_BEGIN\n    CONSTITUENT M2 1.0 0.0\n  TIDAL_CONSTITUENTS_END\nBOUNDARY_END\n"
         "END_PARAMETERS\n";
  if (!waves) return;
  qel::test::BeachCase b;
  b.ni = 300;
  b.nj = 60;
  b.dx = 50.0f;
  b.depth_offshore = 40.0f;
  b.depth_shore = 15.0f;
  b.hs = 1.5f;
  b.tp = 7.0f;
  b.nfreq = 25;
  b.fmax = 0.5f;
  b.wind_speed = 8.0f;
  b.options = "0 1 0 0 0 0 0 0 0 0 1.0 0.0 0.5 0.3 0 0 0 0 0 0 0 0 " + std::to_string(threads) + " 0 0\n";
  qel::test::write_beach_case(dir.string() + "/", b);
}

constexpr int repeats = 3;

// The least CPU and wall times of the runs (a failed run marks the case).
void keep_least(Timing& best, const Timing& t) {
  if (best.status == -1) {
    best = t;
    return;
  }
  best.cpu = std::min(best.cpu, t.cpu);
  best.wall = std::min(best.wall, t.wall);
  if (t.status != 0) best.status = t.status;
}

double largest_relative(const std::vector<float>& a, const std::vector<float>& b) {
  if (a.size() != b.size() || a.empty()) return -1.0;
  double d = 0.0;
  for (std::size_t k = 0; k < a.size(); ++k)
    if (b[k] > 1e-3f) d = std::max(d, std::fabs(static_cast<double>(a[k]) / b[k] - 1.0));
  return d;
}

void print_times(const std::vector<Timing>& best) {
  for (const Timing& t : best) std::printf("  %.2f s (%.2f s)%s", t.cpu, t.wall, t.status == 0 ? "" : " FAILED");
}

// A case's wave-model time against the same case at rest, program by
// program: the ratios of the CPU and of the wall times, and, given the time
// of a march that solves every column, whether the case jumps.
void print_ratios(const std::vector<Timing>& wave, const std::vector<Timing>& at_rest,
                  const std::vector<Timing>* every_column) {
  for (std::size_t p = 0; p < wave.size(); ++p) {
    const double cpu = wave[p].cpu / at_rest[p].cpu, wall = wave[p].wall / at_rest[p].wall;
    std::printf("\n  %s%.2f times the time at rest (wall %.2f)",
                wave.size() > 1 ? ("program " + std::to_string(p + 1) + ": ").c_str() : "", cpu, wall);
    if (!every_column) continue;
    const double place = std::log(cpu) / std::log((*every_column)[p].cpu / at_rest[p].cpu);
    std::printf(", %.2f of the way to every column: %s", place,
                place < 0.5 ? "jumps" : place > 0.95 ? "does not jump" : "jumps in part");
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> programs;
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    if (arg == "--threads" && k + 1 < argc) {
      threads = std::max(1, std::atoi(argv[++k]));
      continue;
    }
    programs.push_back(fs::absolute(arg).string());
  }
  if (programs.empty()) {
    std::fprintf(stderr, "usage: %s [--threads N] QEL [OTHER_QEL...] [REFERENCE_QEL]\n", argv[0]);
    return 2;
  }
  const fs::path base = fs::temp_directory_path() / ("qel_bench_jumps_" + std::to_string(getpid()));
  std::printf("%d thread%s; CPU seconds of each run (wall seconds in brackets)%s\n", threads, threads > 1 ? "s" : "",
              programs.size() > 1 ? "; the programs in turn, the reference last" : "");
  std::printf("Deep grid: the CPU time of a case placed from that at rest (0) to that of the march of every column\n"
              "(1) on a logarithmic scale: below 0.5 the march jumps, above 0.95 it does not, between it jumps in part.\n");
  std::vector<Timing> rest, every;
  for (const Deep& c : {Deep{"at rest", 0.0f, 0.0f, Field::uniform},
                        Deep{"0 and -0.02 m/s along x in turn from column to column (every column solved)", -0.02f,
                             0.0f, Field::alternate},
                        Deep{"uniform -0.5 m/s along x", -0.5f, 0.0f, Field::uniform},
                        Deep{"0.02 m/s across the waves", 0.0f, 0.02f, Field::uniform},
                        Deep{"0.5 m/s across the waves", 0.0f, 0.5f, Field::uniform},
                        Deep{"0 to -0.5 m/s along x from column 1 to column 200", -0.5f, 0.0f, Field::ramp}}) {
    std::printf("\nDeep grid 200 x 64, %s:", c.what);
    std::vector<std::vector<float>> h(programs.size());
    std::vector<Timing> best(programs.size());
    for (int repeat = 0; repeat < repeats; ++repeat)
      for (std::size_t p = 0; p < programs.size(); ++p) {
        const fs::path dir = base / ("deep" + std::to_string(p));
        deep_case(dir, c);
        keep_least(best[p], run(programs[p], "case.sim", dir));
        h[p] = heights(dir / "spectra_out.h5");
        fs::remove_all(dir);
      }
    print_times(best);
    if (rest.empty()) {
      rest = best;
    } else if (every.empty()) {
      every = best;
      print_ratios(best, rest, nullptr);
    } else {
      print_ratios(best, rest, &every);
    }
    for (std::size_t p = 0; p + 1 < h.size(); ++p)
      std::printf("\n  largest difference of the heights of program %zu from the reference: %.2f %%", p + 1,
                  100.0 * largest_relative(h[p], h.back()));
    std::printf("\n");
  }

  // The bay: the flow alone does not depend on the rule (the first program
  // only); the wave model's time is the coupled run's less the flow's.
  std::vector<Timing> bay[3];
  const char* names[3] = {"flow alone", "flow and waves at rest", "flow and waves on the flow's currents"};
  for (Bay kind : {Bay::flow_alone, Bay::waves_at_rest, Bay::waves_on_currents}) {
    const int k = static_cast<int>(kind);
    std::printf("\nCoupled tidal bay, first 3 h, %s:", names[k]);
    const std::size_t count = kind == Bay::flow_alone ? 1 : programs.size();
    bay[k].resize(count);
    for (int repeat = 0; repeat < repeats; ++repeat)
      for (std::size_t p = 0; p < count; ++p) {
        const fs::path dir = base / ("bay" + std::to_string(p));
        bay_case(dir, kind);
        keep_least(bay[k][p], run(programs[p], "bay.qelcards", dir));
        fs::remove_all(dir);
      }
    print_times(bay[k]);
    if (kind == Bay::flow_alone) {
      std::printf("\n");
      continue;
    }
    std::printf("\n  the wave model's share:");
    std::vector<Timing> share = bay[k];
    for (Timing& t : share) {
      t.cpu -= bay[0][0].cpu;
      t.wall -= bay[0][0].wall;
    }
    print_times(share);
    bay[k] = share;
    if (kind == Bay::waves_on_currents) print_ratios(bay[k], bay[static_cast<int>(Bay::waves_at_rest)], nullptr);
    std::printf("\n");
  }
  std::error_code ec;
  fs::remove_all(base, ec);
  return 0;
}
