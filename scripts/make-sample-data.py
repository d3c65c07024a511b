#!/usr/bin/env python3
"""Writes the XML files of the sample program folder data/.

The output is committed; run this again after changing the texts below.
Pictures and master-format templates are made by their own generators.
"""
import os
from xml.sax.saxutils import escape, quoteattr

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data")
REVISION = "2026.1"


def write(path, text):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


# ---------------------------------------------------------------- program folder

APP_INFO = f"""<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE KorvelAppInfo [
<!ELEMENT KorvelAppInfo (Application*)>
<!ELEMENT Application (#PCDATA)>
<!ATTLIST Application TemplateFormatRevisionDate CDATA #REQUIRED>
]>
<KorvelAppInfo>
  <Application TemplateFormatRevisionDate="2024.2">3.0.4</Application>
  <Application TemplateFormatRevisionDate="{REVISION}">3.1.1</Application>
</KorvelAppInfo>
"""

LOCAL_MANIFEST = """<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE NimbrelLocal [
<!ELEMENT NimbrelLocal (File*)>
<!ATTLIST NimbrelLocal URL CDATA #REQUIRED>
<!ELEMENT File EMPTY>
<!ATTLIST File ID ID #REQUIRED Version CDATA #REQUIRED>
]>
<NimbrelLocal URL="http://127.0.0.1:8088/nimbrel/NimbrelServer.xml">
  <File ID="KorvelV3" Version="3.1.1"/>
  <File ID="Nimbrel" Version="1.4"/>
  <File ID="LocaleUSA" Version="2026.1"/>
  <File ID="LocaleVARDEN_UK" Version="2026.1"/>
</NimbrelLocal>
"""

# ---------------------------------------------------------------- locales

LOCALE_DTD = """<!DOCTYPE KorvelLocale [
<!ELEMENT KorvelLocale (ProductLines, Products)>
<!ELEMENT ProductLines (ProductLine+)>
<!ELEMENT ProductLine (Group+)>
<!ATTLIST ProductLine Name CDATA #REQUIRED
                      R1Color CDATA #REQUIRED R2Color CDATA #REQUIRED R3Color CDATA #REQUIRED
                      R4Color CDATA #REQUIRED R5Color CDATA #REQUIRED R6Color CDATA #REQUIRED
                      DatasheetURL CDATA #IMPLIED CDDatasheetPath CDATA #IMPLIED>
<!ELEMENT Group (ProductRef+)>
<!ATTLIST Group Title CDATA #REQUIRED>
<!ELEMENT ProductRef (#PCDATA)>
<!ELEMENT Products (Product+)>
<!ELEMENT Product (Name, Comment, Description, Picture, Size, Capacity, WhentoChoose, Datasheet, FileName, Version)>
<!ATTLIST Product ID ID #REQUIRED>
<!ELEMENT Name (#PCDATA)>
<!ELEMENT Comment (#PCDATA)>
<!ELEMENT Description (#PCDATA)>
<!ELEMENT Picture (#PCDATA)>
<!ELEMENT Size (#PCDATA)>
<!ELEMENT Capacity (#PCDATA)>
<!ELEMENT WhentoChoose (#PCDATA)>
<!ELEMENT Datasheet (#PCDATA)>
<!ELEMENT FileName (#PCDATA)>
<!ELEMENT Version (#PCDATA)>
]>"""

PRODUCTS = [
    dict(id="KV200", name="KV-200", comment="Addressable fire alarm control panel",
         description="Compact addressable panel with one signalling line circuit, four notification "
                     "appliance circuits and an integral 80-character display.",
         picture="KV200.jpg", size="16 x 20 in", capacity="Up to 250 points",
         when="Small to mid-size buildings: schools, offices, retail units.",
         datasheet="KV200-datasheet.pdf", file="KV200"),
    dict(id="KV400", name="KV-400", comment="Networked fire alarm control panel",
         description="Modular networked panel with up to ten signalling line circuits, voice "
                     "evacuation option and peer-to-peer networking of up to 64 nodes.",
         picture="KV400.jpg", size="24 x 30 in", capacity="Up to 2,500 points",
         when="Campuses, hospitals and high-rise buildings that need networking or voice.",
         datasheet="KV400-datasheet.pdf", file="KV400"),
    dict(id="KN10", name="KN-10", comment="Nurse call master station",
         description="Audio-visual nurse call master with corridor lights and staff presence "
                     "registration.", picture="KN10.jpg", size="12 x 9 in",
         capacity="Up to 120 beds", when="Care homes and small clinics.", datasheet="",
         file="KN10"),
]

