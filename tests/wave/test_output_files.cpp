// Tests of the opening of the text outputs: which files, fresh or appended,
// and their headers.
#include <gtest/gtest.h>

#include "WAVE_MODEL_DATA.h"
#include "base/text_format.h"
#include "wave/input/output_files.h"
#include "wave/wave_fixture.h"
#include "wave/input/sim_file.h"

namespace W = WAVE_MODEL_DATA;
using qel::test::WaveScope;

namespace {

// The selected-cell spectra file under its default name.
const std::string& spectra_file() { return qel::wave::default_sim_file(7); }

// A 3 x 2 grid of 10 m cells, the entries under their default names.
void grid() {
  W::ni = 3;
  W::nj = 2;
  W::dx0 = 10.0f;
  // The empty first string lines the names up with the entry numbers, so names[k] belongs to entry
  // k: entry 6 is "selhts.out" and entry 9 is "break".
  const char* names[] = {"", "options.std", "dep.in", "current.in", "spec.in", "wavfld", "selhts.out",
                         "spec.out", "nest.out", "break", "radstress"};
  for (int k = 1; k <= 10; ++k) W::sim_files[k] = names[k];
  W::sim_files[20] = "setup.wav";
}

// The header is built from the same numbers that grid() sets, so the two have to be changed
// together.
std::string grid_header() { return qel::text::free_line({3, 2, 10.0f}) + "\n"; }

// Closes the text outputs whichever of them a test has opened. The tests call it before they read
// the files back and before they open them a second time.
void close_all() {
  for (auto* u : {&W::spectra_out, &W::selhts_out, &W::nest_out, &W::nst_out, &W::wavspc_out, &W::wavfld_out,
                  &W::break_out, &W::rads_out, &W::total_out, &W::swell_out, &W::sea_out, &W::setup_out})
    u->close();
}

}  // namespace

TEST(OutputFiles, SelectedCellFiles) {
  WaveScope scope;
  grid();
  struct Case {
    int kout, ixmdf;
    bool spectra, selhts;
  };
  // A negative kout gives only the height file and a positive one gives the spectra as well. With
  // ixmdf 2 neither text file is written, and without selected cells there is nothing to open.
  for (const Case& c : {Case{-2, 0, false, true}, Case{3, 2, false, false}, Case{3, 0, true, true},
                        Case{0, 0, false, false}}) {
    // The files of the case before have to go first: the second case expects no "selhts.out",
    // which the first one has just created.
    for (const std::string& f : {spectra_file(), std::string("selhts.out")}) std::filesystem::remove(f);
    W::kout = c.kout;
    W::ixmdf = c.ixmdf;
    qel::wave::open_selected_files();
    close_all();
    EXPECT_EQ(scope.exists(spectra_file()), c.spectra) << c.kout << " " << c.ixmdf;
    EXPECT_EQ(scope.exists("selhts.out"), c.selhts) << c.kout << " " << c.ixmdf;
  }
}

TEST(OutputFiles, FieldFilesOfAPlainRun) {
  WaveScope scope;
  grid();
  W::kout = -2;
  W::irs = 1;
  W::ibk = 1;
  qel::wave::open_field_files();
  close_all();
  EXPECT_EQ(scope.read("wavfld"), grid_header());
  EXPECT_EQ(scope.read("break"), grid_header());
  // The forcing file depends on both words: irs is 1 here, but kout is -2. The second half of the
  // test changes nothing except kout, and the file then appears with its header.
  EXPECT_FALSE(scope.exists("radstress"));  // a negative kout has no forcing file
  EXPECT_FALSE(scope.exists("total.wav"));
  EXPECT_EQ(W::isteer, 0);

  W::kout = 0;
  qel::wave::open_field_files();
  close_all();
  EXPECT_EQ(scope.read("radstress"), grid_header());
  // An irs of 1 is not enough for the setup file; the test of that file sets irs to 2.
  EXPECT_FALSE(scope.exists("setup.wav"));
}

TEST(OutputFiles, OldTotalFileSelectsTheTotalOutput) {
  WaveScope scope;
  grid();
  // The mere presence of the file is the switch: the opening sets iwet to -2 and starts the file
  // again, so the old line is gone and only the header is left.
  scope.write("total.wav", "old\n");
  qel::wave::open_field_files();
  close_all();
  EXPECT_EQ(W::iwet, -2);
  EXPECT_EQ(scope.read("total.wav"), grid_header());
  EXPECT_FALSE(scope.exists("swell.wav"));
  EXPECT_FALSE(scope.exists("sea.wav"));
}

