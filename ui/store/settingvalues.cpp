#include "store/settingvalues.h"

#include <limits>
#include <QRegularExpression>

namespace mirvo::store {

std::optional<int> leadingInteger(QStringView text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*([+-]?\\d+)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const int value = match.capturedView(1).toInt(&ok);
    if (!ok) // beyond int: the nearest int keeps the sign
        return match.capturedView(1).startsWith(u'-') ? std::numeric_limits<int>::min()
                                                      : std::numeric_limits<int>::max();
    return value;
}

} // namespace mirvo::store
