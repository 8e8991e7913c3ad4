// Allocation and start values of the coupling's wave fields.
#include <gtest/gtest.h>

#include <vector>

#include "FLOW_DATA.h"
#include "GRID_DATA.h"
#include "RUN_DATA.h"
#include "SED_DATA.h"
#include "STEER_DATA.h"
#include "WAVE_FIELD_DATA.h"
#include "WAVE_MODEL_DATA.h"
#include "coupling/wave_fields.h"
#include "support/grid_fixtures.h"

namespace {

using namespace WAVE_FIELD_DATA;

void expect_all(const qel::Array1<float>& a, float value, const char* name) {
  ASSERT_TRUE(a.allocated()) << name;
  ASSERT_EQ(a.lbound(), 1) << name;
  ASSERT_EQ(a.ubound(), GRID_DATA::ncellsd) << name;
  for (int i = 1; i <= GRID_DATA::ncellsd; ++i) ASSERT_EQ(a(i), value) << name << "(" << i << ")";
}

// Run mode 4: the flow-grid fields alone, ghost cells included, at their
// start values; no wave grid.
TEST(AllocateFlowWaveFields, StartValuesOnEveryCell) {
  qel::test::grid_tel_transition();
  ASSERT_GT(GRID_DATA::ncellsd, GRID_DATA::ncells);
  ni = nj = 0;
  wdepth.deallocate();
  ALLOCATE_FLOW_WAVE_FIELDS();
  struct Field {
    const char* name;
    const qel::Array1<float>* a;
    float start;
  } fields[] = {
      {"Whgt", &Whgt, 0},       {"Whgt1", &Whgt1, 0},       {"Whgt2", &Whgt2, 0},
      {"Wper", &Wper, 1},       {"Wper1", &Wper1, 1},       {"Wper2", &Wper2, 1},
      {"Wdiss", &Wdiss, 0},     {"Wdiss1", &Wdiss1, 0},     {"Wdiss2", &Wdiss2, 0},
      {"Wbrk", &Wbrk, 0},       {"Wbrk1", &Wbrk1, 0},       {"Wbrk2", &Wbrk2, 0},
      {"wavestrx", &wavestrx, 0}, {"wavestrx1", &wavestrx1, 0}, {"wavestrx2", &wavestrx2, 0},
      {"wavestry", &wavestry, 0}, {"wavestry1", &wavestry1, 0}, {"wavestry2", &wavestry2, 0},
      {"wunitx", &wunitx, 0},   {"wunitx1", &wunitx1, 0},   {"wunitx2", &wunitx2, 0},
      {"wunity", &wunity, 0},   {"wunity1", &wunity1, 0},   {"wunity2", &wunity2, 0},
      {"Wang", &Wang, 0},       {"Wlen", &Wlen, 1},         {"Worb", &Worb, 0},
      {"Worbrep", &Worbrep, 0}, {"Wroller", &Wroller, 0},   {"ucurr", &ucurr, 0},
      {"vcurr", &vcurr, 0},     {"wetmax", &wetmax, 1},  // the fixture's cells are 1 to 4 m deep
  };
  for (const auto& f : fields) expect_all(*f.a, f.start, f.name);
  ASSERT_EQ(w2f_cells.size(1), 2);
  ASSERT_EQ(w2f_cells.size(2), GRID_DATA::ncellsd);
  ASSERT_EQ(w2f_weights.size(1), 4);
  ASSERT_EQ(w2f_weights.size(2), GRID_DATA::ncellsd);
  for (int v : w2f_cells.storage()) EXPECT_EQ(v, 0);
  for (float v : w2f_weights.storage()) EXPECT_EQ(v, 0.0f);
  // The other names of the dissipation are the same arrays.
  EXPECT_EQ(&wavediss, &Wdiss);
  EXPECT_EQ(&wavediss2, &Wdiss2);
  EXPECT_FALSE(wdepth.allocated());
}

// wetmax is all or nothing: one active cell deeper than the drying depth
// sets the whole field to 1, ghosts included.
TEST(AllocateFlowWaveFields, WetmaxAllOrNothing) {
  FLOW_DATA::drydep = 0.05f;
  struct Case {
    std::vector<float> depths;
    float wetmax;
  } cases[] = {
      {{0.05f, 0.01f, -1.0f, 0.0f, 0.05f, -0.2f}, 0.0f},  // every cell at or above the drying depth
      {{0.05f, 0.01f, -1.0f, 0.0f, 0.06f, -0.2f}, 1.0f},  // one cell 6 cm deep
      {{3.0f, 2.0f, 1.0f, 1.0f, 2.0f, 3.0f}, 1.0f},
  };
  for (const auto& c : cases) {
    qel::test::grid_cart(3, 2, {10.0f, 30.0f, 60.0f}, {10.0f, 20.0f}, {1, 1, 1, 1, 1, 1}, c.depths);
    ALLOCATE_FLOW_WAVE_FIELDS();
    expect_all(wetmax, c.wetmax, "wetmax");
  }
}

TEST(AllocateWaveGridFields, AxesResultsAndForcing) {
  qel::test::grid_cart_all_active();
  GRID_DATA::nncellmax = 4;
  ni = 3;
  nj = 2;
  ALLOCATE_WAVE_GRID_FIELDS();
  ALLOCATE_WAVE_FORCING_FIELDS();
  EXPECT_EQ(wxc.size(), 3);
  EXPECT_EQ(wdx.size(), 3);
  EXPECT_EQ(wyc.size(), 2);
  EXPECT_EQ(wdy.size(), 2);
  for (auto* p : {&wxrs1, &wyrs1, &wheight, &wperiod, &wcos, &wsin, &wbreak, &wdiss, &wdepth, &wtotdepth, &weta,
                  &wu, &wv}) {
    ASSERT_EQ(p->size(1), 3);
    ASSERT_EQ(p->size(2), 2);
    for (float v : p->storage()) EXPECT_EQ(v, 0.0f);
  }
  EXPECT_EQ(f2w_cells.lbound(1), 0);
  EXPECT_EQ(f2w_cells.ubound(1), 4);
  EXPECT_EQ(f2w_cells.size(2), 3);
  EXPECT_EQ(f2w_cells.size(3), 2);
  EXPECT_EQ(f2w_weights.size(1), 4);
  // A mesh with at most two cells around a node still holds a rectangle of four.
  GRID_DATA::nncellmax = 2;
  ALLOCATE_WAVE_FORCING_FIELDS();
  EXPECT_EQ(f2w_cells.ubound(1), 4);
  GRID_DATA::nncellmax = 7;
  ALLOCATE_WAVE_FORCING_FIELDS();
  EXPECT_EQ(f2w_cells.ubound(1), 7);
  EXPECT_EQ(f2w_weights.size(1), 7);
  GRID_DATA::nncellmax = 4;
  RELEASE_WAVE_GRID_AXES();
  EXPECT_FALSE(wxc.allocated());
  EXPECT_FALSE(wyc.allocated());
  EXPECT_FALSE(wdx.allocated());
  EXPECT_FALSE(wdy.allocated());
  EXPECT_TRUE(wheight.allocated());
}

}  // namespace

