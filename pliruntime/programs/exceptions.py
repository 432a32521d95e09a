"""What the processor-exception programs' expectations share: ONCODE of a
condition raised by the processor (its group's base plus subcode 32, whose
low five bits add nothing), the text of a run-time message as the catalog
beside the programs gives it, with insert 1 and the severity letter of a
condition message, and the exit status of a program that FINISH ends after
ERROR (return code 2000, of which the process's exit status keeps the low
byte)."""
import os

ONCODE = {"ZERODIVIDE": 320, "FIXEDOVERFLOW": 310, "UNRECOGNISED": 9999}
AFTER_ERROR = 2000 % 256
CATALOG = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "messages", "ORXRTENU")


def message(number, oncode):
    for line in open(CATALOG):
        if line[:4] == "%04d" % number:
            text = line[5:].rstrip("\n")
            head, rest = text[:7], text[8:]
            return head + "I" + rest.replace("%1", "%04d" % oncode)
    raise KeyError(number)
