// The bounding limiters (Barth-Jespersen, option 5, and LCD, option 7) keep
// the linear reconstruction of every cell within the range of the cell and
// its face neighbours at every one of its faces, on Cartesian, telescoping
// and mesh grids, for a rough field. (Before, simple cells were tested only
// at the faces they own, east and north, and their west and south faces left
// the range.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DER_LIB.h"
#include "GRID_DATA.h"
#include "numerics/der_fixture.h"
#include "numerics/der_grad.h"
#include "support/grid_fixtures.h"
#include "support/mesh_fixtures.h"
#include "support/run_helpers.h"

TEST(LimiterBounds, FaceValuesStayWithinTheNeighboursRange) {
  qel::test::TempDir dir;
  struct Grid {
    std::string name;
    std::function<void()> make;
  };
  const std::vector<Grid> grids = {
      {"Cartesian", [] { qel::test::grid_cart(6, 5, {10, 25, 35, 50, 60, 80}, {10, 20, 35, 45, 60},
                                               std::vector<int>(30, 1), std::vector<float>(30, 1.0f)); }},
      {"two-level telescoping", [] { qel::test::grid_tel_two_level(6, 6, 6, 10.0f); }},
      {"jittered turned mesh", [&] { qel::test::read_mesh(dir, qel::test::mesh_jittered_text(6, 5, 10.0f, 0.2f, 30.0f)); }},
  };
  for (const auto& grid : grids) {
    grid.make();
    for (int option : {5, 7}) {
      SCOPED_TRACE(grid.name + ", limiter option " + std::to_string(option));
      qel::test::der_build(2, option);
      const auto phi = qel::test::rough_field();
      auto gx = qel::test::filled(0.0f), gy = qel::test::filled(0.0f);
      DER_GRAD_EVAL(DER_LIB::der_op_wet, 0, phi, gx, gy);
      ASSERT_FALSE(qel::test::cells_out_of_bounds(phi, gx, gy).empty()) << "the unlimited gradient overshoots";
      DER_LIMIT(phi, option, gx, gy);
      EXPECT_EQ(qel::test::cells_out_of_bounds(phi, gx, gy), std::vector<int>{});
    }
  }
}
