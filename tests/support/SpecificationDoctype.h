#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>

namespace korvel::test {

// The document type declaration of a specification document, root
// KorvelDocument: the declarations of scripts/specification-document.dtd, the
// one file the sample-data generator writes into every panel template.
inline const QByteArray& SpecificationDoctype() {
    static const QByteArray doctype = [] {
        const QString path =
            qEnvironmentVariable("KORVEL_SOURCE_DIR", QStringLiteral(KORVEL_SOURCE_DIR_DEFAULT)) +
            QStringLiteral("/scripts/specification-document.dtd");
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            qFatal("the specification document's declarations are missing: %s", qPrintable(path));
        return "<!DOCTYPE KorvelDocument [\n" + file.readAll() + "]>";
    }();
    return doctype;
}

} // namespace korvel::test
