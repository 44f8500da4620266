#!/usr/bin/env python3
"""Draws the Direct2D toolkit's small PNG images: caption buttons, message-box
icons and calendar arrows. Our own artwork, made from plain shapes; run it to
regenerate app/d2dui/res/*.png (the PNGs are committed)."""
import math
import os
import struct
import sys
import zlib

SS = 4  # supersampling per axis


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.W, self.H = w * SS, h * SS
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(self.W * self.H)]

    def _put(self, x, y, c):
        if 0 <= x < self.W and 0 <= y < self.H:
            p = self.px[y * self.W + x]
            a = c[3]
            for i in range(3):
                p[i] = p[i] * (1 - a) + c[i] * a
            p[3] = p[3] + a * (1 - p[3])

    def fill(self, inside, c):
        """inside(x, y) in image units (pixel centres of the fine grid)."""
        for y in range(self.H):
            fy = (y + 0.5) / SS
            for x in range(self.W):
                if inside((x + 0.5) / SS, fy):
                    self._put(x, y, c)

    def circle(self, cx, cy, r, c):
        self.fill(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r, c)

    def ring(self, cx, cy, r, width, c):
        self.fill(lambda x, y: (r - width) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r, c)

    def rect(self, l, t, r, b, c):
        self.fill(lambda x, y: l <= x <= r and t <= y <= b, c)

    def line(self, x0, y0, x1, y1, width, c):
        dx, dy = x1 - x0, y1 - y0
        n2 = dx * dx + dy * dy

        def inside(x, y):
            t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / n2))
            px, py = x0 + t * dx - x, y0 + t * dy - y
            return px * px + py * py <= (width / 2) ** 2
        self.fill(inside, c)

    def polygon(self, pts, c):
        def inside(x, y):
            hit = False
            j = len(pts) - 1
            for i in range(len(pts)):
                xi, yi = pts[i]
                xj, yj = pts[j]
                if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    hit = not hit
                j = i
            return hit
        self.fill(inside, c)

    def png(self):
        rows = []
        for y in range(self.h):
            row = bytearray([0])
            for x in range(self.w):
                acc = [0.0] * 4
                for sy in range(SS):
                    for sx in range(SS):
                        p = self.px[(y * SS + sy) * self.W + x * SS + sx]
                        acc[0] += p[0] * p[3]
                        acc[1] += p[1] * p[3]
                        acc[2] += p[2] * p[3]
                        acc[3] += p[3]
                a = acc[3] / (SS * SS)
                if acc[3] > 0:
                    rgb = [int(round(acc[i] / acc[3] * 255)) for i in range(3)]
                else:
                    rgb = [0, 0, 0]
                row += bytes(rgb + [int(round(a * 255))])
            rows.append(bytes(row))
        raw = b"".join(rows)

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def rgb(r, g, b, a=1.0):
    return (r / 255, g / 255, b / 255, a)


WHITE = rgb(235, 235, 240)
ACCENT = rgb(118, 194, 175)


def minimise():
    c = Canvas(20, 20)
    c.line(4, 14, 16, 14, 2, WHITE)
    return c


def maximise():
    c = Canvas(20, 20)
    c.fill(lambda x, y: 4 <= x <= 16 and 4 <= y <= 16 and not (5.6 <= x <= 14.4 and 7 <= y <= 14.4), WHITE)
    return c


def restore():
    c = Canvas(20, 20)
    c.fill(lambda x, y: 7 <= x <= 16 and 3 <= y <= 12 and not (8.5 <= x <= 14.5 and 5.5 <= y <= 10.5), WHITE)
    c.fill(lambda x, y: 4 <= x <= 13 and 7 <= y <= 16 and not (5.5 <= x <= 11.5 and 9.5 <= y <= 14.5), WHITE)
    return c


def close():
    c = Canvas(20, 20)
    c.line(5, 5, 15, 15, 2, WHITE)
    c.line(15, 5, 5, 15, 2, WHITE)
    return c


def badge(colour, glyph):
    c = Canvas(40, 40)
    c.circle(20, 20, 18, colour)
    glyph(c)
    return c


