"""Layouts of the EPDC requests of modules, parts, views, program control,
entries, breakpoints, monitors, classes, types, the environment, the search
path, stacks, registers, storage, processes, threads, the command log and
pass-through, as a front end sends them.

Each layout gives the request's fixed length, or the start of its variable
part, the places of its text offsets and the base length the texts add to.
Every text offset is 0 (absent) or lands on a counted text that starts in
the variable part and ends inside the request; the length word must be the
base plus, for each text present, its length plus 2 (some requests count
both texts always).
"""

import struct

# code: (name, fixed length) for requests without texts.
FIXED = {
    53: ("EPDC_MODULE_REMOVE", 12),
    8: ("EPDC_PFGET", 24),
    28: ("EPDC_VALIDITY", 14),
    227: ("EPDC_FE_SEARCH_INFO", 16),
    31: ("EPDC_STARTPGM", 8),
    25: ("EPDC_TERMINATE", 8),
    204: ("EPDC_HALT", 8),
    2: ("EPDC_STEP", 30),
    217: ("EPDC_VJDEBUGGING_SETMODE", 20),
    43: ("EPDC_GETLINE_NO", 12),
    50: ("EPDC_CONTEXT_CONVERT", 22),
    211: ("EPDC_CXTENTRYS", 20),
    212: ("EPDC_GET_CNTXT_FROM_ADDR", 12),
    4: ("EPDC_MONDISABLE", 10),
    5: ("EPDC_MONENABLE", 10),
    6: ("EPDC_MONCLOSE", 10),
    9: ("EPDC_MONDEREF", 14),
    32: ("EPDC_BKPT_CLEAR", 12),
    33: ("EPDC_BKPT_ENABLE", 12),
    34: ("EPDC_BKPT_DISABLE", 12),
    37: ("EPDC_GETSUBTREE", 22),
    38: ("EPDC_DELSUBTREE", 22),
    39: ("EPDC_MONSREPTYPE", 16),
    40: ("EPDC_MONOPENLV", 14),
    41: ("EPDC_MONCLOSELV", 14),
    51: ("EPDC_BKPT_SETTINGS", 12),
    201: ("EPDC_GETCLASS_DETAILS", 12),
    202: ("EPDC_FREECLASS_DETAILS", 12),
    203: ("EPDC_GETCLASSES", 10),
    209: ("EPDC_GET_TYPES", 12),
    210: ("EPDC_SET_TYPES", 20),
    222: ("EPDC_ENVIRONMENT_DETAILS_GET", 8),
}

# The set requests whose texts follow each other from 16: count at 8,
# offset of the first text at 12.
TEXT_RUNS = {223: "EPDC_ENVIRONMENT_SET", 224: "EPDC_FILEPATH_SET"}

# code: (name, start of the variable part, text offset places, base length,
#        texts always counted)
WITH_TEXTS = {
    52: ("EPDC_MODULE_ADD", 16, [8], 16, False),
    17: ("EPDC_PART_OPEN", 16, [12], 16, False),
    24: ("EPDC_SEARCH", 36, [20], 36, False),
    36: ("EPDC_SETPTAB", 20, [8], 20, False),
    226: ("EPDC_VALIDITY_FE", 38, [28, 32], 38, True),
    30: ("EPDC_PREPARE_PGM", 48, [8, 12, 16, 20, 24, 28, 32], 60, False),
    45: ("EPDC_PREPARE_CHILD", 12, [8], 12, False),
    3: ("EPDC_EVALEXPR", 56, [32, 16, 20, 24], 56, False),
    10: ("EPDC_GETENTRYS", 19, [10], 19, False),
    7: ("EPDC_MONSVALUE", 18, [14], 18, False),
    1: ("EPDC_BKPT_SET", 74, [26, 30, 34, 38, 58], 74, False),
    35: ("EPDC_BKPT_SET2", 74, [26, 30, 34, 38, 70], 74, False),
}


