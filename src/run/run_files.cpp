// run_files.cpp - the program's entry and the first minutes of every run.
//
// MAIN__ prepares the floating-point environment and the parallel run-time,
// fills the version record, lets GET_RUN_FILES decide which files the run
// uses and which of the four run modes applies, writes the banner, and then
// runs the spectral wave model alone (run mode 1) or hands over to the flow
// run. Run modes: 1 wave model alone, 2 flow model alone, 3 flow with the
// wave model run inline, 4 flow with wave fields read from datasets.
#include "run/run_files.h"

#include <cmath>
#include <cstdio>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "HOTSTART_DATA.h"
#include "RUN_DATA.h"
#include "STEER_DATA.h"
#include "coupling/steering.h"
#include "base/card_values.h"
#include "run/flow_run.h"
#include "base/messages.h"
#include "base/platform.h"
#include "base/strings.h"
#include "base/text_format.h"
#include "base/text_list.h"
#include "base/time_lib.h"
#include "run/step_team.h"
#include "solver/factor_reuse.h"
#include "solver/wavefront.h"
#include "wave/march/column_solvers.h"
#include "wave/wave_model.h"

namespace {

using qel::console_write_line;
using qel::text::free_line;

// Version record of this build.
constexpr float version_number = 1.0f;
constexpr int version_revision = 1;
constexpr bool version_release = false;
constexpr const char* version_date = "12/13/2026";

// Card words are offered to the steering reader from at most this many
// non-blank lines of the card file.
constexpr int prescan_max_words = 1000;

// The console-only stop of the run-file checks: nothing has been written to
// the diagnostic file yet.
[[noreturn]] void run_file_stop(const std::string& line) {
  qel::console_stop({free_line({line}), free_line({"Press any key to continue."})});
}

[[noreturn]] void run_file_stop(const std::string& line1, const std::string& line2, const std::string& line3) {
  qel::console_stop(
      {free_line({line1}), free_line({line2}), free_line({line3}), free_line({"Press any key to continue."})});
}

// The console line that holds the answer to a prompt. A free-form read goes
// on past blank lines until it meets a value, so blank lines are passed over.
// False when the console input ends first.
bool answer_line(std::string& line) {
  while (qel::console_read_line(line)) {
    if (line.find_first_not_of(" \t") != std::string::npos) return true;
  }
  line.clear();
  return false;
}

// Reads the answer to a prompt as one free-form value of up to 200
// characters: it ends at the first blank or comma unless quoted. Slashes are
// kept, since they separate the directories of a path here. Empty when the
// console input has ended.
std::string prompt_answer() {
  std::string line;
  // Without an answer there is no file to look for: say so, rather than
  // report a file with an empty name.
  if (!answer_line(line)) run_file_stop("ERROR: Could not read the answer: the console input has ended");
  std::string value;
  qel::text::ListCursor cursor(line);
  cursor.read_path(value);
  if (value.size() > 200) value.resize(200);
  return value;
}

// A number answered at a prompt. The run cannot go on without it: an answer
// that is no number, or the end of the console input, ends the run.
template <class T>
T prompt_number() {
  std::string line;
  if (!answer_line(line)) DIAG_ERROR("Could not read the answer: the console input has ended");
  T value = 0;
  if (qel::text::read_list(line, value) == qel::text::ListStatus::unreadable) {
    DIAG_ERROR("Could not read the answer: ", line);
  }
  return value;
}

int prompt_integer() { return prompt_number<int>(); }
float prompt_real() { return prompt_number<float>(); }

void prompt(std::initializer_list<const char*> lines) {
  for (const char* line : lines) console_write_line(free_line({line}));
}

// Offers the first word of each non-blank line of the card file to the
// steering card reader, which may step back and read the whole line.
void prescan_card_file(const std::string& name) {
  qel::text::LineFile& file = qel::card_unit();
  if (!file.open(name)) run_file_stop("ERROR: " + name + " does not exist");
  int words = 0;
  std::string record;
  while (words < prescan_max_words && file.read(record)) {
    std::string word;
    const auto status = qel::text::read_list(record, word);
    if (status == qel::text::ListStatus::unreadable) break;
    if (status == qel::text::ListStatus::end_of_file) continue;  // a blank line
    ++words;
    READ_STEERING_CARD(qel::card_word(word));
  }
  file.close();
}

// A card file named on the command line or at a prompt.
void take_card_file(const std::string& name, const std::string& directory, const std::string& stem) {
  if (!qel::file_exists(name)) run_file_stop("ERROR: " + name + " does not exist");
  RUN_DATA::card_file = stem + ".qelcards";
  RUN_DATA::flow_path = directory;
  RUN_DATA::flow_name = stem;
  STEER_DATA::flow_on = true;
  prescan_card_file(name);
}

// A wave simulation file named on the command line or at a prompt.
void take_sim_file(const std::string& name, const std::string& directory, const std::string& stem) {
  if (!qel::file_exists(name)) run_file_stop("ERROR: " + name + " does not exist");
  STEER_DATA::wave_sim_file = stem + ".sim";
  STEER_DATA::wave_path = directory;
  STEER_DATA::wave_name = stem;
  STEER_DATA::wave_on = true;
  STEER_DATA::run_mode = 3;
}

// A flow run file of the preset-output kind names no card file, and the
// flow model is set up by nothing else: with no output times it would run
// and write nothing. The run stops before any file is written.
void take_flow_run_file(const std::string& name, const std::string&, const std::string&) {
  if (!qel::file_exists(name)) run_file_stop("ERROR: " + name + " does not exist");
  qel::console_stop({free_line({"ERROR: The flow run file " + name + " names no card file"}),
                     free_line({"  Start the flow run with its card file (.qelcards)"}),
                     free_line({"Press any key to continue."})});
}

// One run file, told apart by its extension (compared exactly).
void take_run_file(const std::string& name) {
  std::string directory, stem, extension;
  SPLIT_PATH(name, directory, stem, extension);
  if (extension == "qelcards") {
    take_card_file(name, directory, stem);
  } else if (extension == "sim") {
    take_sim_file(name, directory, stem);
  } else if (extension == "flp") {
    take_flow_run_file(name, directory, stem);
  } else {
    run_file_stop("File not found: " + name);
  }
}

// The model a run file belongs to: 1 flow (card file or flow run file),
// 2 wave (simulation file), 0 neither.
int run_file_model(const std::string& name) {
  std::string directory, stem, extension;
  SPLIT_PATH(name, directory, stem, extension);
  if (extension == "qelcards" || extension == "flp") return 1;
  if (extension == "sim") return 2;
  return 0;
}

// "0" or "none" at a prompt for the second run file means no second model.
bool answer_is_none(const std::string& answer) {
  return (!answer.empty() && answer[0] == '0') || answer.substr(0, 4) == "none";
}

int clamp(int value, int low, int high) { return value < low ? low : (value > high ? high : value); }

std::string join_trimmed(const std::string& a, const std::string& b) { return std::string(qel::trim_right(a)) + b; }

}  // namespace

