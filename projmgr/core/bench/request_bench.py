#!/usr/bin/python3
"""Times 1,000 sequential REFRESH requests, each a phprep process handing
its request to a running headless manager, against 1,000 bare round trips
over a Unix socket in the same run. Prints both times and their ratio.

usage: request_bench.py BUILD_DIR
"""
import os
import socket
import subprocess
import sys
import tempfile
import threading
import time

COUNT = 1000
FRAME = 36  # the size of one frame of the window layer's sends


def wait_for_window(namespace, manager):
    """Until the manager's object window listens (its abstract socket)."""
    while manager.poll() is None:
        with open("/proc/net/unix") as table:
            if any(namespace in line and "-window-" in line for line in table):
                return
        time.sleep(0.01)
    sys.exit("the manager ended")


def bare_round_trips():
    ours, theirs = socket.socketpair(socket.AF_UNIX, socket.SOCK_SEQPACKET)

    def echo():
        while True:
            frame = theirs.recv(FRAME)
            if not frame:
                return
            theirs.send(frame)

    server = threading.Thread(target=echo)
    server.start()
    frame = bytes(FRAME)
    start = time.perf_counter()
    for _ in range(COUNT):
        ours.send(frame)
        ours.recv(FRAME)
    elapsed = time.perf_counter() - start
    ours.close()
    server.join()
    theirs.close()
    return elapsed


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    phprep = os.path.join(build, "bin", "phprep")
    with tempfile.TemporaryDirectory() as folder:
        namespace = "request-bench-%d" % os.getpid()
        env = dict(os.environ, ORX_OBJECT_NAMESPACE=namespace,
                   ORX_CONFIG_DIR=os.path.join(folder, "config"))
        os.makedirs(env["ORX_CONFIG_DIR"])
        manager = subprocess.Popen([phprep], cwd=folder, env=env)
        try:
            wait_for_window(namespace, manager)
            start = time.perf_counter()
            for _ in range(COUNT):
                code = subprocess.run([phprep, "proj", "/cm", "REFRESH"], cwd=folder,
                                      env=env).returncode
                if code != 1:
                    sys.exit("phprep ended with %d" % code)
            requests = time.perf_counter() - start
            subprocess.run([phprep, "/cm", "EXIT"], cwd=folder, env=env)
            manager.wait(timeout=60)
        finally:
            if manager.poll() is None:
                manager.kill()
    bare = bare_round_trips()
    print(f"{COUNT} REFRESH requests: {requests:.3f} s")
    print(f"{COUNT} bare Unix-socket round trips: {bare:.4f} s")
    print(f"ratio: {requests / bare:.0f}")


if __name__ == "__main__":
    main()
