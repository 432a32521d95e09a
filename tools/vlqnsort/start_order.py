#!/usr/bin/env python3
"""Writes start_order.txt: the functions vlqnsort runs from its start to the end of a small
sort, the list its link places together so that a short run maps few pages of code.

usage: start_order.py BUILT_VLQNSORT [OUT]   (needs valgrind; run it after a change of start-up)
"""
import os, re, subprocess, sys, tempfile

binary = sys.argv[1]
out = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(__file__),
                                                          'start_order.txt')
table = subprocess.run(['nm', binary], capture_output=True, text=True, check=True).stdout
code = {}
for line in table.splitlines():
    part = line.split()
    if len(part) == 3 and part[1] in 'tTwWi':
        code[part[2]] = part[1]

order, taken = [], set()


def take(name):
    if name in code and name not in taken:
        taken.add(name)
        order.append(name)


for name in ('_start', '__libc_start_main', '_init'):
    take(name)
# The static C library runs every resolver of its chosen string functions before main.
for name in sorted(code):
    if code[name] == 'i' or name.endswith('_ifunc'):
        take(name)

with tempfile.TemporaryDirectory() as work:
    empty, three = os.path.join(work, 'empty'), os.path.join(work, 'three')
    open(empty, 'w').close()
    with open(three, 'w') as f:
        f.write('b\na\nc\n')
    runs = [(loc, [f]) for loc in ('C', 'C.UTF-8', 'en_US.UTF-8') for f in (empty, three)]
    runs.append(('C.UTF-8', ['-o', os.path.join(work, 'out'), three]))
    for k, (loc, args) in enumerate(runs):
        trace = os.path.join(work, f'cg.{k}')
        subprocess.run(['valgrind', '--tool=callgrind', '--demangle=no',
                        f'--callgrind-out-file={trace}', binary] + args,
                       env=dict(os.environ, LC_ALL=loc), stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True)
        names, ran = {}, []
        for line in open(trace):
            m = re.match(r'^(c?fn)=\((\d+)\)(?: (.*))?$', line.rstrip('\n'))
            if m:
                if m.group(3):
                    names[m.group(2)] = m.group(3).split("'")[0]
                if m.group(1) == 'fn':
                    ran.append(m.group(2))
        for key in ran:
            name = names.get(key, '')
            take(name)
            # Under valgrind the string functions' resolvers choose other variants than the
            # processor does: every variant of a family that ran is listed.
            family = re.match(r'^(__\w+?)_(sse2|ssse3|sse4_1|sse4_2|avx2|avx|evex|avx512|erms)',
                              name)
            base = family.group(1) if family else ('__' + name if code.get(name) == 'i' else '')
            if base:
                for other in sorted(code):
                    if other.startswith(base + '_') or other == base:
                        take(other)

with open(out, 'w') as f:
    f.write('\n'.join(order) + '\n')
print(f'{out}: {len(order)} functions')
