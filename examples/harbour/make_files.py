# Writes the input files of the harbour basin, as docs/cards-and-files.md
# lays them out: the telescoping grid harbour.tel (50 x 30 cells of 20 m,
# 5 m deep at the sea on the west side and 3 m at the east end), the XMDF
# boundary file harbour_strings.h5 (the sea's and the river's cell strings
# with their salinity series) and the wind curves wspd.xys and wdir.xys.
# Run it with Debian's python3 (h5py from python3-h5py).
import h5py

NI, NJ, SIZE = 50, 30, 20.0


def cell(i, j):
    return i + (j - 1) * NI


with open("harbour.tel", "w") as tel:
    tel.write("Harbour basin: 50 x 30 cells of 20 m, open to the sea on the west side\n")
    tel.write("0.0 0.0 0.0 %d\n" % (NI * NJ))
    for j in range(1, NJ + 1):
        for i in range(1, NI + 1):
            north = cell(i, j + 1) if j < NJ else 0
            east = cell(i + 1, j) if i < NI else 0
            south = cell(i, j - 1) if j > 1 else 0
            west = cell(i - 1, j) if i > 1 else 0
            depth = 5.0 - 2.0 * (i - 1) / (NI - 1)
            tel.write("%d %.1f %.1f %.1f %.1f %d 0 %d 0 %d 0 %d 0 %.3f\n" % (
                cell(i, j), (i - 0.5) * SIZE, (j - 0.5) * SIZE, SIZE, SIZE, north, east, south, west, depth))

with h5py.File("harbour_strings.h5", "w") as f:
    f.attrs["File Type"] = "Xmdf"
    sea = f.create_group("Cellstrings/sea")  # the west column
    sea["Cells"] = [cell(1, j) for j in range(1, NJ + 1)]
    sea["Sal_Times"] = [0.0, 25.0]
    sea["Salinity"] = [32.0, 32.0]
    river = f.create_group("Cellstrings/river")  # four cells of the east column
    river["Cells"] = [cell(NI, j) for j in range(14, 18)]
    river["Sal_Times"] = [0.0, 25.0]
    river["Salinity"] = [0.0, 0.0]

for name, value in (("wspd.xys", 10.0), ("wdir.xys", 225.0)):
    with open(name, "w") as xys:
        xys.write("XYS 1 2\n0.0 %.1f\n25.0 %.1f\n" % (value, value))