// ---- The wave grid taken from the wave model ----

namespace {

// A 4 x 3 wave grid in the wave model's storage as its first run leaves it:
// cell sizes with their margin entries, placement, and the depth in plane 1
// of the forcing.
void fill_wave_model(int nx, int ny) {
  namespace WM = WAVE_MODEL_DATA;
  WM::ni = nx;
  WM::nj = ny;
  WM::dxi.allocate(0, nx + 1);
  WM::dyj.allocate(0, ny + 1);
  for (int i = 0; i <= nx + 1; ++i) WM::dxi(i) = 10.0f + static_cast<float>(i);
  for (int j = 0; j <= ny + 1; ++j) WM::dyj(j) = 20.0f - 2.0f * static_cast<float>(j);
  WM::xorig = 1000.0f;
  WM::yorig = -250.0f;
  WM::azimuth = 35.0f;
  WM::wforce.allocate(nx, ny, 4);
  for (int i = 1; i <= nx; ++i)
    for (int j = 1; j <= ny; ++j) {
      WM::wforce(i, j, 1) = static_cast<float>(i) + 0.1f * static_cast<float>(j);
      WM::wforce(i, j, 2) = -999.0f;  // not read
    }
}

}  // namespace

TEST(PrepareWaveGrid, CopiesTheWaveModelsGrid) {
  qel::test::grid_cart_all_active();
  RUN_DATA::flow_path = "/runs/flow/";
  STEER_DATA::wave_path = "/runs/wave/";
  SED_DATA::sed_on = false;
  fill_wave_model(4, 3);
  PREPARE_WAVE_GRID();
  EXPECT_EQ(f2w_file, "/runs/flow/Intpcoef_flwav.bin");
  EXPECT_EQ(w2f_file, "/runs/wave/Intpcoef_wavfl.bin");
  EXPECT_EQ(ni, 4);
  EXPECT_EQ(nj, 3);
  EXPECT_EQ(nij, 12);
  EXPECT_EQ(wave_xorigin, 1000.0f);
  EXPECT_EQ(wave_yorigin, -250.0f);
  EXPECT_EQ(wave_angle, 35.0f);
  // Widths 11, 12, 13, 14 (the margin entry 0 is not a column): centres
  // 5.5, 17, 29.5, 43; heights 18, 16, 14: centres 9, 26, 41.
  const float xc[] = {5.5f, 17.0f, 29.5f, 43.0f}, yc[] = {9.0f, 26.0f, 41.0f};
  for (int i = 1; i <= 4; ++i) {
    EXPECT_EQ(wdx(i), 10.0f + static_cast<float>(i));
    EXPECT_FLOAT_EQ(wxc(i), xc[i - 1]);
  }
  for (int j = 1; j <= 3; ++j) {
    EXPECT_EQ(wdy(j), 20.0f - 2.0f * static_cast<float>(j));
    EXPECT_FLOAT_EQ(wyc(j), yc[j - 1]);
  }
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 3; ++j) {
      EXPECT_EQ(wdepth(i, j), static_cast<float>(i) + 0.1f * static_cast<float>(j));
      EXPECT_EQ(wtotdepth(i, j), wdepth(i, j));
      EXPECT_EQ(weta(i, j), 0.0f);
      EXPECT_EQ(wu(i, j), 0.0f);
      EXPECT_EQ(wheight(i, j), 0.0f);
      EXPECT_EQ(f2w_cells(0, i, j), 0);
    }
  // The flow-grid fields at their start values, as in run mode 4.
  expect_all(Wper, 1.0f, "Wper");
  expect_all(Wlen, 1.0f, "Wlen");
  expect_all(Whgt2, 0.0f, "Whgt2");
  expect_all(wetmax, 1.0f, "wetmax");
}

