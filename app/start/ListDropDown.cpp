/*
 * Turns a QListWidget into a drop-down by filtering its events. Its Show event runs Opened, which
 * remembers the selected row and the focused widget, watches the whole application for presses and
 * gives the list the focus. Its Hide event runs Closed, which stops that watch and gives the focus
 * back. Dismiss restores the remembered row and hides the list, so Closed follows. Enter or Return
 * on a current row emits Picked and makes that row the remembered one.
 */
#include "app/start/ListDropDown.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QListWidget>

namespace korvel {

// With the list as parent, the filter is deleted together with the list.
ListDropDown::ListDropDown(QListWidget* list) : QObject(list), m_list(list) {
    m_list->installEventFilter(this);
}

// Walks up the parent chain, so presses on the list's viewport or scroll bars count as inside.
bool ListDropDown::IsInside(const QObject* object) const {
    for (; object; object = object->parent())
        if (object == m_list) return true;
    return false;
}

void ListDropDown::Opened() {
    m_open = true;
    const QListWidgetItem* current = m_list->currentItem();
    // The row is -1 when there is no current item or it is not selected, so Dismiss clears the
    // selection instead.
    m_rowAtOpen = current && current->isSelected() ? m_list->currentRow() : -1;
    // Taken before setFocus below moves the focus to the list.
    m_opener = QApplication::focusWidget();
    qApp->installEventFilter(this);
    if (current) m_list->scrollToItem(current);
    m_list->setFocus(Qt::OtherFocusReason);
}

void ListDropDown::Closed() {
    m_open = false;
    qApp->removeEventFilter(this);
    // The opener gets the focus back only if the list held it or nothing does, so a press that
    // focused another control leaves the focus there.
    if (m_opener && m_opener->isVisible() && m_opener->isEnabled() &&
        (m_list->hasFocus() || !QApplication::focusWidget()))
        m_opener->setFocus(Qt::OtherFocusReason);
}

void ListDropDown::Dismiss() {
    if (!m_open) return;
    // Moving through the entries chose nothing: the list shows again what the
    // window shows.
    {
        // Blocks the list's signals while the remembered row is put back.
        const QSignalBlocker block(m_list);
        if (m_rowAtOpen >= 0) {
            m_list->setCurrentRow(m_rowAtOpen);
        } else {
            m_list->clearSelection();
            m_list->setCurrentRow(-1);
        }
    }
    m_list->hide();
}

bool ListDropDown::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list) {
        switch (event->type()) {
        case QEvent::Show:
            Opened();
            break;
        case QEvent::Hide:
            Closed();
            break;
        case QEvent::FocusOut:
            // A context menu or a tooltip of the list's own leaves it open.
            if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) Dismiss();
            break;
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape) {
                Dismiss();
                return true;
            }
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                m_list->currentRow() >= 0) {
                const int row = m_list->currentRow();
                // The list is not hidden here; a later Dismiss keeps the picked row.
                m_rowAtOpen = row;
                emit Picked(row);
                return true;
            }
            break;
        }
        default:
            break;
        }
        return false;
    }
    // Returns false so the press still reaches the object it was meant for.
    if (m_open && event->type() == QEvent::MouseButtonPress && !IsInside(watched)) Dismiss();
    return false;
}

} // namespace korvel
