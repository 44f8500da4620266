#include "app/camera/discovery/txt_record.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "cstring_print.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A record of well-formed entries, each with its length byte.
Bytes Record(std::initializer_list<std::string> entries) {
    Bytes txt;
    for (const std::string& entry : entries) {
        // The length has to fit in one byte, so an entry may be at most 255 bytes long. For
        // example, oem=7 becomes the byte 5 followed by its five characters.
        txt.push_back(static_cast<unsigned char>(entry.size()));
        txt.insert(txt.end(), entry.begin(), entry.end());
    }
    return txt;
}

// Joins raw bytes without checking them, which lets a test put a broken length byte before or
// after good entries.
Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

CameraInfo Read(const Bytes& txt) {
    CameraInfo info;
    ReadCameraTxt(txt.data(), txt.size(), info);
    return info;
}

TEST(TxtRecord, EveryKeyFillsItsField) {
    const CameraInfo info = Read(
        Record({"model=QT-384", "name=Line 3", "oem=7", "type=2", "rtemp=-20", "stemp=150", "ctemp=35", "dhcp=1",
                "ip=192.168.0.10", "port=15001", "netmask=255.255.255.0", "gw=192.168.0.1", "mac=00:1B:5A:10:20:30",
                "fwver=1.2.3", "build_date=2024-05-01", "build_time=12:34:56", "fpgaver=0x45", "sn=SN0001"}));
    EXPECT_EQ(info.model, L"QT-384");
    EXPECT_EQ(info.name, L"Line 3");
    EXPECT_EQ(info.oem, 7);
    EXPECT_EQ(info.type, 2);
    // Temperatures may be negative, so the sign has to survive the conversion.
    EXPECT_EQ(info.rtemp, -20);
    EXPECT_EQ(info.stemp, 150);
    EXPECT_EQ(info.ctemp, 35);
    EXPECT_EQ(info.dhcp, 1);
    EXPECT_EQ(info.ip, L"192.168.0.10");
    EXPECT_EQ(info.port, 15001);
    EXPECT_EQ(info.netmask, L"255.255.255.0");
    EXPECT_EQ(info.gw, L"192.168.0.1");
    EXPECT_EQ(info.mac, L"00:1B:5A:10:20:30");
    EXPECT_EQ(info.fwver, L"1.2.3");
    EXPECT_EQ(info.build_date, L"2024-05-01");
    EXPECT_EQ(info.build_time, L"12:34:56");
    // Stays text: the hexadecimal form is kept as sent and not turned into a number.
    EXPECT_EQ(info.fpgaver, L"0x45");
    EXPECT_EQ(info.sn, L"SN0001");
    // No key in this record fills the reserved fields, so they must still have their defaults.
    EXPECT_TRUE(info.reserved1.IsEmpty() && info.reserved2.IsEmpty() && info.reserved3.IsEmpty());
    EXPECT_EQ(info.reservedNumber, 0);
}

