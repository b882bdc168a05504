#!/usr/bin/env python3
"""Draws the demo project's bitmaps and writes them as 24-bit BMP files.

Standard library only. Page objects find their images by name: a bitmap object is
img/<page>/<ObjectText>_<index>.bmp, frame i of an animation is
img/<page>/<ObjectText>_<i>_<index>.bmp, so the names below follow the page files.
Run from anywhere: python3 examples/demo/tools/make-bitmaps.py
"""

import math
import os
import struct

DEMO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def rgb(text):
    text = text.lstrip("#")
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


class Canvas:
    """A pixel grid drawn with `samples` x `samples` supersampling per pixel.

    Images whose background is made transparent by the panel are drawn with samples=1,
    so that no edge pixel mixes with the key colour."""

    def __init__(self, width, height, background, samples=1):
        self.width, self.height, self.samples = width, height, samples
        self.sw, self.sh = width * samples, height * samples
        self.pixels = [list(rgb(background)) for _ in range(self.sw * self.sh)]

    def _fill(self, colour, inside, box=None):
        colour = rgb(colour)
        s = self.samples
        x0, y0, x1, y1 = box if box else (0, 0, self.width, self.height)
        for sy in range(max(0, int(y0 * s)), min(self.sh, int(math.ceil(y1 * s)) + 1)):
            y = (sy + 0.5) / s
            row = sy * self.sw
            for sx in range(max(0, int(x0 * s)), min(self.sw, int(math.ceil(x1 * s)) + 1)):
                if inside((sx + 0.5) / s, y):
                    self.pixels[row + sx] = list(colour)

    def rect(self, x0, y0, x1, y1, colour):
        self._fill(colour, lambda x, y: x0 <= x < x1 and y0 <= y < y1, (x0, y0, x1, y1))

    def ellipse(self, cx, cy, rx, ry, colour):
        self._fill(colour, lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0,
                   (cx - rx, cy - ry, cx + rx, cy + ry))

    def ring(self, cx, cy, outer, inner, colour):
        def inside(x, y):
            d = math.hypot(x - cx, y - cy)
            return inner <= d <= outer
        self._fill(colour, inside, (cx - outer, cy - outer, cx + outer, cy + outer))

    def polygon(self, points, colour):
        def inside(x, y):
            hit = False
            j = len(points) - 1
            for i, (xi, yi) in enumerate(points):
                xj, yj = points[j]
                if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    hit = not hit
                j = i
            return hit
        xs = [p[0] for p in points]
        ys = [p[1] for p in points]
        self._fill(colour, inside, (min(xs), min(ys), max(xs), max(ys)))

    def rounded_rect(self, x0, y0, x1, y1, r, colour):
        def inside(x, y):
            if not (x0 <= x < x1 and y0 <= y < y1):
                return False
            cx = min(max(x, x0 + r), x1 - r)
            cy = min(max(y, y0 + r), y1 - r)
            return math.hypot(x - cx, y - cy) <= r
        self._fill(colour, inside, (x0, y0, x1, y1))

    def save(self, path):
        s = self.samples
        row_bytes = self.width * 3
        padding = (4 - row_bytes % 4) % 4
        data = bytearray()
        for y in reversed(range(self.height)):  # BMP rows run bottom-up
            for x in range(self.width):
                total = [0, 0, 0]
                for sy in range(y * s, y * s + s):
                    for sx in range(x * s, x * s + s):
                        p = self.pixels[sy * self.sw + sx]
                        total[0] += p[0]
                        total[1] += p[1]
                        total[2] += p[2]
                n = s * s
                r, g, b = (round(c / n) for c in total)
                data += bytes((b, g, r))
            data += b"\0" * padding
        header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 14 + 40)
        info = struct.pack("<IiiHHIIiiII", 40, self.width, self.height, 1, 24, 0, len(data),
                           2835, 2835, 0, 0)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as out:
            out.write(header + info + data)
        print(os.path.relpath(path, DEMO))


def drop_badge(size, background):
    """The plant's logo: a water drop over two waves on a rounded badge."""
    c = Canvas(size, size, background, samples=4)
    k = size / 40.0
    c.rounded_rect(1 * k, 1 * k, 39 * k, 39 * k, 8 * k, "#2f6fb0")
    c.ellipse(20 * k, 22 * k, 9 * k, 9 * k, "#e8f4ff")
    c.polygon([(20 * k, 5 * k), (28.3 * k, 18.5 * k), (11.7 * k, 18.5 * k)], "#e8f4ff")
    c.ellipse(17 * k, 23 * k, 3 * k, 4 * k, "#9cc9f2")
    for top in (32, 35.5):
        c.polygon([(6 * k, top * k), (13 * k, (top - 1.5) * k), (20 * k, top * k),
                   (27 * k, (top - 1.5) * k), (34 * k, top * k), (34 * k, (top + 1.6) * k),
                   (27 * k, (top + 0.1) * k), (20 * k, (top + 1.6) * k),
                   (13 * k, (top + 0.1) * k), (6 * k, (top + 1.6) * k)], "#e8f4ff")
    return c


