#include "app/camera/discovery/txt_record.h"

#include "app/foundation/my_helper.h"
#include "mfc/conversion.h"

#include <cstdlib>
#include <cstring>

namespace {

struct TxtKey {
    const char* key;
    CString CameraInfo::*text;
    int32_t CameraInfo::*number;
};

const TxtKey kKeys[] = {
    {"model=", &CameraInfo::model, nullptr},
    {"name=", &CameraInfo::name, nullptr},
    {"oem=", nullptr, &CameraInfo::oem},
    {"type=", nullptr, &CameraInfo::type},
    {"rtemp=", nullptr, &CameraInfo::rtemp},
    {"stemp=", nullptr, &CameraInfo::stemp},
    {"ctemp=", nullptr, &CameraInfo::ctemp},
    {"dhcp=", nullptr, &CameraInfo::dhcp},
    {"ip=", &CameraInfo::ip, nullptr},
    {"port=", nullptr, &CameraInfo::port},
    {"netmask=", &CameraInfo::netmask, nullptr},
    {"gw=", &CameraInfo::gw, nullptr},
    {"mac=", &CameraInfo::mac, nullptr},
    {"fwver=", &CameraInfo::fwver, nullptr},
    {"build_date=", &CameraInfo::build_date, nullptr},
    {"build_time=", &CameraInfo::build_time, nullptr},
    {"fpgaver=", &CameraInfo::fpgaver, nullptr},
    {"sn=", &CameraInfo::sn, nullptr},
};

// An entry is at most 255 bytes from the network; it is handled in 63 characters and a terminator, so a longer
// one is cut (which keeps short keys such as "ip=" usable) rather than overrunning the buffer.
constexpr size_t kEntryChars = 63;

void ApplyEntry(const unsigned char* entry, size_t length, CameraInfo& info) {
    char text[kEntryChars + 1] = {};
    size_t used = 0;
    for (size_t i = 0; i < length && used < kEntryChars; ++i) {
        const char c = static_cast<char>(entry[i]);
        if (c == '\\' || c == '"') continue;
        text[used++] = c;
    }
    for (const TxtKey& k : kKeys) {
        if (std::strncmp(text, k.key, std::strlen(k.key)) != 0) continue;
        // Camera texts are UTF-8, as DNS-SD texts are.
        const CString value = MyHelper::GetSecondToken(MultiByteToWide(text, CP_UTF8), L"=");
        if (k.text) {
            info.*k.text = value;
        } else {
            // Leading decimal integer, 0 when there is none; out-of-range values stop at the 32-bit limits.
            info.*k.number = static_cast<int32_t>(std::wcstol(value.GetString(), nullptr, 10));
        }
        return;
    }
}

}  // namespace

void ReadCameraTxt(const unsigned char* txt, size_t length, CameraInfo& info) {
    if (!txt) return;
    size_t at = 0;
    while (at < length) {
        const size_t entryLength = txt[at++];
        if (entryLength > length - at) break;
        ApplyEntry(txt + at, entryLength, info);
        at += entryLength;
    }
}

bool IsCameraServiceName(const char* fullname) {
    if (!fullname) return false;
    constexpr size_t kLimit = 1008;
    int dots = 0;
    for (size_t i = 0; i < kLimit && fullname[i]; ++i) {
        if (fullname[i] == '\\') {
            if (i + 1 >= kLimit || !fullname[i + 1]) break;
            ++i;
        } else if (fullname[i] == '.') {
            ++dots;
        }
    }
    return dots >= 3;
}
