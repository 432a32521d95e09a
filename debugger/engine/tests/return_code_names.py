#!/usr/bin/env python3
# The engine's reply return codes are named once, in the EPDC_Return_Code
# enumeration of epdc/include/codec/epdc_return_codes.hpp. This check fails when a
# C++ source under the folder given (debugger/) spells one of those codes as a
# bare number where a return code is set, passed or compared:
#   set_return_code(N)  set_result(N)  fail(N, ...) (engine sources only)
#   return_code / return_code_ / return_code() / result_ / engine_code, and in the request
#     commands (engine/epdc/session) also result, followed by = N, == N or
#     != N (or N == / N != before them)
#   reply.u32(EPDC_REPLY_RETURN_CODE_OFFSET) == N, and a test's
#     epdc_word(reply, 4) or take_return_code() compared with N (the first the
#     header's return-code word).
#   case N: in a switch over one of the names above.
#   N passed for a uint32_t or EPDC_Return_Code parameter named rc or
#     return_code of a function defined in the same folder (a test's reply
#     builders).
# N is a decimal or hexadecimal literal whose value is one of the enumeration's
# codes; 0 (success) is left out, as every "!= 0" test of a result reads it.
# Other numbers in those places (message numbers, toolkit codes) pass.
# Usage: return_code_names.py FOLDER [HEADER]; the folder return_code_sample,
# which the check's own test runs it on, is left out of a scan of another
# folder.
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1])
header = (pathlib.Path(sys.argv[2]) if len(sys.argv) > 2 else
          root / "engine" / "epdc" / "include" / "codec" / "epdc_return_codes.hpp")
codes = {int(value, 0) for value in re.findall(r"\bEPDC_RC_\w+\s*=\s*(\w+)", header.read_text())}
codes.discard(0)
if len(codes) < 20:
    sys.exit(f"{header}: the enumeration's codes were not found")

NUMBER = r"(0[xX][0-9a-fA-F]+|[0-9]+)[uU]?\b"
NAME = r"\b(?:return_code(?:_|\(\))?|result_|engine_code)"
COMMAND_NAME = r"\bresult"
CONTEXTS = [
    re.compile(r"\b(?:set_return_code|set_result)\(\s*" + NUMBER),
    re.compile(NAME + r"\s*(?:==|!=|=)\s*" + NUMBER),
    re.compile(r"(?<![\w.])" + NUMBER + r"\s*(?:==|!=)\s*" + NAME),
    re.compile(r"EPDC_REPLY_RETURN_CODE_OFFSET\)\s*(?:==|!=)\s*" + NUMBER),
    re.compile(r"\btake_return_code\(\)\s*(?:,|==|!=)\s*" + NUMBER),
    re.compile(r"\bepdc_word\((?:[^()]|\((?:[^()]|\([^()]*\))*\))*,\s*4\)\s*,\s*" + NUMBER),
]
ENGINE_ONLY = [re.compile(r"(?<![\w.>])fail\(\s*" + NUMBER)]
COMMANDS_ONLY = [
    re.compile(COMMAND_NAME + r"\s*(?:==|!=|=)\s*" + NUMBER),
    re.compile(r"(?<![\w.])" + NUMBER + r"\s*(?:==|!=)\s*" + COMMAND_NAME + r"\b"),
]

SWITCH_OVER_CODE = re.compile(r"\bswitch\s*\(\s*" + NAME + r"\s*\)")
SWITCH_OVER_RESULT = re.compile(r"\bswitch\s*\(\s*" + COMMAND_NAME + r"\s*\)")
TOKEN = re.compile(r"[{}]|\bswitch\s*\(|\bcase\s+" + NUMBER + r"\s*:")
DEFINITION = re.compile(r"\b([A-Za-z_]\w*)\s*\(([^()]*)\)\s*(?:const\s*)?(?:override\s*)?\{")
STATEMENTS = {"if", "for", "while", "switch", "catch", "return"}
CODE_PARAMETER = re.compile(
    r"(?:const\s+)?(?:uint32_t|EPDC_Return_Code)\s+(?:rc|return_code)\b")
CLOSING = {")": "(", "]": "[", "}": "{"}
HIDDEN = re.compile(r"//[^\n]*|/\*.*?\*/|\"(?:\\.|[^\"\\\n])*\"|'(?:\\.|[^'\\\n])*'", re.S)


