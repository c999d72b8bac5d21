# SPDX-License-Identifier: GPL-3.0-or-later
"""Minimal PNG encoder: one IDAT chunk, filter type 0 on every row."""

import struct
import zlib

GREY_ALPHA = 4
RGBA = 6
_CHANNELS = {GREY_ALPHA: 2, RGBA: 4}


def _chunk(kind, payload):
    body = kind + payload
    return struct.pack(">I", len(payload)) + body + struct.pack(">I", zlib.crc32(body))


def encode_png(width, height, colour_type, rows):
    row_length = width * _CHANNELS[colour_type]
    if len(rows) != height or any(len(row) != row_length for row in rows):
        raise ValueError("rows do not match the picture size")
    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    raw = b"".join(b"\x00" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n"
            + _chunk(b"IHDR", header)
            + _chunk(b"IDAT", zlib.compress(raw, 9))
            + _chunk(b"IEND", b""))