TEST(PrepareWaveGrid, OneColumn) {
  qel::test::grid_cart_all_active();
  fill_wave_model(1, 2);
  PREPARE_WAVE_GRID();
  EXPECT_EQ(ni, 1);
  EXPECT_FLOAT_EQ(wxc(1), 11.0f / 2.0f);
}

// The bed method: unset becomes 1; without sediment transport always 0; the
// start depth is kept only when the bed follows the flow model's bed.
TEST(PrepareWaveGrid, BedMethod) {
  qel::test::grid_cart_all_active();
  fill_wave_model(3, 2);
  struct Case {
    int card;
    bool sed_on;
    int method;
    bool start_depth;
  } cases[] = {
      {-1, true, 1, true}, {-1, false, 0, false}, {2, false, 0, false}, {1, false, 0, false},
      {0, true, 0, false}, {2, true, 2, true},    {1, true, 1, true},
  };
  for (const auto& c : cases) {
    STEER_DATA::bed_method = c.card;
    SED_DATA::sed_on = c.sed_on;
    PREPARE_WAVE_GRID();
    EXPECT_EQ(STEER_DATA::bed_method, c.method) << c.card << " " << c.sed_on;
    ASSERT_EQ(wdepth0.allocated(), c.start_depth) << c.card << " " << c.sed_on;
    if (c.start_depth) {
      EXPECT_EQ(wdepth0.storage(), wdepth.storage());
    }
  }
  SED_DATA::sed_on = false;
  STEER_DATA::bed_method = 1;
}
