#!/usr/bin/python3
"""Prints, for each declaration of DECLS (one a line, after PRELUDE's text), the name and type
clang gives every variable, function and typedef it declares: its desugared type where clang
gives one, else its type. One line per declaration: N, then a tab, the name, a tab and the type
for each declared name; REFUSED when clang reports an error on its line."""
import json
import re
import subprocess
import sys

CLANG = ['clang', '-std=c++98', '-m32', '-fsyntax-only', '-w', '-ferror-limit=0', '-Xclang',
         '-ast-dump=json']
KINDS = {'VarDecl', 'FunctionDecl', 'TypedefDecl'}


def main():
    if len(sys.argv) != 3:
        sys.exit('usage: clang_decls.py PRELUDE DECLS')
    with open(sys.argv[1]) as f:
        prelude = f.read().splitlines()
    with open(sys.argv[2]) as f:
        decls = f.read().splitlines()
    first = len(prelude) + 1
    text = '\n'.join(prelude + decls) + '\n'
    run = subprocess.run(CLANG + ['-x', 'c++', '-'], input=text, capture_output=True, text=True)
    refused = set()
    for m in re.finditer(r'^<stdin>:(\d+):\d+: error', run.stderr, re.M):
        refused.add(int(m.group(1)) - first)
    found = {}
    line = 0
    for node in json.loads(run.stdout).get('inner', []):
        loc = node.get('loc', {})
        line = loc.get('line', line)
        if node.get('kind') not in KINDS or node.get('isImplicit') or 'name' not in node:
            continue
        n = line - first
        if n < 0 or n >= len(decls):
            continue
        t = node.get('type', {})
        found.setdefault(n, []).append((node['name'], t.get('desugaredQualType',
                                                             t.get('qualType', ''))))
    for n in range(len(decls)):
        if n in refused:
            print('%d\tREFUSED' % n)
        else:
            print('\t'.join([str(n)] + ['%s\t%s' % p for p in found.get(n, [])]))


if __name__ == '__main__':
    main()