# Stacks, registers, storage, processes, threads, status, command log and
# pass-through.
FIXED.update({
    13: ("EPDC_STACK_OPEN", 12),
    14: ("EPDC_STACK_CLOSE", 12),
    15: ("EPDC_STACK_BUILDVIEW", 16),
    58: ("EPDC_STACK_SETENABLEMENT", 16),
    59: ("EPDC_STACK_OPENSTORAGE", 16),
    60: ("EPDC_STACK_SETBREAKPOINT", 16),
    218: ("EPDC_STACK_DETAILS_GET", 8),
    11: ("EPDC_REGISTERS_OPEN", 13),
    12: ("EPDC_REGISTERS_CLOSE", 12),
    54: ("EPDC_REGISTERS_OPEN2", 20),
    55: ("EPDC_REGISTERS_SETENABLEMENT", 16),
    56: ("EPDC_REGISTERS_CLOSE2", 16),
    216: ("EPDC_REGISTERS_DETAILS_GET", 8),
    19: ("EPDC_STORAGE_SETENABLEMENT", 14),
    20: ("EPDC_STORAGE_CLOSE", 10),
    85: ("EPDC_STORAGE_OPEN", 25),
    86: ("EPDC_STORAGE_ADDRSTYLE", 12),
    87: ("EPDC_STORAGE_ENABLE", 10),
    88: ("EPDC_STORAGE_DISABLE", 10),
    214: ("EPDC_STORAGE_USAGE_CHECK", 12),
    26: ("EPDC_THREAD_FREEZE", 12),
    27: ("EPDC_THREAD_THAW", 12),
    65: ("EPDC_THREAD_INFO_GET", 12),
    47: ("EPDC_PROCESS_DETACH", 16),
    48: ("EPDC_PROCESS_LIST_GET", 8),
    219: ("EPDC_PROCESS_DETAILS_GET", 8),
    225: ("EPDC_PROCESS_ACTIVELIST_GET", 8),
    228: ("EPDC_GET_STATUS_INFO", 10),
    61: ("EPDC_PASSTHRU_OPEN", 12),
    62: ("EPDC_PASSTHRU_SETENABLEMENT", 16),
    63: ("EPDC_PASSTHRU_CLOSE", 8),
    205: ("EPDC_COMMAND_LOG_OPEN", 8),
    206: ("EPDC_COMMAND_LOG_CLOSE", 8),
    207: ("EPDC_COMMAND_LOG_GETTEXT", 16),
    220: ("EPDC_PASSTHRU_DETAILS_GET", 8),
})
WITH_TEXTS.update({
    57: ("EPDC_REGISTERS_SETVALUE", 24, [20], 24, False),
    18: ("EPDC_STORAGE_OPEN2", 60, [36], 60, False),
    21: ("EPDC_STORAGE_SETRANGE", 54, [30], 54, False),
    22: ("EPDC_STORAGE_SETSTYLE2", 30, [18], 30, False),
    23: ("EPDC_STORAGE_UPDATE", 34, [10, 30], 34, False),
    89: ("EPDC_STORAGE_REQUEST", 30, [10], 30, False),
    90: ("EPDC_STORAGE_SETSTYLE", 36, [16], 36, False),
    46: ("EPDC_PROCESS_ATTACH", 24, [12], 36, False),
    49: ("EPDC_PROCESS_ATTACH2", 20, [12], 32, False),
    44: ("EPDC_COMMAND_EXECUTE", 28, [24], 28, False),
    64: ("EPDC_PASSTHRU_SENDCOMMAND", 12, [8], 12, False),
    208: ("EPDC_COMMAND_LOG_SEARCH", 28, [12], 28, False),
})

def _u32(data, at):
    return struct.unpack_from(">I", data, at)[0]


def _u16(data, at):
    return struct.unpack_from(">H", data, at)[0]


def check_request(data):
    """The faults of one request (a list of texts; empty when it is sound)."""
    if len(data) < 8:
        return []
    code = _u32(data, 0)
    length = len(data)
    if code in FIXED:
        name, size = FIXED[code]
        return [] if length == size else [f"{name}: {length} bytes, not {size}"]
    if code in TEXT_RUNS:
        return _check_text_run(TEXT_RUNS[code], data)
    if code not in WITH_TEXTS:
        return []
    name, variable, places, base, always = WITH_TEXTS[code]
    faults = []
    if length < variable:
        return [f"{name}: {length} bytes, shorter than its fixed part of {variable}"]
    if code == 30 and _u32(data, 44) != 0:
        base += 6  # the platform record
    expected = base
    for place in places:
        offset = _u32(data, place)
        if offset == 0:
            expected += 2 if always else 0
            continue
        if offset < variable or offset + 2 > length:
            faults.append(f"{name}: text offset {offset} at {place} outside the variable part")
            continue
        size = _u16(data, offset)
        if offset + 2 + size > length:
            faults.append(f"{name}: text at {offset} of {size} bytes runs past the request")
        expected += 2 + size
    if code == 30:
        faults += _check_prepare_blocks(data)
    if code == 1:
        extra, more = _check_expression_record(data)
        expected += extra
        faults += more
    if code == 35 and _u32(data, 42) != 0:
        faults.append(f"{name}: the word at 42 is not 0")
    if code == 3 and (_u32(data, 12) != 28 or _u32(data, 28) != 44):
        faults.append(f"{name}: the words at 12 and 28 are not 28 and 44")
    if not faults and expected != length:
        faults.append(f"{name}: {length} bytes, the texts give {expected}")
    return faults


def _check_prepare_blocks(data):
    faults = []
    for place, size in ((36, 12), (44, 6)):
        offset = _u32(data, place)
        if offset != 0 and (offset < 48 or offset + size > len(data)):
            faults.append(f"EPDC_PREPARE_PGM: block offset {offset} at {place} outside the request")
    platform = _u32(data, 44)
    if platform != 0 and platform + 2 <= len(data) and _u16(data, platform) != 4:
        faults.append("EPDC_PREPARE_PGM: the platform record does not start with 4")
    return faults


def _check_text_run(name, data):
    length = len(data)
    if length < 16:
        return [f"{name}: {length} bytes, shorter than its fixed part of 16"]
    if _u32(data, 12) != 16:
        return [f"{name}: the first text is not at 16"]
    count = _u32(data, 8)
    at, texts = 16, 0
    while at < length:
        if at + 2 > length or at + 2 + _u16(data, at) > length:
            return [f"{name}: text at {at} runs past the request"]
        at += 2 + _u16(data, at)
        texts += 1
    if texts > count:
        return [f"{name}: {texts} texts, more than the count {count}"]
    return []


def _check_expression_record(data):
    """The length the expression record of a breakpoint set adds, and its faults."""
    record = _u32(data, 42)
    if record == 0:
        return 0, []
    if record < 74 or record + 30 > len(data):
        return 0, [f"EPDC_BKPT_SET: expression record at {record} outside the request"]
    faults = []
    if _u32(data, record) != record + 16:
        faults.append("EPDC_BKPT_SET: the record's location is not at its offset 16")
    text = _u32(data, record + 4)
    if text != record + 28:
        return 0, faults + ["EPDC_BKPT_SET: the expression text does not follow its record"]
    size = _u16(data, text)
    if text + 2 + size > len(data):
        return 0, faults + ["EPDC_BKPT_SET: the expression text runs past the request"]
    return 30 + size, faults
