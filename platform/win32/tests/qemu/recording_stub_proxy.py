#!/usr/bin/python3
# Stands in for qemu-i386 on PATH: runs the real one (REAL_QEMU) with its
# stub on a socket of its own and passes the debugger's connection through,
# writing every packet the debugger sends to PACKET_LOG, one a line. An
# interrupt sent to this process is passed on to the emulator. Without -g it
# runs the real one as it is.
import os
import select
import signal
import socket
import subprocess
import sys
import time

REAL_QEMU = os.environ.get("ORX_REAL_QEMU", "/usr/bin/qemu-i386")
PACKET_LOG = os.environ.get("ORX_PACKET_LOG", "")


def packets(buffer):
    """The whole $...#xx packets at the front of BUFFER, and what is left."""
    found = []
    while True:
        start = buffer.find(b"$")
        if start < 0:
            return found, b""
        end = buffer.find(b"#", start)
        if end < 0 or len(buffer) < end + 3:
            return found, buffer[start:]
        found.append(buffer[start + 1:end])
        buffer = buffer[end + 3:]


def main():
    args = sys.argv[1:]
    if "-g" not in args:
        os.execv(REAL_QEMU, [REAL_QEMU] + args)
    at = args.index("-g")
    wanted = args[at + 1]
    inner = wanted + ".real"
    args[at + 1] = inner
    child = subprocess.Popen([REAL_QEMU] + args)
    signal.signal(signal.SIGINT, lambda *_: child.send_signal(signal.SIGINT))
    # The socket's name appears when qemu binds it, a moment before it
    # listens: a connection refused in between is tried again.
    stub = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    while True:
        try:
            stub.connect(inner)
            break
        except (FileNotFoundError, ConnectionRefusedError):
            if child.poll() is not None:
                sys.exit(child.returncode)
            time.sleep(0.002)
    listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    listener.bind(wanted)
    listener.listen(1)
    debugger, _ = listener.accept()
    log = open(PACKET_LOG, "ab", buffering=0) if PACKET_LOG else None
    pending = b""
    while True:
        try:
            ready, _, _ = select.select([debugger, stub], [], [])
        except InterruptedError:
            continue
        if debugger in ready:
            data = debugger.recv(65536)
            if not data:
                break
            stub.sendall(data)
            found, pending = packets(pending + data)
            if log:
                for packet in found:
                    log.write(packet + b"\n")
        if stub in ready:
            data = stub.recv(65536)
            if not data:
                break
            debugger.sendall(data)
    debugger.close()
    stub.close()
    sys.exit(child.wait())


main()
