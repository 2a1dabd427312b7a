#!/usr/bin/env python3
"""Writes the picture fixtures of tests/imageio from known pixel values.

Only the standard library is used, so each file is encoded independently of the Qt readers under test.
Run from anywhere: python3 tests/data/make_fixtures.py
rgb.webp is not written here: it holds the pixels of rgb.png, written losslessly (VP8L) by Qt's WebP writer.
"""

import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# Rows of (r, g, b); odd and even low bits mixed so that carrier bits are visible.
RGB_3x2 = [
    [(0x12, 0x34, 0x56), (0xFF, 0x00, 0x81), (0x01, 0xFE, 0x7F)],
    [(0x00, 0x00, 0x00), (0xFF, 0xFF, 0xFF), (0xA5, 0x5A, 0xC3)],
]

# 8-colour palette and the index rows of palette.gif (4 x 2).
PALETTE = [
    (0x00, 0x00, 0x00), (0xFF, 0xFF, 0xFF), (0x12, 0x34, 0x56), (0xFF, 0x00, 0x81),
    (0x01, 0xFE, 0x7F), (0xA5, 0x5A, 0xC3), (0x80, 0x81, 0x82), (0x7F, 0x00, 0x01),
]
PALETTE_INDICES = [[2, 3, 4, 5], [7, 6, 1, 0]]

GREY_4x2 = [[0x00, 0x01, 0x7F, 0x80], [0xFE, 0xFF, 0x55, 0xAA]]

# 16-bit samples chosen where truncation (v >> 8) and rounding (v / 257) disagree.
RGB16_2x2 = [
    [(0x12FF, 0x0080, 0xFFFF), (0x0000, 0x7F7F, 0x80FF)],
    [(0xFE80, 0x017F, 0x0181), (0xABCD, 0x1234, 0x00FF)],
]

# (r, g, b, a): the colours must survive whatever the alpha, fully transparent included.
RGBA_3x1 = [[(0x12, 0x34, 0x56, 0x00), (0xFF, 0x00, 0x81, 0x80), (0x01, 0xFE, 0x7F, 0xFF)]]

RGBA16_2x1 = [[(0x12FF, 0x0080, 0xFFFF, 0x0000), (0x8000, 0x7F7F, 0x80FF, 0x8000)]]

# 16 x 16 of flat 8 x 8 blocks: JPEG keeps a flat block nearly exact.
JPEG_BLOCKS = [[(0xC8, 0x32, 0x32), (0x32, 0xC8, 0x32)], [(0x32, 0x32, 0xC8), (0x80, 0x80, 0x80)]]


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


# PNG (ISO/IEC 15948)

def png_chunk(kind, payload):
    return struct.pack(">I", len(payload)) + kind + payload + struct.pack(">I", zlib.crc32(kind + payload))


def png(width, height, bit_depth, colour_type, raw_rows, extra_chunks=b""):
    ihdr = struct.pack(">IIBBBBB", width, height, bit_depth, colour_type, 0, 0, 0)
    idat = zlib.compress(b"".join(b"\x00" + row for row in raw_rows), 9)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) + extra_chunks + png_chunk(b"IDAT", idat)
            + png_chunk(b"IEND", b""))


# ISO/IEC 15948 §8.2: the seven passes of Adam7 as (first column, first row, column step, row step).
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def png_adam7(bit_depth, colour_type, pixels, extra_chunks=b""):
    """pixels: rows of each pixel's bytes (8 or 16 bits a sample); unfiltered rows of each pass in turn."""
    width, height = len(pixels[0]), len(pixels)
    raw = b""
    for x0, y0, dx, dy in ADAM7:
        columns = range(x0, width, dx)
        if not columns:
            continue
        for y in range(y0, height, dy):
            raw += b"\x00" + b"".join(pixels[y][x] for x in columns)
    ihdr = struct.pack(">IIBBBBB", width, height, bit_depth, colour_type, 0, 0, 1)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) + extra_chunks + png_chunk(b"IDAT", zlib.compress(raw, 9))
            + png_chunk(b"IEND", b""))


def png_rgb8(rows):
    return png(len(rows[0]), len(rows), 8, 2, [bytes(c for px in row for c in px) for row in rows])


