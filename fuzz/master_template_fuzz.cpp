// Any bytes as the locale's master template, read as the program reads it at
// start, and a small fixed outline numbered under every format it yields.
#include "FuzzEnvironment.h"

#include "app/core/KorvelMasterFormats.h"
#include "app/core/LevelFormat.h"
#include "app/core/ModuleState.h"
#include "app/core/Numbering.h"
#include "app/core/Paragraph.h"
#include "app/core/ParagraphCollection.h"

#include <QStringList>

using namespace korvel;

namespace {

// P1 .. P9 nested one level deeper each, and a second top paragraph, so that
// every level of a format gets used.
void buildOutline() {
    for (const QString& key : colParagraphs().Keys())
        colParagraphs().Remove(key);
    auto add = [](const QString& id, const QString& parent, int level) {
        auto p = std::make_shared<Paragraph>();
        p->setID(id);
        p->setLevel(QString::number(level));
        p->setSelected(QStringLiteral("1"));
        p->setParentID(parent);
        colParagraphs().Add(id, p);
        if (id != parent) colParagraphs().Item(parent)->AddChild(id);
        return p;
    };
    oRootParagraph = add(QStringLiteral("P0"), QStringLiteral("P0"), 0);
    for (int level = 1; level <= 9; ++level)
        add(QStringLiteral("P%1").arg(level), QStringLiteral("P%1").arg(level - 1), level);
    add(QStringLiteral("P10"), QStringLiteral("P0"), 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& env = fuzz::FuzzEnvironment::Get();
    sLocalePath = env.path(QStringLiteral("locale"));
    env.writeFile(QStringLiteral("locale/korvelMASTERFormats.dot"), data, size);

    oMasterFormats = std::make_shared<KorvelMasterFormats>();
    const bool read = oMasterFormats->InitializeFormats();
    QStringList names;
    oMasterFormats->GetStyleFormatListByName(names);
    if (names.size() != oMasterFormats->colStyleFormats().Count())
        fuzz::Fail("the format list and the formats disagree");

    buildOutline();
    for (const QString& name : names) {
        // A template that failed keeps the formats read before the failure;
        // each of those must be whole.
        for (long level = 1; level <= 9; ++level) {
            LevelFormat& format = oMasterFormats->GetLevelFormat(name, level);
            for (long n : {1L, 2L, 26L, 27L, 702L, 703L, 32767L})
                (void)format.GetFormattedString(n);
        }
        oMasterFormats->setSelectedFormat(name);
        for (const QString& id : colParagraphs().Keys())
            (void)fnGetParagraphNumber(*colParagraphs().Item(id));
    }
    (void)read;
    oMasterFormats.reset();
    return 0;
}
