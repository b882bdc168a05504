#!/usr/bin/python3
"""Clients of the panel's tag server on 127.0.0.1.

flood PORT CLIENTS ADDRESSES SECONDS: CLIENTS connections that send read requests of
ADDRESSES tags (t0, t1, ...) back to back for SECONDS, reading and dropping the answers, and
connecting again when the server closes them.
probe PORT SECONDS [SOURCE]: one read of one tag every 100 ms, from the SOURCE address when
given (so that the flood's connections do not count against the probe's peer address);
prints the median and worst round trip in milliseconds, and how many reads got no answer
within 5 s.
"""
import json
import selectors
import socket
import sys
import time


def flood(port, clients, addresses, seconds):
    request = (json.dumps({"read": ["t%d" % i for i in range(addresses)]}) + "\n").encode()
    selector = selectors.DefaultSelector()

    def connect():
        s = socket.socket()
        s.setblocking(False)
        s.connect_ex(("127.0.0.1", port))
        selector.register(s, selectors.EVENT_READ | selectors.EVENT_WRITE, [0])

    for _ in range(clients):
        connect()
    end = time.time() + seconds
    while time.time() < end:
        for key, events in selector.select(timeout=0.1):
            s = key.fileobj
            try:
                if events & selectors.EVENT_READ:
                    if not s.recv(1 << 20):
                        raise ConnectionError
                if events & selectors.EVENT_WRITE:
                    sent = key.data[0]
                    sent += s.send(request[sent:])
                    key.data[0] = sent % len(request)
            except (ConnectionError, OSError):
                selector.unregister(s)
                s.close()
                connect()


def probe(port, seconds, source=None):
    def connect():
        return socket.create_connection(("127.0.0.1", port), timeout=5,
                                        source_address=(source, 0) if source else None)

    s = connect()
    reader = s.makefile("rb")
    trips, lost = [], 0
    end = time.time() + seconds
    while time.time() < end:
        start = time.time()
        try:
            s.sendall(b'{"read": ["t1"]}\n')
            reader.readline()
            trips.append((time.time() - start) * 1000)
        except (OSError, ValueError):
            lost += 1
            s = connect()
            reader = s.makefile("rb")
        time.sleep(0.1)
    trips.sort()
    median = trips[len(trips) // 2] if trips else 0
    print("probe_median_ms=%.1f probe_max_ms=%.1f probe_lost=%d" % (median, trips[-1] if trips else 0, lost))


if __name__ == "__main__":
    if sys.argv[1] == "flood":
        flood(int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), float(sys.argv[5]))
    else:
        probe(int(sys.argv[2]), float(sys.argv[3]), sys.argv[4] if len(sys.argv) > 4 else None)
