// Fuzz target: any bytes as a backup file. Parsing and turning every element into
// statement parameters must neither crash nor read out of bounds; an element that cannot
// be a row may only be refused.
#include "main/settings/backup/backupfile.h"

#include <cstddef>
#include <cstdint>
#include <QJsonValue>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const mirvo::ui::BackupFile file
        = mirvo::ui::parseBackup(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    for (const QJsonValue& element : file.progress) {
        try {
            (void)mirvo::ui::progressParameters(element);
        } catch (const mirvo::ui::BackupRowError&) { }
    }
    for (const QJsonValue& element : file.daily) {
        try {
            (void)mirvo::ui::dailyParameters(element);
        } catch (const mirvo::ui::BackupRowError&) { }
    }
    return 0;
}