LINES = [
    dict(name="Fire Alarm Systems", colors=(6299648, 15784128, 15658734, 0, 16119285, 3355443),
         groups=[("Addressable Panels", ["KV200"]), ("Networked Panels", ["KV400"])]),
    dict(name="Nurse Call Systems", colors=(2113536, 13693136, 15921906, 0, 16448250, 3355443),
         groups=[("Master Stations", ["KN10"]), ("Networked Panels", ["KV400"])]),
]


def locale_template(locale, brand):
    out = ['<?xml version="1.0" encoding="UTF-8"?>', LOCALE_DTD, "<KorvelLocale>", "  <ProductLines>"]
    for line in LINES:
        c = line["colors"]
        sheet = (f'CDDatasheetPath="Datasheets/"' if brand
                 else f'DatasheetURL="https://datasheets.korvel.example/{locale.lower()}/"')
        out.append(f'    <ProductLine Name={quoteattr(line["name"])} R1Color="{c[0]}" R2Color="{c[1]}" '
                   f'R3Color="{c[2]}" R4Color="{c[3]}" R5Color="{c[4]}" R6Color="{c[5]}" {sheet}>')
        for title, refs in line["groups"]:
            out.append(f"      <Group Title={quoteattr(title)}>")
            out.extend(f"        <ProductRef>{r}</ProductRef>" for r in refs)
            out.append("      </Group>")
        out.append("    </ProductLine>")
    out.append("  </ProductLines>")
    out.append("  <Products>")
    for p in PRODUCTS:
        out.append(f'    <Product ID="{p["id"]}">')
        for tag, key in (("Name", "name"), ("Comment", "comment"), ("Description", "description"),
                         ("Picture", "picture"), ("Size", "size"), ("Capacity", "capacity"),
                         ("WhentoChoose", "when"), ("Datasheet", "datasheet"), ("FileName", "file")):
            out.append(f"      <{tag}>{escape(p[key])}</{tag}>")
        out.append("      <Version>1.0</Version>")
        out.append("    </Product>")
    out.append("  </Products>")
    out.append("</KorvelLocale>")
    return "\n".join(out) + "\n"


NAVIGATION = """<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE Navigation [
<!ELEMENT Navigation (Step+)>
<!ELEMENT Step (#PCDATA)>
<!ATTLIST Step ID ID #REQUIRED Title CDATA #REQUIRED>
]>
<Navigation>
  <Step ID="N1" Title="Step 1: Choose a panel">Choose your locale and product line, then press Select beside the panel you are specifying. Each panel brings its own specification template.</Step>
  <Step ID="N2" Title="Step 2: Answer the questions">Tick the options that apply to this project. Each answer includes or excludes the related paragraphs of the specification. Press Next to move through the screens.</Step>
  <Step ID="N3" Title="Step 3: Project information">Enter the project data. It is printed at the top of the specification.</Step>
  <Step ID="N4" Title="Step 4: Bracket Wizard">Paragraphs with choices in square brackets need a decision. Select one or more choices for each, or edit the paragraph directly.</Step>
  <Step ID="N5" Title="Step 5: Header and footer">Enter the header and footer texts printed on every page of the specification.</Step>
  <Step ID="N6" Title="Step 6: Review">Review the outline in the editor. Untick paragraphs that do not apply; edited paragraphs are shown in colour.</Step>
  <Step ID="N7" Title="Step 7: Save">Save the specification so that you can open it again later.</Step>
  <Step ID="N8" Title="Step 8: Create the Word document">Create the numbered Word document from the saved specification.</Step>
</Navigation>
"""

# ---------------------------------------------------------------- panel templates

# The declarations of a specification document live in one file, which the
# tests' fixtures and the benchmarks read too.
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "specification-document.dtd"),
          encoding="utf-8") as _dtd:
    PANEL_DTD = "<!DOCTYPE KorvelDocument [\n" + _dtd.read() + "]>"

