#!/usr/bin/env python3
# The engine's reply return codes are named once, in the EPDC_Return_Code
# enumeration of epdc/include/epdc_return_codes.hpp. This check fails when a
# C++ source under the folder given (debugger/) spells one of those codes as a
# bare number where a return code is set, passed or compared:
#   set_return_code(N)  set_result(N)  fail(N, ...) (engine sources only)
#   return_code / return_code_ / return_code() / result_ / engine_code, and in the request
#     commands (engine/epdc/session) also result, followed by = N, == N or
#     != N (or N == / N != before them)
#   reply.u32(EPDC_REPLY_RETURN_CODE_OFFSET) == N, and a test's
#     epdc_word(reply, 4) or take_return_code() compared with N (the first the
#     header's return-code word).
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
          root / "engine" / "epdc" / "include" / "epdc_return_codes.hpp")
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

found = 0
for path in sorted(root.rglob("*")):
    if path.suffix not in {".cpp", ".hpp", ".h"} or not path.is_file():
        continue
    if "return_code_sample" in path.relative_to(root).parts:
        continue
    patterns = list(CONTEXTS)
    if (root / "engine") in path.parents:
        patterns += ENGINE_ONLY
    if (root / "engine" / "epdc" / "session") in path.parents:
        patterns += COMMANDS_ONLY
    for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
        text = line.split("//")[0]
        for pattern in patterns:
            for match in pattern.finditer(text):
                if int(match.group(1), 0) in codes:
                    print(f"{path}:{number}: return code {match.group(1)} spelled as a number: "
                          f"{line.strip()}")
                    found += 1
if found:
    sys.exit(f"{found} return codes spelled as numbers; use the EPDC_Return_Code names")
print("no return code spelled as a number")
