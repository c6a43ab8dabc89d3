# ===- image.py - Open a plot as an image ---------------------------------===#
#
# Reads a PNG or SVG file that btor2-bmc-suite drew and checks that it is a
# whole image: a PNG's signature, the CRC of every chunk, IHDR first and
# IEND last, and its pixel rows inflated from IDAT to the size IHDR gives;
# an SVG's XML with an <svg> root of a width and a height. Where matplotlib
# is installed, it reads a PNG back too. Prints the image's kind and size
# and, for an SVG, every text it holds, one a line:
#
#   png 640x400
#   svg 460.8x288pt
#   text: Models answered against time
#
#   check-image.py FILE
#
# Exit 0, or 1 with the reason on stderr.
#
# ===----------------------------------------------------------------------===#

import struct
import sys
import xml.etree.ElementTree as ET
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"
# Bytes per pixel of each PNG colour type at 8 bits a sample.
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


class Reject(Exception):
    """Not a whole image; the text says why."""


def read_png(data):
    if not data.startswith(SIGNATURE):
        raise Reject("no PNG signature")
    pos, chunks = len(SIGNATURE), []
    while pos < len(data):
        if pos + 8 > len(data):
            raise Reject("a chunk is cut short")
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        crc = data[pos + 8 + length:pos + 12 + length]
        if len(body) != length or len(crc) != 4:
            raise Reject(f"chunk {kind!r} is cut short")
        if zlib.crc32(kind + body) != struct.unpack(">I", crc)[0]:
            raise Reject(f"chunk {kind!r} has a wrong CRC")
        chunks.append((kind, body))
        pos += 12 + length
    if not chunks or chunks[0][0] != b"IHDR" or chunks[-1][0] != b"IEND":
        raise Reject("IHDR does not come first or IEND last")
    width, height, depth, colour = struct.unpack(">IIBB", chunks[0][1][:10])
    if depth != 8 or colour not in CHANNELS:
        raise Reject(f"bit depth {depth}, colour type {colour}")
    pixels = zlib.decompress(b"".join(b for k, b in chunks if k == b"IDAT"))
    if len(pixels) != height * (1 + width * CHANNELS[colour]):
        raise Reject(f"{len(pixels)} bytes of pixels for {width}x{height}")
    return width, height


def read_back(path, width, height):
    """Has matplotlib read the PNG, where it is installed."""
    try:
        import matplotlib.image
    except ImportError:
        return
    shape = matplotlib.image.imread(path).shape
    if shape[:2] != (height, width):
        raise Reject(f"matplotlib reads {shape}, not {width}x{height}")


def read_svg(path):
    root = ET.parse(path).getroot()
    if root.tag != "{http://www.w3.org/2000/svg}svg":
        raise Reject(f"the root is {root.tag}")
    width, height = root.get("width"), root.get("height")
    if not width or not height:
        raise Reject("no width or height")
    texts = ["".join(t.itertext()).strip()
             for t in root.iter("{http://www.w3.org/2000/svg}text")]
    return width, height, [t for t in texts if t]


def main():
    if len(sys.argv) != 2:
        print("usage: check-image.py FILE", file=sys.stderr)
        return 2
    path = sys.argv[1]
    try:
        with open(path, "rb") as f:
            data = f.read()
        if data.startswith(SIGNATURE):
            width, height = read_png(data)
            read_back(path, width, height)
            print(f"png {width}x{height}")
            return 0
        width, height, texts = read_svg(path)
        print(f"svg {width}x{height}")
        for text in texts:
            print(f"text: {text}")
    except (Reject, ET.ParseError, zlib.error, OSError) as e:
        print(f"check-image: {path}: {e}", file=sys.stderr)
        return 1
    return 0

