// The simulator announces itself to the DNS-SD stand-in (tools/dnssd) the way a camera announces itself on a
// plant network: it writes the stand-in's scenario file, so that discovery in a program run under Wine finds it.
#pragma once

#include <cstdint>
#include <string>

#include "camsim.h"

namespace camsim {

// The scenario text: one instance of "_kez-cam._tcp" whose TXT record carries the simulator's model, MAC address
// and firmware, and the loopback address and port where it listens.
std::string AnnouncementScenario(const Settings& settings, uint16_t port);

// Writes the scenario file and removes it again when destroyed, so that no stale camera is announced after the
// simulator has gone.
class Announcement {
public:
    Announcement() = default;
    ~Announcement();
    Announcement(const Announcement&) = delete;
    Announcement& operator=(const Announcement&) = delete;

    // False when the file cannot be written.
    bool Write(const std::string& path, const Settings& settings, uint16_t port);

private:
    std::string path_;
};

}  // namespace camsim