# (level, selected, text, help) - the outline of a fire alarm specification section.
FIRE_BODY = [
    (1, "1", "GENERAL", "The general part applies to every project."),
    (2, "1", "SUMMARY", None),
    (3, "1", "This section covers the [addressable] [conventional] fire alarm and detection system, "
             "including the control panel, initiating devices, notification appliances and wiring.",
     "Choose the system type that the project requires."),
    (3, "1", "Related sections: [Section 28 31 00 Fire Detection and Alarm] [Section 21 13 13 Wet-Pipe Sprinkler Systems].", None),
    (2, "1", "REFERENCES", None),
    (3, "1", "NFPA 72, National Fire Alarm and Signaling Code, [2022] [2025] edition.", None),
    (3, "1", "UL 864, Control Units and Accessories for Fire Alarm Systems.", None),
    (2, "1", "SUBMITTALS", None),
    (3, "1", "Product data for each component, with [manufacturer's datasheets] [installation manuals].", None),
    (3, "1", "Shop drawings showing device locations, riser diagrams and battery calculations.", None),
    (2, "1", "QUALITY ASSURANCE", None),
    (3, "1", "Installer shall be [factory-trained] [NICET Level III certified] for the system provided.", None),
    (1, "1", "PRODUCTS", None),
    (2, "1", "FIRE ALARM CONTROL PANEL", None),
    (3, "1", "The control panel shall be a microprocessor-based addressable unit with an integral "
             "[80-character LCD] [320-character graphic] display.", "Pick the display that suits the site."),
    (3, "1", "Standby batteries shall operate the system for [24] [60] hours followed by [5] [15] minutes of alarm.", None),
    (2, "1", "VOICE EVACUATION", "Included when the project needs voice messages."),
    (3, "1", "The panel shall include an integral voice evacuation module with [two] [eight] audio channels.", None),
    (3, "1", "Pre-recorded messages shall be stored in non-volatile memory.", None),
    (2, "1", "NETWORKING", None),
    (3, "1", "Panels shall be networked peer-to-peer over [copper wire] [fibre-optic cable].", None),
    (4, "1", "Network wiring shall be Class [A] [X] with fault isolation at every node.", None),
    (2, "1", "INITIATING DEVICES", None),
    (3, "1", "Smoke detectors shall be [photoelectric] [multi-criteria] addressable devices.", None),
    (3, "1", "Manual pull stations shall be [single-action] [dual-action] with a key-reset.", None),
    (2, "2", "LEGACY DEVICES", "Hidden unless the questions include it."),
    (3, "2", "Existing conventional devices may be reused through monitor modules.", None),
    (1, "1", "EXECUTION", None),
    (2, "1", "INSTALLATION", None),
    (3, "1", "Install devices in accordance with the manufacturer's instructions and NFPA 72.", None),
    (3, "1", "Wiring shall be installed in [conduit] [listed cable trays] throughout.", None),
    (2, "1", "TESTING", None),
    (3, "1", "Perform a 100 percent acceptance test in the presence of the authority having jurisdiction.", None),
    (3, "0", "Provide a written record of completion on the approved form.", None),
]

FIRE_QUESTIONS = [
    dict(id="Q1", selected="1", name="Voice evacuation",
         description="Integral voice module with pre-recorded and live messages.", picture="q-voice.jpg",
         when="High-rise buildings and assembly occupancies.", datasheet="KV-VM8-datasheet.pdf",
         related="P17"),
    dict(id="Q2", selected="0", name="Networked panels",
         description="Several panels share events over a peer-to-peer network.", picture="q-network.jpg",
         when="More than one building or more than 250 points.", datasheet="", related="P20"),
    dict(id="Q3", selected="0", name="Reuse legacy devices",
         description="Existing conventional detectors stay in service through monitor modules.",
         picture="", when="Refurbishment projects.", datasheet="", related="P26"),
    dict(id="Q4", selected="1", name="Acceptance testing by the contractor",
         description="The contractor performs and records the acceptance test.", picture="",
         when="Always, unless the owner tests.", datasheet="", related="P32"),
]

FIRE_SCREENS = [
    [("Audio and networking", ["Q1", "Q2"])],
    [("Existing installation", ["Q3"]), ("Testing", ["Q4"])],
]

NURSE_BODY = [
    (1, "1", "GENERAL", None),
    (2, "1", "SUMMARY", None),
    (3, "1", "This section covers the [audio-visual] [visual-only] nurse call system.", "Choose the system type."),
    (2, "1", "SUBMITTALS", None),
    (3, "1", "Product data and a room-by-room device schedule.", None),
    (1, "1", "PRODUCTS", None),
    (2, "1", "MASTER STATION", None),
    (3, "1", "The master station shall display calls by [room number] [bed number] with priority tones.", None),
    (2, "1", "CORRIDOR LIGHTS", None),
    (3, "1", "Corridor lights shall show [four] [six] call priorities by colour.", None),
    (2, "2", "STAFF PRESENCE", None),
    (3, "2", "Staff presence buttons shall cancel calls and register attendance.", None),
    (1, "1", "EXECUTION", None),
    (2, "1", "INSTALLATION", None),
    (3, "1", "Mount call points within reach of every bed position.", None),
]

NURSE_QUESTIONS = [
    dict(id="Q1", selected="1", name="Corridor lights",
         description="Dome lights above each room door.", picture="q-light.jpg", when="Wards with corridors.",
         datasheet="", related="P9"),
    dict(id="Q2", selected="0", name="Staff presence registration",
         description="Buttons that register staff in the room.", picture="", when="Care homes.",
         datasheet="", related="P11"),
]

