/*
 * Finds the local Steam account in the text of a login file and the avatar address in a profile
 * page. The functions form a chain that the caller drives: parseLoginUsers lists accounts,
 * chooseAccount picks one, its id goes into steamProfileUrl, and the page fetched from there goes
 * to avatarFromProfile. They do no file or network access and keep no state.
 */
#include "commands/steam.h"

namespace mirvo::host {

using namespace Qt::StringLiterals;

namespace {

// Compares against ASCII digits because QChar::isDigit would also accept the digits of other
// scripts.
bool isSteamId(QStringView text)
{
    return text.size() == 17 && std::ranges::all_of(text, [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The text after the opening quote at `from` up to the next quote or the end; `end` gets
// the index just past the closing quote (or the end of the line).
QStringView quoted(QStringView line, qsizetype from, qsizetype* end)
{
    // For a line starting with "PersonaName" in quotes, the closing quote is at 12, so the text is
    // the 11 characters between and `end` becomes 13. Backslash escapes are not interpreted.
    const qsizetype close = line.indexOf(u'"', from + 1);
    if (close < 0) {
        *end = line.size();
        return line.mid(from + 1);
    }
    *end = close + 1;
    return line.mid(from + 1, close - from - 1);
}

} // namespace

std::vector<SteamAccount> parseLoginUsers(QStringView text)
{
    // These are views into `text`, not copies; what goes into an account is copied out with
    // toString.
    QList<QStringView> lines;
    for (const QStringView line : text.tokenize(u'\n'))
        lines.append(line); // a "\r" before the "\n" goes with the trimming
    std::vector<SteamAccount> accounts;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QStringView id = lines[i].trimmed();
        if (id.startsWith(u'"') && id.endsWith(u'"')) {
            // Repeated quotes are stripped too, and a line that is a lone quote ends up empty and
            // fails the id test.
            while (id.startsWith(u'"'))
                id = id.mid(1);
            while (id.endsWith(u'"'))
                id.chop(1);
        }
        if (!isSteamId(id))
            continue;
        SteamAccount account{id.toString(), {}, false};
        qsizetype j = i + 1;
        for (; j < lines.size(); ++j) {
            const QStringView line = lines[j].trimmed();
            if (line == u"}")
                break;
            // Skips the opening "{" and blank lines, which hold no key.
            if (!line.startsWith(u'"'))
                continue;
            qsizetype afterKey = 0;
            const QString key = quoted(line, 0, &afterKey).toString().toLower();
            const QStringView rest = line.mid(afterKey).trimmed();
            if (!rest.startsWith(u'"'))
                continue;
            qsizetype afterValue = 0;
            const QStringView value = quoted(rest, 0, &afterValue);
            // The key was lowered above, but the value must be exactly "1". If the name key
            // repeats, the last one wins.
            if (key == u"mostrecent" && value == u"1")
                account.mostRecent = true;
            else if (key == u"personaname")
                account.personaName = value.toString();
        }
        accounts.push_back(std::move(account));
        // When the block has no closing "}", j equals lines.size() and the outer loop ends too,
        // with the account already stored.
        i = j; // the loop moves on to the line after the "}"
    }
    return accounts;
}

std::optional<SteamAccount> chooseAccount(const std::vector<SteamAccount>& accounts)
{
    const auto recent = std::ranges::find_if(accounts, &SteamAccount::mostRecent);
    if (recent != accounts.end())
        return *recent;
    if (accounts.empty())
        return std::nullopt;
    return accounts.front();
}

QUrl steamProfileUrl(const QUrl& origin, const QString& steamId)
{
    QByteArray url = origin.toEncoded(QUrl::StripTrailingSlash);
    url += "/profiles/" + steamId.toLatin1() + "/?xml=1";
    return QUrl::fromEncoded(url, QUrl::StrictMode);
}

QString avatarFromProfile(QStringView profile)
{
    static constexpr QStringView open = u"<avatarMedium><![CDATA[";
    static constexpr QStringView close = u"]]></avatarMedium>";
    const qsizetype start = profile.indexOf(open);
    if (start < 0)
        return {};
    const qsizetype from = start + open.size();
    const qsizetype end = profile.indexOf(close, from);
    // A start marker without its end gives an empty result rather than the rest of the page.
    if (end < 0)
        return {};
    return profile.mid(from, end - from).toString();
}

} // namespace mirvo::host
