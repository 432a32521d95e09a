#!/usr/bin/env python3
"""What a test run left in the temporary folder, /tmp and /dev/shm.

usage: left_behind.py start RUN_FOLDER
       left_behind.py check RUN_FOLDER

./build.sh test gives its run a folder of its own (RUN_FOLDER, below the caller's temporary
folder) whose tmp/ is the run's TMPDIR, and a name, the folder's (ORX_TEST_RUN), that every
test's named-object namespace begins with. `start` notes what /tmp holds; `check` lists what
the run left and ends with status 1 when it left anything:

- everything below RUN_FOLDER/tmp: the run's alone;
- the shared memory segments of /dev/shm of the run's namespaces (orx-UID-NAME...), whoever's
  user made them;
- the entries of /tmp that came while the run ran, the run's user's, with a name this tree
  gives what it makes in a temporary folder (beginning with "orx"), that no process uses (at
  the check no process of the run is left, so a process that uses one is another's: a run
  beside this one, or a test of another checkout). While another run goes on beside this one,
  those are listed as perhaps its, and fail nothing.
"""
import json
import os
import re
import sys

# The folders looked at; a test of this script gives folders of its own.
SHM = os.environ.get("ORX_LEFT_BEHIND_SHM", "/dev/shm")
TMP = os.environ.get("ORX_LEFT_BEHIND_TMP", "/tmp")
# The names this tree gives what it makes in a temporary folder (a test's folder, a work
# folder, a display's note) begin so.
OWN_NAME = re.compile(r"orx")
# At most this many entries are named for each place.
SHOWN = 40


def listing(folder):
    """The entries of FOLDER: name -> [inode, owner]."""
    found = {}
    try:
        names = os.listdir(folder)
    except OSError:
        return found
    for name in names:
        try:
            info = os.lstat(os.path.join(folder, name))
        except OSError:
            continue
        found[name] = [info.st_ino, info.st_uid]
    return found


def processes():
    """(pid, environment, paths) of every process that can be read but this one: the paths
    are its current folder, its root and its open files."""
    for pid in os.listdir("/proc"):
        if not pid.isdigit() or int(pid) == os.getpid():
            continue
        base = os.path.join("/proc", pid)
        try:
            with open(os.path.join(base, "environ"), "rb") as f:
                environment = f.read().split(b"\0")
        except OSError:
            continue
        paths = []
        for link in ("cwd", "root"):
            try:
                paths.append(os.readlink(os.path.join(base, link)))
            except OSError:
                pass
        try:
            for fd in os.listdir(os.path.join(base, "fd")):
                try:
                    paths.append(os.readlink(os.path.join(base, "fd", fd)))
                except OSError:
                    pass
        except OSError:
            pass
        yield int(pid), environment, paths


def variables(environment):
    out = {}
    for entry in environment:
        name, eq, value = entry.partition(b"=")
        if eq:
            out[name.decode("latin-1")] = value.decode("latin-1")
    return out


def ancestors():
    """This process's parent, its parent's and so on."""
    found = set()
    pid = os.getpid()
    while pid > 1:
        try:
            with open("/proc/%d/stat" % pid) as f:
                pid = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            break
        found.add(pid)
    return found


def others_running(run):
    """Whether a test of another run (or of a run without a name) goes on: a process with a
    test's owner folder or a run name that is not RUN's (the callers of this check aside).
    ORX_LEFT_BEHIND_ALONE=1 (a test of this script) looks for none."""
    if os.environ.get("ORX_LEFT_BEHIND_ALONE") == "1":
        return False
    callers = ancestors()
    for pid, environment, _ in processes():
        if pid in callers:
            continue
        v = variables(environment)
        name = v.get("ORX_TEST_RUN")
        if name is not None and name != run:
            return True
        if name is None and v.get("ORX_TEST_OWNER"):
            return True
    return False


def in_use():
    """The paths the processes now running use: their folders, files and the folders their
    environment names."""
    used = []
    for _, environment, paths in processes():
        used += paths
        v = variables(environment)
        used += [v[k] for k in ("TMPDIR", "ORX_TEST_OWNER", "ORX_CONFIG_DIR", "HOME") if v.get(k)]
    return used


def below(path, folder):
    return path == folder or path.startswith(folder + "/")


def start(run_folder):
    state = {"tmp": listing(TMP), "others": others_running(os.path.basename(run_folder))}
    with open(os.path.join(run_folder, "before.json"), "w") as f:
        json.dump(state, f)
    return 0


def left_in_tmpdir(folder):
    left = []
    for top, dirs, files in os.walk(folder):
        dirs.sort()
        for name in sorted(files) + [d for d in dirs if not os.listdir(os.path.join(top, d))]:
            left.append(os.path.relpath(os.path.join(top, name), folder))
    return left


def left_in_shm(run):
    # orx-UID-NAME, for any user's UID: a test may run a program as another user.
    pattern = re.compile(r"orx-\d+-" + re.escape(run) + r"(-|$)")
    return sorted(name for name in os.listdir(SHM) if pattern.match(name))


def left_in_tmp(before):
    uid = os.getuid()
    new = [name for name, (inode, owner) in listing(TMP).items()
           if owner == uid and OWN_NAME.match(name) and before.get(name, [None])[0] != inode and
           not name.startswith("orx-run-")]
    if not new:
        return []
    used = in_use()
    return sorted(name for name in new
                  if not any(below(path, os.path.join(TMP, name)) for path in used))


def show(where, names):
    print("  in %s:" % where)
    for name in names[:SHOWN]:
        print("    " + name)
    if len(names) > SHOWN:
        print("    ... and %d more" % (len(names) - SHOWN))


def check(run_folder):
    run = os.path.basename(run_folder)
    with open(os.path.join(run_folder, "before.json")) as f:
        before = json.load(f)
    tmpdir = left_in_tmpdir(os.path.join(run_folder, "tmp"))
    shm = left_in_shm(run)
    tmp = left_in_tmp(before["tmp"])
    beside = before["others"] or others_running(run)
    failed = bool(tmpdir or shm or (tmp and not beside))
    if not (tmpdir or shm or tmp):
        print("Nothing left behind by the test run in %s, %s or its TMPDIR." % (TMP, SHM))
        return 0
    print("%s by the test run (a test or program must remove what it makes):" %
          ("Left behind" if failed else "Perhaps left behind"))
    if tmpdir:
        show("its TMPDIR %s" % os.path.join(run_folder, "tmp"), tmpdir)
    if shm:
        show("%s (the run's named objects)" % SHM, shm)
    if tmp:
        show(TMP + (" (new since the run began; another run went on beside it, so perhaps "
                    "that run's)" if beside else " (new since the run began)"), tmp)
    return 1 if failed else 0


def main(argv):
    if len(argv) != 3 or argv[1] not in ("start", "check"):
        print("usage: left_behind.py start|check RUN_FOLDER", file=sys.stderr)
        return 2
    return start(argv[2]) if argv[1] == "start" else check(argv[2])


if __name__ == "__main__":
    sys.exit(main(sys.argv))
