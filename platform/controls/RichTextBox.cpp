#include "platform/controls/RichTextBox.h"

#include "platform/common/Twips.h"
#include "platform/controls/KeyCodes.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>

namespace korvel {

namespace {

// Long words break where they must: no text runs past the box's right edge.
constexpr QTextOption::WrapMode kWrap = QTextOption::WrapAtWordBoundaryOrAnywhere;

} // namespace

RichTextBox::RichTextBox(QWidget* parent) : QTextEdit(parent) {
    setAcceptRichText(false);
    setWordWrapMode(kWrap);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(false);
}

QString RichTextBox::shownText() const {
    // The raw text keeps non-breaking spaces, which the plain text turns into blanks.
    QString text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

QString RichTextBox::Text() const {
    // The box shows each line end of a given text (CR LF, CR, a separator)
    // as a line feed: unedited, the text is the one given.
    QString shown = shownText();
    return shown == m_givenShown ? m_given : shown;
}

void RichTextBox::setText(const QString& text) {
    setPlainText(text);
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::Start);
    setTextCursor(cursor);
    m_given = text;
    m_givenShown = shownText();
}

void RichTextBox::setBackColor(OleColor color) {
    Colors::Check(color);
    m_backColor = color;
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Colors::ToQColor(color, pal));
    setPalette(pal);
}

int RichTextBox::SelStart() const {
    return textCursor().selectionStart();
}

void RichTextBox::setSelStart(int position) {
    QTextCursor cursor = textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.setPosition(std::clamp(position, 0, cursor.position()));
    setTextCursor(cursor);
}

int RichTextBox::SelLength() const {
    const QTextCursor cursor = textCursor();
    return cursor.selectionEnd() - cursor.selectionStart();
}

void RichTextBox::setSelLength(int length) {
    QTextCursor cursor = textCursor();
    const int start = cursor.selectionStart();
    cursor.movePosition(QTextCursor::End);
    const int end = std::clamp(start + std::max(0, length), start, cursor.position());
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

QString RichTextBox::SelText() const {
    // The document separates paragraphs with U+2029; the box's text uses line feeds.
    QString text = textCursor().selectedText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

void RichTextBox::setSelText(const QString& text) {
    QTextCursor cursor = textCursor();
    cursor.insertText(text);
    setTextCursor(cursor);
}

OleColor RichTextBox::SelColor() const {
    QTextCursor cursor = textCursor();
    const int start = cursor.selectionStart();
    cursor.setPosition(start);
    // The format at a position is that of the character before it.
    cursor.movePosition(QTextCursor::NextCharacter);
    const QTextCharFormat format = cursor.charFormat();
    if (format.hasProperty(QTextFormat::ForegroundBrush))
        return Colors::FromQColor(format.foreground().color());
    return Colors::FromQColor(palette().color(QPalette::Text));
}

void RichTextBox::setSelColor(OleColor color) {
    Colors::Check(color);
    QTextCharFormat format;
    format.setForeground(Colors::ToQColor(color, palette()));
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection())
        cursor.mergeCharFormat(format);
    else
        mergeCurrentCharFormat(format);
}

int RichTextBox::TextWidthPixels() const {
    // Worked out from the box's own size, which holds also while the box is
    // hidden and its viewport has not been laid out.
    const int margin = static_cast<int>(document()->documentMargin());
    return std::max(1, contentsRect().width() - 2 * margin);
}

int RichTextBox::LineCount() const {
    return CountLines(Text(), font(), TextWidthPixels());
}

int RichTextBox::CountLines(const QString& text, const QFont& font, int widthPixels) {
    QTextOption option;
    option.setWrapMode(kWrap);
    int lines = 0;
    const auto paragraphs = text.split(QLatin1Char('\n'));
    for (const QString& paragraph : paragraphs) {
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        int inParagraph = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(1, widthPixels));
            ++inParagraph;
        }
        layout.endLayout();
        lines += std::max(1, inParagraph);
    }
    return lines;
}

int RichTextBox::MaxLines(const QString& text) {
    int lines = 1;
    for (const QChar c : text)
        if (c != QLatin1Char(' ')) ++lines;
    return lines;
}

double RichTextBox::Left() const {
    return Twips::Left(*this);
}
void RichTextBox::setLeft(double twips) {
    Twips::SetLeft(*this, twips);
}
double RichTextBox::Top() const {
    return Twips::Top(*this);
}
void RichTextBox::setTop(double twips) {
    Twips::SetTop(*this, twips);
}
double RichTextBox::Width() const {
    return Twips::Width(*this);
}
void RichTextBox::setWidth(double twips) {
    Twips::SetWidth(*this, twips);
}
double RichTextBox::Height() const {
    return Twips::Height(*this);
}
void RichTextBox::setHeight(double twips) {
    Twips::SetHeight(*this, twips);
}

void RichTextBox::ZOrder(int position) {
    if (position == 0)
        raise();
    else
        lower();
}

void RichTextBox::keyPressEvent(QKeyEvent* event) {
    int keyCode = KeyCodes::FromEvent(*event);
    if (keyCode != 0) {
        QPointer<RichTextBox> self(this);
        QWidget* focusBefore = QApplication::focusWidget();
        emit KeyDown(keyCode, KeyCodes::ShiftOf(*event));
        // A handler that took the key away (or moved the focus, or hid the
        // box) has dealt with it.
        if (!self) return;
        if (keyCode == 0 || QApplication::focusWidget() != focusBefore || isHidden()) {
            event->accept();
            return;
        }
    }
    QTextEdit::keyPressEvent(event);
}

void RichTextBox::focusInEvent(QFocusEvent* event) {
    QTextEdit::focusInEvent(event);
    emit GotFocus();
}

} // namespace korvel
