// wave_io.h - where the wave model's lines go, and its fatal stops.
//
// The wave model reports on the console. In a coupled run (run mode 3) the
// lines that the model names for the log also go to the diagnostic file,
// opened for each line when no caller holds it open; a wave-only run writes
// them on the console alone. A fatal input error writes its block of lines
// (on the console, and in the diagnostic file whenever it is open, and
// always in a coupled run) and ends the run with exit status 1, without a
// key prompt.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "base/text_lines.h"

namespace qel::wave {

// True in a coupled run with the wave model inline (run mode 3).
bool coupled();

// One line on the console.
void screen(std::string_view line);
// One line on the console and, in a coupled run, in the diagnostic file.
void screen_log(std::string_view line);
// One line in the diagnostic file, in a coupled run only.
void log_line(std::string_view line);

// The lines of both kinds are held back from hold_lines until
// release_lines, which writes them in their order or drops them (a march
// solved again writes only its own).
void hold_lines();
void release_lines(bool write);

// Several lines, each as above.
void screen(std::initializer_list<std::string_view> lines);
void screen_log(std::initializer_list<std::string_view> lines);

// The fatal stop of an input error.
[[noreturn]] void stop(const std::vector<std::string>& lines);

// "QEL-Wave input error: <what>" with the file and, when known, its line.
[[noreturn]] void stop_input(std::string_view what, std::string_view file, int line = 0);
// The same for a record file positioned at the line last read.
[[noreturn]] void stop_input(std::string_view what, const qel::text::LineFile& file);

}  // namespace qel::wave
