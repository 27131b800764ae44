"""Pictures for notebooks: space-time diagrams of orbits as PNG, egg-box diagrams of a
semigroup's regular D-classes as SVG."""

import html
import struct
import zlib

from ._numpy import need_numpy, np


def _png(pixels, color_type):
    height, width = pixels.shape[:2]
    if height == 0 or width == 0:
        raise ValueError("a PNG needs at least one pixel")

    def chunk(tag, data):
        return (struct.pack(">I", len(data)) + tag + data
                + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF))

    # Each row starts with filter type 0 (none).
    rows = np.hstack([np.zeros((height, 1), dtype=np.uint8), pixels.reshape(height, -1)])
    header = struct.pack(">IIBBBBB", width, height, 8, color_type, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(rows.tobytes(), 6)) + chunk(b"IEND", b""))


def png_gray(pixels: "np.ndarray") -> bytes:
    """PNG bytes of a 2-D array of 8-bit gray levels (0 black, 255 white)."""
    need_numpy("png_gray")
    return _png(np.ascontiguousarray(pixels, dtype=np.uint8), 0)


def png_rgb(pixels: "np.ndarray") -> bytes:
    """PNG bytes of an array of shape (height, width, 3) of 8-bit red, green and blue."""
    need_numpy("png_rgb")
    pixels = np.ascontiguousarray(pixels, dtype=np.uint8)
    if pixels.ndim != 3 or pixels.shape[2] != 3:
        raise ValueError("an RGB picture is an array of shape (height, width, 3)")
    return _png(pixels, 2)


def _palette(k, colors):
    from ._symdyn import _parse_palette, orbit_palette

    if colors is None:
        return orbit_palette(k)
    text = colors if isinstance(colors, str) else ",".join(colors)
    return _parse_palette(text, k)


def draw_orbit(cells: "np.ndarray", k: int = 2, scale: "int | None" = None,
               colors: "str | list[str] | None" = None) -> bytes:
    """PNG bytes of a space-time diagram: row t is the configuration at time t, painted as
    `symdyn draw` paints it: with 2 states 0 white and 1 black, with more states (or with
    `colors`) in colour: white, black, red, blue, green, ... (`orbit_palette(k)`). `colors`
    is one colour RRGGBB per state, as a str "ffffff,000000,..." or a list of such strings,
    as `--colors` takes them. `scale` (default: so that the picture is at least about 400
    pixels wide, at most 8) is the side of one cell in pixels."""
    need_numpy("draw_orbit")
    cells = np.asarray(cells)
    if cells.ndim != 2 or cells.size == 0:
        raise ValueError("an orbit picture needs a non-empty 2-D array (time, cell)")
    if k < 2:
        raise ValueError("an orbit picture needs k >= 2 states")
    if scale is None:
        scale = max(1, min(8, 400 // cells.shape[1]))
    if int(scale) < 1:
        raise ValueError("scale must be at least 1")
    scale = int(scale)
    states = np.clip(cells.astype(np.int64), 0, k - 1)
    states = np.repeat(np.repeat(states, scale, axis=0), scale, axis=1)
    if k == 2 and colors is None:
        return png_gray(np.where(states == 0, 255, 0).astype(np.uint8))
    palette = np.array(_palette(k, colors), dtype=np.uint8)
    return png_rgb(palette[states])


def _shown(name):
    """A name as SVG text: bytes that are not UTF-8 shown as escapes, markup escaped."""
    return html.escape(name.encode("utf-8", "backslashreplace").decode("utf-8"))


def _idempotent(images):
    return all(images[q - 1] == q for q in images)


_LINE = 16  # pixels per text line
_CHAR = 7.5  # pixels per character of the monospace font
_MAX_LINES = 6  # element names shown per H-class before "+N more"


def _count(n, what):
    return f"{n} {what}" + ("" if n == 1 else "es")


def eggbox_svg(sg: "SGroup") -> str:
    """SVG of the egg-box diagrams of the regular D-classes of a semigroup computed at level 2:
    one grid per D-class, rows its R-classes, columns its L-classes, each cell an H-class
    listing its elements by name; H-classes that hold an idempotent (the groups) are shaded
    and the idempotent is marked with *."""
    from ._symdyn import dClassListSG

    dclasses = dClassListSG(sg)
    if sg.size > 0 and dclasses is None:
        raise ValueError("egg-box diagrams need the D-classes: make the semigroup at level 2")
    dclasses = dclasses or []
    name_of = {tuple(images): name for images, name in zip(sg.elements, sg.names)}
    n = sg.degree
    blocks = []
    for number, d in enumerate(dclasses, 1):
        (kdim, idim, hdim), flat = d[0], d[1:]
        cells = []
        for r in range(kdim):
            row = []
            for c in range(idim):
                lines, group = [], False
                for h in range(hdim):
                    at = ((r * idim + c) * hdim + h) * n
                    images = tuple(flat[at:at + n])
                    idem = _idempotent(images)
                    group = group or idem
                    lines.append(("*" if idem else "") + _shown(name_of.get(images, "?")))
                if len(lines) > _MAX_LINES:
                    lines = lines[:_MAX_LINES - 1] + [f"+{len(lines) - _MAX_LINES + 1} more"]
                row.append((lines, group))
            cells.append(row)
        blocks.append((number, (kdim, idim, hdim), cells))

    parts, y, width = [], 10, 200
    for number, (kdim, idim, hdim), cells in blocks:
        longest = max((len(line) for row in cells for lines, _ in row for line in lines), default=1)
        cell_w = max(40, int(longest * _CHAR) + 12)
        cell_h = max(len(lines) for row in cells for lines, _ in row) * _LINE + 8
        title = (f"D-class {number}: {_count(kdim, 'R-class')}, {_count(idim, 'L-class')}, "
                 f"H-classes of {hdim}")
        parts.append(f'<text x="10" y="{y + 12}" class="title">{title}</text>')
        y += 20
        for r, row in enumerate(cells):
            for c, (lines, group) in enumerate(row):
                x0, y0 = 10 + c * cell_w, y + r * cell_h
                fill = "#d9d9d9" if group else "#ffffff"
                parts.append(f'<rect x="{x0}" y="{y0}" width="{cell_w}" height="{cell_h}" '
                             f'fill="{fill}" stroke="#000000"/>')
                for i, line in enumerate(lines):
                    parts.append(f'<text x="{x0 + 6}" y="{y0 + 4 + (i + 1) * _LINE - 4}">'
                                 f"{line}</text>")
        width = max(width, 20 + idim * cell_w, 20 + int(len(title) * _CHAR))
        y += kdim * cell_h + 16
    if not blocks:
        parts.append('<text x="10" y="22" class="title">no regular D-class</text>')
        y = 34
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{y}" '
            f'viewBox="0 0 {width} {y}">'
            '<style>text{font-family:monospace;font-size:12px}'
            '.title{font-weight:bold}</style>' + "".join(parts) + "</svg>")


def sgroup_repr_svg(sg):
    """The notebook picture of a semigroup: its egg-box diagrams (None below level 2)."""
    try:
        return eggbox_svg(sg)
    except ValueError:
        return None
