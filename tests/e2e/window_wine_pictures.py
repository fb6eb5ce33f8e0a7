#!/usr/bin/env python3
"""Pictures for tests/e2e/window_wine.sh, with the standard library only.

  window_wine_pictures.py shot OUT.png      a 320 x 200 test screenshot
  window_wine_pictures.py png IN.xwd OUT.png  an X screen dump (xwd -root) as PNG
"""
import struct
import sys
import zlib


def write_png(path, width, height, rows):
    """8-bit RGB, one filter byte (none) before each row."""
    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b''.join(b'\x00' + row for row in rows)
    with open(path, 'wb') as out:
        out.write(b'\x89PNG\r\n\x1a\n')
        out.write(chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0)))
        out.write(chunk(b'IDAT', zlib.compress(raw, 6)))
        out.write(chunk(b'IEND', b''))


def make_shot(path):
    """Gradients under a checker board: every part of it looks different."""
    width, height = 320, 200
    rows = []
    for y in range(height):
        row = bytearray()
        for x in range(width):
            tile = (x // 40 + y // 40) % 2
            row += bytes(((x * 255) // width, (y * 255) // height, 200 if tile else 60))
        rows.append(bytes(row))
    write_png(path, width, height, rows)


def xwd_to_png(source, path):
    """A TrueColor ZPixmap dump of 24 or 32 bits a pixel, as X servers of
    depth 24 write them (Xvfb's lines may be longer than their pixels)."""
    data = open(source, 'rb').read()
    if len(data) < 100:
        sys.exit('%s: not an X window dump' % source)
    header = struct.unpack('>25I', data[:100])
    header_size, version, pixmap_format = header[0], header[1], header[2]
    width, height, byte_order = header[4], header[5], header[7]
    bits_per_pixel, bytes_per_line, visual_class = header[11], header[12], header[13]
    masks, ncolors = header[14:17], header[19]
    if version != 7 or pixmap_format != 2 or visual_class not in (4, 5):
        sys.exit('%s: not a TrueColor ZPixmap dump (version %d, format %d, class %d)'
                 % (source, version, pixmap_format, visual_class))
    if not (0 < width <= 16384 and 0 < height <= 16384):
        sys.exit('%s: unlikely size %dx%d' % (source, width, height))
    pixel_bytes = bits_per_pixel // 8
    if bits_per_pixel not in (24, 32) or bytes_per_line < width * pixel_bytes:
        sys.exit('%s: unsupported pixel layout (%d bits, %d bytes a line)' % (source, bits_per_pixel, bytes_per_line))
    start = header_size + ncolors * 12
    if len(data) < start + bytes_per_line * height:
        sys.exit('%s: the dump is cut short' % source)
    shifts = [(mask & -mask).bit_length() - 1 for mask in masks]
    little = byte_order == 0
    rows = []
    # The usual layout, B G R (X) in memory, by slices; anything else pixel by pixel.
    if little and tuple(masks) == (0xFF0000, 0xFF00, 0xFF):
        n = pixel_bytes
        for y in range(height):
            line = data[start + y * bytes_per_line:start + y * bytes_per_line + width * n]
            row = bytearray(width * 3)
            row[0::3], row[1::3], row[2::3] = line[2::n], line[1::n], line[0::n]
            rows.append(bytes(row))
        write_png(path, width, height, rows)
        return
    for y in range(height):
        line = data[start + y * bytes_per_line:start + y * bytes_per_line + width * pixel_bytes]
        row = bytearray(width * 3)
        for x in range(width):
            v = int.from_bytes(line[x * pixel_bytes:(x + 1) * pixel_bytes], 'little' if little else 'big')
            row[x * 3] = (v & masks[0]) >> shifts[0]
            row[x * 3 + 1] = (v & masks[1]) >> shifts[1]
            row[x * 3 + 2] = (v & masks[2]) >> shifts[2]
        rows.append(bytes(row))
    write_png(path, width, height, rows)


if __name__ == '__main__':
    if len(sys.argv) == 3 and sys.argv[1] == 'shot':
        make_shot(sys.argv[2])
    elif len(sys.argv) == 4 and sys.argv[1] == 'png':
        xwd_to_png(sys.argv[2], sys.argv[3])
    else:
        sys.exit(__doc__)
