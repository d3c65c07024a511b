#!/usr/bin/env python3
"""Writes the master numbering templates (korvelMASTERFormats.dot) of the sample
locales under data/Locales/.

Each template is a WordprocessingML template package. Every master format is a
paragraph style linked to a nine-level list; the styles without "korvel" in
their name are there to be passed over by the reader. The output is
deterministic, so running the script again changes nothing unless the formats
below change.

Usage: scripts/make-master-formats.py [data folder]   (default: data/ beside scripts/)
"""

import os
import sys
import zipfile
from xml.sax.saxutils import escape, quoteattr

W = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
R = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG_REL = "http://schemas.openxmlformats.org/package/2006/relationships"
CT = "http://schemas.openxmlformats.org/package/2006/content-types"
WML_CT = "application/vnd.openxmlformats-officedocument.wordprocessingml."

# A list: nine (number format, w:numFmt) pairs, one per level.
# A master format: (style ID, style name, list, overrides), overrides mapping a
# zero-based level to the (format, numFmt) that the numbering instance puts in
# place of the list's own level.
USA = {
    "formats": [
        ("KorvelDefault", "korveldefault",
         [("%1.", "decimal"), ("%1.%2.", "upperLetter"), ("%3.", "decimal"),
          ("%4.", "lowerLetter"), ("(%5)", "decimal"), ("(%6)", "lowerLetter"),
          ("%7.", "lowerRoman"), ("%8.", "upperLetter"), ("%9.", "decimal")], {}),
        ("MyKorvelList", "MyKorvelList",
         [("PART %1", "decimal"), ("%1.%2", "decimal"), ("%3.", "decimal"),
          ("%4.", "decimal"), ("%5.", "lowerLetter"), ("%6)", "decimal"),
          ("%7)", "lowerLetter"), ("(%8)", "decimal"), ("(%9)", "lowerLetter")],
         {2: ("%3.", "upperLetter")}),
        ("KorvelOutline", "KORVEL Outline",
         [("%1.", "upperRoman"), ("%2.", "upperLetter"), ("%3.", "decimal"),
          ("%4)", "lowerLetter"), ("(%5)", "decimal"), ("(%6)", "lowerLetter"),
          ("%7.", "lowerRoman"), ("%8.", "decimal"), ("%9.", "lowerLetter")], {}),
    ],
    # A numbered style without the product word: not a master format.
    "other_list": ("LegalList", "Legal List",
                   [("Article %1", "decimal")] + [("(%%%d)" % i, "decimal") for i in range(2, 10)]),
}

VARDEN_UK = {
    "formats": [
        ("KorvelDefault", "korveldefault",
         [("%1", "decimal"), ("%1.%2", "decimal"), ("%1.%2.%3", "decimal"),
          ("(%4)", "lowerLetter"), ("(%5)", "lowerRoman"), ("%6.", "upperLetter"),
          ("%7.", "decimal"), ("%8.", "lowerLetter"), ("%9.", "decimal")], {}),
        ("MyKorvelList", "MyKorvelList",
         [("Clause %1", "decimal"), ("%1.%2", "decimal"), ("%3.", "decimal"),
          ("(%4)", "upperLetter"), ("(%5)", "lowerRoman"), ("%6.", "decimal"),
          ("%7.", "lowerLetter"), ("%8.", "decimal"), ("%9.", "lowerLetter")],
         {2: ("%3.", "lowerLetter"), 3: ("(%4)", "decimal")}),
        ("KorvelSchedule", "Korvel Schedule",
         [("Schedule %1", "upperLetter"), ("%1%2.", "decimal"), ("(%3)", "lowerLetter"),
          ("(%4)", "upperRoman"), ("%5.", "decimal"), ("%6.", "lowerLetter"),
          ("%7)", "decimal"), ("%8)", "lowerLetter"), ("%9)", "lowerRoman")], {}),
    ],
    "other_list": ("NumberedNote", "Numbered Note",
                   [("Note %1", "decimal")] + [("%%%d." % i, "lowerLetter") for i in range(2, 10)]),
}

LOCALES = {"USA": USA, "VARDEN_UK": VARDEN_UK}


def xml_decl(body):
    return '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n' + body


def content_types():
    overrides = [
        ("/word/document.xml", WML_CT + "template.main+xml"),
        ("/word/styles.xml", WML_CT + "styles+xml"),
        ("/word/numbering.xml", WML_CT + "numbering+xml"),
        ("/word/settings.xml", WML_CT + "settings+xml"),
    ]
    body = '<Types xmlns="%s">' % CT
    body += '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
    body += '<Default Extension="xml" ContentType="application/xml"/>'
    for part, ct in overrides:
        body += '<Override PartName="%s" ContentType="%s"/>' % (part, ct)
    return xml_decl(body + "</Types>")


def relationships(rels):
    body = '<Relationships xmlns="%s">' % PKG_REL
    for rid, rtype, target in rels:
        body += '<Relationship Id="%s" Type="%s/%s" Target="%s"/>' % (rid, R, rtype, target)
    return xml_decl(body + "</Relationships>")