def make_pngs():
    write("grey8.png", png(4, 2, 8, 0, [bytes(row) for row in GREY_4x2]))
    write("rgb16.png", png(2, 2, 16, 2, [b"".join(struct.pack(">HHH", *px) for px in row) for row in RGB16_2x2]))
    write("alpha.png", png(3, 1, 8, 6, [bytes(c for px in row for c in px) for row in RGBA_3x1]))
    write("alpha16.png", png(2, 1, 16, 6, [b"".join(struct.pack(">HHHH", *px) for px in row) for row in RGBA16_2x1]))
    plte = png_chunk(b"PLTE", bytes(c for rgb in PALETTE for c in rgb))
    trns = png_chunk(b"tRNS", bytes([0x00, 0x40]))  # indices 0 and 1 partly transparent
    write("palette.png", png(4, 2, 8, 3, [bytes(row) for row in PALETTE_INDICES], plte + trns))
    # Colour keys: each marks a colour that occurs, whose pixels keep it all the same.
    grey_key = png_chunk(b"tRNS", struct.pack(">H", 0x7F))
    write("grey-trns.png", png(4, 2, 8, 0, [bytes(row) for row in GREY_4x2], grey_key))
    rgb16_rows = [[struct.pack(">HHH", *px) for px in row] for row in RGB16_2x2]
    rgb16_key = png_chunk(b"tRNS", struct.pack(">HHH", *RGB16_2x2[0][1]))
    write("rgb16-trns.png", png(2, 2, 16, 2, [b"".join(row) for row in rgb16_rows], rgb16_key))
    write("rgb16-trns-interlaced.png", png_adam7(16, 2, rgb16_rows, rgb16_key))
    write("rgb-interlaced.png", png_adam7(8, 2, [[bytes(px) for px in row] for row in RGB_3x2]))
    rgb = png_rgb8(RGB_3x2)
    write("rgb.png", rgb)
    write("png-named.jpg", rgb)
    write("noextension", rgb)
    write("empty.png", b"")

    # Enough varied rows that cutting the data stream in half loses pixels, not just the trailer.
    rows = [bytes((x * 37 + y * 91 + (x * y) % 13) & 0xFF for x in range(64 * 3)) for y in range(64)]
    whole = png(64, 64, 8, 2, rows)
    idat_at = whole.index(b"IDAT")
    idat_len = struct.unpack(">I", whole[idat_at - 4:idat_at])[0]
    write("truncated.png", whole[:idat_at + 4 + idat_len // 2])

    # A header promising 20000 x 20000 pixels (1.6 GB as 32-bit words) with one row of data.
    ihdr = struct.pack(">IIBBBBB", 20000, 20000, 8, 2, 0, 0, 0)
    idat = zlib.compress(b"\x00" + bytes(20000 * 3), 9)
    write("too-big-20000x20000.png", b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) + png_chunk(b"IDAT", idat)
          + png_chunk(b"IEND", b""))


# BMP (Windows DIB with BITMAPINFOHEADER), rows bottom-up, padded to 4 bytes

def bmp24(rows):
    width, height = len(rows[0]), len(rows)
    stride = (width * 3 + 3) & ~3
    pixels = b"".join(bytes(c for (r, g, b) in row for c in (b, g, r)).ljust(stride, b"\x00") for row in reversed(rows))
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    return head + info + pixels


def bmp_paletted(width, height, bits, palette, pixels, compression=0, file_size=None):
    """A paletted BMP around the given pixel data; file_size, when set, cuts the file short after the headers."""
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, len(pixels), 2835, 2835,
                       len(palette), 0)
    table = b"".join(bytes((b, g, r, 0)) for (r, g, b) in palette)
    offset = 14 + len(info) + len(table)
    head = struct.pack("<2sIHHI", b"BM", file_size or offset + len(pixels), 0, 0, offset)
    return head + info + table + pixels


GREYS = [(i, i, i) for i in range(256)]


