"""Idle clients for the connection-flood test: idle_connections.py COUNT PORT[,PORT...]

Opens COUNT TCP connections to 127.0.0.1, taking the ports in turn and the source addresses
127.0.1.1 to 127.0.1.250 in turn, and sends nothing on them. It raises its descriptor limit
to the hard limit; when that allows fewer than COUNT, it opens as many as it allows. Every half
second, and once every connection has been tried, it prints one JSON line:
  {"limit": N, "tried": N, "connected": N, "closed": N, "open": N, "pending": N, "done": BOOL}
where closed counts the connections the server closed (or refused), open those it still holds
from this side, pending those not yet accepted or refused; done once every one was tried and
none is pending. Runs until its standard input closes.
"""
import errno
import json
import os
import resource
import selectors
import socket
import sys
import time

IP_BIND_ADDRESS_NO_PORT = 24  # take the source port at connect(), not at bind()
SPARE_DESCRIPTORS = 32        # the interpreter's own, the selector's, standard streams


def main(argv):
    wanted = int(argv[1])
    ports = [int(p) for p in argv[2].split(",")]
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if hard != resource.RLIM_INFINITY and soft < hard:
        resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    limit = wanted if hard == resource.RLIM_INFINITY else min(wanted, hard - SPARE_DESCRIPTORS)

    selector = selectors.DefaultSelector()
    os.set_blocking(sys.stdin.fileno(), False)
    selector.register(sys.stdin, selectors.EVENT_READ, "stdin")
    counts = {"limit": limit, "tried": 0, "connected": 0, "closed": 0, "open": 0, "pending": 0, "done": False}

    def report():
        print(json.dumps(counts), flush=True)

    def close(s):
        selector.unregister(s)
        s.close()
        counts["closed"] += 1
        counts["open"] -= 1

    last_report = 0.0
    while True:
        # Connect a batch at a time, so that the server's answers are read in between.
        for _ in range(200):
            if counts["tried"] == limit:
                break
            i = counts["tried"]
            s = socket.socket()
            s.setsockopt(socket.IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, 1)
            s.bind(("127.0.1.%d" % (1 + i % 250), 0))
            s.setblocking(False)
            result = s.connect_ex(("127.0.0.1", ports[i % len(ports)]))
            counts["tried"] += 1
            counts["open"] += 1
            if result not in (0, errno.EINPROGRESS):
                counts["open"] -= 1
                counts["closed"] += 1
                s.close()
                continue
            selector.register(s, selectors.EVENT_WRITE, "connecting")
            counts["pending"] += 1
        done = counts["tried"] == limit and counts["pending"] == 0
        if done != counts["done"]:
            counts["done"] = done
            report()
        for key, events in selector.select(timeout=0.05):
            if key.data == "stdin":
                if not sys.stdin.read():
                    return 0
                continue
            s = key.fileobj
            if key.data == "connecting":
                counts["pending"] -= 1
                if s.getsockopt(socket.SOL_SOCKET, socket.SO_ERROR) != 0:
                    close(s)
                    continue
                counts["connected"] += 1
                selector.modify(s, selectors.EVENT_READ, "idle")
                continue
            try:
                if not s.recv(4096):
                    close(s)
            except OSError:
                close(s)
        now = time.monotonic()
        if now - last_report >= 0.5:
            last_report = now
            report()


if __name__ == "__main__":
    sys.exit(main(sys.argv))
