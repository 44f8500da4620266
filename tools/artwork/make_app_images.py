#!/usr/bin/env python3
"""Draws the application's own pictures: the program icon, the logo shown while
no source is open, and the small PNG icons of the toolbar, source bar, section
headers, dialogs, alarm pages and charts. Our own artwork, made from plain
shapes in one style (light strokes, the accent colour for state); run it to
regenerate app/shell/res/ (the files are committed)."""
import math
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_d2dui_images import Canvas, rgb, WHITE, ACCENT  # noqa: E402

RED = rgb(199, 99, 92)
BLUE = rgb(62, 123, 188)
AMBER = rgb(222, 170, 70)
DIM = rgb(150, 150, 165)
BACK = rgb(34, 32, 47)

# The iron palette's stops, for everything that shows temperature.
HEAT = [rgb(20, 10, 60), rgb(110, 20, 140), rgb(200, 40, 60), rgb(245, 140, 20), rgb(255, 235, 150)]

def heat(t):
    t = max(0.0, min(1.0, t)) * (len(HEAT) - 1)
    i = min(int(t), len(HEAT) - 2)
    f = t - i
    a, b = HEAT[i], HEAT[i + 1]
    return tuple(a[k] + (b[k] - a[k]) * f for k in range(4))

# ---- shape helpers in a unit box, scaled to the canvas -------------------------------------------

class Pic:
    """Drawing in a 24-unit design box, whatever the pixel size."""

    def __init__(self, size=24, width=None):
        w = width or size
        self.c = Canvas(w, size)
        self.k = size / 24.0

    def s(self, v):
        return v * self.k

    def line(self, x0, y0, x1, y1, w=2.0, col=WHITE):
        s = self.s
        self.c.line(s(x0), s(y0), s(x1), s(y1), s(w), col)

    def poly(self, pts, col=WHITE, w=2.0, closed=True):
        for i in range(len(pts) - (0 if closed else 1)):
            a, b = pts[i], pts[(i + 1) % len(pts)]
            self.line(a[0], a[1], b[0], b[1], w, col)

    def fillpoly(self, pts, col=WHITE):
        self.c.polygon([(self.s(x), self.s(y)) for x, y in pts], col)

    def rect(self, l, t, r, b, col=WHITE, w=2.0):
        self.poly([(l, t), (r, t), (r, b), (l, b)], col, w)

    def fillrect(self, l, t, r, b, col=WHITE):
        s = self.s
        self.c.rect(s(l), s(t), s(r), s(b), col)

    def ring(self, cx, cy, r, w=2.0, col=WHITE):
        s = self.s
        self.c.ring(s(cx), s(cy), s(r + w / 2), s(w), col)

    def disc(self, cx, cy, r, col=WHITE):
        s = self.s
        self.c.circle(s(cx), s(cy), s(r), col)

    def arc(self, cx, cy, r, a0, a1, w=2.0, col=WHITE):
        s = self.s
        R, W = s(r), s(w)

        def inside(x, y):
            dx, dy = x - s(cx), y - s(cy)
            d = math.hypot(dx, dy)
            if abs(d - R) > W / 2:
                return False
            a = math.degrees(math.atan2(dy, dx)) % 360
            lo, hi = a0 % 360, a1 % 360
            return lo <= a <= hi if lo <= hi else (a >= lo or a <= hi)
        self.c.fill(inside, col)

    def png(self):
        return self.c.png()

# ---- the glyphs (24-unit box) --------------------------------------------------------------------

def bubble(p, col=WHITE):
    p.poly([(3, 5), (21, 5), (21, 16), (11, 16), (6, 20), (7, 16), (3, 16)], col)
    p.line(7, 9, 17, 9, 1.6, col)
    p.line(7, 12.5, 14, 12.5, 1.6, col)

def record(p, on):
    p.ring(12, 12, 8, 2, RED if on else WHITE)
    p.disc(12, 12, 4.5, RED if on else DIM)

