// run_files.h - the program's entry, the run files and modes, the banner and
// the start and end reports.
#pragma once

#include <string>
#include <vector>

// The program: floating-point environment, version record, run files,
// banner, then the wave model alone (run mode 1) or the flow run. Returns the
// process exit status.
int MAIN__(const std::vector<std::string>& args);
// The thread set-up of a run: one thread until a card sets more, the team
// thresholds from the environment's diagnostic setting (or their defaults),
// and every team chosen by timing forgotten.
void START_RUN_THREADS();

// Works out the run files from the command-line arguments (or, without
// arguments, from console prompts), the run mode, the steering interval, the
// transfer methods and the derived file names.
void GET_RUN_FILES(const std::vector<std::string>& args);

void WRITE_BANNER();
void WRITE_START_REPORT();
void WRITE_END_REPORT();
