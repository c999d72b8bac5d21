# SPDX-License-Identifier: GPL-3.0-or-later
"""The 32 x 32 wait indicator: twelve radial bars whose darkest one (the
head) steps one bar clockwise per frame, the others fading behind it. It is
drawn on the 32-pixel grid and can be rendered at twice the density for
screens of twice the pixels (the @2x file)."""

import math

from raster import coverage_map, segment_distance

SIZE = 32
BAR_COUNT = 12
PALETTE_SIZE = 16
_SAMPLES = 8
_CENTRE = SIZE / 2
_INNER_RADIUS, _OUTER_RADIUS = 7.5, 13.0
_HALF_WIDTH = 1.4
_HEAD_LEVEL = PALETTE_SIZE - 1

LIGHT_TONES = {"background": (255, 255, 255), "head": (34, 34, 34)}
DARK_TONES = {"background": (51, 51, 51), "head": (250, 250, 250)}


def palette(tones):
    """A ramp from the background (index 0, transparent) to the head colour,
    so an anti-aliased edge of any bar maps onto it without a second
    quantisation."""
    background, head = tones["background"], tones["head"]
    return [tuple(round(b + (h - b) * level / _HEAD_LEVEL) for b, h in zip(background, head))
            for level in range(PALETTE_SIZE)]


def _bar_shape(bar):
    """Bar 0 points up; the others follow clockwise."""
    angle = math.radians(bar * 360 / BAR_COUNT)
    dx, dy = math.sin(angle), -math.cos(angle)
    ax, ay = _CENTRE + dx * _INNER_RADIUS, _CENTRE + dy * _INNER_RADIUS
    bx, by = _CENTRE + dx * _OUTER_RADIUS, _CENTRE + dy * _OUTER_RADIUS
    return lambda x, y: segment_distance(x, y, ax, ay, bx, by) <= _HALF_WIDTH


def _bar_coverages(scale):
    size = SIZE * scale
    return [coverage_map(size, size, _SAMPLES, _scaled(_bar_shape(bar), scale)) for bar in range(BAR_COUNT)]


def _scaled(inside, scale):
    return lambda x, y: inside(x / scale, y / scale)


def frames(scale=1):
    """Palette indices of each frame, row by row, SIZE * scale pixels a side.
    Every bar gets a level of its own, one step fainter per bar
    counter-clockwise from the head."""
    coverages = _bar_coverages(scale)
    size = SIZE * scale
    result = []
    for head in range(BAR_COUNT):
        indices = []
        for y in range(size):
            for x in range(size):
                strength = sum(coverages[bar][y][x] * (_HEAD_LEVEL - (head - bar) % BAR_COUNT)
                               for bar in range(BAR_COUNT))
                indices.append(round(strength))
        result.append(indices)
    return result