def film(p, on):
    col = ACCENT if on else WHITE
    p.rect(3, 5, 21, 19, col)
    for x in (6, 10, 14, 18):
        p.fillrect(x - 0.8, 6.5, x + 0.8, 8.5, col)
        p.fillrect(x - 0.8, 15.5, x + 0.8, 17.5, col)
    if on:
        p.fillpoly([(10, 10), (15, 12), (10, 14)], RED)

def picture(p, col=WHITE):
    p.rect(3, 5, 21, 19, col)
    p.poly([(4, 18), (10, 11), (14, 15), (16, 13), (20, 18)], col, 1.6, closed=False)
    p.disc(16.5, 9, 1.8, col)

def table(p, col=WHITE):
    p.rect(3, 5, 21, 19, col)
    p.line(3, 9.7, 21, 9.7, 1.4, col)
    p.line(3, 14.3, 21, 14.3, 1.4, col)
    p.line(9, 5, 9, 19, 1.4, col)
    p.line(15, 5, 15, 19, 1.4, col)

def dashed_rect(p, l, t, r, b, col=WHITE, w=1.8):
    def dashes(x0, y0, x1, y1):
        n = 4
        for i in range(n):
            a, bb = i / n, (i + 0.55) / n
            p.line(x0 + (x1 - x0) * a, y0 + (y1 - y0) * a, x0 + (x1 - x0) * bb, y0 + (y1 - y0) * bb, w, col)
    dashes(l, t, r, t)
    dashes(r, t, r, b)
    dashes(r, b, l, b)
    dashes(l, b, l, t)

def roi_set(p):
    dashed_rect(p, 3, 5, 17, 17)
    p.rect(8, 9, 21, 20, ACCENT)

def gradient_bar(p):
    for i in range(16):
        y = 4 + i
        p.fillrect(8, y, 16, y + 1.05, heat(1 - i / 15))
    p.rect(8, 4, 16, 20, WHITE, 1.4)

def sliders(p, col=WHITE):
    for y, x in ((6, 15), (12, 8), (18, 13)):
        p.line(3, y, 21, y, 1.6, col)
        p.disc(x, y, 2.6, col)
        p.disc(x, y, 1.2, BACK)

def bell(p, col=WHITE):
    p.arc(12, 11, 6, 180, 360, 2, col)
    p.line(6, 11, 6, 16, 2, col)
    p.line(18, 11, 18, 16, 2, col)
    p.line(4, 17, 20, 17, 2, col)
    p.disc(12, 19.5, 1.8, col)
    p.line(12, 3, 12, 5, 2, col)

def line_chart(p, col=WHITE):
    p.poly([(3, 3), (3, 21), (21, 21)], col, 1.6, closed=False)
    p.poly([(5, 17), (10, 11), (14, 14), (20, 6)], ACCENT, 2, closed=False)

def bar_chart(p, col=WHITE):
    p.line(3, 21, 21, 21, 1.6, col)
    for x, top in ((6, 13), (11, 7), (16, 10)):
        p.fillrect(x - 1.6, top, x + 1.6, 20, col)
    p.fillrect(19.4 - 1.2, 15, 19.4 + 1.2, 20, ACCENT)

def thermometer(p, band=True):
    p.arc(12, 4.5, 2.5, 180, 360, 1.8)
    p.line(9.5, 4.5, 9.5, 14, 1.8)
    p.line(14.5, 4.5, 14.5, 14, 1.8)
    p.ring(12, 17, 3.6, 1.8)
    p.disc(12, 17, 2.2, RED)
    p.line(12, 9, 12, 16, 2, RED)
    if band:
        p.fillrect(16.5, 7, 21, 11, ACCENT)
        p.fillrect(3, 7, 7.5, 11, ACCENT)

def funnel(p, col=WHITE):
    p.poly([(3, 4), (21, 4), (14, 12), (14, 19), (10, 21), (10, 12)], col)

