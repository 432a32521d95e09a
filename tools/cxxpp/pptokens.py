#!/usr/bin/env python3
"""Splits C source text into preprocessing tokens, one per line.

Comments are dropped, and so are line-marker lines (#line N, # N "file")."""
import re
import sys

PUNCT = sorted("""... <<= >>= -> ++ -- << >> <= >= == != && || *= /= %= += -= &= ^= |= ##
[ ] ( ) { } . & * + - ~ ! / % < > ^ | ? : ; = , #""".split(), key=len, reverse=True)
TOKEN = re.compile(
    r"""(?P<ws>[ \t\f\v\r]+)
      |(?P<nl>\n)
      |(?P<comment>/\*.*?(\*/|\Z)|//[^\n]*)
      |(?P<str>L?"(\\.|[^"\\\n])*("|(?=\n)|\Z))
      |(?P<chr>L?'(\\.|[^'\\\n])*('|(?=\n)|\Z))
      |(?P<num>\.?[0-9]([eE][+-]|[0-9A-Za-z_.])*)
      |(?P<id>[A-Za-z_$][A-Za-z0-9_$]*)
      |(?P<punct>""" + "|".join(re.escape(p) for p in PUNCT) + r""")
      |(?P<other>.)""", re.S | re.X)
MARKER = re.compile(r'^[ \t]*#[ \t]*(line[ \t]+)?[0-9]+([ \t]+"[^"\n]*")?[ \t0-9]*$', re.M)


def splice(text):
    return text.replace("\r\n", "\n").replace("\\\n", "")


def tokens(text):
    text = MARKER.sub("", splice(text))
    out = []
    for m in TOKEN.finditer(text):
        kind = m.lastgroup
        if kind in ("ws", "nl", "comment"):
            continue
        out.append(m.group(0))
    return out


def main():
    data = open(sys.argv[1], "rb").read().decode("latin-1") if len(sys.argv) > 1 else \
        sys.stdin.buffer.read().decode("latin-1")
    for t in tokens(data):
        print(t)


if __name__ == "__main__":
    main()
