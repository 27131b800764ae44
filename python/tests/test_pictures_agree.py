"""An orbit drawn by Python has the pixels that `symdyn draw` paints for it: the same palette
(from the library), the same --colors, the same scale. PNGs are decoded here (zlib and the five
row filters), so that the two encoders may differ."""

import os
import struct
import subprocess
import zlib
from pathlib import Path

import pytest

import symdyn

np = pytest.importorskip("numpy")
BUILD = os.environ.get("SYMDYN_CMAKE_BUILD_DIR")
SHELL = Path(BUILD or "/nonexistent") / "bin" / "symdyn"


def decode_png(data):
    """(height, width, 3) uint8 pixels of an 8-bit gray or RGB, or 1-bit gray, PNG."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, idat = 8, b""
    while at < len(data):
        (size,), tag = struct.unpack(">I", data[at:at + 4]), data[at + 4:at + 8]
        body = data[at + 8:at + 8 + size]
        if tag == b"IHDR":
            width, height, depth, color = struct.unpack(">IIBB", body[:10])
        elif tag == b"IDAT":
            idat += body
        at += 12 + size
    channels = {0: 1, 2: 3}[color]
    stride = (width * channels * depth + 7) // 8
    step = max(1, channels * depth // 8)
    raw, rows, prev = zlib.decompress(idat), [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - step] if i >= step else 0
            b, c = prev[i], prev[i - step] if i >= step else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    pixels = np.frombuffer(b"".join(rows), dtype=np.uint8).reshape(height, stride)
    if depth == 1:
        pixels = np.unpackbits(pixels, axis=1)[:, :width] * 255
    pixels = pixels.reshape(height, width, channels)
    return np.repeat(pixels, 3, axis=2) if channels == 1 else pixels


@pytest.mark.skipif(not SHELL.exists(), reason="needs the symdyn command of the build")
@pytest.mark.parametrize("rule, width, k, colors", [
    (110, 3, 2, None),
    (30, 3, 2, "ff0000,00ff00"),
    (1234, 2, 3, None),
    (4321, 2, 5, None),
    (777, 2, 3, ["#102030", "405060", "708090"]),
])
def test_python_paints_the_pixels_of_draw(tmp_path, rule, width, k, colors):
    cells = "0120340120" if k == 5 else "0000100000" if k == 2 else "0120000210"
    out = tmp_path / "shell.png"
    flags = [] if colors is None else [
        "--colors", colors if isinstance(colors, str) else ",".join(colors)]
    done = subprocess.run([str(SHELL), "draw", str(rule), "--width", str(width), "--states",
                           str(k), "--len", "10", "--steps", "6", "--seed", cells,
                           "--scale", "2", "-o", str(out), *flags], capture_output=True)
    assert done.returncode == 0, done.stderr
    orbit = symdyn.orbit(symdyn.CA(rule, width, k), cells, 6)
    ours = decode_png(orbit.png(scale=2, colors=colors))
    assert np.array_equal(ours, decode_png(out.read_bytes()))


def test_the_palette_and_bad_colors():
    assert symdyn.orbit_palette(3) == [(255, 255, 255), (0, 0, 0), (228, 26, 28)]
    orbit = symdyn.orbit(symdyn.CA(90), "00100", 2)
    with pytest.raises(ValueError, match="^colors: 1 colours given for 2 states$"):
        orbit.png(colors="ffffff")
    with pytest.raises(ValueError, match="^colors: expected colours RRGGBB"):
        orbit.png(colors="white,black")
