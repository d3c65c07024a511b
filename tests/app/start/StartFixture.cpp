/*
 * Builds the XML text of a panel template for the start-window tests. A fixed inline DOCTYPE comes
 * first, then a properties block holding the given revision, then the given paragraphs as the
 * body, and a question part only when questions are given.
 */
#include "StartFixture.h"

namespace korvel::test {

// Joins the pieces as raw bytes, so body, questions, screens and revision go into the XML
// unescaped, and each must already be well-formed markup that fits the declarations.
QByteArray PanelTemplate(const QByteArray& body, const QByteArray& questions,
                         const QByteArray& screens, const QByteArray& revision) {
    // Not the specification document's declarations: these templates name
    // their questions and screens Q, S, G and R, and may leave out a
    // question's Selected and RelatedParagraphs, all of which the start
    // window must bear.
    QByteArray xml = R"(<?xml version="1.0"?>
<!DOCTYPE Doc [
<!ELEMENT Doc (DocumentProperties, DocumentBody, DocumentQuestions?)>
<!ELEMENT DocumentProperties (Name?, Revision?, Header?, Footer?, ProjectName, ProjectDate, ProjectNumber, ProjectAddress1, ProjectAddress2, ProjectCity, ProjectZip, ProjectState, ProjectCountry, ProjectEngineer, ProjectContact, ProjectPhone, ProjectEmail)>
<!ELEMENT Header (#PCDATA)>
<!ELEMENT Footer (#PCDATA)>
<!ELEMENT ProjectName (#PCDATA)>
<!ELEMENT ProjectDate (#PCDATA)>
<!ELEMENT ProjectNumber (#PCDATA)>
<!ELEMENT ProjectAddress1 (#PCDATA)>
<!ELEMENT ProjectAddress2 (#PCDATA)>
<!ELEMENT ProjectCity (#PCDATA)>
<!ELEMENT ProjectZip (#PCDATA)>
<!ELEMENT ProjectState (#PCDATA)>
<!ELEMENT ProjectCountry (#PCDATA)>
<!ELEMENT ProjectEngineer (#PCDATA)>
<!ELEMENT ProjectContact (#PCDATA)>
<!ELEMENT ProjectPhone (#PCDATA)>
<!ELEMENT ProjectEmail (#PCDATA)>
<!ELEMENT Name (#PCDATA)>
<!ELEMENT Revision (#PCDATA)>
<!ELEMENT DocumentBody (Paragraph*)>
<!ELEMENT Paragraph (Text)>
<!ATTLIST Paragraph ID ID #REQUIRED Level CDATA #REQUIRED Selected CDATA #REQUIRED>
<!ELEMENT Text (#PCDATA)>
<!ELEMENT DocumentQuestions (Questions, Screens?)>
<!ELEMENT Questions (Q*)>
<!ELEMENT Q (QuestionName, Description, Picture, WhentoChoose, Datasheet, RelatedParagraphs?)>
<!ATTLIST Q QID ID #REQUIRED Selected CDATA #IMPLIED>
<!ELEMENT QuestionName (#PCDATA)>
<!ELEMENT Description (#PCDATA)>
<!ELEMENT Picture (#PCDATA)>
<!ELEMENT WhentoChoose (#PCDATA)>
<!ELEMENT Datasheet (#PCDATA)>
<!ELEMENT RelatedParagraphs (#PCDATA)>
<!ELEMENT Screens (S*)>
<!ELEMENT S (G*)>
<!ATTLIST S Tag CDATA #IMPLIED>
<!ELEMENT G (R*)>
<!ATTLIST G Title CDATA #REQUIRED>
<!ELEMENT R (#PCDATA)>
]>
<Doc><DocumentProperties><Name>Fixture</Name><Revision>)";
    // Header, Footer and every project element are written empty, in the fixed sequence that the
    // DocumentProperties declaration demands after Revision.
    xml += revision +
           "</Revision><Header/><Footer/>"
           "<ProjectName/><ProjectDate/><ProjectNumber/><ProjectAddress1/><ProjectAddress2/"
           "><ProjectCity/><ProjectZip/><ProjectState/><ProjectCountry/><ProjectEngineer/"
           "><ProjectContact/><ProjectPhone/><ProjectEmail/></DocumentProperties><DocumentBody>" +
           body + "</DocumentBody>";
    // A null array leaves DocumentQuestions out entirely, which the Doc declaration allows, while
    // an empty non-null one still writes it with no Q. Screens are placed only here, so they are
    // dropped when questions is null.
    if (!questions.isNull())
        xml += "<DocumentQuestions><Questions>" + questions + "</Questions>" + screens +
               "</DocumentQuestions>";
    // Closes the root element that the raw literal opened, ending the text with a newline.
    return xml + "</Doc>\n";
}

} // namespace korvel::test
