// appended_files.h - the output files a continued run appends to.
//
// A run started from a hot-start file appends to the files of the run that
// wrote it, and each dataset and series there takes only the times it does
// not hold yet. A file that holds times after the run's start time (an
// earlier run that went on, continued again from an earlier hot start) keeps
// the earlier run's values up to its last time: the run says so at its
// set-up, and at its end once more for the files it added nothing to.
#pragma once

#include <string>

namespace qel {

// Forgets the files of an earlier set-up.
void forget_appended_files();
// A file this run appends to and the last time (h) it held when the run
// found it (a file holding no time yet is not noted).
void note_appended_file(const std::string& file, double last_time);
// A step or record of this run reached `file`.
void note_output_received(const std::string& file);
// Once the start time is set: the files that hold later times.
void warn_of_files_ahead_of_the_start();
// At the end of the run: those of them that received nothing.
void warn_of_files_left_as_they_were();

}  // namespace qel
