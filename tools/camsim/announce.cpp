/*
 * Turns the simulator's settings and port into a scenario text and ties the file that holds it to
 * the life of an object. The port is part of the instance name, so simulators on different ports
 * announce different instances. The path is remembered only after a successful write, and the
 * destructor removes just that path.
 */
#include "announce.h"

#include <cstdio>
#include <fstream>

namespace camsim {

std::string AnnouncementScenario(const Settings& s, uint16_t port) {
    char instance[32];
    std::snprintf(instance, sizeof(instance), "camsim-%u", port);
    char mac[18];
    std::snprintf(mac, sizeof(mac), "%02X:%02X:%02X:%02X:%02X:%02X", s.mac[0], s.mac[1], s.mac[2], s.mac[3], s.mac[4],
                  s.mac[5]);
    // A negative reportedModelCode means that the model's own code is announced.
    const int modelCode = s.reportedModelCode >= 0 ? s.reportedModelCode : s.model.code;
    char text[1024];
    // The address is where the simulator listens, not the one its data block reports.
    std::snprintf(text, sizeof(text),
                  "# Written by camsim --announce; read by the DNS-SD stand-in.\n"
                  "browse 50 2 1 %s\n"
                  "resolve %s 20 0 %s._kez-cam._tcp.local. camsim.local. %u \"model=%s\" \"name=camsim %s\" "
                  "oem=0 type=%d dhcp=0 ip=127.0.0.1 port=%u netmask=255.0.0.0 gw=127.0.0.1 mac=%s "
                  "fwver=%u.%u.%u fpgaver=%u sn=CAMSIM%05u\n",
                  instance, instance, instance, port, s.model.name, s.model.name, modelCode, port, mac, s.firmware[0],
                  s.firmware[1], s.firmware[2], s.firmware[3], port);
    return text;
}

Announcement::~Announcement() {
    if (!path_.empty()) std::remove(path_.c_str());
}

bool Announcement::Write(const std::string& path, const Settings& settings, uint16_t port) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << AnnouncementScenario(settings, port);
    // Closing flushes the buffer, so the check below also catches a write that fails only at this
    // point.
    file.close();
    if (!file) return false;
    path_ = path;
    return true;
}

}  // namespace camsim