def gear(p, col=WHITE):
    for i in range(8):
        a = math.radians(i * 45)
        p.line(12 + 6 * math.cos(a), 12 + 6 * math.sin(a), 12 + 9.5 * math.cos(a), 12 + 9.5 * math.sin(a), 3.2, col)
    p.ring(12, 12, 6, 2.4, col)
    p.ring(12, 12, 2.2, 1.6, col)

def check(p, col=ACCENT):
    p.line(4, 12.5, 9.5, 18, 2.6, col)
    p.line(9.5, 18, 20, 6, 2.6, col)

def cross(p, col=RED):
    p.line(6, 6, 18, 18, 2.6, col)
    p.line(18, 6, 6, 18, 2.6, col)

def trash(p, col=WHITE):
    p.line(4, 6, 20, 6, 2, col)
    p.poly([(9, 6), (9.8, 3.5), (14.2, 3.5), (15, 6)], col, 1.6, closed=False)
    p.poly([(6, 6), (7.5, 21), (16.5, 21), (18, 6)], col, 2, closed=False)
    p.line(10.3, 10, 10.5, 17.5, 1.4, col)
    p.line(13.7, 10, 13.5, 17.5, 1.4, col)

def folder(p, col=WHITE):
    p.poly([(3, 6), (9, 6), (11, 8), (21, 8), (21, 19), (3, 19)], col)
    p.line(3, 11, 21, 11, 1.4, col)

def magnifier(p, col=WHITE):
    p.ring(10, 10, 6, 2, col)
    p.line(14.5, 14.5, 20.5, 20.5, 3, col)

def refresh(p, col=WHITE):
    p.arc(12, 12, 7.5, 200, 520, 2, col)
    p.fillpoly([(4.5, 3.5), (10, 8.5), (3.5, 9.5)], col)

def plug(p, connected=True):
    col = ACCENT if connected else WHITE
    p.poly([(5, 9), (12, 9), (12, 15), (5, 15)], col)
    p.line(12, 12, 15, 12, 2, col)
    p.line(1.5, 10.5, 5, 10.5, 1.6, col)
    p.line(1.5, 13.5, 5, 13.5, 1.6, col)
    if connected:
        p.poly([(15, 9), (19, 9), (19, 15), (15, 15)], col)
        p.line(19, 12, 22.5, 12, 2, col)
    else:
        p.poly([(17, 9), (21, 9), (21, 15), (17, 15)], RED)
        p.line(13.5, 6.5, 16, 3.5, 1.6, RED)
        p.line(14.5, 17.5, 17, 20.5, 1.6, RED)

def minimap(p):
    p.rect(3, 5, 21, 19)
    p.rect(11, 9, 18, 15, RED, 1.6)

def info(p):
    p.ring(12, 12, 9, 2)
    p.disc(12, 7.5, 1.5)
    p.line(12, 11, 12, 17.5, 2.4)

def clock(p, col=WHITE):
    p.ring(12, 12, 9, 2, col)
    p.line(12, 12, 12, 6.5, 2, col)
    p.line(12, 12, 16, 14, 2, col)

def stopwatch(p):
    p.ring(12, 13.5, 7.5, 2)
    p.line(12, 13.5, 12, 9, 2, ACCENT)
    p.line(10, 3, 14, 3, 2)
    p.line(12, 3, 12, 5.5, 2)
    p.line(18, 6.5, 19.5, 5, 2)

