/*
 * Reads back what a viewer process left under its short name: received records in .rec, its
 * command line in .cmd and its process id in .pid. ViewersOf finds the short names through the
 * .cmd files, and the other functions take such a name. Expected builds a record to compare with
 * those from ReadRecords.
 */
#include "viewer_files.h"

#include "common/owned.h"
#include "test_support.h"

#include <algorithm>

namespace lttest {

std::vector<Record> ReadRecords(const std::wstring& shortName) {
    const std::vector<uint8_t> bytes = ReadBytes(shortName + L".rec");
    std::vector<Record> records;
    size_t at = 0;
    while (at + 4 <= bytes.size()) {
        // Each record follows its size in four bytes, lowest first: 0E 00 00 00 means 14.
        const uint32_t size = bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24;
        // The viewer may still be writing; an incomplete last record is left for a later read.
        if (at + 4 + size > bytes.size()) break;
        records.emplace_back(bytes.begin() + at + 4, bytes.begin() + at + 4 + size);
        at += 4 + size;
    }
    return records;
}

std::vector<Record> WaitForRecords(const std::wstring& shortName, size_t count) {
    // A timeout is not reported: the caller may get fewer than `count` records and has to check.
    WaitUntil([&] { return ReadRecords(shortName).size() >= count; });
    return ReadRecords(shortName);
}

std::wstring ReadCommandLine(const std::wstring& shortName) {
    const std::vector<uint8_t> bytes = ReadBytes(shortName + L".cmd");
    std::wstring text;
    // Starts at 0, unlike ReadLogText, as this file has no mark to skip.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) text.push_back(static_cast<wchar_t>(bytes[i] | bytes[i + 1] << 8));
    return text;
}

std::vector<std::wstring> ViewersOf(const std::wstring& objectName) {
    std::vector<std::pair<long long, std::wstring>> found;
    WIN32_FIND_DATAW data;
    halvex::FindHandleOwner search(::FindFirstFileW((objectName + L"_*.cmd").c_str(), &data));
    if (!search) return {};
    do {
        std::wstring shortName = data.cFileName;
        shortName.resize(shortName.size() - 4);
        // Kept as a number so that tick 999 sorts before 1000, which text order would reverse.
        // stoll throws if no number follows the underscore.
        found.emplace_back(std::stoll(shortName.substr(objectName.size() + 1)), shortName);
    } while (::FindNextFileW(search.get(), &data));
    std::sort(found.begin(), found.end());
    std::vector<std::wstring> names;
    for (auto& f : found) names.push_back(f.second);
    return names;
}

void ForgetViewers(const std::wstring& objectName) {
    for (const auto& shortName : ViewersOf(objectName))
        for (const wchar_t* ext : {L".cmd", L".pid", L".rec"}) ::DeleteFileW((shortName + ext).c_str());
}

bool ViewerEnded(const std::wstring& shortName, DWORD timeoutMs) {
    const std::vector<uint8_t> bytes = ReadBytes(shortName + L".pid");
    if (bytes.empty()) return false;  // it has not even said who it is
    const DWORD pid = std::stoul(std::string(bytes.begin(), bytes.end()));
    halvex::HandleOwner process(::OpenProcess(SYNCHRONIZE, FALSE, pid));
    // A process that can't be opened is taken as ended.
    if (!process) return true;
    return ::WaitForSingleObject(process.get(), timeoutMs) == WAIT_OBJECT_0;
}

Record Expected(uint16_t colour, const std::wstring& line) {
    Record r = {0x56, 0x51, 0x02, 0x00};
    // Counts the text in bytes plus the two of the colour: "abc" gives 3 * 2 + 2 = 8. No
    // terminator is sent.
    const uint16_t length = static_cast<uint16_t>(line.size() * 2 + 2);
    r.push_back(length & 0xFF);
    r.push_back(length >> 8);
    r.push_back(colour & 0xFF);
    r.push_back(colour >> 8);
    const Record text = Utf16Bytes(line);
    r.insert(r.end(), text.begin(), text.end());
    return r;
}

}  // namespace lttest
