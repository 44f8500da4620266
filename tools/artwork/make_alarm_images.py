#!/usr/bin/env python3
"""Draws the alarm dialog's small PNG images: caption and heading icons, the check box, the card's add button
and the sound row's buttons. Our own artwork, made from plain shapes with the toolkit's canvas; run it to
regenerate app/dialogs/res/alarm_*.png (the PNGs are committed)."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_d2dui_images import Canvas, rgb  # noqa: E402

WHITE = rgb(235, 235, 240)
GREY = rgb(150, 150, 160)
ACCENT = rgb(118, 194, 175)
RED = rgb(199, 99, 92)


def icon(size=20):
    return Canvas(size, size)


def frame(c, l, t, r, b, w, colour):
    c.fill(lambda x, y: l <= x <= r and t <= y <= b and not (l + w < x < r - w and t + w < y < b - w), colour)


def check_box():
    c = icon(18)
    frame(c, 1.5, 1.5, 16.5, 16.5, 1.5, GREY)
    return c


def ok():
    c = icon()
    c.line(4, 10.5, 8.5, 15, 2.2, ACCENT)
    c.line(8.5, 15, 16, 5, 2.2, ACCENT)
    return c


def cancel():
    c = icon()
    c.line(5, 5, 15, 15, 2.2, RED)
    c.line(15, 5, 5, 15, 2.2, RED)
    return c


def trash():
    c = icon(16)
    c.rect(3, 3.5, 13, 5, WHITE)
    c.rect(6, 1.5, 10, 3.5, WHITE)
    c.polygon([(4, 6), (12, 6), (11.2, 15), (4.8, 15)], WHITE)
    return c


def bell(size=20, colour=WHITE):
    c = icon(size)
    s = size / 20.0
    c.polygon([(10 * s, 2 * s), (14.5 * s, 5 * s), (15 * s, 13 * s), (17 * s, 15 * s), (3 * s, 15 * s),
               (5 * s, 13 * s), (5.5 * s, 5 * s)], colour)
    c.circle(10 * s, 16.8 * s, 1.8 * s, colour)
    return c


def add():
    c = icon(64)
    c.ring(32, 32, 28, 2.5, GREY)
    c.line(32, 18, 32, 46, 4, WHITE)
    c.line(18, 32, 46, 32, 4, WHITE)
    return c


def calendar():
    c = icon()
    frame(c, 3, 4, 17, 17, 1.5, WHITE)
    c.rect(3, 4, 17, 7.5, WHITE)
    for x in (6.5, 10, 13.5):
        for y in (10.5, 14):
            c.rect(x - 1, y - 1, x + 1, y + 1, WHITE)
    return c


def clock():
    c = icon()
    c.ring(10, 10, 8, 1.6, WHITE)
    c.line(10, 10, 10, 5, 1.6, WHITE)
    c.line(10, 10, 13.5, 12, 1.6, WHITE)
    return c


def thermometer():
    c = icon()
    c.fill(lambda x, y: 8 <= x <= 12 and 2 <= y <= 13, WHITE)
    c.circle(10, 15, 3.5, RED)
    c.rect(9, 8, 11, 14, RED)
    return c


def target():
    c = icon()
    c.ring(10, 10, 8, 1.5, WHITE)
    c.ring(10, 10, 4.5, 1.5, WHITE)
    c.circle(10, 10, 1.5, ACCENT)
    return c


def roi():
    c = icon()
    frame(c, 3, 3, 17, 17, 1.5, WHITE)
    c.circle(10, 10, 2.5, ACCENT)
    return c


def funnel():
    c = icon()
    c.polygon([(3, 3), (17, 3), (11.5, 10), (11.5, 17), (8.5, 15), (8.5, 10)], WHITE)
    return c


def venn():
    c = icon()
    c.ring(7.5, 10, 5.5, 1.5, WHITE)
    c.ring(12.5, 10, 5.5, 1.5, ACCENT)
    return c


def effect():
    c = icon()
    c.ring(10, 10, 7.5, 1.5, WHITE)
    c.fill(lambda x, y: (x - 10) ** 2 + (y - 10) ** 2 <= 7.5 ** 2 and x >= 10, WHITE)
    return c


def fill_mode():
    c = icon()
    frame(c, 3, 3, 17, 17, 1.5, WHITE)
    c.polygon([(3, 17), (17, 3), (17, 17)], WHITE)
    return c


def digital_out():
    c = icon()
    c.polygon([(11, 2), (5, 11), (9.5, 11), (8.5, 18), (15, 8), (10.5, 8)], rgb(240, 200, 90))
    return c


def speaker(colour=WHITE):
    c = icon()
    c.polygon([(3, 7.5), (7, 7.5), (11, 4), (11, 16), (7, 12.5), (3, 12.5)], colour)
    c.fill(lambda x, y: 13 <= x and 4.5 ** 2 <= (x - 11) ** 2 + (y - 10) ** 2 <= 5.8 ** 2, colour)
    return c


def folder():
    c = icon()
    c.polygon([(2, 5), (8, 5), (9.5, 7), (18, 7), (18, 16), (2, 16)], WHITE)
    return c


def play():
    c = icon()
    c.polygon([(6, 4), (16, 10), (6, 16)], ACCENT)
    return c


def stop():
    c = icon()
    c.rect(5, 5, 15, 15, RED)
    return c


def film():
    c = icon()
    frame(c, 2, 4, 18, 16, 1.5, WHITE)
    for x in (5, 9, 13):
        c.rect(x, 5.5, x + 2, 7, WHITE)
        c.rect(x, 13, x + 2, 14.5, WHITE)
    c.polygon([(8.5, 8.5), (12.5, 10), (8.5, 11.5)], WHITE)
    return c


def grid():
    c = icon()
    frame(c, 3, 3, 17, 17, 1.5, WHITE)
    c.rect(3, 8, 17, 9.2, WHITE)
    c.rect(3, 12.5, 17, 13.7, WHITE)
    c.rect(9.4, 3, 10.6, 17, WHITE)
    return c


def picture():
    c = icon()
    frame(c, 2, 4, 18, 16, 1.5, WHITE)
    c.polygon([(4, 14.5), (8.5, 9), (11.5, 12.5), (13.5, 10.5), (16.5, 14.5)], WHITE)
    c.circle(13.5, 7.5, 1.5, WHITE)
    return c


def record():
    c = icon()
    c.ring(10, 10, 8, 1.5, WHITE)
    c.circle(10, 10, 4.5, RED)
    return c


def roi_table():
    c = grid()
    c.rect(11.5, 10.5, 18.5, 18.5, ACCENT)
    return c


def bars():
    c = icon()
    c.rect(3, 11, 6, 17, WHITE)
    c.rect(8.5, 6, 11.5, 17, WHITE)
    c.rect(14, 3, 17, 17, WHITE)
    return c


IMAGES = {
    "alarm_check_box.png": check_box,
    "alarm_ok.png": ok,
    "alarm_cancel.png": cancel,
    "alarm_delete.png": trash,
    "alarm_card.png": lambda: bell(18),
    "alarm_title.png": lambda: bell(24, ACCENT),
    "alarm_add.png": add,
    "alarm_schedule.png": calendar,
    "alarm_pattern.png": clock,
    "alarm_type.png": thermometer,
    "alarm_target.png": target,
    "alarm_roi.png": roi,
    "alarm_conditions.png": funnel,
    "alarm_operator.png": venn,
    "alarm_effect.png": effect,
    "alarm_fill.png": fill_mode,
    "alarm_digital.png": digital_out,
    "alarm_sound.png": speaker,
    "alarm_browse.png": folder,
    "alarm_play.png": play,
    "alarm_stop.png": stop,
    "alarm_avi.png": film,
    "alarm_csv.png": grid,
    "alarm_image.png": picture,
    "alarm_raw.png": record,
    "alarm_roi_csv.png": roi_table,
    "alarm_roi_stat.png": bars,
}

if __name__ == "__main__":
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "app", "dialogs",
                                                             "res")
    os.makedirs(out, exist_ok=True)
    for name, draw in IMAGES.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(draw().png())