def halvex_mark(p, size=24):
    """The program's mark: a hexagon filled with the heat scale and a white H."""
    pts = [(12 + 10.5 * math.cos(math.radians(a)), 12 + 10.5 * math.sin(math.radians(a))) for a in range(-90, 270, 60)]
    s = p.s

    def inside_hex(x, y):
        hit = False
        q = [(s(a), s(b)) for a, b in pts]
        j = len(q) - 1
        for i in range(len(q)):
            xi, yi = q[i]
            xj, yj = q[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit
    steps = 24
    for i in range(steps):
        y0, y1 = s(1.5 + 21 * i / steps), s(1.5 + 21 * (i + 1) / steps) + 0.01
        col = heat(1 - (i + 0.5) / steps)
        p.c.fill(lambda x, y, a=y0, b=y1: a <= y <= b and inside_hex(x, y), col)
    p.line(8.5, 7, 8.5, 17, 2.6)
    p.line(15.5, 7, 15.5, 17, 2.6)
    p.line(8.5, 12, 15.5, 12, 2.6)

def plus_circle(p):
    p.ring(12, 12, 9.5, 1.6, ACCENT)
    p.line(12, 7, 12, 17, 2.4, ACCENT)
    p.line(7, 12, 17, 12, 2.4, ACCENT)

def venn(p):
    p.ring(9, 12, 6, 1.8)
    p.ring(15, 12, 6, 1.8, ACCENT)

def calendar(p, col=WHITE):
    p.rect(3, 5, 21, 20, col)
    p.line(3, 9.5, 21, 9.5, 1.6, col)
    p.line(8, 3, 8, 7, 2, col)
    p.line(16, 3, 16, 7, 2, col)
    for x in (7.5, 12, 16.5):
        for y in (13, 16.8):
            p.fillrect(x - 1.1, y - 1.1, x + 1.1, y + 1.1, col)

def wave(p, col=WHITE):
    pts = [(2 + i * 0.5, 12 - 6 * math.sin(i * 0.5 / 20 * 2 * math.pi * 1.5)) for i in range(41)]
    p.poly(pts, col, 2, closed=False)

def sparkle(p, col=AMBER):
    p.fillpoly([(12, 2), (14, 10), (22, 12), (14, 14), (12, 22), (10, 14), (2, 12), (10, 10)], col)

def port(p):
    p.rect(4, 6, 20, 18)
    for x in (8, 12, 16):
        p.fillrect(x - 1, 10, x + 1, 14, ACCENT)

def speaker(p, col=WHITE):
    p.fillpoly([(3, 9), (7, 9), (12, 4.5), (12, 19.5), (7, 15), (3, 15)], col)
    p.arc(13, 12, 4.5, -50, 50, 1.8, col)
    p.arc(13, 12, 8, -50, 50, 1.8, col)

def roi_table(p):
    table(p)
    p.rect(12, 12, 22, 22, ACCENT, 1.6)

def roi_stats(p):
    bar_chart(p)
    dashed_rect(p, 1.5, 1.5, 22.5, 22.5, ACCENT, 1.2)

def diamond(p, col=WHITE):
    p.poly([(12, 3), (21, 12), (12, 21), (3, 12)], col)
    p.line(12, 8, 12, 13.5, 2, col)
    p.disc(12, 16.5, 1.3, col)

def note_doc(p):
    p.poly([(5, 3), (15, 3), (19, 7), (19, 21), (5, 21)])
    p.line(13, 9, 13, 16, 1.6, ACCENT)
    p.disc(11, 16.5, 2, ACCENT)
    p.line(13, 9, 16, 10, 1.6, ACCENT)

def crosshair(p):
    p.ring(12, 12, 7, 1.8)
    for a, b, c, d in ((12, 1.5, 12, 7.5), (12, 16.5, 12, 22.5), (1.5, 12, 7.5, 12), (16.5, 12, 22.5, 12)):
        p.line(a, b, c, d, 1.8)
    p.disc(12, 12, 1.4, RED)

def list_lines(p):
    for y in (6, 12, 18):
        p.disc(5, y, 1.4)
        p.line(9, y, 20, y, 1.8)

def bucket(p):
    p.rect(4, 4, 20, 20)
    p.fillpoly([(4, 20), (20, 4), (20, 20)], ACCENT)

def play(p):
    p.fillpoly([(7, 4), (19, 12), (7, 20)], ACCENT)

def stop(p):
    p.fillrect(6, 6, 18, 18, RED)

def palette_option(p):
    p.arc(12, 12, 9, 0, 300, 2)
    p.line(19.8, 7.5, 16, 12, 2)
    for (x, y), t in zip(((8, 8), (12.5, 6.5), (7, 13), (10.5, 17)), (0.2, 0.45, 0.7, 0.95)):
        p.disc(x, y, 1.9, heat(t))

def colour_option(p):
    p.disc(12, 12, 8, RED)
    p.ring(12, 12, 8, 1.4)

def swatch_switch(on):
    p = Pic(24, 44)
    col = ACCENT if on else DIM
    s = p.s
    p.c.fill(lambda x, y: (abs(y - s(12)) <= s(8) and s(10) <= x <= s(34))
             or (x - s(10)) ** 2 + (y - s(12)) ** 2 <= s(8) ** 2
             or (x - s(34)) ** 2 + (y - s(12)) ** 2 <= s(8) ** 2, col)
    p.disc(34 if on else 10, 12, 6, WHITE)
    return p

def export_picture(p):
    picture(p)
    p.fillpoly([(16, 14), (23, 14), (23, 21), (16, 21)], BACK)
    p.line(17, 20, 22, 15, 2, ACCENT)
    p.poly([(18.5, 15), (22, 15), (22, 18.5)], ACCENT, 2, closed=False)

def roi_isotherm(p):
    dashed_rect(p, 2, 4, 22, 20)
    p.fillrect(6, 9, 18, 15, ACCENT)

def chart_title(kind):
    def draw(p):
        if kind == "hist":
            for x, h in ((5, 6), (9, 12), (13, 16), (17, 9), (20, 4)):
                p.fillrect(x - 1.4, 20 - h, x + 1.4, 20, ACCENT)
            p.line(2, 21, 22, 21, 1.4)
        elif kind == "plot":
            p.poly([(2, 16), (6, 12), (9, 14), (13, 7), (17, 10), (22, 5)], ACCENT, 2, closed=False)
            p.line(2, 21, 22, 21, 1.4)
        elif kind == "profile":
            p.line(3, 20, 21, 4, 1.4, DIM)
            p.poly([(2, 17), (7, 15), (11, 9), (15, 11), (22, 6)], ACCENT, 2, closed=False)
        else:
            wave(p, ACCENT)
            p.line(2, 12, 22, 12, 1, DIM)
    return draw

def settings_toggle(on):
    def draw(p):
        sliders(p, ACCENT if on else WHITE)
    return draw

def pop_out(p):
    p.poly([(13, 4), (20, 4), (20, 11)], WHITE, 2, closed=False)
    p.line(20, 4, 11, 13, 2)
    p.poly([(10, 6), (4, 6), (4, 20), (18, 20), (18, 14)], WHITE, 2, closed=False)

def frame_rate(p):
    clock(p)
    p.fillpoly([(15, 18), (23, 21), (15, 24)], ACCENT)

def level_icon(p):
    p.line(4, 20, 20, 4, 2)
    p.fillrect(3, 15, 9, 21, ACCENT)

def span_icon(p):
    p.line(3, 12, 21, 12, 2)
    p.poly([(7, 8), (3, 12), (7, 16)], ACCENT, 2, closed=False)
    p.poly([(17, 8), (21, 12), (17, 16)], ACCENT, 2, closed=False)

def small_check(p):
    check(p)

def sized(draw, size=24):
    def make():
        p = Pic(size)
        draw(p)
        return p
    return make

# id: (file name, maker). The settings dialogs' and the charts' own pictures are drawn with them
# (make_dialog_images.py, make_chart_images.py).
IMAGES = {
    # Toolbar, 32 px.
    153: ("tool_camera_message.png", sized(bubble, 32)),
    155: ("tool_record_off.png", sized(lambda p: record(p, False), 32)),
    156: ("tool_record_on.png", sized(lambda p: record(p, True), 32)),
    222: ("tool_avi_off.png", sized(lambda p: film(p, False), 32)),
    223: ("tool_avi_on.png", sized(lambda p: film(p, True), 32)),
    149: ("tool_image.png", sized(picture, 32)),
    148: ("tool_csv.png", sized(table, 32)),
    151: ("tool_roi_set.png", sized(roi_set, 32)),
    154: ("tool_palette.png", sized(gradient_bar, 32)),
    147: ("tool_correction.png", sized(sliders, 32)),
    144: ("tool_alarm.png", sized(bell, 32)),
    152: ("tool_charts.png", sized(line_chart, 32)),
    158: ("tool_statistics.png", sized(bar_chart, 32)),
    208: ("tool_isotherm.png", sized(thermometer, 32)),
    259: ("tool_filter.png", sized(funnel, 32)),
    146: ("tool_settings.png", sized(gear, 32)),
    186: ("tool_checked.png", sized(small_check, 16)),
    # Source bar.
    131: ("source_open.png", sized(folder, 28)),
    130: ("source_search.png", sized(refresh, 28)),
    252: ("source_connect.png", sized(lambda p: plug(p, True), 28)),
    254: ("source_disconnect.png", sized(lambda p: plug(p, False), 28)),
    # Caption and section headers.
    189: ("app_caption.png", sized(halvex_mark, 24)),
    276: ("header_minimap.png", sized(minimap)),
    269: ("header_source_info.png", sized(info)),
    272: ("header_history.png", sized(clock)),
    # Dialogs.
    # Alarm dialog.
    295: ("alarm_title.png", sized(bell)),
    298: ("alarm_add.png", sized(plus_circle, 48)),
    303: ("alarm_operator.png", sized(venn)),
    283: ("alarm_schedule.png", sized(calendar)),
    313: ("alarm_pattern.png", sized(wave)),
    315: ("alarm_effect.png", sized(sparkle)),
    314: ("alarm_digital_output.png", sized(port)),
    321: ("alarm_sound.png", sized(speaker)),
    320: ("alarm_image.png", sized(picture)),
    319: ("alarm_csv.png", sized(table)),
    323: ("alarm_roi_csv.png", sized(roi_table)),
    324: ("alarm_roi_stat_csv.png", sized(roi_stats)),
    322: ("alarm_raw_record.png", sized(lambda p: record(p, True))),
    317: ("alarm_avi_record.png", sized(lambda p: film(p, True))),
    302: ("alarm_conditions.png", sized(diamond)),
    304: ("alarm_schedule_group.png", sized(calendar)),
    307: ("alarm_effect_group.png", sized(sparkle)),
    309: ("alarm_output_group.png", sized(port)),
    310: ("alarm_files_group.png", sized(note_doc)),
    183: ("pick_roi.png", sized(lambda p: dashed_rect(p, 4, 4, 20, 20))),
    300: ("pick_target.png", sized(crosshair)),
    299: ("pick_type.png", sized(list_lines)),
    306: ("pick_pattern.png", sized(wave)),
    308: ("pick_fill.png", sized(bucket)),
    312: ("preview_play.png", sized(play)),
    326: ("preview_stop.png", sized(stop)),
    # Level/span bar, frame-rate combo, charts.
    139: ("combo_level.png", sized(level_icon)),
    141: ("combo_span.png", sized(span_icon)),
    169: ("combo_frame_rate.png", sized(frame_rate)),
}

# ---- the program icon and the logo ---------------------------------------------------------------

def icon_image(size):
    p = Pic(size)
    halvex_mark(p, size)
    c = p.c
    # Straight BGRA rows, bottom-up, with an all-zero AND mask: a plain 32-bit icon image.
    png = c.png()
    return c, png

def rgba_rows(canvas):
    """Downsampled straight RGBA rows of a canvas (top-down)."""
    from make_d2dui_images import SS
    rows = []
    for y in range(canvas.h):
        row = []
        for x in range(canvas.w):
            acc = [0.0] * 4
            for sy in range(SS):
                for sx in range(SS):
                    q = canvas.px[(y * SS + sy) * canvas.W + x * SS + sx]
                    acc[0] += q[0] * q[3]
                    acc[1] += q[1] * q[3]
                    acc[2] += q[2] * q[3]
                    acc[3] += q[3]
            a = acc[3] / (SS * SS)
            rgbv = [int(round(acc[i] / acc[3] * 255)) if acc[3] > 0 else 0 for i in range(3)]
            row.append((rgbv[0], rgbv[1], rgbv[2], int(round(a * 255))))
        rows.append(row)
    return rows

def ico(sizes):
    images = []
    for size in sizes:
        p = Pic(size)
        halvex_mark(p, size)
        rows = rgba_rows(p.c)
        header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
        pixels = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
        mask_stride = ((size + 31) // 32) * 4
        images.append(header + pixels + b"\0" * (mask_stride * size))
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    return out + b"".join(images)

# Letters of the wordmark as strokes in a 10 x 14 cell.
LETTERS = {
    "H": [((0, 0), (0, 14)), ((10, 0), (10, 14)), ((0, 7), (10, 7))],
    "A": [((0, 14), (5, 0)), ((5, 0), (10, 14)), ((2.2, 8.5), (7.8, 8.5))],
    "L": [((0, 0), (0, 14)), ((0, 14), (9, 14))],
    "V": [((0, 0), (5, 14)), ((5, 14), (10, 0))],
    "E": [((0, 0), (0, 14)), ((0, 0), (9, 0)), ((0, 7), (7.5, 7)), ((0, 14), (9, 14))],
    "X": [((0, 0), (10, 14)), ((10, 0), (0, 14))],
}

def logo():
    w, h = 420, 140
    c = Canvas(w, h)
    # The mark at the left, 120 px.
    mark = Pic(120)
    halvex_mark(mark, 120)
    from make_d2dui_images import SS
    for y in range(mark.c.H):
        for x in range(mark.c.W):
            q = mark.c.px[y * mark.c.W + x]
            if q[3] > 0:
                c._put(x + 10 * SS, y + 10 * SS, (q[0], q[1], q[2], q[3]))
    # The wordmark: thin white strokes.
    x0, y0, scale = 150, 42, 4.0
    for i, ch in enumerate("HALVEX"):
        for (a, b) in LETTERS[ch]:
            c.line(x0 + i * 44 + a[0] * scale * 0.75, y0 + a[1] * scale, x0 + i * 44 + b[0] * scale * 0.75,
                   y0 + b[1] * scale, 6, WHITE)
    c.rect(150, 112, 150 + 5 * 44 + 30, 114, ACCENT)
    return c

if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "app", "shell", "res")
    os.makedirs(out, exist_ok=True)
    only = set(sys.argv[2:])
    rc = ["// The application's pictures, drawn by tools/artwork/make_app_images.py. Linked into the program",
          "// and into the tests of the windows that show them (object library halvex_app_images).",
          "#include <windows.h>", "", "128 ICON \"halvex.ico\"", ""]
    for rid, (name, make) in sorted(IMAGES.items()):
        rc.append("%d PNG \"%s\"" % (rid, name))
        if only and name not in only:
            continue
        with open(os.path.join(out, name), "wb") as f:
            f.write(make().png())
    with open(os.path.join(out, "app_images.rc"), "w") as f:
        f.write("\n".join(rc) + "\n")
    if not only or "halvex.ico" in only:
        with open(os.path.join(out, "halvex.ico"), "wb") as f:
            f.write(ico([16, 32, 48]))
    if not only or "logo.png" in only:
        with open(os.path.join(out, "logo.png"), "wb") as f:
            f.write(logo().png())
    print("images written to", out)
