#!/usr/bin/python3
"""The remote view in a real browser.

Runs the demo panel offscreen with a VNC remote view and its browser page, opens the page in
headless chromium (driven over the DevTools protocol), and checks by pixels that the browser
shows the start page as the panel's own screenshot does, that a tap there changes nothing with
the viewing token, that an unknown token gets no picture, and that the same tap with the write
token reaches the page button.

usage: remote_view_check.py PANEL DEMO_DIR WORK_DIR offscreen|xvfb

offscreen: the panel has no display (Qt's offscreen platform); xvfb: the panel's window is on
an X display of its own (Xvfb), as a panel with a local screen.
"""

import base64
import json
import os
import secrets
import shutil
import signal
import socket
import struct
import subprocess
import sys
import time
import urllib.parse
import urllib.request
import zlib

import websocket

PANEL, SOURCE_DEMO, WORK, DISPLAY_KIND = sys.argv[1:5]

# Page button "Tank" of the demo's navigation bar, and points that tell the two pages apart.
TANK_BUTTON = (300, 441)
OVERVIEW_ACTIVE = (20, 420)
TANK_ACTIVE = (220, 420)
ACTIVE_BLUE = (0x2E, 0x86, 0xDE)
# Points of the start page away from its clock: header, tank water, background, buttons.
START_PAGE_POINTS = [(400, 20), (140, 300), (140, 150), (305, 360), (300, 250), (20, 420), (620, 160), (700, 440)]


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def demo_on_free_ports():
    """A copy of the demo whose servers and PLC use free ports, not those other tests use."""
    demo = os.path.join(WORK, "demo")
    shutil.copytree(SOURCE_DEMO, demo)
    for name, old in (("PLC.XDV.xml", 'PortNo1="15020"'), ("demo.MBS.xml", 'Socket="5020"'), ("demo.GPS.xml", 'Socket="8765"')):
        path = os.path.join(demo, name)
        text = open(path).read()
        assert old in text, "%s not found in the demo's %s" % (old, name)
        with open(path, "w") as f:
            f.write(text.replace(old, old.split("=")[0] + '="%d"' % free_port()))
    return demo


