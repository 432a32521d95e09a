#!/usr/bin/python3
"""Prints, for each `probe_N` of a file written by fixture_cpp.py, the fully parenthesised form
of its expression as clang parses it (implicit casts and parentheses dropped), or REFUSED when
clang reports an error on that probe's line. One line per probe: N, a tab, the form."""
import json
import re
import subprocess
import sys

CLANG = ['clang', '-std=c++98', '-m32', '-fsyntax-only', '-w', '-ferror-limit=0']
DROP = {'ImplicitCastExpr', 'ParenExpr', 'ExprWithCleanups', 'MaterializeTemporaryExpr',
        'CXXBindTemporaryExpr', 'ConstantExpr'}


def qual(t):
    """A type as clang prints it, without the elaborating keyword (`struct S` is `S`)."""
    return re.sub(r'\b(struct|class|union|enum) ', '', t['qualType'])


class Paren:
    def __init__(self, source):
        self.source = source

    def text(self, node):
        r = node['range']
        begin = r['begin'].get('offset')
        end = r['end'].get('offset')
        if begin is None or end is None:
            return '?'
        return self.source[begin:end + r['end'].get('tokLen', 0)]

    def form(self, node):
        while node['kind'] in DROP:
            node = node['inner'][0]
        kind = node['kind']
        inner = node.get('inner', [])
        if kind in ('BinaryOperator', 'CompoundAssignOperator'):
            return '(%s %s %s)' % (self.form(inner[0]), node['opcode'], self.form(inner[1]))
        if kind == 'UnaryOperator':
            op = node['opcode']
            if node.get('isPostfix'):
                return '(%s%s)' % (self.form(inner[0]), op)
            return '(%s%s)' % (op, self.form(inner[0]))
        if kind == 'ConditionalOperator':
            return '(%s ? %s : %s)' % tuple(self.form(n) for n in inner)
        if kind == 'CStyleCastExpr':
            return '((%s) %s)' % (qual(node['type']), self.form(inner[0]))
        if kind == 'CXXFunctionalCastExpr':
            return '(%s(%s))' % (qual(node['type']), self.form(inner[0]))
        if kind == 'UnaryExprOrTypeTraitExpr':
            if 'argType' in node:
                return '(%s(%s))' % (node['name'], qual(node['argType']))
            return '(%s %s)' % (node['name'], self.form(inner[0]))
        if kind == 'ArraySubscriptExpr':
            return '(%s[%s])' % (self.form(inner[0]), self.form(inner[1]))
        if kind == 'MemberExpr':
            return '(%s%s%s)' % (self.form(inner[0]), '->' if node.get('isArrow') else '.',
                                 node['name'])
        if kind in ('CallExpr', 'CXXMemberCallExpr'):
            return '(%s(%s))' % (self.form(inner[0]), ','.join(self.form(n) for n in inner[1:]))
        if kind == 'CXXDeleteExpr':
            return '(%sdelete%s %s)' % ('::' if node.get('isGlobal') else '',
                                        '[]' if node.get('isArrayAsWritten') else '',
                                        self.form(inner[0]))
        if kind == 'CXXNewExpr':
            # the implicit construction of a class object is not written
            inner = [n for n in inner if n['kind'] != 'CXXConstructExpr' or n.get('inner')]
        if kind == 'CXXNewExpr' and not inner:
            allocated = qual(node['type'])
            allocated = allocated[:-1].rstrip() if allocated.endswith('*') else allocated
            return '(%snew %s)' % ('::' if node.get('isGlobal') else '', allocated)
        if kind == 'CXXThrowExpr':
            return '(throw %s)' % self.form(inner[0]) if inner else '(throw)'
        if kind == 'CXXDynamicCastExpr':
            return '(dynamic_cast<%s>(%s))' % (node['type']['qualType'], self.form(inner[0]))
        if kind == 'CXXThisExpr':
            return 'this'
        if kind in ('DeclRefExpr', 'IntegerLiteral', 'CharacterLiteral', 'StringLiteral',
                    'FloatingLiteral'):
            return self.text(node)
        return '<%s>' % kind


def main():
    if len(sys.argv) != 2:
        sys.exit('usage: ast_paren.py fixture.cpp')
    path = sys.argv[1]
    with open(path, encoding='latin-1') as f:
        source = f.read()
    errors = subprocess.run(CLANG + [path], capture_output=True, text=True).stderr
    refused = {int(m.group(1)) for m in re.finditer(r'^[^:\n]*:(\d+):\d+: error', errors, re.M)}
    dump = subprocess.run(CLANG + ['-Xclang', '-ast-dump=json', path], capture_output=True,
                          text=True).stdout
    top = json.loads(dump)
    lines = source.split('\n')
    paren = Paren(source)
    for decl in top.get('inner', []):
        name = decl.get('name', '')
        if decl.get('kind') != 'FunctionDecl' or not name.startswith('probe_'):
            continue
        n = int(name[len('probe_'):])
        line = next(i + 1 for i, l in enumerate(lines) if l.startswith('void %s()' % name))
        if line in refused:
            print('%d\tREFUSED' % n)
            continue
        cast = decl['inner'][0]['inner'][0]  # the CStyleCastExpr to void
        print('%d\t%s' % (n, paren.form(cast['inner'][0])))


if __name__ == '__main__':
    main()
