# SPDX-License-Identifier: GPL-3.0-or-later
"""The 16 x 16 menu-bar glyph: a chip with three pins on each side and a
pie-shaped hole, drawn as grey plus alpha, within a thin outline of the
opposite tone so that it reads on dark panels as well as light ones."""

import math

from raster import (circle_distance, clamp, clockwise_angle_from_top, coverage_map, lerp,
                    rounded_rect_distance)

SIZE = 16
_SAMPLES = 8
_BODY = (3.0, 1.0, 13.0, 15.0)
# Pin rows and the body's edges sit on whole pixels so the glyph stays crisp
# where a menu bar shows it at its natural size.
_PIN_ROWS = ((3.0, 5.0), (7.0, 9.0), (11.0, 13.0))
_PIN_REACH = 2.0
_HOLE_CENTRE = (8.0, 8.0)
_HOLE_RADIUS = 3.25
# Leaving one quarter of the round hole solid makes it read as a pie chart
# even at 16 pixels, where a free-standing slice blurs into a dot.
_SOLID_QUARTER_DEGREES = (0.0, 90.0)
_TOP_GREY, _BOTTOM_GREY = 84.0, 14.0
# On a light panel the light outline all but vanishes; on a #2b2b2b one it
# stands out at more than ten to one.
_OUTLINE_WIDTH = 0.7
_LIGHT_OUTLINE_GREY = 224.0
_DARK_OUTLINE_GREY = 40.0
_OUTLINE_DIRECTIONS = 16


def _in_body(x, y):
    left, top, right, bottom = _BODY
    return rounded_rect_distance(x, y, left, top, right, bottom, 1.5) <= 0.0


def _in_pin(x, y):
    # Each pin reaches a pixel into the body so the two join without a seam.
    left, _, right, _ = _BODY
    spans = ((left - _PIN_REACH, left + 1.0), (right - 1.0, right + _PIN_REACH))
    return any(rounded_rect_distance(x, y, start, top, end, bottom, 0.6) <= 0.0
               for top, bottom in _PIN_ROWS for start, end in spans)


def _in_hole(x, y):
    cx, cy = _HOLE_CENTRE
    start, end = _SOLID_QUARTER_DEGREES
    return (circle_distance(x, y, cx, cy, _HOLE_RADIUS) <= 0.0
            and not start <= clockwise_angle_from_top(x, y, cx, cy) <= end)


def _inside(x, y):
    return (_in_body(x, y) or _in_pin(x, y)) and not _in_hole(x, y)


def _outlined(x, y):
    # The shape grown by the outline's width, the hole shrunk by it.
    return _inside(x, y) or any(
        _inside(x + _OUTLINE_WIDTH * math.cos(angle), y + _OUTLINE_WIDTH * math.sin(angle))
        for angle in (2.0 * math.pi * step / _OUTLINE_DIRECTIONS for step in range(_OUTLINE_DIRECTIONS)))


def glyph_alpha():
    """The glyph's coverage and its outline's, each row by row in 0..1."""
    return (coverage_map(SIZE, SIZE, _SAMPLES, _inside), coverage_map(SIZE, SIZE, _SAMPLES, _outlined))


def _rows(coverage, glyph_grey, outline_grey):
    glyph, outline = coverage
    rows = []
    for y, (glyph_row, outline_row) in enumerate(zip(glyph, outline)):
        row = bytearray()
        for a_glyph, a_outline in zip(glyph_row, outline_row):
            # The glyph painted over its outline.
            a_under = a_outline * (1.0 - a_glyph)
            alpha = a_glyph + a_under
            grey = (glyph_grey(y) * a_glyph + outline_grey * a_under) / alpha if alpha > 0.0 else 0.0
            row += bytes((round(grey), round(alpha * 255)))
        rows.append(bytes(row))
    return rows


def dark_glyph_rows(coverage):
    """Grey plus alpha rows, dark grey at the top fading to near-black at the
    bottom, outlined in light grey."""
    _, top, _, bottom = _BODY
    return _rows(coverage, lambda y: lerp(_TOP_GREY, _BOTTOM_GREY, clamp((y + 0.5 - top) / (bottom - top))),
                 _LIGHT_OUTLINE_GREY)


def white_glyph_rows(coverage):
    """The same shape in white, outlined in dark grey."""
    return _rows(coverage, lambda y: 255.0, _DARK_OUTLINE_GREY)
