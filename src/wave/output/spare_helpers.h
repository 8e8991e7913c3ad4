// spare_helpers.h - small path, console and timing helpers of the wave model
// that no run uses. Paths here are Windows paths: the directory separator is
// the backslash.
#pragma once

#include <string>
#include <string_view>

// True when a file of that name exists.
bool FILE_EXISTS(std::string_view name);
// The directory of a path up to and including its last backslash; empty
// without a backslash.
std::string PATH_DIRECTORY(std::string_view path);
// The file name after the last backslash (trailing blanks dropped); without a
// backslash the path without its leading blanks and tabs.
std::string PATH_FILE_NAME(std::string_view path);
// head without its trailing blanks followed by name without its leading
// blanks, cut at 180 characters; a head that fills 180 characters is the
// whole result.
void PATH_JOIN(std::string_view head, std::string& name);
// " Press <RETURN> to continue..." on the console; no wait.
void PAUSE_PROMPT();
// The time between t0 and t1 (s) on the console in hours, minutes and seconds.
void WRITE_CPU_TIME(float t0, float t1);
