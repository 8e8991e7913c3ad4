// storm_sand_cases.cpp - writes one run of the storm bay with sand into a
// directory, for the sweep of the sediment books under storms
// (bench/storm_sand_books.sh runs it).
//
//   qel_bench_storm_sand_cases DIR KIND GRID MF LEVELS DT DATUM [HOURS] [THREADS]
//
// KIND   lagoon (the closed storm lagoon) or gale (the open bay under the
//        gale), as tests/support/storm_sand.h describes them.
// GRID   swne, alternate, jittered, quads, mixed, telescoping, cartesian.
// MF     the morphologic factor, 1 or 10.
// LEVELS two or three.
// DT     the step, s. DATUM the start's level (the beds follow it), m.
// HOURS  24 unless given. THREADS: NUM_THREADS when given.
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "support/storm_sand.h"

namespace {

// The directory of the run, as the writer takes it.
struct Dir {
  std::filesystem::path path;
  std::string file(const std::string& name) const { return (path / name).string(); }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream out(file(name), std::ios::binary);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + file(name));
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 8) {
    std::cerr << "usage: " << argv[0] << " DIR lagoon|gale GRID MF two|three DT DATUM [HOURS] [THREADS]\n";
    return 2;
  }
  try {
    qel::test::StormSand c;
    c.kind = argv[2];
    c.grid = argv[3];
    c.morph_factor = std::atoi(argv[4]);
    c.three_level = std::string(argv[5]) == "three";
    c.dt = std::atoi(argv[6]);
    c.datum = std::atof(argv[7]);
    if (argc > 8) c.hours = argv[8];
    if (argc > 9) c.threads = std::atoi(argv[9]);
    const Dir dir{argv[1]};
    std::filesystem::create_directories(dir.path);
    qel::test::write_storm_sand(dir, c);
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 1;
  }
  return 0;
}
