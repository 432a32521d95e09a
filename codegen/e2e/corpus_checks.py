#!/usr/bin/python3
"""The assembler listing's checks (check_listing.py), then the code
listing's (check_object.py), of one object in one process: run_corpus.sh
runs both on every corpus, and starting Python and its modules cost more
than many a check.
  corpus_checks.py ELF_OBJECT ASM_LISTING WORK_PREFIX CODE_LISTING
Exit status 0 when both pass, 3 when the assembler listing fails, 4 when
the code listing does; what failed is printed as the scripts print it."""
import os
import sys
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_listing  # noqa: E402
import check_object  # noqa: E402

LISTING_FAILED, OBJECT_FAILED = 3, 4


def main():
    obj, asm, prefix, cod = sys.argv[1:5]
    sys.argv = ["check_listing.py", obj, asm, prefix]
    try:
        check_listing.main()
    except SystemExit as e:
        if e.code not in (None, 0):
            print(e.code, file=sys.stderr)
            return LISTING_FAILED
    except Exception:  # noqa: BLE001 - reported as the script alone would
        traceback.print_exc()
        return LISTING_FAILED
    sys.argv = ["check_object.py", obj, cod, asm]
    try:
        return OBJECT_FAILED if check_object.main() else 0
    except Exception:  # noqa: BLE001
        traceback.print_exc()
        return OBJECT_FAILED


if __name__ == "__main__":
    sys.exit(main())