def read_png(data):
    """Pixels of an 8-bit RGB or RGBA PNG as (width, height, rows of (r, g, b))."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert depth == 8 and colour in (2, 6) and not interlace, "unexpected PNG format %r" % (header,)
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        rows.append(line)
        previous = line
    return width, height, [[tuple(row[x * channels:x * channels + 3]) for x in range(width)] for row in rows]


def close(a, b, tolerance=12):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


class Browser:
    def __init__(self, profile):
        self.process = subprocess.Popen(
            ["chromium", "--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
             "--user-data-dir=" + profile, "--remote-debugging-address=127.0.0.1",
             "--remote-debugging-port=0", "--window-size=1000,700", "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port_file = os.path.join(profile, "DevToolsActivePort")
        deadline = time.time() + 60
        while not os.path.exists(port_file) or not open(port_file).read().strip():
            if time.time() > deadline or self.process.poll() is not None:
                raise RuntimeError("chromium did not start its DevTools endpoint")
            time.sleep(0.2)
        port = int(open(port_file).read().split()[0])
        pages = json.load(urllib.request.urlopen("http://127.0.0.1:%d/json/list" % port, timeout=10))
        page = next(p for p in pages if p["type"] == "page")
        self.socket = websocket.create_connection(page["webSocketDebuggerUrl"], timeout=30)
        self.next_id = 0

    def call(self, method, **params):
        self.next_id += 1
        self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == self.next_id:
                if "error" in message:
                    raise RuntimeError("%s: %s" % (method, message["error"]))
                return message["result"]

    def evaluate(self, expression):
        return self.call("Runtime.evaluate", expression=expression, returnByValue=True)["result"].get("value")

    def open_view(self, web_port, token):
        self.call("Page.navigate", url="http://127.0.0.1:%d/vnc_lite.html?host=127.0.0.1&port=%d&path=%s"
                  % (web_port, web_port, urllib.parse.quote("websockify?token=" + token, safe="")))

    def wait_status(self, wanted, seconds=20):
        deadline = time.time() + seconds
        status = None
        while time.time() < deadline:
            status = self.evaluate("document.getElementById('status') && document.getElementById('status').textContent")
            if status and status.startswith(wanted):
                return status
            time.sleep(0.2)
        raise AssertionError("the page says %r, not %r" % (status, wanted))

    def canvas_origin(self):
        rect = self.evaluate("JSON.stringify(document.querySelector('#screen canvas').getBoundingClientRect())")
        rect = json.loads(rect)
        return rect["x"], rect["y"], rect["width"], rect["height"]

    def screenshot(self):
        data = base64.b64decode(self.call("Page.captureScreenshot", format="png")["data"])
        # The last one stays for whoever looks into a failure.
        with open(os.path.join(WORK, "browser.png"), "wb") as f:
            f.write(data)
        return read_png(data)

    def tap(self, x, y):
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", buttons=1, clickCount=1)
            time.sleep(0.1)

    def quit(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()


def view_pixel(browser, point):
    x0, y0, _, _ = browser.canvas_origin()
    _, _, rows = browser.screenshot()
    return rows[int(y0) + point[1]][int(x0) + point[0]]


def wait_pixel(browser, point, colour, seconds=5):
    """True once the view shows colour at point within seconds."""
    deadline = time.time() + seconds
    while time.time() < deadline:
        if close(view_pixel(browser, point), colour):
            return True
        time.sleep(0.25)
    return False


def main():
    failures = []

    def check(condition, message):
        print(("ok    " if condition else "FAIL  ") + message)
        if not condition:
            failures.append(message)

    demo = demo_on_free_ports()
    token = secrets.token_urlsafe(24)
    token_file = os.path.join(WORK, "token")
    with open(os.open(token_file, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600), "w") as f:
        f.write(token + "\n")
    reference = os.path.join(WORK, "start.png")
    subprocess.run([PANEL, "--screenshot", reference, demo], check=True, stdout=subprocess.DEVNULL)
    _, _, expected = read_png(open(reference, "rb").read())

    vnc_port, web_port = free_port(), free_port()
    # The remote view's debug lines on, websockify's among them: the token must not be in them.
    env = dict(os.environ, XDG_DATA_HOME=os.path.join(WORK, "data"), QT_LOGGING_RULES="orvan.remote.debug=true")
    xvfb = None
    if DISPLAY_KIND == "xvfb":
        env.pop("QT_QPA_PLATFORM", None)
        env.pop("QT_QUICK_BACKEND", None)
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                                pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as display:
            env["DISPLAY"] = ":" + display.readline().strip()
    else:
        env["QT_QPA_PLATFORM"] = "offscreen"
    panel = subprocess.Popen([PANEL, "--remote-view", "127.0.0.1:%d" % vnc_port, "--remote-web", str(web_port),
                              "--server-token", token_file, demo], env=env,
                             stdout=subprocess.DEVNULL, stderr=open(os.path.join(WORK, "panel.log"), "w"))
    browser = None
    try:
        deadline = time.time() + 30
        while True:
            try:
                socket.create_connection(("127.0.0.1", web_port), timeout=1).close()
                break
            except OSError:
                if time.time() > deadline or panel.poll() is not None:
                    raise RuntimeError("the panel's remote view page did not come up")
                time.sleep(0.2)
        browser = Browser(os.path.join(WORK, "chromium"))

        browser.open_view(web_port, "view")
        browser.wait_status("Connected")
        x0, y0, width, height = browser.canvas_origin()
        check((width, height) == (800, 480), "the view has the panel window's size, 800x480 (got %dx%d)" % (width, height))
        check(wait_pixel(browser, OVERVIEW_ACTIVE, ACTIVE_BLUE), "the view shows the start page")
        _, _, rows = browser.screenshot()
        differing = [p for p in START_PAGE_POINTS if not close(rows[int(y0) + p[1]][int(x0) + p[0]], expected[p[1]][p[0]])]
        check(not differing, "the browser's screenshot matches the panel's own at %d points (differ: %r)"
              % (len(START_PAGE_POINTS), differing))

        browser.tap(x0 + TANK_BUTTON[0], y0 + TANK_BUTTON[1])
        time.sleep(1.5)
        check(close(view_pixel(browser, OVERVIEW_ACTIVE), ACTIVE_BLUE)
              and not close(view_pixel(browser, TANK_ACTIVE), ACTIVE_BLUE),
              "a tap with the viewing token changes nothing")

        browser.open_view(web_port, token[:-1] + ("A" if token[-1] != "A" else "B"))
        status = None
        deadline = time.time() + 10
        while time.time() < deadline and not (status or "").startswith(("Disconnected", "Something")):
            status = browser.evaluate("document.getElementById('status') && document.getElementById('status').textContent")
            time.sleep(0.2)
        check(not (status or "").startswith("Connected"), "a wrong token gets no view (page: %r)" % status)

        browser.open_view(web_port, token)
        browser.wait_status("Connected")
        x0, y0, _, _ = browser.canvas_origin()
        check(wait_pixel(browser, OVERVIEW_ACTIVE, ACTIVE_BLUE), "the write token's view shows the start page")
        browser.tap(x0 + TANK_BUTTON[0], y0 + TANK_BUTTON[1])
        check(wait_pixel(browser, TANK_ACTIVE, ACTIVE_BLUE) and not close(view_pixel(browser, OVERVIEW_ACTIVE), ACTIVE_BLUE),
              "a tap with the write token opens the Tank page")
    finally:
        if browser:
            browser.quit()
        panel.send_signal(signal.SIGTERM)
        try:
            panel.wait(30)
        except subprocess.TimeoutExpired:
            panel.kill()
            failures.append("the panel did not stop on SIGTERM")
        if xvfb:
            xvfb.terminate()
            xvfb.wait(10)
    check(panel.returncode == 0, "the panel stopped with status 0 (got %r)" % panel.returncode)
    log = open(os.path.join(WORK, "panel.log")).read()
    check("websockify:" in log and token not in log, "websockify's lines are logged without the write token")
    time.sleep(1)
    try:
        socket.create_connection(("127.0.0.1", web_port), timeout=1).close()
        page_gone = False
    except OSError:
        page_gone = True
    check(page_gone, "the page's websockify ended with the panel")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
