#!/usr/bin/env python3
"""Makes the icon fonts of the Fluent module at build time.

  make_fonts.py material <material-symbols-outlined.woff2> <out.ttf>
      The filled instance (FILL axis at 1) of the variable Material Symbols Outlined font, as TrueType.
      Qt 6.4 cannot set a font variation axis, so the instance is cut here.
  make_fonts.py material-outlined <material-symbols-outlined.woff2> <out.ttf>
      The outlined instance (FILL axis at 0) of the same font, as TrueType, under its own family name so
      that both instances can be loaded side by side.
  make_fonts.py own <out.ttf>
      zelvoIcons.ttf: glyphs in the private use area. Four are a square frame with rounded corners:
        U+E900 one bar across the upper part   U+E901 one bar across the lower part
        U+E902 two aligned rows (dot and bar)  U+E903 the same, lower row shifted right
      and U+E904 is the danmaku mark: a rounded card with three rows of short and long bars (lines of
      comments) cut out of it.
"""
import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

UNITS_PER_EM = 1024
ASCENT = 960
DESCENT = -64


def _instance(source, fill):
    from fontTools.ttLib import TTFont
    from fontTools.varLib import instancer

    font = TTFont(source)
    axes = {axis.axisTag for axis in font["fvar"].axes} if "fvar" in font else set()
    if "FILL" not in axes:
        sys.exit(f"{source}: no FILL axis, not the variable Material Symbols font")
    instance = instancer.instantiateVariableFont(font, {"FILL": fill})
    instance.flavor = None  # plain TrueType, whatever the source was
    return instance


def _rename(font, family, postscript):
    names = font["name"]
    for record in list(names.names):
        if record.nameID in (1, 16):
            names.setName(family, record.nameID, record.platformID, record.platEncID, record.langID)
        elif record.nameID in (4,):
            names.setName(family + " Regular", 4, record.platformID, record.platEncID, record.langID)
        elif record.nameID in (6,):
            names.setName(postscript, 6, record.platformID, record.platEncID, record.langID)


def make_material_outlined(source, output):
    outlined = _instance(source, 0.0)
    # The code points already name the outlined glyphs; the family gets a name of its own so that a
    # process holding both instances tells them apart.
    _rename(outlined, "Material Symbols Outlined Line", "MaterialSymbolsOutlinedLine-Regular")
    os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
    outlined.save(output)


def make_material(source, output):
    filled = _instance(source, 1.0)
    # Glyphs whose filled form is a separate ".fill" glyph reach it only through the font's feature
    # variations, which a renderer applies when it shapes text; point the code points themselves at the
    # filled glyphs so that every way of drawing a code point gives the filled form.
    glyph_names = set(filled.getGlyphOrder())
    for table in filled["cmap"].tables:
        if not table.isUnicode():
            continue
        for code_point, glyph in list(table.cmap.items()):
            if glyph + ".fill" in glyph_names:
                table.cmap[code_point] = glyph + ".fill"
    _rename(filled, "Material Symbols Outlined Filled", "MaterialSymbolsOutlinedFilled-Regular")
    os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
    filled.save(output)


def _rounded_rect(pen, x0, y0, x1, y1, r, clockwise):
    """One closed contour; TrueType wants outer contours clockwise and holes counter-clockwise."""
    r = min(r, (x1 - x0) / 2, (y1 - y0) / 2)
    if clockwise:
        pen.moveTo((x0, y0 + r))
        pen.lineTo((x0, y1 - r))
        pen.qCurveTo((x0, y1), (x0 + r, y1))
        pen.lineTo((x1 - r, y1))
        pen.qCurveTo((x1, y1), (x1, y1 - r))
        pen.lineTo((x1, y0 + r))
        pen.qCurveTo((x1, y0), (x1 - r, y0))
        pen.lineTo((x0 + r, y0))
        pen.qCurveTo((x0, y0), (x0, y0 + r))
    else:
        pen.moveTo((x0, y0 + r))
        pen.qCurveTo((x0, y0), (x0 + r, y0))
        pen.lineTo((x1 - r, y0))
        pen.qCurveTo((x1, y0), (x1, y0 + r))
        pen.lineTo((x1, y1 - r))
        pen.qCurveTo((x1, y1), (x1 - r, y1))
        pen.lineTo((x0 + r, y1))
        pen.qCurveTo((x0, y1), (x0, y1 - r))
    pen.closePath()


