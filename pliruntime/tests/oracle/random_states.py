# The states of RANDOM: first the seed's, then COUNT following ones.
import sys

seed, count = (int(x) for x in sys.stdin.read().split())
s = seed * 950706376 % 2147483647
print(s)
for _ in range(count):
    s = s * 950706376 % 2147483647
    print(s)
