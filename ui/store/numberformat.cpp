/*
 * Clears the locale's OmitGroupSeparator option on its own copy before formatting.
 */
#include "store/numberformat.h"

namespace mirvo::store {

QString formatCount(qint64 count, QLocale locale)
{
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(count);
}

} // namespace mirvo::store