NURSE_SCREENS = [
    [("Signalling", ["Q1"])],
    [("Staff", ["Q2"])],
]


# The writer prints a SpecTitle's DisplayName as the document's title.
FIRE_SECTION = ("FIRE ALARM SPECIFICATION", "28 31 00", "SECTION 28 31 00 - FIRE DETECTION AND ALARM")
NURSE_SECTION = ("NURSE CALL SPECIFICATION", "27 52 23", "SECTION 27 52 23 - NURSE CALL SYSTEMS")


PROJECT_FIELDS = [
    ("ProjectName", "Project", "New Project"),
    ("ProjectDate", "Date", ""),
    ("ProjectNumber", "Project No.", ""),
    ("ProjectAddress1", "Address", ""),
    ("ProjectAddress2", "Address (continued)", ""),
    ("ProjectCity", "City", ""),
    ("ProjectZip", "Postal Code", ""),
    ("ProjectState", "State", ""),
    ("ProjectCountry", "Country", ""),
    ("ProjectEngineer", "Engineer", ""),
    ("ProjectContact", "Contact", ""),
    ("ProjectPhone", "Phone", ""),
    ("ProjectEmail", "E-mail", ""),
]


def panel_template(name, body, questions, screens, section=FIRE_SECTION):
    header, footer, title = section
    out = ['<?xml version="1.0" encoding="UTF-8"?>', PANEL_DTD, "<KorvelDocument>", "  <DocumentProperties>",
           f"    <Name>{escape(name)}</Name>", f"    <Revision>{REVISION}</Revision>",
           f"    <Header>{escape(header)}</Header>", f"    <Footer>{escape(footer)}</Footer>",
           f"    <SpecTitle DisplayName={quoteattr(title)}>{escape(title)}</SpecTitle>",
           ]
    # Every project field carries the label the guide and the title block show.
    for tag, label, value in PROJECT_FIELDS:
        out.append(f"    <{tag} DisplayName={quoteattr(label)}>{escape(value)}</{tag}>")
    out += ["  </DocumentProperties>", "  <DocumentBody>"]
    for i, (level, selected, text, help_text) in enumerate(body, start=1):
        out.append(f'    <Paragraph ID="P{i}" Level="{level}" Selected="{selected}" Edited="False">')
        out.append(f"      <Text>{escape(text)}</Text>")
        if help_text:
            out.append(f"      <Help>{escape(help_text)}</Help>")
        out.append("    </Paragraph>")
    out.append("  </DocumentBody>")
    out.append("  <DocumentQuestions>")
    out.append("    <Questions>")
    for q in questions:
        out.append(f'      <Question QID="{q["id"]}" Selected="{q["selected"]}">')
        for tag, key in (("QuestionName", "name"), ("Description", "description"), ("Picture", "picture"),
                         ("WhentoChoose", "when"), ("Datasheet", "datasheet"), ("RelatedParagraphs", "related")):
            out.append(f"        <{tag}>{escape(q[key])}</{tag}>")
        out.append("      </Question>")
    out.append("    </Questions>")
    out.append("    <Screens>")
    for screen in screens:
        out.append("      <Screen>")
        for title, refs in screen:
            out.append(f"        <QuestionGroup Title={quoteattr(title)}>")
            out.extend(f"          <QuestionRef>{r}</QuestionRef>" for r in refs)
            out.append("        </QuestionGroup>")
        out.append("      </Screen>")
    out.append("    </Screens>")
    out.append("  </DocumentQuestions>")
    out.append("</KorvelDocument>")
    return "\n".join(out) + "\n"


def main():
    write("KorvelAppInfo.xml", APP_INFO)
    write("NimbrelLocal.xml", LOCAL_MANIFEST)
    for locale, template_name, brand in (("USA", "KorvelUSA.xml", False), ("VARDEN_UK", "KorvelVardenUK.xml", True)):
        write(f"Locales/{locale}/{template_name}", locale_template(locale, brand))
        write(f"Locales/{locale}/Navigation.xml", NAVIGATION)
        write(f"Locales/{locale}/KV200.xml", panel_template("KV-200 Fire Alarm Specification", FIRE_BODY,
                                                            FIRE_QUESTIONS, FIRE_SCREENS))
        write(f"Locales/{locale}/KV400.xml", panel_template("KV-400 Fire Alarm Specification", FIRE_BODY,
                                                            FIRE_QUESTIONS, FIRE_SCREENS))
        write(f"Locales/{locale}/KN10.xml", panel_template("KN-10 Nurse Call Specification", NURSE_BODY,
                                                           NURSE_QUESTIONS, NURSE_SCREENS, NURSE_SECTION))


if __name__ == "__main__":
    main()