def document():
    return xml_decl(
        '<w:document xmlns:w="%s"><w:body>'
        '<w:p><w:pPr><w:pStyle w:val="Normal"/></w:pPr></w:p>'
        '<w:sectPr><w:pgSz w:w="12240" w:h="15840"/>'
        '<w:pgMar w:top="1440" w:right="1440" w:bottom="1440" w:left="1440" w:header="720" w:footer="720" w:gutter="0"/>'
        "</w:sectPr></w:body></w:document>" % W)


def settings():
    return xml_decl('<w:settings xmlns:w="%s"><w:defaultTabStop w:val="720"/></w:settings>' % W)


def style(style_id, name, num_id=None, based_on="Normal", kind="paragraph", default=False, ppr="", rpr=""):
    s = '<w:style w:type="%s" w:styleId=%s%s>' % (kind, quoteattr(style_id), ' w:default="1"' if default else "")
    s += "<w:name w:val=%s/>" % quoteattr(name)
    if based_on:
        s += '<w:basedOn w:val="%s"/>' % based_on
    s += "<w:qFormat/>"
    if num_id is not None:
        ppr = '<w:numPr><w:ilvl w:val="0"/><w:numId w:val="%d"/></w:numPr>' % num_id + ppr
    if ppr:
        s += "<w:pPr>%s</w:pPr>" % ppr
    if rpr:
        s += "<w:rPr>%s</w:rPr>" % rpr
    return s + "</w:style>"


# The title block's first line: large, bold and centred. The title's text
# ends in empty lines of the same style, so the spacing stays small.
TITLE_PPR = '<w:spacing w:before="240" w:after="120"/><w:jc w:val="center"/>'
TITLE_RPR = '<w:b/><w:sz w:val="36"/><w:szCs w:val="36"/>'



def styles(locale):
    body = '<w:styles xmlns:w="%s">' % W
    body += ('<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Arial" w:hAnsi="Arial"/>'
             '<w:sz w:val="20"/></w:rPr></w:rPrDefault></w:docDefaults>')
    body += style("Normal", "Normal", based_on=None, default=True)
    body += style("Title", "Title", ppr=TITLE_PPR, rpr=TITLE_RPR)
    num_id = 1
    for style_id, name, _levels, _overrides in locale["formats"]:
        body += style(style_id, name, num_id)
        num_id += 1
    other_id, other_name, _ = locale["other_list"]
    body += style(other_id, other_name, num_id)
    body += style("BodyText", "Body Text")
    return xml_decl(body + "</w:styles>")


def level(ilvl, fmt, num_fmt, style_id=None):
    s = '<w:lvl w:ilvl="%d">' % ilvl
    s += '<w:start w:val="1"/><w:numFmt w:val="%s"/>' % num_fmt
    if style_id:
        s += '<w:pStyle w:val="%s"/>' % style_id
    s += "<w:lvlText w:val=%s/>" % quoteattr(fmt)
    s += '<w:lvlJc w:val="left"/>'
    s += '<w:pPr><w:ind w:left="%d" w:hanging="720"/></w:pPr>' % (720 * (ilvl + 1))
    return s + "</w:lvl>"


def numbering(locale):
    lists = [(sid, levels, overrides) for sid, _n, levels, overrides in locale["formats"]]
    other_id, _other_name, other_levels = locale["other_list"]
    lists.append((other_id, other_levels, {}))
    body = '<w:numbering xmlns:w="%s">' % W
    # Every abstract definition comes before the first instance.
    for abstract_id, (style_id, levels, _overrides) in enumerate(lists):
        body += '<w:abstractNum w:abstractNumId="%d"><w:multiLevelType w:val="multilevel"/>' % abstract_id
        for ilvl, (fmt, num_fmt) in enumerate(levels):
            body += level(ilvl, fmt, num_fmt, style_id if ilvl == 0 else None)
        body += "</w:abstractNum>"
    for abstract_id, (_style_id, _levels, overrides) in enumerate(lists):
        body += '<w:num w:numId="%d"><w:abstractNumId w:val="%d"/>' % (abstract_id + 1, abstract_id)
        for ilvl in sorted(overrides):
            fmt, num_fmt = overrides[ilvl]
            body += '<w:lvlOverride w:ilvl="%d">%s</w:lvlOverride>' % (ilvl, level(ilvl, fmt, num_fmt))
        body += "</w:num>"
    return xml_decl(body + "</w:numbering>")


def write_template(path, locale):
    parts = [
        ("[Content_Types].xml", content_types()),
        ("_rels/.rels", relationships([("rId1", "officeDocument", "word/document.xml")])),
        ("word/document.xml", document()),
        ("word/_rels/document.xml.rels", relationships([
            ("rId1", "styles", "styles.xml"),
            ("rId2", "numbering", "numbering.xml"),
            ("rId3", "settings", "settings.xml"),
        ])),
        ("word/styles.xml", styles(locale)),
        ("word/numbering.xml", numbering(locale)),
        ("word/settings.xml", settings()),
    ]
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in parts:
            info = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            z.writestr(info, text.encode("utf-8"))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    data = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "data")
    for name, locale in LOCALES.items():
        folder = os.path.join(data, "Locales", name)
        os.makedirs(folder, exist_ok=True)
        write_template(os.path.join(folder, "korvelMASTERFormats.dot"), locale)


if __name__ == "__main__":
    main()
