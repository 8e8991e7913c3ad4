# Writes the wave inputs of the bay coupled to the wave model, as
# docs/wave-inputs.md lays them out: the simulation file waves.sim, the
# options waves.opt, the depths waves.dep (a wave grid of 64 x 20 cells of
# 50 m over the bay, its offshore boundary on the bay's open west side) and
# the spectra waves.eng (a JONSWAP sea of Hs 1 m and Tp 6 s travelling into
# the bay under a wind of 8 m/s, one record for each wave run of the tidal
# day steered every hour: at 0, 1, ..., 25 h).
import math

NI, NJ, DX = 64, 20, 50.0
HS, TP, GAMMA, SPREAD = 1.0, 6.0, 3.3, 20.0
NFREQ, NDIR, FMIN, FMAX = 20, 35, 0.05, 0.5
WIND, WIND_DIR, RECORDS = 8.0, 0.0, 26

with open("waves.sim", "w") as sim:
    sim.write("QEL       0.0 0.0 0.0\nOPTS  waves.opt\nDEP   waves.dep\nSPEC  waves.eng\n")

with open("waves.opt", "w") as opt:
    opt.write("0     !iprp   the records' wind grows the sea\n"
              "2     !ibre   breaking dissipation in the output\n"
              "1     !irs    radiation stresses\n"
              "1     !ixmdf  the XMDF output, waves_out.h5\n")

# The bay's bed: 6 m at its mouth falling to 2 m at its head; the corners of
# its last 600 m are land.
with open("waves.dep", "w") as dep:
    dep.write("%d %d %.1f\n" % (NI, NJ, DX))
    for j in range(NJ, 0, -1):
        y = (j - 0.5) * DX
        row = []
        for i in range(1, NI + 1):
            x = (i - 0.5) * DX
            land = x > 2600.0 and (y < 200.0 or y > 800.0)
            row.append("-2.0" if land else "%.3f" % (6.0 - 0.129 * (x - 50.0) / 100.0))
        dep.write(" ".join(row) + "\n")

# JONSWAP with a cos^s spreading about the grid's x axis; bin m travels at
# m 180 / (NDIR + 1) - 90 degrees. Scaled so that 4 sqrt(dtheta sum E df) = HS.
fp = 1.0 / TP
freq = [FMIN * (FMAX / FMIN) ** (k / (NFREQ - 1.0)) for k in range(NFREQ)]
dtheta = math.pi / (NDIR + 1)
energy = []
for f in freq:
    sigma = 0.07 if f <= fp else 0.09
    s = f ** -5 * math.exp(-1.25 * (fp / f) ** 4) * GAMMA ** math.exp(-(f - fp) ** 2 / (2 * sigma ** 2 * fp ** 2))
    energy.append([s * max(math.cos(m * dtheta - math.pi / 2), 0.0) ** SPREAD for m in range(1, NDIR + 1)])
width = [(freq[min(max(k, 1), NFREQ - 2) + 1] - freq[min(max(k, 1), NFREQ - 2) - 1]) / 2 for k in range(NFREQ)]
m0 = dtheta * sum(sum(row) * width[k] for k, row in enumerate(energy))
scale = (HS / 4.0) ** 2 / m0

with open("waves.eng", "w") as eng:
    eng.write("%d %d\n" % (NFREQ, NDIR))
    eng.write(" ".join("%.5f" % f for f in freq) + "\n")
    for record in range(1, RECORDS + 1):
        eng.write("%d %.1f %.1f %.5f 0.0\n" % (record, WIND, WIND_DIR, fp))
        for row in energy:
            eng.write(" ".join("%.4g" % (e * scale) if e * scale > 1e-7 else "0" for e in row) + "\n")
