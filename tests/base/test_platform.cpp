// Platform layer: console reads at end of input, floating-point environment,
// thread counts and file operations.
#include <gtest/gtest.h>
#include <cstdlib>
#include "RUN_DATA.h"
#include "base/messages.h"
#include <omp.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "support/run_helpers.h"

TEST(Platform, ConsoleReadReturnsAtEndOfInput) {
  qel::ConsoleCapture console("first line\nsecond");
  std::string line;
  ASSERT_TRUE(qel::console_read_line(line));
  EXPECT_EQ(line, "first line");
  ASSERT_TRUE(qel::console_read_line(line));
  EXPECT_EQ(line, "second");
  EXPECT_FALSE(qel::console_read_line(line));
  EXPECT_FALSE(qel::console_read_line(line));
}

TEST(Platform, FlushToZeroTurnsDenormalsIntoZero) {
  qel::enable_ftz_daz();
  volatile float tiny = FLT_MIN;
  volatile float half = 0.5f;
  const float product = tiny * half;  // a denormal without flush-to-zero
  EXPECT_EQ(product, 0.0f);
}

TEST(Platform, ThreadCountIsClampedToTheRuntimeMaximum) {
  const int max_threads = qel::parallel_max_threads();
  EXPECT_GE(max_threads, 1);
  EXPECT_EQ(qel::clamp_thread_count(0), 1);
  EXPECT_EQ(qel::clamp_thread_count(-3), 1);
  EXPECT_EQ(qel::clamp_thread_count(max_threads + 10), max_threads);
  qel::set_thread_count(1);
  EXPECT_EQ(qel::thread_count(), 1);
}

TEST(Platform, FileExistsCopyAndDelete) {
  qel::test::TempDir dir;
  dir.write("a.txt", "abc\n");
  EXPECT_TRUE(qel::file_exists(dir.file("a.txt")));
  EXPECT_FALSE(qel::file_exists(dir.file("b.txt")));
  EXPECT_FALSE(qel::file_exists(dir.dir()));  // a directory is not a file
  ASSERT_TRUE(qel::copy_file(dir.file("a.txt"), dir.file("b.txt")));
  dir.write("a.txt", "changed\n");
  ASSERT_TRUE(qel::copy_file(dir.file("a.txt"), dir.file("b.txt")));  // overwrites
  EXPECT_EQ(qel::test::read_file(dir.file("b.txt")), "changed\n");
  EXPECT_TRUE(qel::delete_file(dir.file("b.txt")));
  EXPECT_FALSE(qel::delete_file(dir.file("b.txt")));
  EXPECT_FALSE(qel::copy_file(dir.file("missing"), dir.file("c.txt")));
}

TEST(Platform, ClocksAdvanceAndDateIsPlausible) {
  const double c0 = qel::cpu_seconds();
  volatile double s = 0;
  for (int i = 0; i < 2000000; ++i) s = s + std::sqrt(static_cast<double>(i));
  EXPECT_GT(qel::cpu_seconds(), c0);
  const auto now = qel::local_date_time();
  EXPECT_GE(now.year, 2020);
  EXPECT_TRUE(now.month >= 1 && now.month <= 12);
  EXPECT_TRUE(now.millisecond >= 0 && now.millisecond < 1000);
  EXPECT_GT(qel::clock_rate(), 0);
}

// Four threads work through a loop; one of them meets a fatal error.
void fatal_in_worker(const std::string& diag) {
  qel::set_stop_hook(nullptr);
  RUN_DATA::diag_file = diag;
  omp_set_num_threads(4);
  double sums[4] = {0, 0, 0, 0};
#pragma omp parallel for schedule(static)
  for (int i = 1; i <= 4000; ++i) {
    if (i == 3001) DIAG_ERROR("Stopped in a worker thread", "  cell 3001");
    for (int k = 0; k < 20000; ++k) sums[omp_get_thread_num() % 4] += 1.0;
  }
}

TEST(PlatformDeathTest, FatalStopFromInsideAParallelLoop) {
  // A fatal message from a worker thread while the others still run ends the
  // process with status 1, its lines written and the diagnostic file closed.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child process runs this test again from its start: it finds the
  // parent's file name in the environment it inherits.
  qel::test::TempDir dir;
  if (!std::getenv("QEL_TEST_FATAL_DIAG")) ::setenv("QEL_TEST_FATAL_DIAG", dir.file("QEL_DIAG.txt").c_str(), 1);
  const std::string diag = std::getenv("QEL_TEST_FATAL_DIAG");
  EXPECT_EXIT(fatal_in_worker(diag), ::testing::ExitedWithCode(1), "");
  EXPECT_NE(qel::test::read_file(diag).find("ERROR: Stopped in a worker thread\n  cell 3001\n"), std::string::npos);
  ::unsetenv("QEL_TEST_FATAL_DIAG");
}

// A routine that keeps work storage between calls, called by one thread of a
// running team: the run stops with a message naming it (debug builds check
// the gradient evaluators, the gradient-coefficient routines and the
// solvers' chunked sums this way).
void serial_routine_in_a_team(const std::string& diag) {
  qel::set_stop_hook(nullptr);
  RUN_DATA::diag_file = diag;
#pragma omp parallel num_threads(2)
  {
#pragma omp master
    qel::require_serial("DER_GRAD_EVAL");
  }
}

TEST(PlatformDeathTest, SerialRoutineCalledInsideAParallelRegionStops) {
  // Outside a region, and in a region that runs on one thread, it returns.
  qel::require_serial("DER_GRAD_EVAL");
#pragma omp parallel if (false)
  qel::require_serial("DER_GRAD_EVAL");

  GTEST_FLAG_SET(death_test_style, "threadsafe");
  qel::test::TempDir dir;
  if (!std::getenv("QEL_TEST_SERIAL_DIAG")) ::setenv("QEL_TEST_SERIAL_DIAG", dir.file("QEL_DIAG.txt").c_str(), 1);
  const std::string diag = std::getenv("QEL_TEST_SERIAL_DIAG");
  EXPECT_EXIT(serial_routine_in_a_team(diag), ::testing::ExitedWithCode(1), "");
  EXPECT_NE(qel::test::read_file(diag).find(
                "ERROR: Internal error: DER_GRAD_EVAL called inside a parallel region\n"
                "  It keeps work storage between calls and must be called from serial code\n"),
            std::string::npos);
  ::unsetenv("QEL_TEST_SERIAL_DIAG");
}
