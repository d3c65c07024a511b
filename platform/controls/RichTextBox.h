#pragma once

#include "platform/common/Colors.h"

#include <QTextEdit>

namespace korvel {

// A multi-line text box with a selection and coloured text. Positions count
// characters from 0; sizes and places are twips.
class RichTextBox : public QTextEdit {
    Q_OBJECT
public:
    explicit RichTextBox(QWidget* parent = nullptr);

    QString Text() const;
    // Replaces the whole text (its colours too); the selection goes to the start.
    void setText(const QString& text);
    QString Tag() const { return m_tag; }
    void setTag(const QString& tag) { m_tag = tag; }
    bool Locked() const { return isReadOnly(); }
    void setLocked(bool locked) { setReadOnly(locked); }
    OleColor BackColor() const { return m_backColor; }
    void setBackColor(OleColor color);

    int SelStart() const;
    // Places the cursor (beyond the end: at the end) with nothing selected.
    void setSelStart(int position);
    int SelLength() const;
    void setSelLength(int length);
    QString SelText() const;
    // Replaces the selected text; the cursor ends after the new text.
    void setSelText(const QString& text);
    // The colour of the selection's first character.
    OleColor SelColor() const;
    void setSelColor(OleColor color);

    // The number of lines the text takes when wrapped at the box's width.
    int LineCount() const;
    // The same count for any text and font wrapped at a width in pixels.
    static int CountLines(const QString& text, const QFont& font, int widthPixels);
    // The most lines CountLines gives for the text at any font and width,
    // found without measuring: blanks hang at the end of a line, so past a
    // first line of blanks every line takes at least one other character.
    static int MaxLines(const QString& text);

    double Left() const;
    void setLeft(double twips);
    double Top() const;
    void setTop(double twips);
    double Width() const;
    void setWidth(double twips);
    double Height() const;
    void setHeight(double twips);
    // 0 brings the box in front of its siblings, 1 sends it behind them.
    void ZOrder(int position = 0);
    void SetFocus() { setFocus(Qt::OtherFocusReason); }

signals:
    // A handler may set keyCode to 0 to keep the key from the box.
    void KeyDown(int& keyCode, int shift);
    void GotFocus();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    int TextWidthPixels() const;
    QString shownText() const;

    QString m_tag;
    // The text last given to setText, and what the box shows of it.
    QString m_given;
    QString m_givenShown;
    OleColor m_backColor = Colors::WindowBackground;
};

} // namespace korvel