void GET_RUN_FILES(const std::vector<std::string>& args) {
  const int n = static_cast<int>(args.size());

  // 1. The file names.
  if (n == 0) {
    prompt({"Type name of QEL-Flow Card File or ", "QEL-Wave Sim File and Press <RETURN>"});
    take_run_file(prompt_answer());
  } else {
    // Two files of one model would replace the first one's names while its
    // card pre-scan stayed in force: refuse the pair.
    if (n >= 2 && run_file_model(args[0]) != 0 && run_file_model(args[0]) == run_file_model(args[1])) {
      run_file_stop(run_file_model(args[0]) == 1 ? "ERROR: Two QEL-Flow run files were given:"
                                                  : "ERROR: Two QEL-Wave simulation files were given:",
                    args[0], args[1]);
    }
    take_run_file(args[0]);
    if (n >= 2) take_run_file(args[1]);
  }

  // 2. Completing the pair at the prompts.
  if (n == 0) {
    if (STEER_DATA::flow_on && !STEER_DATA::wave_on) {
      prompt({"Type name of QEL-Wave Sim File", "or type 0 for none and Press <RETURN>"});
      const std::string answer = prompt_answer();
      if (!answer_is_none(answer)) {
        std::string directory, stem, extension;
        SPLIT_PATH(answer, directory, stem, extension);
        take_sim_file(answer, directory, stem);
      }
    } else if (STEER_DATA::wave_on && !STEER_DATA::flow_on) {
      prompt({"Type name of QEL-Flow Card File", "or type 0 for none and Press <RETURN>"});
      const std::string answer = prompt_answer();
      if (!answer_is_none(answer)) {
        std::string directory, stem, extension;
        SPLIT_PATH(answer, directory, stem, extension);
        take_card_file(answer, directory, stem);
      }
    }
  }

  // 3. Run mode.
  if (n <= 1) {
    if (STEER_DATA::wave_on && !STEER_DATA::flow_on) {
      STEER_DATA::run_mode = 1;
      RUN_DATA::flow_name = STEER_DATA::wave_name;
    } else if (STEER_DATA::flow_on && !STEER_DATA::wave_on) {
      STEER_DATA::run_mode = 2;
    }
  } else if (STEER_DATA::flow_on && STEER_DATA::wave_on) {
    STEER_DATA::run_mode = 3;
  }

  if (STEER_DATA::run_mode != 2) {
    // 4. Steering interval (hours on the command line and at the prompt).
    if (n >= 3) {
      float hours = 0.0f;
      if (qel::text::read_list(args[2], hours) != qel::text::ListStatus::ok) {
        run_file_stop("Could not read the steering interval: " + args[2]);
      }
      if (!(hours > 0.0f)) run_file_stop("The steering interval must be above zero: " + args[2]);
      STEER_DATA::steer_interval = 3600.0f * hours;
      STEER_DATA::steer_interval_given = "command line";
    }
    if (STEER_DATA::run_mode == 3 && STEER_DATA::steer_interval < 0.0f) {
      if (n == 0) {
        prompt({"Type the steering interval", "in hours and Press <RETURN>"});
        const float hours = prompt_real();
        if (!(hours > 0.0f)) {
          char answer[32];
          std::snprintf(answer, sizeof answer, "%g", static_cast<double>(hours));
          run_file_stop(std::string("The steering interval must be above zero: ") + answer);
        }
        STEER_DATA::steer_interval = 3600.0f * hours;
        STEER_DATA::steer_interval_given = "prompt";
      } else {
        STEER_DATA::steer_interval = 10800.0f;
        STEER_DATA::steer_interval_given = "default";
      }
    }

    // 5. Transfer methods from the command line, stored as given.
    int* methods[3] = {&STEER_DATA::wse_method, &STEER_DATA::vel_method, &STEER_DATA::bed_method};
    for (int k = 0; k < 3; ++k) {
      if (n >= 4 + k && qel::text::read_list(args[3 + k], *methods[k]) != qel::text::ListStatus::ok) {
        run_file_stop("Could not read the transfer method: " + args[3 + k]);
      }
    }

    // 6. Transfer methods at the prompts, clamped to their ranges.
    if (STEER_DATA::run_mode == 3 && n == 0) {
      prompt({"Select the method for estimating the wave ", "water levels from below and Press <RETURN>",
              "  0 - wse(wave_time,wave_grid)=0.0", "  1 - wse(wave_time,wave_grid)=wse(flow_time,flow_grid)",
              "  2 - wse(wave_time,wave_grid)=tide(wave_time,flow_grid)",
              "  3 - wse(wave_time,wave_grid)=wse(flow_time,flow_grid) ", "        +tide(wave_time)-tide(flow_time)"});
      STEER_DATA::wse_method = clamp(prompt_integer(), 0, 3);
      prompt({"Select the method for estimating the wave ", "current velocities from below and Press <RETURN>",
              "  0 - vel(wave_time,wave_grid)=0.0", "  1 - vel(wave_time,wave_grid)=vel(flow_time,flow_grid)"});
      STEER_DATA::vel_method = clamp(prompt_integer(), 0, 1);
      prompt({"Select the method for estimating the wave ", "bed elevations from below and Press <RETURN>",
              "  0 - zb(wave_grid)=zb(wave_grid)", "  1 - zb(wave_time,wave_grid)=zb(flow_time,flow_grid)"});
      STEER_DATA::bed_method = clamp(prompt_integer(), 0, 1);
    }
  }

  // 7. Derived names.
  if (qel::trim_right(STEER_DATA::wave_path).empty() && !qel::trim_right(RUN_DATA::flow_path).empty()) {
    STEER_DATA::wave_path = RUN_DATA::flow_path;
  }
  RUN_DATA::diag_unit.close();
  if (STEER_DATA::flow_on && !qel::trim_right(RUN_DATA::flow_path).empty()) {
    RUN_DATA::diag_file = join_trimmed(RUN_DATA::flow_path, "QEL_DIAG.txt");
  } else if (STEER_DATA::wave_on && !qel::trim_right(STEER_DATA::wave_path).empty()) {
    RUN_DATA::diag_file = join_trimmed(STEER_DATA::wave_path, "QEL_DIAG.txt");
  } else {
    RUN_DATA::diag_file = "QEL_DIAG.txt";
  }
  if (STEER_DATA::run_mode == 1) return;
  const std::string stem = join_trimmed(RUN_DATA::flow_path, std::string(qel::trim_right(RUN_DATA::flow_name)));
  RUN_DATA::card_file = join_trimmed(RUN_DATA::flow_path, RUN_DATA::card_file);
  GRID_DATA::grid_file = stem + "_grid.h5";
  RUN_DATA::params_file = stem + "_mp.h5";
  GRID_DATA::tel_file = stem + ".tel";
}

