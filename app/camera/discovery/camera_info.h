#pragma once
// One camera as its DNS-SD announcement describes it (the TXT record's keys in the comments).
#include "mfc/cstring.h"

#include <cstdint>

struct CameraInfo {
    CString model;       // model=
    CString name;        // name=
    int32_t oem = 0;     // oem=
    int32_t type = 0;    // type=
    int32_t rtemp = 0;   // rtemp=
    int32_t stemp = 0;   // stemp=
    int32_t ctemp = 0;   // ctemp=
    int32_t dhcp = 0;    // dhcp=
    CString ip;          // ip=
    int32_t port = 0;    // port=
    CString netmask;     // netmask=
    CString gw;          // gw=
    CString mac;         // mac=
    CString fwver;       // fwver=
    CString build_date;  // build_date=
    CString build_time;  // build_time=
    CString fpgaver;     // fpgaver=
    CString sn;          // sn=
    // Carried for the record's users; no announcement fills them.
    CString reserved1;
    CString reserved2;
    CString reserved3;
    int32_t reservedNumber = 0;
};
