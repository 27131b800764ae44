"""The Pythonic layer: keyword arguments, numpy arrays counted from 0, orbit PNGs and egg-box
SVGs."""

import pickle
import struct
import xml.etree.ElementTree as ElementTree
import zlib

import numpy as np
import pytest

import symdyn as s
from symdyn import CA


def png_pixels(data):
    """The pixels of an 8-bit gray PNG (height, width) or RGB PNG (height, width, 3), every
    chunk's CRC checked."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n"
    at, chunks = 8, {}
    while at < len(data):
        (size,) = struct.unpack(">I", data[at:at + 4])
        tag, body = data[at + 4:at + 8], data[at + 8:at + 8 + size]
        (crc,) = struct.unpack(">I", data[at + 8 + size:at + 12 + size])
        assert crc == zlib.crc32(tag + body) & 0xFFFFFFFF
        chunks.setdefault(tag, b"")
        chunks[tag] += body
        at += 12 + size
    width, height, depth, color = struct.unpack(">IIBB", chunks[b"IHDR"][:10])
    assert depth == 8 and color in (0, 2) and b"IEND" in chunks
    channels = 3 if color == 2 else 1
    rows = np.frombuffer(zlib.decompress(chunks[b"IDAT"]), np.uint8)
    rows = rows.reshape(height, width * channels + 1)
    assert not rows[:, 0].any()  # filter type 0 on every row
    return rows[:, 1:].reshape(height, width, channels) if color == 2 else rows[:, 1:]


def test_orbit_png_shows_every_cell():
    orbit = s.orbit(CA(21, 2, 3), [0, 1, 2, 0], 2, cyclic=True)
    pixels = png_pixels(orbit.png(scale=3))
    assert pixels.shape == (9, 12, 3)
    # The colours of `symdyn draw`: white, black, red.
    palette = np.array([(255, 255, 255), (0, 0, 0), (228, 26, 28)], np.uint8)
    assert (pixels[::3, ::3] == palette[orbit]).all()
    assert (pixels == np.repeat(np.repeat(pixels[::3, ::3], 3, 0), 3, 1)).all()
    assert png_pixels(orbit._repr_png_()).shape == (3 * 8, 4 * 8, 3)  # small orbits: 8 pixels a cell
    assert s.orbit(CA(90), [], 3)._repr_png_() is None
    back = pickle.loads(pickle.dumps(orbit))
    assert back.k == 3 and (back == orbit).all() and isinstance(back, s.Orbit)


def test_tables_and_elements_as_arrays_count_from_zero():
    dfa = s.minimize(s.deBruijnCA(CA(110)))
    table = s.transition_table(dfa)
    assert table.shape == (dfa.num_symbols, dfa.num_states)
    assert (table == np.array(dfa.table) - 1).all()
    sg = s.semigroup(dfa)
    elements = s.element_array(sg)
    assert (elements == np.array(sg.elements) - 1).all()
    # A name read letter by letter through the table is the element's row.
    for name, row in zip(sg.names, elements):
        state = np.arange(dfa.num_states)
        for letter in name:
            state = table[ord(letter) - 97, state]
        assert (state == row).all()
    flat = [[list(d.shape[:3]), *(d.ravel() + 1).tolist()] for d in s.dclass_arrays(sg)]
    assert flat == s.dClassListSG(sg)
    with pytest.raises(ValueError, match="level 2"):
        s.dclass_arrays(s.semigroup(dfa, level=1))
    with pytest.raises(TypeError):
        s.transition_table(s.deBruijnCA(CA(110)))


def test_keyword_layer_matches_the_operations():
    sa = s.deBruijnCA(CA(54))
    assert s.minimize(sa) == s.minimizeFSM(sa) and s.minimize(sa, labels=True).labels is not None
    assert s.determinize(sa) == s.dfaFSM(sa) and s.determinize(s.dfaFSM(sa)) == s.dfaFSM(sa)
    assert s.transient_period(CA(90), "00100") == s.transient_periodic_ca(CA(90), "00100")
    assert s.transient_period(CA(170), "00001", cyclic=True) == (0, 5)
    assert [s.classify(CA(r)) for r in (110, 30, 90, 170)] == [0, 1, 2, 3]


def test_eggbox_svg_draws_every_h_class():
    t3 = s.SGroup([[2, 3, 1], [2, 1, 3], [1, 1, 3]], level=2)
    svg = ElementTree.fromstring(t3._repr_svg_())
    ns = "{http://www.w3.org/2000/svg}"
    rects = svg.findall(f"{ns}rect")
    assert len(rects) == sum(k * i for k, i, _ in t3.dclass_shapes)
    # Shaded cells are the group H-classes: one per idempotent in a transformation semigroup.
    assert sum(r.get("fill") != "#ffffff" for r in rects) == t3.num_idempotents
    texts = [t.text for t in svg.findall(f"{ns}text")]
    assert sum(t.startswith("*") for t in texts) == t3.num_idempotents
    assert s.makeSG([2, 1, 1, 0])._repr_svg_() is None  # level 1: no D-classes
    with pytest.raises(ValueError, match="level 2"):
        s.eggbox_svg(s.makeSG([2, 1, 1, 0]))
    ElementTree.fromstring(s.eggbox_svg(s.makeSG([4, 160] + [0, 1, 2, 3] * 160, 2)))
