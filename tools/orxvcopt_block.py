#!/usr/bin/python3
"""Reader and writer of the PL/I compile option block (28,924 bytes).

  orxvcopt_block.py defaults OUT              write the default block
  orxvcopt_block.py set IN OUT FIELD=VALUE..  copy IN with fields changed
                                              (numbers for ul*/b* fields;
                                              \\r \\n \\xHH escapes in texts)
  orxvcopt_block.py get IN FIELD...           print each field's value
  orxvcopt_block.py dump IN                   print every field as FIELD=VALUE
  orxvcopt_block.py layout                    print OFFSET WIDTH FIELD of every field
"""
import struct
import sys

SIZE = 28924
SIGNATURE = "Dravenic COBOL Compiler Options Version 4.0"

# (offset, width, name, default); a default of None means a number, of
# "" an empty text; numbers are little-endian 32-bit words.
FIELDS = [
    (0, 4, "ulSize", 28924),
    (4, 45, "szSignature", SIGNATURE),
    (49, 3, "szXY", "XY"),
    (52, 4, "ulWidth", 620),
    (56, 4, "ulHeight", 460),
    (60, 4, "ulX", 10),
    (64, 4, "ulY", 10),
    (68, 256, "szReserved1", ""),
    (324, 4, "bC", 0),
    (328, 64, "szInclude", "INCLUDE(EXT('INC','CPY','MAC'))"),
    (392, 64, "szIncafter", 'INCAFTER(PROCESS(" "))'),
    (456, 10, "szLanglvlext", 'NOEXT'),
    (466, 10, "szLanglvlptf", 'KUB2'),
    (476, 4, "szLimitsext", '100'),
    (480, 4, "szLimitsfix", '15'),
    (484, 6, "szLimitsname", '100'),
    (490, 6, "szLimitsbin", '31'),
    (496, 22, "szAggregate", 'NOAGGREGATE'),
    (518, 24, "szAttributes", 'NOATTRIBUTES'),
    (542, 22, "szFlag", 'WARNING'),
    (564, 10, "szFlag2", '250'),
    (574, 16, "szSource", 'NOSOURCE'),
    (590, 20, "szInsource", 'NOINSOURCE'),
    (610, 10, "szLinecount", '60'),
    (620, 2, "szMargini", ' '),
    (622, 18, "szOptions", 'NOOPTIONS'),
    (640, 12, "szXref", 'NOXREF'),
    (652, 12, "szNest", 'NONEST'),
    (664, 22, "szOptimize", 'OPTIMIZE(0)'),
    (686, 24, "szCompile", 'NOCOMPILE(S)'),
    (710, 24, "szProceed", 'NOPROCEED(S)'),
    (734, 26, "szSemantic", 'NOSEMANTIC(S)'),
    (760, 22, "szSyntax", 'SYNTAX'),
    (782, 16, "szAddext", 'ADDEXT'),
    (798, 20, "szGonumber", 'NOGONUMBER'),
    (818, 18, "szProfile", 'NOPROFILE'),
    (836, 12, "szSnap", 'NOSNAP'),
    (848, 12, "szTest", 'NOTEST'),
    (860, 18, "szGraphic", 'NOGRAPHIC'),
    (878, 6, "szMargins", '2'),
    (884, 6, "szMargins2", '72'),
    (890, 32, "szNames", '#@$'),
    (922, 32, "szNames2", '#@$'),
    (954, 14, "szNot", '^'),
    (968, 14, "szOr", '|'),
    (982, 10, "szRules", 'ORX'),
    (992, 14, "szLaxif", 'LAXIF'),
    (1006, 16, "szLaxdcl", 'LAXDCL'),
    (1022, 18, "szLaxqual", 'LAXQUAL'),
    (1040, 18, "szGoto", 'GOTO'),
    (1058, 18, "szLaxlink", 'LAXLINK'),
    (1076, 18, "szLaxbif", 'NOLAXBIF'),
    (1094, 24, "szLaxcomment", 'NOLAXCOMMENT'),
    (1118, 14, "szSystem", 'WINDOWS'),
    (1132, 14, "szSystem2", 'S486'),
    (1146, 1024, "szDefault", 'ORX ASSIGNABLE NOINITFILL NONCONNECTED DESCRIPTOR DESCLIST DUMMY(ALIGNED) ORDINAL(MIN) BYADDR RETURNS(BYVALUE) LINKAGE(OPTLINK) NOINLINE ORDER NOOVERLAP NONRECURSIVE NULLSYS EVENDEC NORETCODE ASCII IEEE NATIVE NATIVEADDR'),
    (2170, 12, "szExit", 'NOEXIT'),
    (2182, 128, "szExitopts", ''),
    (2310, 22, "szImprecise", 'IMPRECISE'),
    (2332, 1024, "szPrefix", 'PREFIX(CONVERSION FIXEDOVERFLOW INVALIDOP OVERFLOW NOSIZE NOSTRINGRANGE NOSTRINGSIZE NOSUBSCRIPTRANGE UNDERFLOW ZERODIVIDE)'),
    (3356, 14, "szTiled", 'NOTILED'),
    (3370, 26, "szRespect", ''),
    (3396, 22, "szTrack", ''),
    (3418, 28, "szWindow", '1950'),
    (3446, 28, "szCheck", 'NOSTORAGE'),
    (3474, 12, "szList", 'NOLIST'),
    (3486, 14, "szMdeck", 'NOMDECK'),
    (3500, 16, "szOffset", 'NOOFFSET'),
    (3516, 18, "szPptrace", 'NOPPTRACE'),
    (3534, 16, "szObject", 'OBJECT'),
    (3550, 20, "szTerminal", 'TERMINAL'),
    (3570, 22, "szLibs", 'SINGLE DYNAMIC'),
    (3592, 24, "szNatlang", 'ENU'),
    (3616, 10, "szXinfo", 'NODEF'),
    (3626, 10, "szXinfo2", 'NOSYN'),
    (3636, 14, "szProbe", 'PROBE'),
    (3650, 14, "szDllinit", 'NODLLINIT'),
    (3664, 8, "szPp", 'NOPP'),
    (3672, 14, "szMacro", 'NOMACRO'),
    (3686, 4096, "szMacroopts", ''),
    (7782, 65, "szReserved2", ''),
    (7847, 10, "szSql", 'NOSQL'),
    (7857, 4096, "szReserved3", ''),
    (11953, 12, "szQuil", 'NOQUIL'),
    (11965, 4096, "szReserved4", ''),
    (16061, 256, "szPpopts", ''),
    (16317, 35, "szDbpwd", ''),
    (16352, 4, "bSyntaxSaved", 0),
    (16356, 4, "szCurrency", '$'),
    (16360, 4, "bSql", 0),
    (16364, 4100, "szSqlopts", ''),
    (20464, 4, "bQuil", 0),
    (20468, 4, "ulReserved", 0),
    (20472, 8406, "szQuilopts", 'DECK PRINT'),
    (28878, 12, "szMsg", '*'),
    (28890, 20, "szMulticlose", 'MULTICLOSE'),
    (28910, 14, "szByname", 'BYNAME'),
]


