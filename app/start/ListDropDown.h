#pragma once

#include <QObject>
#include <QPointer>

class QListWidget;
class QWidget;

namespace korvel {

// Lets a list that opens over the start window behave as a drop-down list:
// shown, it takes the focus; Up and Down move through its entries, Enter or
// Return picks the entry as a click on it does, and Escape, a press anywhere
// outside it or the focus leaving it close it with the choice it had when it
// opened. The focus then goes back to the control that opened it.
class ListDropDown : public QObject {
    Q_OBJECT
public:
    explicit ListDropDown(QListWidget* list);

signals:
    void Picked(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Opened();
    void Closed();
    void Dismiss();
    bool IsInside(const QObject* object) const;

    QListWidget* m_list;
    bool m_open = false;
    int m_rowAtOpen = -1;
    QPointer<QWidget> m_opener;
};

} // namespace korvel
