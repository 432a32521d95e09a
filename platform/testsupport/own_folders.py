#!/usr/bin/python3
"""Tests keep to folders of their own, whatever the caller's environment holds.

1. Every test of the build folder runs either under isolated_test.sh or as a
   test program of the test main (its file holds the main's owner mark), the
   two that give a test its own configuration, home, XDG and temporary
   folders and named-object namespace.
2. The tests named by --run, run as CTest runs them but from the environment
   of a user of the system (ORX_CONFIG_DIR, HOME, the XDG folders, TMPDIR and
   the named-object namespace set to folders of that user, a DISPLAY and
   QT_QPA_PLATFORM of a desktop session), pass and leave those folders as
   they were: no file made, changed or removed, nothing left in the
   temporary folder, no named object in the user's namespace.

own_folders.py BUILD_DIR ISOLATED_SH [--run REGEX]...
"""

import argparse
import functools
import hashlib
import json
import mmap
import os
import re
import shutil
import subprocess
import sys
import tempfile

OWNER_MARK = b".orx-test-owner"


def ctest_tests(build):
    """The tests of BUILD as CTest lists them, read from a copy of its test
    files: CTest writes its log into the folder it reads, where the suite's
    own run is writing."""
    with tempfile.TemporaryDirectory(prefix="own-folders-tests-") as copy:
        for folder, dirs, files in os.walk(build):
            dirs[:] = [d for d in dirs if d not in ("Testing", "CMakeFiles")]
            if "CTestTestfile.cmake" in files:
                target = os.path.join(copy, os.path.relpath(folder, build))
                os.makedirs(target, exist_ok=True)
                shutil.copy(os.path.join(folder, "CTestTestfile.cmake"), target)
        out = subprocess.run(["ctest", "--test-dir", copy, "--show-only=json-v1"],
                             check=True, capture_output=True, text=True).stdout
        tests = json.loads(out)["tests"]
        # A test with no folder of its own runs in its CMake folder's.
        for test in tests:
            for prop in test.get("properties", []):
                if prop["name"] == "WORKING_DIRECTORY" and prop["value"].startswith(copy):
                    prop["value"] = os.path.abspath(build) + prop["value"][len(copy):]
    return tests


def properties(test):
    return {p["name"]: p["value"] for p in test.get("properties", [])}


def program_of(command):
    """The program a command runs, past an emulator (qemu-i386)."""
    if len(command) > 1 and os.path.basename(command[0]).startswith("qemu-"):
        return command[1:]
    return command


@functools.lru_cache(maxsize=None)
def has_owner_mark(path):
    try:
        with open(path, "rb") as f, mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ) as data:
            return data.find(OWNER_MARK) >= 0
    except (OSError, ValueError):
        return False


def check_commands(tests, isolated):
    wrong = []
    for test in tests:
        command = program_of(test.get("command") or [])
        if not command:
            wrong.append((test["name"], "no command"))
            continue
        if os.path.basename(command[0]) in ("sh", "dash", "bash") and command[1:2] == [isolated]:
            continue
        if has_owner_mark(command[0]):
            continue
        wrong.append((test["name"], " ".join(command)))
    for name, command in wrong:
        print(f"FAIL: {name} runs outside folders of its own: {command}")
    return not wrong


def snapshot(root):
    """Every file and folder below ROOT with its kind, size, time and contents."""
    seen = {}
    for folder, dirs, files in os.walk(root):
        for name in dirs + files:
            path = os.path.join(folder, name)
            info = os.lstat(path)
            entry = (info.st_mode, info.st_size, info.st_mtime_ns)
            if os.path.isfile(path) and not os.path.islink(path):
                with open(path, "rb") as f:
                    entry += (hashlib.sha256(f.read()).hexdigest(),)
            seen[os.path.relpath(path, root)] = entry
    return seen