def is_number(name):
    return name.startswith("ul") or name.startswith("b")


def field(name):
    for entry in FIELDS:
        if entry[2] == name:
            return entry
    raise SystemExit("orxvcopt_block: no field " + name)


def read(block, name):
    offset, width, _, _ = field(name)
    if is_number(name):
        return struct.unpack_from("<I", block, offset)[0]
    raw = bytes(block[offset:offset + width])
    end = raw.find(b"\0")
    return (raw if end < 0 else raw[:end]).decode("latin-1")


def write(block, name, value):
    offset, width, _, _ = field(name)
    if is_number(name):
        struct.pack_into("<I", block, offset, int(value))
        return
    raw = value.encode("latin-1") if isinstance(value, str) else bytes(value)
    if len(raw) > width:
        raise SystemExit("orxvcopt_block: %s is wider than %d" % (name, width))
    block[offset:offset + width] = raw + b"\0" * (width - len(raw))


def defaults():
    block = bytearray(SIZE)
    for _, _, name, value in FIELDS:
        write(block, name, value)
    return block


def unescape(text):
    return text.encode("latin-1").decode("unicode_escape").encode("latin-1")


def main(argv):
    if len(argv) == 2 and argv[1] == "layout":
        for offset, width, name, _ in FIELDS:
            print(offset, width, name)
        return 0
    if len(argv) < 3 or argv[1] in ("-h", "--help"):
        print(__doc__)
        return 0 if len(argv) > 1 and argv[1] in ("-h", "--help") else 2
    command = argv[1]
    if command == "defaults":
        open(argv[2], "wb").write(defaults())
        return 0
    block = bytearray(open(argv[2], "rb").read())
    if command == "set":
        for assignment in argv[4:]:
            name, _, value = assignment.partition("=")
            write(block, name, value if is_number(name) else unescape(value))
        open(argv[3], "wb").write(block)
        return 0
    if command == "get":
        for name in argv[3:]:
            print(read(block, name))
        return 0
    if command == "dump":
        for _, _, name, _ in FIELDS:
            print("%s=%s" % (name, read(block, name)))
        return 0
    print("orxvcopt_block: unknown command " + command, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
