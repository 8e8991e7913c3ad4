// Test entry: a stop of the run (a fatal message) throws qel::RunStopped in
// tests instead of ending the test process, so tests can observe it.
#include <gtest/gtest.h>

#include "base/platform.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  qel::set_stop_hook([](int status) { throw qel::RunStopped{status}; });
  return RUN_ALL_TESTS();
}
