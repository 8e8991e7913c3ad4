// spare_helpers.cpp - path, console and timing helpers of the wave model
// (see spare_helpers.h).
#include "wave/output/spare_helpers.h"

#include "base/platform.h"
#include "base/text_format.h"

namespace {

// Longest path in characters that PATH_JOIN returns; a longer result is cut without a message.
constexpr std::size_t path_length = 180;

// Drops trailing spaces only, so a tab at the end stays; an all-blank text gives an empty view.
std::string_view trim_right_blanks(std::string_view s) {
  const auto end = s.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : s.substr(0, end + 1);
}

}  // namespace

bool FILE_EXISTS(std::string_view name) { return qel::file_exists(std::string(name)); }

std::string PATH_DIRECTORY(std::string_view path) {
  const auto k = path.rfind('\\');
  return k == std::string_view::npos ? std::string() : std::string(path.substr(0, k + 1));
}

std::string PATH_FILE_NAME(std::string_view path) {
  const auto k = path.rfind('\\');
  std::string_view name;
  if (k != std::string_view::npos) {
    name = path.substr(k + 1);
  } else {
    // Leading blanks go only in this branch: "  a.dat" gives "a.dat", while a blank right after a
    // backslash stays in the name.
    const auto first = path.find_first_not_of(" \t");
    name = first == std::string_view::npos ? std::string_view{} : path.substr(first);
  }
  return std::string(trim_right_blanks(name));
}

void PATH_JOIN(std::string_view head, std::string& name) {
  // The untrimmed length counts here, trailing blanks included.
  if (head.size() >= path_length) {
    name = std::string(head.substr(0, path_length));
    return;
  }
  const auto first = name.find_first_not_of(' ');
  // No separator is added, so head must bring its own final backslash. Building apart from name
  // lets head be a view of name.
  std::string joined(trim_right_blanks(head));
  if (first != std::string::npos) joined += name.substr(first);
  if (joined.size() > path_length) joined.resize(path_length);
  name = joined;
}

void PAUSE_PROMPT() { qel::console_write_line(" Press <RETURN> to continue..."); }

void WRITE_CPU_TIME(float t0, float t1) {
  const float t = t1 - t0;
  // The casts cut toward zero: t = 3725.5 gives h = 1, m = 2 (from 125.5 / 60) and s = 5.5.
  const int h = static_cast<int>(t / 3600.0f);
  const int m = static_cast<int>((t - 3600.0f * static_cast<float>(h)) / 60.0f);
  const float s = t - 3600.0f * static_cast<float>(h) - 60.0f * static_cast<float>(m);
  qel::console_write_line(" CPU-TIME= " + qel::text::fmt_i(h, 4) + "h" + qel::text::fmt_i(m, 2) + "m" +
                          qel::text::fmt_f(s, 10, 7) + "s");
}
