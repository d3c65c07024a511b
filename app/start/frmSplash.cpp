/*
 * Builds the frameless start-up splash: a picture label at the client's origin with three notice
 * lines and a version line drawn over it on transparent backgrounds. The constructor sets only
 * tops and heights, in twips, at a designed size. Form_Load then raises the window, loads
 * splash.jpg from the images path and resizes the window to the picture when that succeeds. It
 * fills in the version, stretches the notices to the final width and centres the window on the
 * primary screen. From then on an application-wide event filter hides the splash whenever any
 * other dialog is shown.
 */
#include "app/start/frmSplash.h"

#include "app/core/ModuleState.h"
#include "app/start/Module2.h"
#include "platform/common/Error.h"
#include "platform/common/Picture.h"
#include "platform/common/Twips.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

namespace korvel {

namespace {

// The client size in twips that the window keeps when no splash picture loads; a loaded picture's
// scaled size replaces it.
constexpr double kDesignedWidth = 4380;
constexpr double kDesignedHeight = 5556;

// Such a label paints only its text, so the splash picture beneath shows through around the words.
QLabel* transparentLabel(QWidget* parent, const QString& text) {
    auto* label = new QLabel(text, parent);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setAutoFillBackground(false);
    return label;
}

} // namespace

// The notices start at 120, 360 and 600 twips, each 255 tall, so each begins 240 below the last
// with 15 twips between them; the version follows at 840, 300 tall. Left edges and widths wait for
// Form_Load, since they depend on the window's final width.
frmSplash::frmSplash(QWidget* parent) : Form(QStringLiteral("frmSplash"), parent) {
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::Tool);
    auto* client = new QWidget(this);
    setCentralWidget(client);
    // Created before the labels, so in Qt's stacking of siblings it lies beneath them.
    m_picture = new QLabel(client);
    picture()->move(0, 0);
    m_lblNotice1 = transparentLabel(client, QStringLiteral("Construction specifications"));
    m_lblNotice2 =
        transparentLabel(client, QStringLiteral("for fire alarm and nurse call systems"));
    m_lblNotice3 = transparentLabel(client, QStringLiteral("Loading the locale template..."));
    m_lblVersion = transparentLabel(client, QString());
    QFont versionFont(QStringLiteral("Arial"), 12);
    versionFont.setStyleHint(QFont::SansSerif);
    versionFont.setBold(true);
    lblVersion()->setFont(versionFont);
    lblVersion()->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Twips::SetTop(*lblNotice1(), 120);
    Twips::SetTop(*lblNotice2(), 360);
    Twips::SetTop(*lblNotice3(), 600);
    for (QLabel* l : {lblNotice1(), lblNotice2(), lblNotice3()})
        Twips::SetHeight(*l, 255);
    Twips::SetTop(*lblVersion(), 840);
    Twips::SetHeight(*lblVersion(), 300);
    resize(Twips::ToPixelsX(kDesignedWidth), Twips::ToPixelsY(kDesignedHeight));
}

void frmSplash::Form_Load() {
    fnSetTopMost(this, -1);
    // Installed on the whole application, the filter sees the Show event of every widget, not only
    // this window's children.
    qApp->installEventFilter(this);

    const QString file = sImagesPath + QStringLiteral("/splash.jpg");
    // With no file, or one that fails to load, the window keeps the designed size and an empty
    // picture.
    if (QFileInfo::exists(file)) {
        try {
            const Picture splash = Picture::LoadFromFile(file);
            picture()->setPixmap(splash.Pixmap());
            picture()->resize(splash.Pixmap().size());
            // The window follows the picture's scaled size, not the pixmap's pixel size set on the
            // label just above.
            resize(Twips::ToPixelsX(splash.ScaledWidth()), Twips::ToPixelsY(splash.ScaledHeight()));
        } catch (const Error&) {
            // An unreadable picture is a missing one: the designed size, no picture.
        }
    }

    lblVersion()->setText(QStringLiteral("Version %1.%2.%3")
                              .arg(kVersionMajor)
                              .arg(kVersionMinor)
                              .arg(kVersionRevision));
    // The version label alone is sized to its text, since the constructor gave it no width.
    lblVersion()->adjustSize();

    // Read after the picture may have resized the window, so the notices span the final width.
    // Each starts at 100 twips and is width - 100 wide; a 4380-twip window gives 4280-twip labels
    // that end at its right edge.
    const double width = Twips::Width(*this);
    for (QLabel* l : {lblNotice1(), lblNotice2(), lblNotice3()}) {
        Twips::SetLeft(*l, 100);
        Twips::SetWidth(*l, width - 100);
    }
    Twips::SetLeft(*lblVersion(), 100);

    // Centres the finished frame within the primary screen's available area. Without a primary
    // screen, the window stays where it is.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = geometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

bool frmSplash::eventFilter(QObject* watched, QEvent* event) {
    // Only the Show of a dialog other than the splash hides it. The event is still passed on, so
    // that dialog opens as usual.
    if (event->type() == QEvent::Show && watched != this && qobject_cast<QDialog*>(watched)) hide();
    return Form::eventFilter(watched, event);
}

} // namespace korvel
