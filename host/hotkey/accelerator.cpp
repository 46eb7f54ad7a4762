/*
 * Parses hotkey text by cutting modifier prefixes off the front of a view and taking what is left
 * as the key name, and reads F-key numbers.
 */
#include "hotkey/accelerator.h"

namespace mirvo::host {

std::optional<Accelerator> parseAccelerator(QStringView text)
{
    Accelerator accelerator;
    const auto take = [&text](QStringView prefix) {
        // The strict size test never leaves an empty key: "Ctrl+" stays whole and fails the '+'
        // check below, while "Ctrl++" leaves "+".
        if (text.size() > prefix.size() && text.startsWith(prefix)) {
            text = text.mid(prefix.size());
            return true;
        }
        return false;
    };
    accelerator.ctrl = take(u"Ctrl+");
    accelerator.alt = take(u"Alt+");
    accelerator.shift = take(u"Shift+");
    if (text.isEmpty() || (text.size() > 1 && text.contains(u'+')))
        return std::nullopt;
    if (text == u"Ctrl" || text == u"Alt" || text == u"Shift")
        return std::nullopt;
    accelerator.key = text.toString();
    return accelerator;
}

int functionKeyNumber(QStringView key)
{
    if (key.size() < 2 || key.size() > 3 || key.front() != u'F')
        return 0;
    bool ok = false;
    const int number = key.mid(1).toInt(&ok);
    // "F24" gives 24; "F25" and "F08" give 0.
    return ok && number >= 1 && number <= 24 && !key.mid(1).startsWith(u'0') ? number : 0;
}

} // namespace mirvo::host
