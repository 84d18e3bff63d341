/*
 * Turns the registry's record of the user's browser into a BrowserCommand, trying https before
 * http. Each scheme leads through a class name to a command text, which browserFromOpenCommand
 * splits. If neither gives a path, the system's URL handler is used, and an installed look-up
 * comes before all of this.
 */
#include "platform/browser.h"

#include <string>
#include <windows.h>

namespace platform {

namespace {

// A text value of the registry; empty when there is none.
QString registryText(HKEY root, const wchar_t *key, const wchar_t *value)
{
    DWORD bytes = 0;
    const DWORD flags = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ;
    // The first call only asks for the size in bytes, to know how much to allocate.
    if (::RegGetValueW(root, key, value, flags, nullptr, nullptr, &bytes) != ERROR_SUCCESS
        || bytes < sizeof(wchar_t))
        return QString();
    std::wstring text(bytes / sizeof(wchar_t), L'\0');
    if (::RegGetValueW(root, key, value, flags, nullptr, text.data(), &bytes) != ERROR_SUCCESS)
        return QString();
    // The size counts the terminating null, so the text is cut at the first one: "ab" takes 6
    // bytes, 3 characters, and is cut to 2.
    text.resize(wcsnlen(text.c_str(), text.size()));
    return QString::fromStdWString(text);
}

QString systemFolder()
{
    wchar_t buf[MAX_PATH];
    const UINT n = ::GetSystemDirectoryW(buf, MAX_PATH);
    // A result of MAX_PATH or more is the size needed, not a length, and leaves no usable text in
    // the buffer.
    return n > 0 && n < MAX_PATH ? QString::fromWCharArray(buf, int(n)) : QString();
}

} // namespace

BrowserCommand defaultBrowser()
{
    BrowserCommand replaced;
    if (browserLookupReplaced(&replaced))
        return replaced;
    // The user's choice for web addresses names a class; the class's "open"
    // command starts the browser.
    for (const wchar_t *scheme : {L"https", L"http"}) {
        const std::wstring choice =
            std::wstring(L"Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\")
            + scheme + L"\\UserChoice";
        QString progId = registryText(HKEY_CURRENT_USER, choice.c_str(), L"ProgId");
        // With no choice recorded, the scheme serves as the class: https\shell\open\command.
        if (progId.isEmpty())
            progId = QString::fromWCharArray(scheme);
        const std::wstring command = progId.toStdWString() + L"\\shell\\open\\command";
        const BrowserCommand found =
            browserFromOpenCommand(registryText(HKEY_CLASSES_ROOT, command.c_str(), nullptr));
        if (!found.path.isEmpty())
            return found;
    }
    // Failing that, the system's own handler of addresses.
    const QString system = systemFolder();
    if (system.isEmpty())
        return {};
    return {system + QStringLiteral("\\rundll32.exe"), QStringLiteral("url.dll,FileProtocolHandler %s")};
}

} // namespace platform