def error_icon():
    def g(c):
        c.line(13, 13, 27, 27, 4, WHITE)
        c.line(27, 13, 13, 27, 4, WHITE)
    return badge(rgb(199, 99, 92), g)


def info_icon():
    def g(c):
        c.circle(20, 11.5, 2.6, WHITE)
        c.line(20, 18, 20, 30, 4.2, WHITE)
    return badge(rgb(88, 164, 145), g)


def question_icon():
    def g(c):
        c.fill(lambda x, y: 16 <= (x - 20) ** 2 + (y - 15) ** 2 <= 49 and not (x < 20 and y > 15), WHITE)
        c.line(20, 21, 20, 25, 3.6, WHITE)
        c.circle(20, 30, 2.3, WHITE)
    return badge(rgb(62, 123, 188), g)


def warning_icon():
    c = Canvas(40, 40)
    c.polygon([(20, 2), (38.5, 36), (1.5, 36)], rgb(222, 170, 70))
    c.line(20, 13, 20, 25, 4, rgb(34, 32, 47))
    c.circle(20, 30.5, 2.3, rgb(34, 32, 47))
    return c


def arrow(left):
    c = Canvas(16, 16)
    if left:
        c.line(10, 3, 5, 8, 2, WHITE)
        c.line(5, 8, 10, 13, 2, WHITE)
    else:
        c.line(6, 3, 11, 8, 2, WHITE)
        c.line(11, 8, 6, 13, 2, WHITE)
    return c


def transport(*shapes):
    """A 24x24 transport picture from triangles ('<' or '>' with their left x) and bars (x)."""
    c = Canvas(24, 24)
    for kind, x in shapes:
        if kind == ">":
            c.polygon([(x, 6), (x + 9, 12), (x, 18)], WHITE)
        elif kind == "<":
            c.polygon([(x + 9, 6), (x, 12), (x + 9, 18)], WHITE)
        else:
            c.rect(x, 6, x + 2.4, 18, WHITE)
    return c


def loop(colour):
    c = Canvas(24, 24)
    c.fill(lambda x, y: 25 <= (x - 12) ** 2 + (y - 12) ** 2 <= 49 and not (x > 12 and y < 12), colour)
    c.polygon([(12, 2.5), (17.5, 5.5), (12, 9.5)], colour)
    return c


def check_mark():
    c = Canvas(12, 12)
    c.line(2, 6.5, 5, 9.5, 2, ACCENT)
    c.line(5, 9.5, 10, 2.5, 2, ACCENT)
    return c


def range_marker():
    c = Canvas(16, 16)
    c.polygon([(8, 2), (14, 13), (2, 13)], ACCENT)
    return c


IMAGES = {
    "caption_minimise.png": minimise,
    "caption_maximise.png": maximise,
    "caption_restore.png": restore,
    "caption_close.png": close,
    "msgbox_error.png": error_icon,
    "msgbox_info.png": info_icon,
    "msgbox_question.png": question_icon,
    "msgbox_warning.png": warning_icon,
    "calendar_previous.png": lambda: arrow(True),
    "calendar_next.png": lambda: arrow(False),
    "playback_first.png": lambda: transport(("|", 3.5), ("<", 6.5), ("<", 13)),
    "playback_last.png": lambda: transport((">", 2), (">", 8.5), ("|", 18)),
    "playback_step_back.png": lambda: transport(("<", 5.5), ("|", 16)),
    "playback_pause.png": lambda: transport(("|", 7), ("|", 14.5)),
    "playback_play.png": lambda: transport((">", 8)),
    "playback_play_backward.png": lambda: transport(("<", 7)),
    "playback_step_forward.png": lambda: transport(("|", 5.5), (">", 9.5)),
    "playback_loop_on.png": lambda: loop(ACCENT),
    "playback_loop_off.png": lambda: loop(WHITE),
    "check_mark.png": check_mark,
    "range_marker.png": range_marker,
}

if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "app", "d2dui", "res")
    for name, draw in IMAGES.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(draw().png())
        print(name)