void WRITE_BANNER() {
  using qel::text::fmt_f;
  using qel::text::fmt_i;
  const std::string stars = " " + std::string(58, '*');
  const std::string name = "Kelvara";
  const int left = (56 - static_cast<int>(name.size())) / 2;
  const std::string centred = std::string(left, ' ') + name + std::string(56 - left - name.size(), ' ');
  const std::vector<std::string> lines = {
      "",
      stars,
      centred,
      "           QEL2D, Version " + fmt_f(RUN_DATA::ver_number, 5, 2) + "." + fmt_i(RUN_DATA::ver_revision, 2, 2) +
          " " + (RUN_DATA::ver_release ? "RELEASE" : "BETA"),
      "               Last updated - " + qel::text::fmt_a(RUN_DATA::ver_date, 10),
      "",
      stars,
      ""};
  for (const auto& line : lines) console_write_line(line);
  // Every run begins a new diagnostic file with the banner.
  RUN_DATA::diag_unit.open(RUN_DATA::diag_file, qel::TextUnit::Mode::Write);
  for (const auto& line : lines) RUN_DATA::diag_unit.write_line(line);
  RUN_DATA::diag_unit.close();
}

namespace {

// The current date and time as "  yyyy-mm-dd hh:mm:ss".
std::string now_text(qel::DateTime& now) {
  now = qel::local_date_time();
  std::string text(21, ' ');
  time_cal2str(text, now.year, now.month, now.day, now.hour, now.minute, now.second);
  return text;
}

void write_report(const std::vector<std::string>& lines) {
  const bool was_open = RUN_DATA::diag_unit.is_open();
  for (const auto& line : lines) console_write_line(line);
  if (!was_open) RUN_DATA::diag_unit.open(RUN_DATA::diag_file, qel::TextUnit::Mode::Append);
  for (const auto& line : lines) RUN_DATA::diag_unit.write_line(line);
  if (!was_open) RUN_DATA::diag_unit.close();
}

}  // namespace