def make_cut_bmps():
    # Each promises more rows than it holds: Qt's reader returns the rest as whatever memory held.
    write("cut-8bit.bmp", bmp_paletted(48, 24, 8, GREYS, b"\x01" * 48))
    write("cut-1bit.bmp", bmp_paletted(64, 32, 1, [(0, 0, 0), (255, 255, 255)], b"\xAA" * 8))
    # RLE8: two rows of runs, then the file ends without an end-of-bitmap code.
    rle = (b"\x30\x05" + b"\x00\x00") * 2
    write("cut-rle8.bmp", bmp_paletted(48, 24, 8, GREYS, rle, compression=1))
    # A whole RLE8 file that ends its bitmap early: the rows it never reaches are undefined, so they load as
    # palette entry 0 on every run.
    write("short-rle8.bmp", bmp_paletted(48, 24, 8, [(0x12, 0x34, 0x56), (0xA0, 0xB0, 0xC0)],
                                         b"\x30\x01\x00\x00\x00\x01", compression=1))
    # The same file stored top-down: Qt's reader reports such a file's height as negative.
    write("short-rle8-topdown.bmp", bmp_paletted(48, -24, 8, [(0x12, 0x34, 0x56), (0xA0, 0xB0, 0xC0)],
                                                 b"\x30\x01\x00\x00\x00\x01", compression=1))
    # Qt's reader reads a header of any size but 40, 64, 108 or 124 bytes as the 12-byte OS/2 one, with signed
    # 16-bit sides. Found by fuzzing: a header size of 20227, beyond the file's end, and 2 x 5376 pixels promised.
    write("cut-odd-header-size.bmp", struct.pack("<2sIHHI", b"BM", 78, 0, 0, 40)
          + struct.pack("<IhhHH", 20227, 2, -5376, 1, 24) + bytes(27))
    # A header size of 0, the pixels at 40: 2 x 1280 promised, 4 rows held.
    write("cut-zero-header-size.bmp", struct.pack("<2sIHHI", b"BM", 72, 0, 0, 40)
          + struct.pack("<IhhHH", 0, 2, -1280, 1, 24) + bytes(14) + bytes(range(32)))
    # A whole OS/2 file stored top-down, 2 x 2.
    write("os2-topdown.bmp", struct.pack("<2sIHHI", b"BM", 42, 0, 0, 26)
          + struct.pack("<IhhHH", 12, 2, -2, 1, 24) + bytes(range(1, 7)) + bytes(2) + bytes(range(7, 13)) + bytes(2))
    # 118 bytes whose header promises 16000 x 16000 pixels of 24 bits.
    info = struct.pack("<IiiHHIIiiII", 40, 16000, 16000, 1, 24, 0, 0, 2835, 2835, 0, 0)
    write("cut-24bit-16000x16000.bmp", struct.pack("<2sIHHI", b"BM", 118, 0, 0, 54) + info + bytes(64))
    whole = bmp24([[(x * 8, y * 8, 0x80) for x in range(16)] for y in range(16)])
    write("cut-24bit.bmp", whole[:len(whole) - 100])
    info = struct.pack("<IiiHHIIiiII", 40, 16, 16, 1, 32, 0, 16 * 16 * 4, 2835, 2835, 0, 0)
    write("cut-32bit.bmp", struct.pack("<2sIHHI", b"BM", 54 + 1024, 0, 0, 54) + info + bytes(16 * 4 * 5))


# Portable any-map (Netpbm), binary forms

def make_anymaps():
    width, height = len(RGB_3x2[0]), len(RGB_3x2)
    write("rgb.ppm", b"P6\n%d %d\n255\n" % (width, height) + bytes(c for row in RGB_3x2 for px in row for c in px))
    write("grey.pgm", b"P5\n4 2\n255\n" + bytes(v for row in GREY_4x2 for v in row))
    # 1 is black in PBM; rows padded to whole bytes.
    write("mono.pbm", b"P4\n3 2\n" + bytes([0b10100000, 0b01000000]))


def xpm(rows):
    colours = sorted({px for row in rows for px in row})
    key = {px: chr(ord("a") + i) for i, px in enumerate(colours)}
    lines = ['"%d %d %d 1",' % (len(rows[0]), len(rows), len(colours))]
    lines += ['"%s c #%02X%02X%02X",' % (key[px], *px) for px in colours]
    lines += ['"%s",' % "".join(key[px] for px in row) for row in rows]
    lines[-1] = lines[-1].rstrip(",")
    return ("/* XPM */\nstatic char *rgb[] = {\n" + "\n".join(lines) + "\n};\n").encode()


# TIFF 6.0 baseline RGB, uncompressed, one strip

def tiff_rgb(rows):
    width, height = len(rows[0]), len(rows)
    pixels = bytes(c for row in rows for px in row for c in px)
    entries = [  # (tag, type, count, value); type 3 SHORT, 4 LONG
        (256, 3, 1, width), (257, 3, 1, height), (258, 3, 3, None), (259, 3, 1, 1), (262, 3, 1, 2),
        (273, 4, 1, None), (277, 3, 1, 3), (278, 3, 1, height), (279, 4, 1, len(pixels)), (284, 3, 1, 1),
    ]
    ifd_at = 8
    ifd_size = 2 + 12 * len(entries) + 4
    bits_at = ifd_at + ifd_size
    pixels_at = bits_at + 6
    out = b"II*\x00" + struct.pack("<I", ifd_at) + struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        if tag == 258:
            value = bits_at
            kind = 3
            out += struct.pack("<HHII", tag, kind, count, value)
            continue
        if tag == 273:
            value = pixels_at
        if kind == 3:
            out += struct.pack("<HHIHH", tag, kind, count, value, 0)
        else:
            out += struct.pack("<HHII", tag, kind, count, value)
    out += struct.pack("<I", 0) + struct.pack("<HHH", 8, 8, 8) + pixels
    return out


