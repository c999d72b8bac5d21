# SPDX-License-Identifier: GPL-3.0-or-later
"""Animated GIF89a encoder for full-frame, globally paletted animations."""

import struct

_MAX_CODES = 4096


def _pack_codes(codes):
    """Packs (code, width) pairs least significant bit first, as GIF wants."""
    out = bytearray()
    buffer = bits = 0
    for code, width in codes:
        buffer |= code << bits
        bits += width
        while bits >= 8:
            out.append(buffer & 0xFF)
            buffer >>= 8
            bits -= 8
    if bits:
        out.append(buffer & 0xFF)
    return bytes(out)


def lzw_compress(indices, min_code_size):
    clear_code = 1 << min_code_size
    end_code = clear_code + 1

    # Entries are keyed by (code of the prefix, next index).
    def fresh_table():
        return {}, end_code + 1

    # A decoder adds each table entry one code later than we do, so every
    # code is written as wide as the decoder's table is then, not ours.
    def width_for(decoder_next_code):
        return min(max(decoder_next_code, end_code).bit_length(), 12)

    table, next_code = fresh_table()
    codes = [(clear_code, width_for(next_code - 1))]
    current = indices[0]
    for index in indices[1:]:
        extended = (current, index)
        if extended in table:
            current = table[extended]
            continue
        codes.append((current, width_for(next_code - 1)))
        table[extended] = next_code
        next_code += 1
        if next_code == _MAX_CODES:
            codes.append((clear_code, 12))
            table, next_code = fresh_table()
        current = index
    codes.append((current, width_for(next_code - 1)))
    # The decoder has added the last code's entry by the time it reads this.
    codes.append((end_code, width_for(next_code)))
    return _pack_codes(codes)


def _sub_blocks(data):
    blocks = b"".join(bytes([len(data[i:i + 255])]) + data[i:i + 255]
                      for i in range(0, len(data), 255))
    return blocks + b"\x00"


def encode_animated_gif(size, palette, frames, delay_centiseconds, transparent_index):
    """Every frame covers the whole screen and is restored to the background
    afterwards, so a viewer never shows the previous frame through the
    transparent pixels."""
    colour_bits = max(1, (len(palette) - 1).bit_length())
    if len(palette) != 1 << colour_bits:
        raise ValueError("palette size must be a power of two")
    min_code_size = max(2, colour_bits)
    table_size_field = colour_bits - 1
    out = bytearray(b"GIF89a")
    out += struct.pack("<HHBBB", size, size,
                       0x80 | (table_size_field << 4) | table_size_field, transparent_index, 0)
    out += b"".join(bytes(colour) for colour in palette)
    out += b"\x21\xff\x0bNETSCAPE2.0\x03\x01" + struct.pack("<H", 0) + b"\x00"
    restore_to_background = 2
    for frame in frames:
        if len(frame) != size * size:
            raise ValueError("every frame must cover the whole screen")
        out += b"\x21\xf9\x04" + struct.pack("<BHB", (restore_to_background << 2) | 1,
                                             delay_centiseconds, transparent_index) + b"\x00"
        out += b"\x2c" + struct.pack("<HHHHB", 0, 0, size, size, 0)
        out.append(min_code_size)
        out += _sub_blocks(lzw_compress(frame, min_code_size))
    out.append(0x3B)
    return bytes(out)