void WRITE_START_REPORT() {
  RUN_DATA::cpu_start = time_cpu();
  qel::DateTime now;
  const std::string date = now_text(now);
  RUN_DATA::clock_start = time_datetime2sec(now);
  write_report({"", std::string(25, '*'), "  START OF SIMULATION ", "  " + std::string(qel::trim_right(date)),
                std::string(25, '*')});
}

void WRITE_END_REPORT() {
  qel::DateTime now;
  const std::string date = now_text(now);
  const double clock_seconds = time_datetime2sec(now) - RUN_DATA::clock_start;
  const double cpu_seconds = time_cpu() - RUN_DATA::cpu_start;
  std::string clock_text(40, ' '), cpu_text(40, ' ');
  time_sec2str(clock_seconds, clock_text);
  time_sec2str(cpu_seconds, cpu_text);
  std::vector<std::string> lines = {"", std::string(33, '*'), "  END OF SIMULATION ",
                                    "  " + std::string(qel::trim_right(date)),
                                    "  - Clock time: " + std::string(qel::trim_right(clock_text))};
  if (STEER_DATA::flow_on) {
    // Simulated seconds per clock second.
    const float speed = clock_seconds > 0.0 ? static_cast<float>(FLOW_DATA::tstop / clock_seconds) : 0.0f;
    lines.push_back("  - Computational Speed: " + qel::text::wide::fmt_f(speed, 8, 2));
  }
  lines.push_back("  - CPU time:   " + std::string(qel::trim_right(cpu_text)));
  lines.push_back(std::string(33, '*'));
  write_report(lines);
}

