// output.h - solution output: defaults and cards, the output files, the
// per-step output pass with its schedule, and the output summary.
#pragma once

#include <string_view>

// Defaults of every output setting; registers the output card words.
void OUTPUT_DEFAULT();
// The output module's card routine.
void OUTPUT_CARDS(std::string_view card, bool& found);
// Redefines time list n (1 to 4) from the ranges on the current card line.
void TIME_LIST_CARD(int n);
// Sets output group `group`'s time list from its list card (0, none, or a
// list number 1 to 4; any other value is fatal, naming the card). The
// salinity and meteorological card readers, which read their groups' list
// cards, call it too.
void OUTPUT_LIST_CARD(std::string_view card, int group);

// Names the output files, resolves the groups' time lists and the dataset
// switches, deletes earlier files of a cold start, writes the cell areas.
void OUTPUT_FILES_INIT();
// Completes the observation groups and writes the headers of their files
// (a cold start's, with their first records).
void OBS_CELL_FILES();
// Completes the save-point groups, writes the index and the data-file
// headers of a cold start, and moves every point to the active cell nearest
// to it.
void SAVE_POINT_FILES();
// A run continued from an initial-condition file takes up the observation
// and save-point files of the earlier run (their last records, a further
// header, the files it lacks) once the file's restart state is read: a
// state that does not fit the run stops it with every file as it was.
void OBS_CELL_CONTINUE_FILES();
void SAVE_POINT_CONTINUE_FILES();
void OUTPUT_PRINT();

// The output pass of one model time.
void OUTPUT_STEP();
// True when output group `group` is on and its next listed time is the model
// time; then timehrs and timesec are moved onto the listed time.
bool OUTPUT_TIME_DUE(int group);
// Writes the progress line of a pass once (the flag says it is written).
void OUTPUT_PROGRESS(bool& written, float time);

namespace qel {
// The step (s) that reached the start time: that of the run a continued run
// continues (a step changed on the cards does not move the times due at the
// start step), else the step.
float step_to_the_start();
// The model time (s) of the step before the present one: a step back, or at
// the start time the time from which step_to_the_start reached it.
double previous_step_time();
}  // namespace qel

// Closes the output files that stay open during the run (the Tecplot history).
void CLOSE_OUTPUT_FILES();

// One time step of every due group's datasets into its XMDF file.
void WRITE_GLOBAL_XMDF(bool& written);