# The frame: a 768-wide square centred in the line box, 64 thick.
FRAME = (128, 64, 896, 832)
STROKE = 64


def _glyph(parts):
    pen = TTGlyphPen(None)
    x0, y0, x1, y1 = FRAME
    _rounded_rect(pen, x0, y0, x1, y1, 160, clockwise=True)
    _rounded_rect(pen, x0 + STROKE, y0 + STROKE, x1 - STROKE, y1 - STROKE, 96, clockwise=False)
    for (a, b, c, d) in parts:
        _rounded_rect(pen, a, b, c, d, 32, clockwise=True)
    return pen.glyph()


def _row(dot_x, y):
    return [(dot_x, y, dot_x + 64, y + 64), (dot_x + 112, y, 736, y + 64)]


def _danmaku():
    # The whole line box (x 0 to 1024, y -64 to 960) is the icon's square, so the mark fills the
    # same share of an icon's size as the other icons' pictures do.
    pen = TTGlyphPen(None)
    _rounded_rect(pen, 80, 80, 944, 816, 128, clockwise=True)
    rows = [(576, [(192, 352), (400, 832)]), (400, [(192, 592), (640, 832)]), (224, [(192, 448), (496, 832)])]
    for (y, bars) in rows:
        for (a, b) in bars:
            _rounded_rect(pen, a, y, b, y + 96, 48, clockwise=False)
    return pen.glyph()


GLYPHS = {
    0xE900: ("topLines", [(256, 608, 768, 672)]),
    0xE901: ("bottomLines", [(256, 224, 768, 288)]),
    0xE902: ("twoRows", _row(256, 608) + _row(256, 464)),
    0xE903: ("scrollLines", _row(256, 608) + _row(352, 464)),
    0xE904: ("danmaku", None),
}


def make_own(output):
    order = [".notdef"] + [name for (name, _) in GLYPHS.values()]
    fb = FontBuilder(UNITS_PER_EM, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap({cp: name for cp, (name, _) in GLYPHS.items()})
    glyphs = {".notdef": TTGlyphPen(None).glyph()}
    for name, parts in GLYPHS.values():
        glyphs[name] = _danmaku() if parts is None else _glyph(parts)
    fb.setupGlyf(glyphs)
    metrics = {name: (UNITS_PER_EM, glyphs[name].xMin if hasattr(glyphs[name], "xMin") else 0)
               for name in order}
    metrics[".notdef"] = (UNITS_PER_EM, 0)
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=ASCENT, descent=DESCENT)
    fb.setupNameTable({"familyName": "zelvoIcons", "styleName": "Regular",
                       "uniqueFontIdentifier": "zelvoIcons-Regular", "fullName": "zelvoIcons",
                       "psName": "zelvoIcons-Regular", "version": "Version 1.0"})
    fb.setupOS2(sTypoAscender=ASCENT, sTypoDescender=DESCENT, sTypoLineGap=0,
                usWinAscent=ASCENT, usWinDescent=-DESCENT, achVendID="ZELV")
    fb.setupPost()
    os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
    fb.save(output)


def main(argv):
    if len(argv) == 4 and argv[1] == "material":
        make_material(argv[2], argv[3])
    elif len(argv) == 4 and argv[1] == "material-outlined":
        make_material_outlined(argv[2], argv[3])
    elif len(argv) == 3 and argv[1] == "own":
        make_own(argv[2])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv)