def impeller_frame(size, angle, key):
    """One frame of the pump impeller: three blades turned by `angle` degrees."""
    c = Canvas(size, size, key)
    r = size / 2.0
    c.ellipse(r, r, r - 1, r - 1, "#e8ecef")
    c.ring(r, r, r - 1, r - 2.5, "#2c3e50")
    for blade in range(3):
        a = math.radians(angle + blade * 120)
        # A curved blade: a thin quadrilateral bent towards the direction of turning.
        pts = []
        for t, w in ((0.18, 2.2), (0.55, 3.4), (0.86, 2.0)):
            bend = a + 0.5 * t
            pts.append((r + math.cos(bend) * t * r - math.sin(bend) * w,
                        r + math.sin(bend) * t * r + math.cos(bend) * w))
        tail = []
        for t, w in ((0.86, 2.0), (0.55, 3.4), (0.18, 2.2)):
            bend = a + 0.5 * t
            tail.append((r + math.cos(bend) * t * r + math.sin(bend) * w,
                         r + math.sin(bend) * t * r - math.cos(bend) * w))
        c.polygon(pts + tail, "#1f6f43")
    c.ellipse(r, r, 4, 4, "#2c3e50")
    return c


def thermometer(width, height, key):
    c = Canvas(width, height, key)
    cx = width / 2.0
    c.rounded_rect(cx - 6, 2, cx + 6, height - 14, 6, "#2c3e50")
    c.ellipse(cx, height - 11, 10, 10, "#2c3e50")
    c.rounded_rect(cx - 3.5, 4.5, cx + 3.5, height - 14, 3.5, "#ffffff")
    c.rect(cx - 2, height * 0.45, cx + 2, height - 12, "#d63b2f")
    c.ellipse(cx, height - 11, 7.5, 7.5, "#d63b2f")
    for i in range(5):
        y = 10 + i * (height - 30) / 5.0
        c.rect(cx + 6, y, cx + 10, y + 1, "#2c3e50")
    return c


def warning_sign(width, height, key):
    c = Canvas(width, height, key)
    c.polygon([(width / 2.0, 1), (width - 1, height - 1), (1, height - 1)], "#2c3e50")
    c.polygon([(width / 2.0, 6), (width - 6, height - 4), (6, height - 4)], "#f5c518")
    cx = width / 2.0
    c.polygon([(cx - 3, 15), (cx + 3, 15), (cx + 1.6, height - 15), (cx - 1.6, height - 15)], "#2c3e50")
    c.ellipse(cx, height - 10, 2.6, 2.6, "#2c3e50")
    return c


def lamp(width, height, lens, shine, key):
    """Switch-lamp library images: a push button with a lit or dark lens in its bezel."""
    c = Canvas(width, height, key)
    c.rounded_rect(0, 0, width, height, 8, "#2c3e50")
    c.rounded_rect(3, 3, width - 3, height - 3, 6, lens)
    c.rounded_rect(6, 5, width - 6, 11, 3, shine)
    return c


def main():
    img = os.path.join(DEMO, "img")
    header = "#1f3b5a"
    # The title bar is a page of its own, linked into every base page.
    drop_badge(40, header).save(os.path.join(img, "Header", "Logo_2.bmp"))
    drop_badge(56, "#ffffff").save(os.path.join(img, "Info", "Logo_2.bmp"))
    for frame in range(4):
        impeller_frame(36, frame * 30, "#ff00ff").save(
            os.path.join(img, "Main", "Impeller_%d_30.bmp" % frame))
    thermometer(28, 64, "#ff00ff").save(os.path.join(img, "Tank", "Thermometer_20.bmp"))
    warning_sign(48, 42, "#ff00ff").save(os.path.join(img, "Alarms", "Warning_7.bmp"))
    # SwitchLamp.GLB.xml numbers these for switch lamps (0 off, 1 on, 2 alarm), drawn at
    # the size of the lamps on Main.
    lamp(72, 40, "#5d6d7e", "#85929e", "#ff00ff").save(os.path.join(img, "lamps", "lamp_off.bmp"))
    lamp(72, 40, "#1f9d55", "#7ee2a8", "#ff00ff").save(os.path.join(img, "lamps", "lamp_on.bmp"))
    lamp(72, 40, "#c0392b", "#f1948a", "#ff00ff").save(os.path.join(img, "lamps", "lamp_alarm.bmp"))


if __name__ == "__main__":
    main()
