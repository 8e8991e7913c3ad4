// struct_print.cpp - the hydraulic-structures lines of the settings summary:
// whether structures are on and how many tide gates, weirs and culverts the
// card file gave, on the console and then in the diagnostic file. Rubble
// mounds are not counted here.
#include <string>
#include <vector>

#include "STRUCT_DATA.h"
#include "base/messages.h"
#include "base/text_format.h"
#include "structures/structures.h"

void STRUCT_PRINT() {
  using namespace STRUCT_DATA;
  using qel::text::wide::fmt_i;
  std::vector<std::string> lines;
  if (ntg + nwr + ncv < 1) {
    lines.push_back("  Structures                    OFF");
  } else {
    lines.push_back("  Structures                    ON");
    // Counts in two columns; a larger count widens its field.
    if (ntg > 0) lines.push_back("    Number of Tidal Gates: " + fmt_i(ntg, 2));
    if (nwr > 0) lines.push_back("    Number of Weirs: " + fmt_i(nwr, 2));
    if (ncv > 0) lines.push_back("    Number of Culverts: " + fmt_i(ncv, 2));
  }
  qel::write_summary(lines);
}
