// options.h - the option words of the wave model: the options file in its
// positional or named form, the overrides of "std.dat", the limits, the
// thread count and the parameter echo written before every wave condition.
#pragma once

#include <string_view>
#include <utility>
#include <vector>

namespace qel::wave {

// The 25 option words in their positional order: each name and its tag in
// the named form.
std::vector<std::pair<std::string_view, std::string_view>> option_names_and_tags();

// Every option word at its default; no selected or nest cells.
void set_option_defaults();

// Reads the options file (open in opts_file): every option word from its
// default, then the file. Returns true for the positional form, whose cell
// lists are read later by read_positional_cells.
bool read_options_file();

// The overrides of "std.dat" in the working directory; returns the minimum
// dissipation index it sets (0 without the file).
int read_std_dat();

// The thread count from iproc and isolv; sets the run-time's count outside
// a coupled run.
void settle_thread_count();

// ibk raised to the minimum dissipation index; akap, bf, ark, arkr limited.
void limit_options(int min_ibk);

// The iprp / iview conflicts of the set-up.
void resolve_view_conflicts();

// Positional form: the |kout| selected cells and the nest cells that follow
// the option line.
void read_positional_cells();

// Every selected and nest cell lies on the grid (stops the run otherwise).
void check_option_cells();

// The three groups of option words on the console (and the log when coupled).
void write_parameter_echo();

}  // namespace qel::wave
