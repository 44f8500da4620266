/*
 * Turns a format number, a local time, an object name and a text into one finished output line.
 * The small helpers each render one bracketed stamp or the name tag with its trailing space;
 * FormatLine joins them, adds text and CR LF, and checks the length last. No state is kept between
 * calls, so no lock is needed here.
 */
#include "line_format.h"

#include <cwchar>

namespace logtrace {
namespace {

std::wstring DateTimeStamp(const SYSTEMTIME& t) {
    wchar_t buf[40];
    std::swprintf(buf, std::size(buf), L"[%04d/%02d/%02d %02d:%02d:%02d.%03d] ", t.wYear, t.wMonth, t.wDay, t.wHour,
                  t.wMinute, t.wSecond, t.wMilliseconds);
    return buf;
}

std::wstring DateStamp(const SYSTEMTIME& t) {
    wchar_t buf[24];
    std::swprintf(buf, std::size(buf), L"[%04d/%02d/%02d] ", t.wYear, t.wMonth, t.wDay);
    return buf;
}

std::wstring TimeStamp(const SYSTEMTIME& t) {
    wchar_t buf[24];
    std::swprintf(buf, std::size(buf), L"[%02d:%02d:%02d.%03d] ", t.wHour, t.wMinute, t.wSecond, t.wMilliseconds);
    return buf;
}

std::wstring NameTag(std::wstring_view name) {
    std::wstring tag = L"<";
    tag.append(name);
    tag.append(L"> ");
    return tag;
}

}  // namespace

std::optional<std::wstring> FormatLine(int format, const SYSTEMTIME& time, std::wstring_view objectName,
                                       std::wstring_view text) {
    std::wstring line;
    switch (format) {
        case 0: line = DateTimeStamp(time); break;
        case 1: line = DateStamp(time); break;
        case 2: line = TimeStamp(time); break;
        case 3: line = DateTimeStamp(time) + NameTag(objectName); break;
        case 4: line = DateStamp(time) + NameTag(objectName); break;
        case 5: line = TimeStamp(time) + NameTag(objectName); break;
        case 6: line = NameTag(objectName); break;
        case 7: break;
        default: return std::nullopt;
    }
    line.append(text);
    line.append(L"\r\n");
    // Stamp, tag and CR LF count too: in format 3 a 127-character name costs 26 + 130 + 2 = 158,
    // leaving 865 for the text.
    if (line.size() > kMaxLineChars) return std::nullopt;
    return line;
}

}  // namespace logtrace
