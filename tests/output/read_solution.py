"""Reads a QEL solution file with h5py and prints what another XMDF tool
would see: every dataset group with its kind, units, times and shape, and the
second step of the water level. Used by the output tests."""
import sys

import h5py


def text(value):
    return value.decode() if isinstance(value, bytes) else str(value)


def main(path):
    with h5py.File(path, "r") as f:
        if text(f.attrs["File Type"]) != "Xmdf":
            raise SystemExit("not an XMDF file")
        groups = []
        f.visititems(lambda name, obj: groups.append((name, obj)) if isinstance(obj, h5py.Group) else None)
        for name, group in sorted(groups, key=lambda item: item[0]):
            kind = text(group.attrs.get("Grouptype", ""))
            if not kind.startswith("DATASET"):
                continue
            times = [float(t) for t in group["Times"][()]]
            null = float(group["PROPERTIES/nullvalue"][0])
            print(name, kind.split()[1].lower(), text(group.attrs["DatasetUnits"]), text(group.attrs["TimeUnits"]),
                  "times", times, "shape", group["Values"].shape, "null", null)
        step = [float(v) for v in f["Simulation/Water_Elevation/Values"][1]]
        print("Water_Elevation step 2:", step)


if __name__ == "__main__":
    main(sys.argv[1])
