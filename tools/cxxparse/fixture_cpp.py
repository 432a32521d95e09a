#!/usr/bin/python3
"""Writes a C++ file equivalent to a symbol-source fixture, with each expression of EXPRS in a
function of its own: `void probe_N() { (void)(E); }` on line FIRST+N."""
import sys

BUILTIN = {'v': 'void', 'c': 'char', 's': 'short', 'i': 'int', 'l': 'long', 'x': 'long long',
           'L': 'long long',
           'f': 'float', 'd': 'double', 'r': 'long double', 'w': 'wchar_t', 'b': 'bool'}


def decode(text, pos=0):
    """(declarator pattern with %s for the name, next position) of an encoded type."""
    c = text[pos]
    if c in 'CV':
        inner, pos = decode(text, pos + 1)
        qual = 'const' if c == 'C' else 'volatile'
        if inner.endswith(' %s') and not any(m in inner for m in '*&[('):
            return qual + ' ' + inner, pos
        return inner.replace('%s', qual + ' %s', 1), pos
    if c == 'U' or c == 'S':
        base, pos = decode(text, pos + 1)
        return ('unsigned ' if c == 'U' else 'signed ') + base, pos
    if c == 'P' or c == 'R':
        inner, pos = decode(text, pos + 1)
        mark = '*' if c == 'P' else '&'
        return inner.replace('%s', '(' + mark + '%s)' if inner.endswith(']') or ')(' in inner
                             or inner.endswith(')') else mark + '%s', 1), pos
    if c == 'M':
        owner, pos = decode(text, pos + 1)
        inner, pos = decode(text, pos)
        mark = owner.replace(' %s', '') + '::*'
        return inner.replace('%s', '(' + mark + '%s)' if inner.endswith(']') or inner.endswith(')')
                             else mark + '%s', 1), pos
    if c == 'A':
        end = text.index('_', pos)
        n = text[pos + 1:end]
        inner, pos = decode(text, end + 1)
        return inner.replace('%s', '%s[' + n + ']', 1), pos
    if c == 'F':
        pos += 1
        params = []
        while text[pos] != '_':
            if text[pos] == 'e':
                params.append('...')
                pos += 1
                continue
            p, pos = decode(text, pos)
            params.append(p.replace('%s', ''))
        ret, pos = decode(text, pos + 1)
        return ret.replace('%s', '%s(' + ', '.join(params) + ')', 1), pos
    if c.isdigit():
        end = pos
        while text[end].isdigit():
            end += 1
        n = int(text[pos:end])
        if text[end + n:end + n + 1] == 'X':
            close = text.index('_', end + n)
            return spelled(text[pos:close + 1]) + ' %s', close + 1
        return text[end:end + n] + ' %s', end + n
    return BUILTIN[c] + ' %s', pos + 1


def instance(name):
    """(template name, [parameter kind], [argument text]) of an instance name such as
    3BoxXTi_ or 3BufXSP10_, or None for other names."""
    end = 0
    while end < len(name) and name[end].isdigit():
        end += 1
    if end == 0 or not name.endswith('_'):
        return None
    n = int(name[:end])
    if name[end + n:end + n + 1] != 'X':
        return None
    template, pos = name[end:end + n], end + n + 1
    kinds, args = [], []
    while name[pos] != '_':
        if name[pos] == 'T':
            pattern, pos = decode(name, pos + 1)
            kinds.append('class')
            args.append(pattern.replace('%s', '').strip())
        elif name[pos:pos + 2] in ('SP', 'SN', 'SM'):
            sign, pos = name[pos:pos + 2], pos + 2
            digits = ''
            while name[pos].isdigit():
                digits, pos = digits + name[pos], pos + 1
            kinds.append('int')
            args.append({'SP': digits, 'SN': '-' + digits, 'SM': '(-2147483647 - 1)'}[sign])
        else:
            return None
    return template, kinds, args


def spelled(name):
    """The C++ spelling of a class name (an instance name as Template<args>)."""
    parts = instance(name)
    return '%s<%s>' % (parts[0], ', '.join(parts[2])) if parts else name


def declare(encoded, name):
    pattern, _ = decode(encoded)
    return pattern.replace('%s', name)


def cpp(fixture_lines):
    out = []
    classes = []
    current = None
    variables = []
    for line in fixture_lines:
        words = line.split()
        if not words:
            continue
        if words[0] == 'class':
            current = {'name': words[1], 'members': [], 'bases': [],
                       'incomplete': words[2:3] == ['incomplete']}
            classes.append(current)
        elif words[0] == 'enum':
            out.append('enum %s { %s_0 };' % (words[1], words[1]))
            current = None
        elif words[0] == 'member' and current is not None:
            static = 'static ' if len(words) > 4 and words[4] == 'static' else ''
            width = ' : ' + words[5] if words[4:5] == ['width'] else ''
            current['members'].append(static + declare(words[2], words[1]) + width + ';')
        elif words[0] == 'base' and current is not None:
            current['bases'].append(('virtual ' if len(words) > 3 else '') + 'public ' + words[1])
        elif words[0] == 'var' or words[0] == 'func':
            variables.append(declare(words[2], words[1]) + ';')
    templates = {}
    for c in classes:
        parts = instance(c['name'])
        if parts and parts[0] not in templates:
            templates[parts[0]] = parts[1]
            params = ', '.join('%s P%d' % (k, i) for i, k in enumerate(parts[1]))
            out.append('template <%s> struct %s;' % (params, parts[0]))
        elif not parts:
            out.append('struct %s;' % c['name'])
    for c in classes:
        if c['incomplete']:
            continue  # declared only
        bases = ' : ' + ', '.join(c['bases']) if c['bases'] else ''
        head = ('template <> struct ' if instance(c['name']) else 'struct ') + spelled(c['name'])
        out.append('%s%s { %s };' % (head, bases, ' '.join(c['members'])))
    out.extend('extern ' + v for v in variables)
    return out


def main():
    if len(sys.argv) != 3:
        sys.exit('usage: fixture_cpp.py FIXTURE EXPRS > fixture.cpp')
    with open(sys.argv[1]) as f:
        lines = cpp(f.read().splitlines())
    with open(sys.argv[2]) as f:
        exprs = f.read().splitlines()
    print('\n'.join(lines))
    print('// probes start on line %d' % (len(lines) + 2))
    for n, e in enumerate(exprs):
        print('void probe_%d() { (void)(%s); }' % (n, e))


if __name__ == '__main__':
    main()