TEST(TxtRecord, EntryTable) {
    struct Case {
        const char* label;
        Bytes txt;
        // Each row states all three fields, so an entry that spills into a neighbouring field
        // fails too. An empty string or 0 means the field was not set.
        const wchar_t* name;
        const wchar_t* ip;
        int32_t port;
    };
    const std::string longName = "name=" + std::string(250, 'x');  // 255 bytes, the most an entry holds
    // Must outlive the table, which keeps a pointer to this text.
    const std::wstring longNameCut(58, L'x');                      // 63 characters with "name="
    // A bad entry must not cost the good ones before it: in the row with length byte 40 only six
    // bytes follow, so the walk stops there, name stays empty and the ip read earlier is kept.
    const Case cases[] = {
        {"quotes removed", Record({"name=\"Cam 1\""}), L"Cam 1", L"", 0},
        {"escaped quotes removed", Record({"name=\"Cam \\\"1\\\"\""}), L"Cam 1", L"", 0},
        {"backslashes removed before the key is matched", Record({"na\\me=x", "ip=10.0.0.\\1"}), L"x", L"10.0.0.1", 0},
        {"value with an equals sign is empty", Record({"name=a=b"}), L"", L"", 0},
        {"empty value", Record({"name=", "port="}), L"", L"", 0},
        {"not a number", Record({"port=abc"}), L"", L"", 0},
        {"leading number", Record({"port=15001x"}), L"", L"", 15001},
        {"negative number", Record({"port=-5"}), L"", L"", -5},
        {"number past 32 bits stops at the limit", Record({"port=99999999999"}), L"", L"", INT32_MAX},
        {"repeated key keeps the last", Record({"ip=1.1.1.1", "port=1", "ip=2.2.2.2", "port=2"}), L"", L"2.2.2.2", 2},
        {"unknown keys and near misses ignored", Record({"foo=1", "ipx=3.3.3.3", "Name=upper", "ip=4.4.4.4"}), L"",
         L"4.4.4.4", 0},
        {"UTF-8 text", Record({"name=Halle \xC3\x9C"}), L"Halle \u00DC", L"", 0},
        {"255-byte entry cut to 63 characters, walk goes on", Record({longName, "ip=5.5.5.5"}), longNameCut.c_str(),
         L"5.5.5.5", 0},
        {"length byte past the record's end stops the walk",
         Concat(Record({"ip=6.6.6.6"}), Bytes{40, 'n', 'a', 'm', 'e', '=', 'z'}), L"", L"6.6.6.6", 0},
        {"empty record", Bytes{0}, L"", L"", 0},
        {"zero-length entries skipped", Concat(Bytes{0, 0}, Record({"ip=7.7.7.7"})), L"", L"7.7.7.7", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const CameraInfo info = Read(c.txt);
        EXPECT_EQ(info.name, c.name);
        EXPECT_EQ(info.ip, c.ip);
        EXPECT_EQ(info.port, c.port);
    }
}

TEST(TxtRecord, CutEntryKeepsItsTerminator) {
    // A long value right at the cut: the text ends at 63 characters, nothing of the rest leaks in.
    const CameraInfo info = Read(Record({"sn=" + std::string(60, 'A') + "TAIL"}));
    EXPECT_EQ(info.sn, std::wstring(60, L'A'));
}

TEST(TxtRecord, NullRecordLeavesDefaults) {
    CameraInfo info;
    info.ip = L"kept";
    // The length of 20 is deliberate: the null pointer must be noticed even when the size claims
    // there is data. The call must also leave existing values alone and not reset them.
    ReadCameraTxt(nullptr, 20, info);
    EXPECT_EQ(info.ip, L"kept");
}

TEST(ServiceName, ThreeUnescapedDotsTable) {
    struct Case {
        const char* name;
        bool accepted;
    };
    // Both names end in three real dots, so length alone decides: 1006 + 3 = 1009 characters are
    // refused, 1005 + 3 = 1008 accepted.
    const std::string pastLimit = std::string(1006, 'a') + "...";
    const std::string withinLimit = std::string(1005, 'a') + "...";
    // Three is a minimum: the first name has four dots and passes. A backslash takes the next
    // character with it, so a dot counts only when the backslash before it is itself escaped.
    const Case cases[] = {
        {"A._kez-cam._tcp.local.", true},
        {"A\\.B._kez-cam._tcp.local.", true},  // the escaped dot does not count, three others do
        {"A\\._tcp.local.", false},            // two real dots
        {"Short.local.", false},
        {"a\\\\.b.c", false},  // an escaped backslash, then two real dots
        {"a\\\\.b.c.", true},  // ... and a third: the dot after "\\" counts
        {"Cam\\0461._kez-cam._tcp.local.", true},
        {"ends in a backslash\\", false},
        {"", false},
        {pastLimit.c_str(), false},
        {withinLimit.c_str(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsCameraServiceName(c.name), c.accepted);
    }
    EXPECT_FALSE(IsCameraServiceName(nullptr));
}

}  // namespace
