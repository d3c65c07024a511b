/*
 * Reads application entries from desktop files and turns an entry's Exec line into the command
 * that opens one file or address. Read keeps the [Desktop Entry] group's keys after unescaping
 * them. CommandFor runs SplitExec on the stored Exec text on every call, then replaces the field
 * codes with the target, as a local path or a URL as each code asks.
 */
#include "platform/shell/DesktopEntry.h"

#include <QFile>
#include <QTextStream>
#include <QUrl>

namespace korvel::shell {
namespace {

// The escapes of a key file's string values.
QString unescapeValue(const QString& raw) {
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        // A backslash at the very end is kept. An escape that is none of these keeps both
        // characters, so an Exec line's escaped quote or dollar reaches SplitExec unchanged.
        if (c != QLatin1Char('\\') || i + 1 == raw.size()) {
            out += c;
            continue;
        }
        const QChar next = raw[++i];
        switch (next.unicode()) {
        case 's':
            out += QLatin1Char(' ');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case '\\':
            out += QLatin1Char('\\');
            break;
        default:
            out += QLatin1Char('\\');
            out += next;
            break;
        }
    }
    return out;
}

// Only the exact text true counts; True or 1 do not.
bool isTrue(const QString& value) {
    return value.trimmed() == QLatin1String("true");
}

// A file URL becomes its local path; anything else, whether a path or another scheme, is passed on
// as given.
QString localPathOrText(const QString& target) {
    const QUrl url(target);
    if (url.isLocalFile()) return url.toLocalFile();
    return target;
}

QString urlText(const QString& target) {
    const QUrl url(target);
    if (!url.scheme().isEmpty() && url.scheme().size() > 1) return target;
    return QUrl::fromLocalFile(target).toString(QUrl::FullyEncoded);
}

} // namespace

std::optional<DesktopEntry> DesktopEntry::Read(const QString& path, const QString& id) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return std::nullopt;
    QTextStream in(&file);
    DesktopEntry entry;
    entry.Id = id;
    entry.FilePath = path;
    QString type;
    bool inGroup = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
        // Any group header switches membership, so keys of later groups are ignored. A repeated
        // key keeps its last value, and localized keys such as Name[de] never equal Name.
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inGroup) continue;
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // A line without an equals sign, or with nothing before it, is skipped.
        if (eq <= 0) continue;
        const QString key = line.left(eq).trimmed();
        const QString value = unescapeValue(line.mid(eq + 1).trimmed());
        if (key == QLatin1String("Type"))
            type = value;
        else if (key == QLatin1String("Name"))
            entry.Name = value;
        else if (key == QLatin1String("Exec"))
            entry.Exec = value;
        else if (key == QLatin1String("Icon"))
            entry.Icon = value;
        else if (key == QLatin1String("MimeType"))
            entry.MimeTypes = value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        else if (key == QLatin1String("NoDisplay"))
            entry.NoDisplay = isTrue(value);
        else if (key == QLatin1String("Hidden"))
            entry.Hidden = isTrue(value);
    }
    // An entry of another type, or one without a command, cannot open anything.
    if (type != QLatin1String("Application") || entry.Exec.isEmpty()) return std::nullopt;
    return entry;
}

std::optional<QStringList> DesktopEntry::SplitExec(const QString& exec) {
    QStringList args;
    QString current;
    bool inArg = false;
    bool quoted = false;
    // Example: "my prog" --x gives the two arguments my prog and --x. A quote inside a word joins
    // to it, so a"b c" gives the single argument ab c, and "" gives an empty argument because the
    // quote alone starts one.
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == QLatin1Char('"')) {
                quoted = false;
            } else if (c == QLatin1Char('\\')) {
                // Inside quotes only a quote, backtick, dollar or backslash may be escaped; any
                // other escape, or a backslash at the end, refuses the whole line.
                if (i + 1 == exec.size()) return std::nullopt;
                const QChar next = exec[++i];
                if (next != QLatin1Char('"') && next != QLatin1Char('`') &&
                    next != QLatin1Char('$') && next != QLatin1Char('\\'))
                    return std::nullopt;
                current += next;
            } else {
                current += c;
            }
            continue;
        }
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (inArg) {
                args << current;
                current.clear();
                inArg = false;
            }
            continue;
        }
        inArg = true;
        if (c == QLatin1Char('"'))
            quoted = true;
        else
            current += c;
    }
    if (quoted) return std::nullopt;
    if (inArg) args << current;
    // An unclosed quote or a line of only blanks gives no value.
    if (args.isEmpty()) return std::nullopt;
    return args;
}

QStringList DesktopEntry::CommandFor(const QString& target) const {
    const auto split = SplitExec(Exec);
    if (!split) return {};
    QStringList command;
    bool targetPlaced = false;
    for (const QString& arg : *split) {
        // A file code standing alone becomes the whole target as one argument, whatever blanks the
        // target holds.
        if (arg == QLatin1String("%f") || arg == QLatin1String("%F")) {
            command << localPathOrText(target);
            targetPlaced = true;
            continue;
        }
        if (arg == QLatin1String("%u") || arg == QLatin1String("%U")) {
            command << urlText(target);
            targetPlaced = true;
            continue;
        }
        if (arg == QLatin1String("%i")) {
            // %i becomes two arguments, or none when the entry has no icon.
            if (!Icon.isEmpty()) command << QStringLiteral("--icon") << Icon;
            continue;
        }
        // Other field codes inside an argument: %c the name, %k the entry's file,
        // %% a percent sign; the deprecated ones are dropped.
        QString expanded;
        for (qsizetype i = 0; i < arg.size(); ++i) {
            if (arg[i] != QLatin1Char('%') || i + 1 == arg.size()) {
                expanded += arg[i];
                continue;
            }
            const QChar code = arg[++i];
            switch (code.unicode()) {
            case '%':
                expanded += QLatin1Char('%');
                break;
            case 'c':
                expanded += Name;
                break;
            case 'k':
                expanded += FilePath;
                break;
            case 'f':
            case 'F':
                expanded += localPathOrText(target);
                targetPlaced = true;
                break;
            case 'u':
            case 'U':
                expanded += urlText(target);
                targetPlaced = true;
                break;
            default:
                break;
            }
        }
        // An argument left empty by expansion, such as %d, is dropped, while an argument written
        // empty with "" stays.
        if (!expanded.isEmpty() || arg.isEmpty()) command << expanded;
    }
    if (command.isEmpty()) return {};
    // Example: Exec viewer --title=%c with Name V and target /tmp/x gives viewer, --title=V,
    // /tmp/x.
    if (!targetPlaced) command << localPathOrText(target);
    return command;
}

} // namespace korvel::shell
