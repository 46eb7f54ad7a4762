// Fuzz target: any bytes as an update manifest. Reading must neither crash nor read out
// of bounds, and an update it offers must be newer than the running version and carry a
// package address and a signature.
#include "updates/manifest.h"
#include "updates/version.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString current = QStringLiteral("1.0.1");
    const mirvo::host::ManifestReading reading = mirvo::host::readManifest(
        QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), current);
    if (reading.update) {
        const auto offered = mirvo::host::parseVersion(reading.update->version);
        const auto running = mirvo::host::parseVersion(current);
        if (!reading.error.isEmpty() || !offered || mirvo::host::compareVersions(*offered, *running) <= 0
            || !reading.update->url.isValid() || reading.update->signature.isEmpty())
            std::abort();
    }
    return 0;
}
