#!/usr/bin/python3
"""Prints, for each expression of EXPRS over the names of FIXTURE, the type clang gives it:
`typedef __typeof__(E) t_N;` in the fixture's C++ twin, its desugared type. One line per
expression: N, a tab, the type (blanks kept), or REFUSED when clang reports an error on its
line."""
import json
import re
import subprocess
import sys

import fixture_cpp

CLANG = ['clang', '-std=c++98', '-m32', '-fsyntax-only', '-w', '-ferror-limit=0', '-Xclang',
         '-ast-dump=json', '-Xclang', '-ast-dump-filter=t_']


def main():
    if len(sys.argv) != 3:
        sys.exit('usage: clang_types.py FIXTURE EXPRS')
    with open(sys.argv[1]) as f:
        lines = fixture_cpp.cpp(f.read().splitlines())
    with open(sys.argv[2]) as f:
        exprs = f.read().splitlines()
    first = len(lines) + 1
    text = '\n'.join(lines + ['typedef __typeof__(%s) t_%d;' % (e, n)
                              for n, e in enumerate(exprs)]) + '\n'
    run = subprocess.run(CLANG + ['-x', 'c++', '-'], input=text, capture_output=True, text=True)
    refused = set()
    for m in re.finditer(r'^<stdin>:(\d+):\d+: error', run.stderr, re.M):
        refused.add(int(m.group(1)) - first)
    types = {}
    decoder = json.JSONDecoder()
    out, at = run.stdout, 0
    while True:
        start = out.find('{', at)
        if start < 0:
            break
        node, at = decoder.raw_decode(out, start)
        name = node.get('name', '')
        if node.get('kind') == 'TypedefDecl' and name.startswith('t_'):
            t = node['type']
            types[int(name[2:])] = t.get('desugaredQualType', t['qualType'])
    for n in range(len(exprs)):
        if n in refused or n not in types:
            print('%d\tREFUSED' % n)
        else:
            print('%d\t%s' % (n, re.sub(r'\b(struct|class|union|enum) ', '', types[n])))


if __name__ == '__main__':
    main()
