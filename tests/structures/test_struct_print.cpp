// The structures lines of the settings summary, byte for byte, on the
// console and then the same in the diagnostic file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "STRUCT_DATA.h"
#include "structures/structures.h"
#include "support/run_helpers.h"

TEST(StructPrint, CountsInTwoColumnsAndRubbleMoundsNotCounted) {
  struct Case {
    int ntg, nwr, ncv, nrm;
    const char* text;
  };
  const Case cases[] = {
      {0, 0, 0, 0, "  Structures                    OFF\n"},
      {0, 0, 0, 3, "  Structures                    OFF\n"},  // rubble mounds only
      {2, 0, 1, 0,
       "  Structures                    ON\n    Number of Tidal Gates:  2\n    Number of Culverts:  1\n"},
      {0, 12, 0, 0, "  Structures                    ON\n    Number of Weirs: 12\n"},
      {100, 99, 5, 1,
       "  Structures                    ON\n    Number of Tidal Gates:  100\n    Number of Weirs: 99\n"
       "    Number of Culverts:  5\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    qel::test::DiagFileScope diag;
    qel::ConsoleCapture console;
    STRUCT_DATA::ntg = c.ntg;
    STRUCT_DATA::nwr = c.nwr;
    STRUCT_DATA::ncv = c.ncv;
    STRUCT_DATA::nrm = c.nrm;
    STRUCT_PRINT();
    EXPECT_EQ(console.text(), c.text);
    EXPECT_EQ(diag.text(), c.text);
  }
  STRUCT_DEFAULT();
}
