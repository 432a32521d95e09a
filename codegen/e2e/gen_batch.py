"""The batch mode of the seeded generators: the units and C twins of a range
of seeds written in one run, each file complete once it has its name."""
import os


def write_file(path, text):
    part = path + ".part"
    with open(part, "w") as f:
        f.write(text)
    os.replace(part, path)


def write_seeds(work, first, last, unit, twin):
    """WORK/SEED.unit and WORK/SEED.twin for seeds FIRST..LAST: what
    UNIT(SEED) and TWIN(SEED) return."""
    os.makedirs(work, exist_ok=True)
    for seed in range(first, last + 1):
        write_file(os.path.join(work, "%d.twin" % seed), twin(seed))
        write_file(os.path.join(work, "%d.unit" % seed), unit(seed))