def blanked(text):
    """TEXT with its comments and the insides of its literals blanked, lines kept."""
    def blank(match):
        hidden = match.group(0)
        if hidden[0] in "\"'":
            return hidden[0] + " " * (len(hidden) - 2) + hidden[-1]
        return re.sub(r"[^\n]", " ", hidden)
    return HIDDEN.sub(blank, text)


def arguments(text, start):
    """The top-level arguments, with their offsets, of the call whose "(" is at START."""
    depth, begin, found = [], start + 1, []
    for i in range(start, len(text)):
        c = text[i]
        if c in "([{":
            depth.append(c)
        elif c in ")]}":
            if not depth or depth[-1] != CLOSING[c]:
                return found
            depth.pop()
            if not depth:
                found.append((begin, text[begin:i]))
                return found
        elif c == "," and len(depth) == 1:
            found.append((begin, text[begin:i]))
            begin = i + 1
    return found


def code_parameters(texts):
    """Per folder, the functions defined there that take a return code, and its place."""
    by_folder = {}
    for path, text in texts.items():
        for match in DEFINITION.finditer(text):
            if match.group(1) in STATEMENTS or not CODE_PARAMETER.search(match.group(2)):
                continue
            for index, (_, parameter) in enumerate(arguments(text, match.start(2) - 1)):
                if CODE_PARAMETER.fullmatch(parameter.strip().split("=")[0].strip()):
                    by_folder.setdefault(path.parent, {})[match.group(1)] = index
    return by_folder


def whole_text_reports(text, parameters, command):
    """The numbers TEXT gives as cases of a return code or as return-code arguments, as
    (line, number as spelled, value)."""
    reports = []
    if SWITCH_OVER_CODE.search(text) or (command and SWITCH_OVER_RESULT.search(text)):
        switches = []  # (brace depth of the body, whether it is over a return code)
        depth = 0
        pending = None
        for token in TOKEN.finditer(text):
            kind = token.group(0)[0]
            if kind == "{":
                depth += 1
                if pending is not None:
                    switches.append((depth, pending))
                    pending = None
            elif kind == "}":
                if switches and switches[-1][0] == depth:
                    switches.pop()
                depth -= 1
            elif kind == "s":
                at = token.start()
                pending = bool(SWITCH_OVER_CODE.match(text, at) or
                               (command and SWITCH_OVER_RESULT.match(text, at)))
            elif switches and switches[-1][1]:
                reports.append((token.start(1), token.group(1)))
    if parameters:
        calls = re.compile(r"(?<![\w.>:])(" + "|".join(map(re.escape, parameters)) + r")\s*\(")
        for match in calls.finditer(text):
            given = arguments(text, match.end() - 1)
            index = parameters[match.group(1)]
            if index >= len(given):
                continue
            offset, argument = given[index]
            number = re.fullmatch(r"\s*" + NUMBER + r"\s*", argument)
            if number:
                reports.append((offset + number.start(1), number.group(1)))
    return [(text.count("\n", 0, offset) + 1, spelled, int(spelled, 0))
            for offset, spelled in reports]


found = 0
sources = [path for path in sorted(root.rglob("*"))
           if path.suffix in {".cpp", ".hpp", ".h"} and path.is_file() and
           "return_code_sample" not in path.relative_to(root).parts]
texts = {path: blanked(path.read_text(errors="replace")) for path in sources}
parameters = code_parameters(texts)
for path in sources:
    patterns = list(CONTEXTS)
    if (root / "engine") in path.parents:
        patterns += ENGINE_ONLY
    if (root / "engine" / "epdc" / "session") in path.parents:
        patterns += COMMANDS_ONLY
    lines = path.read_text(errors="replace").splitlines()
    for number, line in enumerate(lines, 1):
        text = line.split("//")[0]
        for pattern in patterns:
            for match in pattern.finditer(text):
                if int(match.group(1), 0) in codes:
                    print(f"{path}:{number}: return code {match.group(1)} spelled as a number: "
                          f"{line.strip()}")
                    found += 1
    command = (root / "engine" / "epdc" / "session") in path.parents
    for number, spelled, value in whole_text_reports(texts[path], parameters.get(path.parent, {}),
                                                     command):
        if value in codes:
            print(f"{path}:{number}: return code {spelled} spelled as a number: "
                  f"{lines[number - 1].strip()}")
            found += 1
if found:
    sys.exit(f"{found} return codes spelled as numbers; use the EPDC_Return_Code names")
print("no return code spelled as a number")