def user_folders(base):
    """A user's folders, each with something of the user's in it."""
    folders = {
        "ORX_CONFIG_DIR": "config",
        "HOME": "home",
        "XDG_CONFIG_HOME": "home/.config",
        "XDG_CACHE_HOME": "home/.cache",
        "XDG_DATA_HOME": "home/.local/share",
        "XDG_STATE_HOME": "home/.local/state",
        "XDG_RUNTIME_DIR": "runtime",
    }
    env = {}
    for variable, leaf in folders.items():
        path = os.path.join(base, leaf)
        os.makedirs(path, exist_ok=True)
        env[variable] = path
    os.chmod(env["XDG_RUNTIME_DIR"], 0o700)
    with open(os.path.join(env["ORX_CONFIG_DIR"], "WIN.INI"), "w") as f:
        f.write("[windows]\nuser=kept\n")
    os.makedirs(os.path.join(env["ORX_CONFIG_DIR"], "registry", "HKEY_CURRENT_USER"))
    os.makedirs(os.path.join(env["HOME"], ".config", "orx"))
    with open(os.path.join(env["HOME"], ".config", "orx", "WIN.INI"), "w") as f:
        f.write("[windows]\nuser=home\n")
    return env


def user_environment(base, namespace):
    env = {k: v for k, v in os.environ.items() if not k.startswith("ORX_TEST_")}
    env.update(user_folders(os.path.join(base, "user")))
    temporary = os.path.join(base, "tmp")
    os.makedirs(temporary)
    env["TMPDIR"] = temporary
    env["TEST_TMPDIR"] = temporary
    env["ORX_OBJECT_NAMESPACE"] = namespace
    # A desktop session's: a test that took them would show its windows there.
    env["DISPLAY"] = ":0"
    env["QT_QPA_PLATFORM"] = "xcb"
    env.pop("ORX_KEEP_TEST_TMPDIR", None)
    return env


def segments_of(namespace):
    prefix = f"orx-{os.getuid()}-{namespace}"
    try:
        names = os.listdir("/dev/shm")
    except OSError:
        return []
    return [n for n in names if n == prefix or n.startswith(prefix + "-")]


def run_as_user(tests, patterns):
    chosen = [t for t in tests if any(re.search(p, t["name"]) for p in patterns)]
    missing = [p for p in patterns if not any(re.search(p, t["name"]) for t in chosen)]
    for pattern in missing:
        print(f"FAIL: no test matches {pattern}")
    base = tempfile.mkdtemp(prefix="own-folders-")
    namespace = f"user-{os.getpid()}"
    ok = not missing
    try:
        env = user_environment(base, namespace)
        before = snapshot(os.path.join(base, "user"))
        for test in chosen:
            props = properties(test)
            test_env = dict(env)
            for entry in props.get("ENVIRONMENT", []):
                name, _, value = entry.partition("=")
                test_env[name] = value
            cwd = props.get("WORKING_DIRECTORY") or None
            timeout = float(props.get("TIMEOUT") or 600)
            try:
                done = subprocess.run(test["command"], cwd=cwd, env=test_env, timeout=timeout,
                                      capture_output=True, text=True, errors="replace")
                rc = done.returncode
                output = done.stdout + done.stderr
            except subprocess.TimeoutExpired as timed_out:
                rc, output = "timeout", str(timed_out.stdout or "")
            skip = props.get("SKIP_RETURN_CODE")
            if rc != 0 or "[  SKIPPED ]" in output or (skip is not None and rc == int(skip)):
                print(f"FAIL: {test['name']} with the user's folders: status {rc}")
                print("\n".join(output.splitlines()[-30:]))
                ok = False
            else:
                print(f"passed with the user's folders: {test['name']}")
        after = snapshot(os.path.join(base, "user"))
        for path in sorted(set(before) | set(after)):
            if path not in before:
                print(f"FAIL: a test wrote {path} into the user's folders")
            elif path not in after:
                print(f"FAIL: a test removed {path} from the user's folders")
            elif before[path] != after[path]:
                print(f"FAIL: a test changed {path} in the user's folders")
        ok = ok and before == after
        left = sorted(os.listdir(env["TMPDIR"]))
        for name in left:
            print(f"FAIL: a test left {name} in the user's temporary folder")
        ok = ok and not left
        for name in segments_of(namespace):
            print(f"FAIL: a test made the named object {name} in the user's namespace")
            ok = False
    finally:
        shutil.rmtree(base, ignore_errors=True)
        for name in segments_of(namespace):
            os.unlink(os.path.join("/dev/shm", name))
    return ok


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("isolated", help="isolated_test.sh")
    parser.add_argument("--run", action="append", default=[], metavar="REGEX",
                        help="tests to run with the user's folders")
    args = parser.parse_args()
    tests = ctest_tests(args.build)
    ok = check_commands(tests, os.path.abspath(args.isolated))
    if args.run:
        ok = run_as_user(tests, args.run) and ok
    print("passed" if ok else "FAILED")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
