/*
 * Answers level names and colours from the LEVELS table and builds the built-in word libraries
 * from tab-separated resources. builtinLibraries reads one resource per level, passes its bytes to
 * parseLibraryFile and keeps the list until the process ends.
 */
#include "store/builtindata.h"

#include <QFile>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcData, "mirvo.store.data")

namespace mirvo::store {

namespace {

const LevelInfo* findLevel(QStringView level)
{
    // The match is exact, case included: "A1" is found, "a1" is not.
    for (const LevelInfo& info : LEVELS) {
        if (level == QStringView(info.level))
            return &info;
    }
    return nullptr;
}

} // namespace

QString levelName(QStringView level)
{
    const LevelInfo* info = findLevel(level);
    return info ? QString::fromUtf16(info->name) : QString();
}

QString levelColor(QStringView level)
{
    const LevelInfo* info = findLevel(level);
    return info ? QString::fromUtf16(info->color) : QString();
}

QList<BuiltinWord> parseLibraryFile(const QByteArray& utf8)
{
    QList<BuiltinWord> words;
    const QList<QByteArray> lines = utf8.split('\n');
    words.reserve(lines.size());
    bool header = true;
    for (QByteArray line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        // Only the first non-empty line can be a header; if it does not start with "en" and a tab,
        // it is parsed as a word.
        if (header) {
            header = false;
            if (line.startsWith("en\t"))
                continue;
        }
        const QList<QByteArray> fields = line.split('\t');
        // A line with two or four fields is dropped with a warning, and the lines after it are
        // still read.
        if (fields.size() != 3) {
            qCWarning(lcData) << "skipping a malformed data line:" << line.left(60);
            continue;
        }
        words.append(
            {QString::fromUtf8(fields[0]), QString::fromUtf8(fields[1]), QString::fromUtf8(fields[2])});
    }
    return words;
}

const QList<BuiltinLibrary>& builtinLibraries()
{
    static const QList<BuiltinLibrary> libraries = [] {
        QList<BuiltinLibrary> result;
        for (const LevelInfo& info : LEVELS) {
            const QString level = QString::fromUtf16(info.level);
            QFile file(QStringLiteral(":/data/libraries/") + level.toLower() + QStringLiteral(".tsv"));
            if (!file.open(QIODevice::ReadOnly))
                qCCritical(lcData) << "built-in library missing:" << file.fileName();
            // A library whose file did not open is added without words, so the list keeps one
            // entry per level, in LEVELS order.
            result.append({level, level + QStringLiteral(": ") + QString::fromUtf16(info.name),
                parseLibraryFile(file.readAll())});
        }
        return result;
    }();
    return libraries;
}

} // namespace mirvo::store
