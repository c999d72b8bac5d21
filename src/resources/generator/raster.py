# SPDX-License-Identifier: GPL-3.0-or-later
"""Supersampled rasterising shared by every picture.

Shapes are described by their distance from a point (negative inside for
areas), so the same shape gives a crisp edge through supersampling or a soft
one (a shadow) through the distance itself.
"""

import math


def clamp(value, low=0.0, high=1.0):
    return max(low, min(high, value))


def lerp(a, b, t):
    return a + (b - a) * t


def rounded_rect_distance(x, y, left, top, right, bottom, radius):
    half_width = (right - left) / 2
    half_height = (bottom - top) / 2
    qx = abs(x - (left + right) / 2) - half_width + radius
    qy = abs(y - (top + bottom) / 2) - half_height + radius
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


def circle_distance(x, y, cx, cy, radius):
    return math.hypot(x - cx, y - cy) - radius


def segment_distance(x, y, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy))
    return math.hypot(x - ax - t * dx, y - ay - t * dy)


def clockwise_angle_from_top(x, y, cx, cy):
    """Degrees in [0, 360), 0 pointing up, growing clockwise on screen."""
    return math.degrees(math.atan2(x - cx, cy - y)) % 360.0


def sample_offsets(samples):
    return [(i + 0.5) / samples for i in range(samples)]


def coverage_map(width, height, samples, inside):
    """Fraction of each pixel's sub-samples for which inside(x, y) holds."""
    offsets = sample_offsets(samples)
    total = samples * samples
    return [[sum(1 for sy in offsets for sx in offsets if inside(px + sx, py + sy)) / total
             for px in range(width)]
            for py in range(height)]


def render_layers(width, height, samples, layers):
    """Paints layers back to front; returns rows of straight RGBA bytes.

    Each layer is (alpha(x, y) -> 0..1, colour(x, y) -> (r, g, b) in 0..255).
    Sub-samples are averaged premultiplied so edges do not darken.
    """
    offsets = sample_offsets(samples)
    total = samples * samples
    rows = []
    for py in range(height):
        row = bytearray()
        for px in range(width):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in offsets:
                for sx in offsets:
                    x, y = px + sx, py + sy
                    r = g = b = a = 0.0
                    for alpha_of, colour_of in layers:
                        layer_alpha = alpha_of(x, y)
                        if layer_alpha <= 0.0:
                            continue
                        lr, lg, lb = colour_of(x, y)
                        keep = 1.0 - layer_alpha
                        r = lr * layer_alpha + r * keep
                        g = lg * layer_alpha + g * keep
                        b = lb * layer_alpha + b * keep
                        a = layer_alpha + a * keep
                    acc[0] += r
                    acc[1] += g
                    acc[2] += b
                    acc[3] += a
            alpha = acc[3] / total
            if alpha <= 0.0:
                row += bytes(4)
                continue
            row += bytes(round(clamp(channel / acc[3], 0.0, 255.0)) for channel in acc[:3])
            row.append(round(alpha * 255))
        rows.append(bytes(row))
    return rows


def solid(inside):
    """An alpha function that is fully opaque wherever the shape is."""
    return lambda x, y: 1.0 if inside(x, y) else 0.0
