#!/usr/bin/python3
"""Helpers for the interoperability tests; everything here goes through PIL
or edits bytes of files that other tools made.

  dump IN OUT            decode IN with PIL, write "W H\\n" + RGBA bytes
  tga SRC OUT RLE ORIENT save SRC as TGA (RLE 0/1, ORIENT 1 top / -1 bottom)
  rgba_png SRC OUT       SRC with an alpha pattern, as an RGBA PNG
  exif_only IN OUT       replace the JFIF APP0 segment of IN by an Exif APP1
  exposure IN OUT VALUE  insert "EXPOSURE=VALUE" after the first header line
"""
import sys

from PIL import Image


def dump(src, out):
    im = Image.open(src)
    im.load()
    im = im.convert("RGBA")
    with open(out, "wb") as f:
        f.write(b"%d %d\n" % im.size + im.tobytes())


def tga(src, out, rle, orient):
    im = Image.open(src).convert("RGB")
    kw = {"orientation": int(orient)}
    if rle == "1":
        kw["compression"] = "tga_rle"
    im.save(out, "TGA", **kw)


def rgba_png(src, out):
    im = Image.open(src).convert("RGB")
    w, h = im.size
    alpha = Image.new("L", (w, h))
    alpha.putdata([(x * 7 + y * 13) % 256 for y in range(h) for x in range(w)])
    im.putalpha(alpha)
    im.save(out, "PNG")


def exif_only(src, out):
    data = open(src, "rb").read()
    assert data[:4] == b"\xff\xd8\xff\xe0", "not a JFIF file"
    seglen = (data[4] << 8) | data[5]
    rest = data[4 + seglen:]
    tiff = b"MM\x00*\x00\x00\x00\x08\x00\x00"
    payload = b"Exif\x00\x00" + tiff
    app1 = b"\xff\xe1" + bytes([(len(payload) + 2) >> 8, (len(payload) + 2) & 0xff]) + payload
    with open(out, "wb") as f:
        f.write(b"\xff\xd8" + app1 + rest)


def exposure(src, out, value):
    data = open(src, "rb").read()
    nl = data.index(b"\n") + 1
    with open(out, "wb") as f:
        f.write(data[:nl] + b"EXPOSURE=" + value.encode() + b"\n" + data[nl:])


if __name__ == "__main__":
    {"dump": dump, "tga": tga, "rgba_png": rgba_png, "exif_only": exif_only,
     "exposure": exposure}[sys.argv[1]](*sys.argv[2:])