# ICO and CUR: a directory of entries, each a 24-bit DIB (XOR rows then an all-zero, opaque AND mask, both
# bottom-up) or a PNG stream

def icon_dib(rows):
    width, height = len(rows[0]), len(rows)
    stride = (width * 3 + 3) & ~3
    xor = b"".join(bytes(c for (r, g, b) in row for c in (b, g, r)).ljust(stride, b"\x00") for row in reversed(rows))
    mask = bytes(((width + 31) // 32) * 4 * height)
    dib = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 24, 0, len(xor) + len(mask), 0, 0, 0, 0) + xor + mask
    return width, height, dib


def icon(entries, kind):
    directory = struct.pack("<HHH", 0, kind, len(entries))
    offset = 6 + 16 * len(entries)
    body = b""
    for width, height, data in entries:
        # For a cursor the two words after the colour count hold the hot spot instead of planes and depth.
        planes, depth = (1, 24) if kind == 1 else (0, 0)
        directory += struct.pack("<BBBBHHII", width, height, 0, 0, planes, depth, len(data), offset + len(body))
        body += data
    return directory + body


# ICNS: elements such as a 128 x 128 PNG ("ic07"); big-endian lengths include their 8-byte headers

def icns_tiles():
    rows = [bytes(c for x in range(128) for c in PALETTE[(x // 16 + y // 16) % 8]) for y in range(128)]
    return png(128, 128, 8, 2, rows)


def icns_rgb_16x16(r, g, b):
    # "is32": each channel's 256 samples run-length coded, a control byte of 0x80 + n repeating the next n - 125 times
    return b"".join(bytes([0xFF, c, 0xFB, c]) for c in (r, g, b))


def icns(elements):
    body = b"".join(kind + struct.pack(">I", 8 + len(data)) + data for kind, data in elements)
    return b"icns" + struct.pack(">I", 8 + len(body)) + body


# GIF89a with an 8-colour global palette

def gif(indices, palette):
    width, height = len(indices[0]), len(indices)
    min_code = 3
    clear, end = 1 << min_code, (1 << min_code) + 1
    width_bits = min_code + 1
    # A clear code before every two literals keeps the decoder's table, and so the code width, from growing:
    # a plain LZW stream that any decoder must accept.
    codes = []
    flat = [i for row in indices for i in row]
    for k in range(0, len(flat), 2):
        codes.append(clear)
        codes.extend(flat[k:k + 2])
    codes.append(end)
    bits, nbits, data = 0, 0, bytearray()
    for c in codes:
        bits |= c << nbits
        nbits += width_bits
        while nbits >= 8:
            data.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8
    if nbits:
        data.append(bits & 0xFF)
    blocks = b"".join(bytes([len(data[i:i + 255])]) + bytes(data[i:i + 255]) for i in range(0, len(data), 255))
    screen = struct.pack("<6sHHBBB", b"GIF89a", width, height, 0x80 | 0x70 | (min_code - 1), 0, 0)
    table = bytes(c for rgb in palette for c in rgb)
    image = struct.pack("<BHHHHB", 0x2C, 0, 0, width, height, 0) + bytes([min_code]) + blocks + b"\x00"
    return screen + table + image + b"\x3B"


# Baseline JPEG (ITU-T T.81) of flat 8 x 8 blocks: only DC coefficients, quantiser 1, 4:4:4, small custom tables

def jpeg(blocks):
    height, width = len(blocks) * 8, len(blocks[0]) * 8

    def ycc(r, g, b):  # JFIF conversion
        y = 0.299 * r + 0.587 * g + 0.114 * b
        cb = -0.168736 * r - 0.331264 * g + 0.5 * b + 128
        cr = 0.5 * r - 0.418688 * g - 0.081312 * b + 128
        return [min(255, max(0, round(v))) for v in (y, cb, cr)]

    def segment(marker, payload):
        return b"\xFF" + bytes([marker]) + struct.pack(">H", len(payload) + 2) + payload

    out = b"\xFF\xD8" + segment(0xE0, b"JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00")
    out += segment(0xDB, b"\x00" + bytes([1] * 64))
    out += segment(0xC0, struct.pack(">BHHB", 8, height, width, 3) + b"\x01\x11\x00\x02\x11\x00\x03\x11\x00")
    # DC table: categories 0-11, all 4-bit codes 0000-1011. AC table: only end-of-block, code "0".
    out += segment(0xC4, b"\x00" + bytes([0, 0, 0, 12] + [0] * 12) + bytes(range(12)))
    out += segment(0xC4, b"\x10" + bytes([1] + [0] * 15) + b"\x00")
    out += segment(0xDA, b"\x03\x01\x00\x02\x00\x03\x00\x00\x3F\x00")

    bitbuf = []

    def put(value, n):
        for i in reversed(range(n)):
            bitbuf.append((value >> i) & 1)

    predictors = [0, 0, 0]
    for block_row in blocks:
        for rgb in block_row:
            for c, level in enumerate(ycc(*rgb)):
                dc = 8 * (level - 128)  # flat block: F(0,0) = 8 x mean level shift
                diff = dc - predictors[c]
                predictors[c] = dc
                size = abs(diff).bit_length()
                put(size, 4)
                put(diff if diff >= 0 else diff - 1 + (1 << size), size)
                put(0, 1)  # end of block
    while len(bitbuf) % 8:
        bitbuf.append(1)
    scan = bytearray()
    for i in range(0, len(bitbuf), 8):
        byte = int("".join(map(str, bitbuf[i:i + 8])), 2)
        scan.append(byte)
        if byte == 0xFF:
            scan.append(0x00)
    return out + bytes(scan) + b"\xFF\xD9"


def make_cut_jpeg_and_gif():
    # 128 x 128 of varied blocks, cut half-way through its scan.
    blocks = [[((x * 37) & 0xFF, (y * 53) & 0xFF, ((x + y) * 29) & 0xFF) for x in range(16)] for y in range(16)]
    whole = jpeg(blocks)
    scan_at = whole.index(b"\xFF\xDA")
    write("cut-scan.jpg", whole[:scan_at + (len(whole) - scan_at) // 2])
    indices = [[(x + y) % 8 for x in range(32)] for y in range(32)]
    whole = gif(indices, PALETTE)
    write("cut.gif", whole[:len(whole) * 2 // 3])


def main():
    make_pngs()
    make_anymaps()
    write("rgb24.bmp", bmp24(RGB_3x2))
    write("rgb.xpm", xpm(RGB_3x2))
    write("rgb.tiff", tiff_rgb(RGB_3x2))
    write("icon.ico", icon([icon_dib(RGB_3x2)], 1))
    write("cursor.cur", icon([icon_dib(RGB_3x2)], 2))
    # The first entry is the one that loads; the DIB after it differs in size and colours.
    rgb16_trns = (2, 2, open(os.path.join(HERE, "rgb16-trns.png"), "rb").read())
    write("rgb16-trns.ico", icon([rgb16_trns, icon_dib(RGB_3x2)], 1))
    write("rgb16-trns.cur", icon([rgb16_trns], 2))
    write("rgb16-trns.icns", icns([(b"TOC ", b"icp4" + struct.pack(">I", 8 + len(rgb16_trns[2]))),
                                   (b"icp4", rgb16_trns[2]), (b"ic07", icns_tiles())]))
    cut = (2, 2, rgb16_trns[2][:-20])
    write("cut-png-entry.ico", icon([cut, icon_dib(RGB_3x2)], 1))
    write("cut-png-element.icns", icns([(b"icp4", cut[2]), (b"ic07", icns_tiles())]))
    write("icon.icns", icns([(b"ic07", icns_tiles())]))
    # Mixed makes: the first icon element is the one that loads, whatever follows it or is passed over before it.
    small = icns_rgb_16x16(0x10, 0x20, 0x30)
    mask = (b"s8mk", b"\xFF" * 256)
    write("mixed-png-first.icns", icns([(b"TOC ", b"s8mk" + struct.pack(">I", 8 + 256) + b"icp4"
                                                 + struct.pack(">I", 8 + len(rgb16_trns[2]))),
                                        mask, (b"icp4", rgb16_trns[2]), (b"is32", small), mask]))
    write("mixed-is32-first.icns", icns([(b"is32", small), mask, (b"icp4", rgb16_trns[2])]))
    # Qt's reader trusts a leading table of contents over the elements, and fails on this one's wrong first entry.
    write("toc-misstated.icns", icns([(b"TOC ", b"is32" + struct.pack(">I", 8 + len(small))),
                                      (b"icp4", rgb16_trns[2]), (b"is32", small)]))
    write("palette.gif", gif(PALETTE_INDICES, PALETTE))
    write("photo.jpg", jpeg(JPEG_BLOCKS))
    make_cut_bmps()
    make_cut_jpeg_and_gif()


if __name__ == "__main__":
    main()