TEST(OutputFiles, LaterCycleOfASteeredSeriesAppendsWithoutHeaders) {
  WaveScope scope;
  grid();
  for (const char* f : {"total.wav", "swell.wav", "sea.wav"}) scope.write(f, "old\n");
  W::iwet = -3;
  // The digit in front of "swsteer" is the cycle number, which ends up in iidate. A cycle after
  // the first keeps what the earlier ones wrote.
  W::sim_name = "runs\\3swsteer.sim";
  qel::wave::open_field_files();
  // The new line must follow the old one directly, which shows both that the file was opened for
  // appending and that no header was put between them.
  W::total_out.write_line("new");
  close_all();
  EXPECT_EQ(W::isteer, 1);
  EXPECT_EQ(W::iidate, 3);
  EXPECT_EQ(scope.read("total.wav"), "old\nnew\n");
  EXPECT_EQ(scope.read("swell.wav"), "old\n");
  EXPECT_EQ(scope.read("sea.wav"), "old\n");

  // The first cycle starts them again.
  W::sim_name = "runs\\1swsteer.sim";
  qel::wave::open_field_files();
  close_all();
  EXPECT_EQ(scope.read("swell.wav"), grid_header());
}

TEST(OutputFiles, SetupFileOpensByIwetAndTheSeries) {
  WaveScope scope;
  grid();
  W::irs = 2;
  struct Case {
    std::string sim_name;
    bool old_total;
    std::string expected;
  };
  // In an ordinary run an existing "total.wav" decides between a fresh file and an appended one.
  // In a steered series the cycle number decides instead, which is why the last two cases differ
  // although both have the old total file.
  const std::vector<Case> cases = {
      {"case.sim", false, grid_header()},                    // fresh
      {"case.sim", true, "old\n" + grid_header()},           // appended, header at its end
      {"runs\\4swsteer.sim", true, "old\n"},                 // later cycle: appended without header
      {"runs\\1swsteer.sim", true, grid_header()},           // first cycle: fresh
  };
  for (const auto& c : cases) {
    std::filesystem::remove("total.wav");
    if (c.old_total) scope.write("total.wav", "x\n");
    scope.write("setup.wav", "old\n");
    // This has to be set again for every case, because the opening itself changes iwet to -2 when
    // it finds an old "total.wav".
    W::iwet = 0;
    W::sim_name = c.sim_name;
    qel::wave::open_field_files();
    close_all();
    EXPECT_EQ(scope.read("setup.wav"), c.expected) << c.sim_name << " " << c.old_total;
  }
}

TEST(OutputFiles, SpectrumHeaders) {
  WaveScope scope;
  grid();
  W::kout = 1;
  W::inest = 2;
  W::iview = 1;
  W::azimuth = 30.0f;
  W::nfreq_in = 6;
  W::ndir = 5;
  W::freq_in.allocate(1, 6);
  for (int k = 1; k <= 6; ++k) W::freq_in(k) = 0.05f * k;
  // The units are opened before the headers are written to them. The order of these calls matters
  // for anyone who adds another output here.
  qel::wave::open_selected_files();
  qel::wave::open_nest_output();
  qel::wave::write_spectra_out_header();
  qel::wave::open_spectra_files();
  close_all();
  // Five frequencies fit on a line, so the sixth, 6 * 0.05 = 0.3, stands alone on a second one.
  const std::string freqs = "  0.5000000E-01  0.1000000E+00  0.1500000E+00  0.2000000E+00  0.2500000E+00\n"
                            "  0.3000000E+00\n";
  EXPECT_EQ(scope.read(spectra_file()), qel::text::free_line({6, 5}) + "\n" + freqs);
  // The nest header has two values more than the one of the selected cells: the number of nest
  // cells, 2, and the azimuth, 30.
  const std::string nest_header = qel::text::free_line({6, 5, 2, 30.0f}) + "\n" + freqs;
  EXPECT_EQ(scope.read("nest.out"), nest_header);
  EXPECT_EQ(scope.read("wav.spc"), nest_header);
  EXPECT_FALSE(scope.exists("nst.dat"));  // only an existing file or a first cycle
  EXPECT_EQ(W::nst_on, 0);

  // Now that the file exists it is opened for appending: nst_on becomes 1, and the old content
  // stays without a new header.
  scope.write("nst.dat", "old\n");
  qel::wave::open_spectra_files();
  close_all();
  EXPECT_EQ(W::nst_on, 1);
  EXPECT_EQ(scope.read("nst.dat"), "old\n");
}
