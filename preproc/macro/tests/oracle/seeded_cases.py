"""The command line shared by the seeded models: --seed and --count, one case per line."""
import argparse
import random


def run(description, case):
    """Prints COUNT lines, each the tab-joined fields that CASE(rng) gives."""
    p = argparse.ArgumentParser(description=description)
    p.add_argument("--seed", type=int, required=True)
    p.add_argument("--count", type=int, required=True)
    a = p.parse_args()
    rng = random.Random(a.seed)
    for _ in range(a.count):
        print("\t".join(case(rng)))
