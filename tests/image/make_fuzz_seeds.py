#!/usr/bin/python3
"""Writes the small seed inputs of fuzz_image (one or more per format) into
the folder given as argument. PNG, TGA, PPM and Radiance files are encoded
here by hand; the JPEG files come from PIL."""
import io
import os
import struct
import sys
import zlib


def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xffffffff)


def png(width, height, depth, ctype, rows, interlace=0, extra=b""):
    """rows: raw sample bytes of each row (no filter byte); interlace 1 is
    only used with 1x1 images, whose single pass equals the plain layout."""
    raw = b"".join(b"\0" + r for r in rows)
    ihdr = struct.pack(">IIBBBBB", width, height, depth, ctype, 0, 0, interlace)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) + extra +
            png_chunk(b"IDAT", zlib.compress(raw)) + png_chunk(b"IEND", b""))


def tga(width, height, pixels, rle=False, top_first=True, alpha=False):
    """pixels: list of (r, g, b, a) in top-row-first order."""
    desc = (0x20 if top_first else 0) | (8 if alpha else 0)
    hdr = struct.pack("<BBBHHBHHHHBB", 0, 0, 10 if rle else 2, 0, 0, 0, 0, 0, width, height,
                      32 if alpha else 24, desc)
    rows = [pixels[y * width:(y + 1) * width] for y in range(height)]
    if not top_first:
        rows.reverse()
    flat = [p for r in rows for p in r]

    def px(p):
        return bytes([p[2], p[1], p[0]] + ([p[3]] if alpha else []))
    body = b""
    if not rle:
        body = b"".join(px(p) for p in flat)
    else:
        # runs of equal pixels (crossing rows), raw packets otherwise
        i = 0
        while i < len(flat):
            j = i
            while j + 1 < len(flat) and flat[j + 1] == flat[i] and j - i < 127:
                j += 1
            if j > i:
                body += bytes([0x80 | (j - i)]) + px(flat[i])
                i = j + 1
            else:
                body += bytes([0]) + px(flat[i])
                i += 1
    return hdr + body + struct.pack("<II", 0, 0) + b"TRUEVISION-XFILE.\0"


def rgbe_rle_scanline(width, pixels):
    out = bytes([2, 2, width >> 8, width & 0xff])
    for plane in range(4):
        vals = [p[plane] for p in pixels]
        i = 0
        while i < width:
            j = i
            while j + 1 < width and vals[j + 1] == vals[i] and j - i < 126:
                j += 1
            if j - i >= 2:
                out += bytes([128 + j - i + 1, vals[i]])
                i = j + 1
            else:
                n = min(width - i, 3)
                out += bytes([n]) + bytes(vals[i:i + n])
                i += n
    return out


def rgbe(width, height, pixels, rle, exposure=None):
    head = b"#?RADIANCE\n# seed\n"
    if exposure is not None:
        head += b"EXPOSURE=%g\n" % exposure
    head += b"FORMAT=32-bit_rle_rgbe\n\n-Y %d +X %d\n" % (height, width)
    if rle:
        body = b"".join(rgbe_rle_scanline(width, pixels[y * width:(y + 1) * width]) for y in range(height))
    else:
        body = b"".join(bytes(p) for p in pixels)
    return head + body


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    files = {}
    rgb_rows = [bytes([10 * x, 20 * y, 7, ]) * 1 for x in range(1) for y in range(1)]
    files["png_rgb.png"] = png(3, 2, 8, 2, [bytes([0, 1, 2, 3, 4, 5, 6, 7, 8]), bytes([9, 10, 11, 12, 13, 14, 15, 16, 17])],
                               extra=png_chunk(b"tEXt", b"Software\0seed"))
    files["png_rgba_interlaced.png"] = png(1, 1, 8, 6, [bytes([200, 100, 50, 25])], interlace=1)
    files["png_rgba.png"] = png(2, 2, 8, 6, [bytes([1, 2, 3, 4, 5, 6, 7, 8]), bytes([9, 10, 11, 12, 13, 14, 15, 16])])
    files["png_palette.png"] = png(2, 1, 8, 3, [bytes([0, 1])], extra=png_chunk(b"PLTE", bytes([255, 0, 0, 0, 0, 255])))
    files["png_grey.png"] = png(2, 1, 8, 0, [bytes([0, 255])])
    files["png_rgb16.png"] = png(1, 1, 16, 2, [bytes([0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc])])
    del rgb_rows

    tpix = [(x * 40, y * 60, 99, 128) for y in range(3) for x in range(4)]
    same = [(5, 6, 7, 255)] * 6 + [(9, 9, 9, 255)] + [(1, 2, 3, 255)] * 5
    files["tga_plain_top.tga"] = tga(4, 3, tpix)
    files["tga_plain_bottom_alpha.tga"] = tga(4, 3, tpix, top_first=False, alpha=True)
    files["tga_rle_top.tga"] = tga(4, 3, same, rle=True)
    files["tga_rle_bottom.tga"] = tga(4, 3, same, rle=True, top_first=False)

    files["ppm_comment.ppm"] = b"P6\n# seed\n3 2\n255\n" + bytes(range(10, 28))
    files["ppm_plain.ppm"] = b"P6 2 1 255\n" + bytes([32, 10, 9, 1, 2, 3])

    rpix = [(128, 64 + x, 32, 128 + (x % 3)) for x in range(10)] * 2
    files["rgbe_flat.hdr"] = rgbe(4, 2, [(128, 128, 128, 128)] * 8, rle=False)
    files["rgbe_rle.hdr"] = rgbe(10, 2, rpix, rle=True)
    files["rgbe_rle_exposure.hdr"] = rgbe(10, 2, rpix, rle=True, exposure=2)

    from PIL import Image  # only the JPEG seeds need it
    img = Image.new("RGB", (8, 8))
    img.putdata([(x * 30, y * 30, 100) for y in range(8) for x in range(8)])
    for name, kw, im in (("jpeg_baseline.jpg", {}, img),
                         ("jpeg_progressive.jpg", {"progressive": True}, img),
                         ("jpeg_grey.jpg", {}, img.convert("L"))):
        b = io.BytesIO()
        im.save(b, "JPEG", quality=50, **kw)
        files[name] = b.getvalue()

    for name, data in files.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