namespace {

// The diagnostic team threshold (QEL_TEAM_MIN_CELLS, read by parallel_start)
// also lowers the wavefront sweeps' and the wave column solves' thresholds,
// and every sweep that may run in parallel then does: a test on a small grid
// runs every loop that can run on the team. Without it every threshold takes
// its default again: a run does not inherit the setting of an earlier run
// in the same process.
void apply_team_threshold() {
  const int n = qel::team_min_override;
  const bool set = n >= 0;
  qel::solver::wavefront_min_rows = set ? n : qel::team_min_cells_default;
  qel::solver::wavefront_always_parallel = set;
  qel::wave::gsr_parallel_unknowns = set ? n : qel::wave::gsr_parallel_unknowns_default;
  qel::wave::column_share_min_work = set ? n : qel::wave::column_share_min_work_default;
}

}  // namespace

void START_RUN_THREADS() {
  qel::parallel_start();
  apply_team_threshold();
  // The teams chosen by timing belong to the work of one run.
  qel::run::step_team_forget();
  qel::solver::forget_team_choices();
  qel::wave::gsr_choice.forget();
  qel::wave::column_choice.forget();
}

int MAIN__(const std::vector<std::string>& args) {
  qel::enable_ftz_daz();
  START_RUN_THREADS();

  RUN_DATA::ver_number = version_number;
  RUN_DATA::ver_revision = version_revision;
  RUN_DATA::ver_release = version_release;
  RUN_DATA::ver_date = version_date;

  RUN_DATA::run_args = args;
  STEERING_DEFAULTS();
  GET_RUN_FILES(args);
  WRITE_BANNER();
  if (!qel::team_setting_warning.empty()) DIAG_WARNING(qel::team_setting_warning);

  if (STEER_DATA::run_mode == 1) {
    WRITE_START_REPORT();
    STEER_DATA::steer_interval = 3.0f;
    FLOW_DATA::timesec = 0.0f;
    HOTSTART_DATA::cold_start = true;
    // The wave model's writers find the diagnostic file open for the whole run.
    RUN_DATA::diag_unit.open(RUN_DATA::diag_file, qel::TextUnit::Mode::Append);
    WAVE_MODEL();
    RUN_DATA::diag_unit.close();
    WRITE_END_REPORT();
  } else {
    RUN_FLOW_MODEL();
  }
  return 0;
}
