#!/usr/bin/python3
"""Writes a plain .odp deck of N slides (a title, a rectangle and an ellipse
each, in turn coloured), the kind of deck the add-on's benchmark converts.

    make_deck.py N OUT.odp
"""

import sys
import zipfile

NS = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
      'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
      'xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" '
      'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
      'xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" '
      'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
      'xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"')
COLOURS = ["#3465a4", "#c9211e", "#77bc65", "#ffbf00", "#813709"]


def content(count):
    styles = "".join(
        '<style:style style:name="fill%d" style:family="graphic"><style:graphic-properties '
        'draw:fill="solid" draw:fill-color="%s"/></style:style>' % (i, c) for i, c in enumerate(COLOURS))
    pages = []
    for n in range(1, count + 1):
        fill = "fill%d" % (n % len(COLOURS))
        pages.append(
            '<draw:page draw:name="Slide %d" draw:master-page-name="Default">'
            '<draw:frame svg:x="2cm" svg:y="1cm" svg:width="24cm" svg:height="3cm">'
            '<draw:text-box><text:p>Slide %d of %d</text:p></draw:text-box></draw:frame>'
            '<draw:rect draw:style-name="%s" svg:x="2cm" svg:y="6cm" svg:width="10cm" svg:height="8cm"/>'
            '<draw:ellipse draw:style-name="%s" svg:x="15cm" svg:y="6cm" svg:width="10cm" svg:height="8cm"/>'
            '</draw:page>' % (n, n, count, fill, fill))
    return ('<?xml version="1.0" encoding="UTF-8"?><office:document-content %s office:version="1.2">'
            '<office:automatic-styles>%s</office:automatic-styles><office:body><office:presentation>%s'
            '</office:presentation></office:body></office:document-content>' % (NS, styles, "".join(pages)))


STYLES = ('<?xml version="1.0" encoding="UTF-8"?><office:document-styles %s office:version="1.2">'
          '<office:automatic-styles><style:page-layout style:name="PM1"><style:page-layout-properties '
          'fo:page-width="28cm" fo:page-height="21cm" style:print-orientation="landscape"/>'
          '</style:page-layout></office:automatic-styles><office:master-styles>'
          '<style:master-page style:name="Default" style:page-layout-name="PM1"/>'
          '</office:master-styles></office:document-styles>' % NS)

MANIFEST = ('<?xml version="1.0" encoding="UTF-8"?><manifest:manifest '
            'xmlns:manifest="urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">'
            '<manifest:file-entry manifest:full-path="/" '
            'manifest:media-type="application/vnd.oasis.opendocument.presentation"/>'
            '<manifest:file-entry manifest:full-path="content.xml" manifest:media-type="text/xml"/>'
            '<manifest:file-entry manifest:full-path="styles.xml" manifest:media-type="text/xml"/>'
            '</manifest:manifest>')


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    with zipfile.ZipFile(argv[1], "w") as z:
        z.writestr(zipfile.ZipInfo("mimetype"), "application/vnd.oasis.opendocument.presentation")
        z.writestr("META-INF/manifest.xml", MANIFEST, zipfile.ZIP_DEFLATED)
        z.writestr("content.xml", content(int(argv[0])), zipfile.ZIP_DEFLATED)
        z.writestr("styles.xml", STYLES, zipfile.ZIP_DEFLATED)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
