/*
 * Implements the system calls with the Windows registry and shell. Autostart is a text value under
 * the current user's Run key, which autostartEnabled queries and setAutostart writes or deletes,
 * both using valueName so that they mean the same value. The Steam folder is read from the
 * registry as well, and links are handed to ShellExecuteExW. Failures in the calls that return an
 * error go through errorText, which needs the code fetched before another system call can
 * overwrite it.
 */
#include "app/identity.h"
#include "commands/systemplatform.h"

#include <vector>

// clang-format off
#include <windows.h> // before the other Windows headers
#include <objbase.h>
#include <shellapi.h>
// clang-format on

namespace mirvo::host::os {

using namespace Qt::StringLiterals;

namespace {

constexpr wchar_t runKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t steamKey[] = L"Software\\Valve\\Steam";

std::wstring valueName()
{
    return QString::fromUtf8(productName).toStdWString();
}

// The system's message for an error code, with the code.
QString errorText(DWORD code)
{
    LPWSTR buffer = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address in `buffer`, hence
    // the cast and the LocalFree below. If there is no message, `buffer` stays null, which
    // LocalFree accepts. Trimming drops the line break that system messages end with.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        code, 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    QString text = length ? QString::fromWCharArray(buffer, int(length)).trimmed() : u"error"_s;
    LocalFree(buffer);
    return u"%1 (os error %2)"_s.arg(text).arg(code);
}

// Owns an open registry key, so the early returns below need no cleanup of their own. A copy would
// close the same handle twice, so keep it as a local and do not copy it.
struct Key
{
    HKEY handle = nullptr;
    ~Key()
    {
        if (handle)
            RegCloseKey(handle);
    }
};

// The full path of the running executable as the system reports it.
std::expected<QString, QString> runningExecutable()
{
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
        if (length == 0)
            return std::unexpected(errorText(GetLastError()));
        // A path that does not fit is cut and the buffer's size is returned, so only a smaller
        // length proves the path is whole. Otherwise the buffer doubles: 260, 520, 1040 and so on.
        if (length < buffer.size())
            return QString::fromWCharArray(buffer.data(), int(length));
        buffer.resize(buffer.size() * 2);
    }
}

} // namespace

bool autostartEnabled()
{
    Key key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, runKey, 0, KEY_QUERY_VALUE, &key.handle) != ERROR_SUCCESS)
        return false;
    DWORD type = REG_NONE;
    // Only the type is asked for; the null data and size pointers skip reading the text.
    if (RegQueryValueExW(key.handle, valueName().c_str(), nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS)
        return false;
    // A value of the same name with a non-text type, such as a number, counts as off.
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

std::expected<void, QString> setAutostart(bool enabled, const QString& executable)
{
    Key key;
    if (const LSTATUS status = RegOpenKeyExW(HKEY_CURRENT_USER, runKey, 0, KEY_SET_VALUE, &key.handle);
        status != ERROR_SUCCESS)
        return std::unexpected(errorText(DWORD(status)));
    if (!enabled) {
        RegDeleteValueW(key.handle, valueName().c_str()); // already gone is fine
        return {};
    }
    QString program = executable;
    if (program.isEmpty()) {
        auto running = runningExecutable();
        if (!running)
            return std::unexpected(running.error());
        program = *running;
    }
    const std::wstring data = program.toStdWString(); // unquoted, no arguments
    // For C:\a.exe this is (8 + 1) * 2 = 18 bytes; the registry counts bytes, not characters.
    const auto bytes = DWORD((data.size() + 1) * sizeof(wchar_t)); // with the terminating NUL
    if (const LSTATUS status = RegSetValueExW(
            key.handle, valueName().c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()), bytes);
        status != ERROR_SUCCESS)
        return std::unexpected(errorText(DWORD(status)));
    return {};
}

std::expected<void, QString> openWithDefaultHandler(const QString& url)
{
    // The shell's verbs may use COM; this runs on a pool thread.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    const std::wstring target = url.toStdWString();
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    // NOASYNC makes the call finish its work before returning, which matters on a pool thread that
    // runs no message loop. NO_UI keeps the shell from showing an error box, since the failure is
    // returned as text.
    info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = target.c_str();
    info.nShow = SW_SHOWNORMAL;
    const bool started = ShellExecuteExW(&info);
    // Read at once, because CoUninitialize below may change the thread's last error.
    const DWORD error = started ? ERROR_SUCCESS : GetLastError();
    // Each successful CoInitializeEx, including one that found COM already initialised, needs its
    // own CoUninitialize; a failed one must not be balanced.
    if (SUCCEEDED(com))
        CoUninitialize();
    if (!started)
        return std::unexpected(errorText(error));
    return {};
}

std::optional<QString> steamFolder()
{
    Key key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, steamKey, 0, KEY_QUERY_VALUE, &key.handle) != ERROR_SUCCESS)
        return std::nullopt;
    // RegGetValue rejects the expandable type unless NOEXPAND is given too, so environment
    // variables in the path come back as written.
    constexpr DWORD flags = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND;
    DWORD bytes = 0;
    if (RegGetValueW(key.handle, nullptr, L"SteamPath", flags, nullptr, nullptr, &bytes) != ERROR_SUCCESS)
        return std::nullopt;
    // The first call reported the size in bytes; 40 bytes give 40 / 2 + 1 = 21 characters, one to
    // spare.
    std::vector<wchar_t> buffer(bytes / sizeof(wchar_t) + 1);
    bytes = DWORD(buffer.size() * sizeof(wchar_t));
    // If the value has grown beyond the buffer since the first call, this fails and counts as no
    // folder.
    if (RegGetValueW(key.handle, nullptr, L"SteamPath", flags, nullptr, buffer.data(), &bytes)
        != ERROR_SUCCESS)
        return std::nullopt;
    return QString::fromWCharArray(buffer.data()); // RegGetValue ends the text with a NUL
}

} // namespace mirvo::host::os
