// camsim.exe: the camera simulator as a program, for manual runs and for scripts/run-sample.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "announce.h"
#include "camsim.h"

namespace {

// Set by the console handler and polled by the wait loop in main. Windows runs the handler on a
// thread of its own, so the flag has to be atomic.
std::atomic<bool> g_quit{false};

// Treats every console event alike and does no cleanup here: it raises the flag, and main leaves
// its wait loop and stops the camera on its own thread. Returning TRUE marks the event as handled;
// with FALSE the default handler would end the process on Ctrl+C before that.
BOOL WINAPI OnConsoleEvent(DWORD) {
    g_quit = true;
    return TRUE;
}

// Goes to stdout for --help and to stderr after an error in the options. The defaults quoted here
// are set elsewhere, in Settings and in main's own variables, so a change there has to be repeated
// in this text.
const char kUsage[] =
    "usage: camsim [options]\n"
    "  --port N              TCP port on 127.0.0.1 (default 15001; 0 picks a free one)\n"
    "  --model WxH           384x288 (default), 640x480 or 1024x768\n"
    "  --fps F               base frame rate (default 30)\n"
    "  --scene NAME          spots (default), ramp, flat or pulse (hot 4 s, cool 4 s at 30 fps)\n"
    "  --level N             data level in the data block (default 33)\n"
    "  --model-code N        model code in the data block instead of the model's own\n"
    "  --mask N              range mask (default 3)\n"
    "  --range N             current range index (default 0)\n"
    "  --writes MODE         whole (default), split or coalesced\n"
    "  --fault TARGET:KIND   TARGET camdata|coreinfo|sysdata|frame|update|fpga|eeprom;\n"
    "                        KIND bad-magic|short|long|\n"
    "                        unknown-id|nak|close-mid|never|ack-first\n"
    "  --drop-silent MS      close a client silent for MS milliseconds (default: never)\n"
    "  --stop-reading        never read what the client sends (its sends stall)\n"
    "  --silent              send nothing at all (no frame, no answer) and keep the connection open\n"
    "  --silent-after N      the same once N frames went out on a connection\n"
    "  --fault-frame N       which frame of a connection (1-based, default 1) carries a frame fault\n"
    "  --duration S          exit after S seconds (default: run until Ctrl+C)\n"
    "  --announce FILE       write a DNS-SD stand-in scenario announcing this simulator (removed on exit)\n"
    "  --quiet               do not print received packets\n";

// Compares whole names, case included, and leaves fault untouched when none matches. Fault::None
// has no name here, so no option can take back a fault that was set earlier.
bool ParseFault(std::string_view text, camsim::Fault& fault) {
    using camsim::Fault;
    const std::pair<std::string_view, Fault> kinds[] = {
        {"bad-magic", Fault::BadMagic},
        {"short", Fault::ShortPayload},
        {"long", Fault::LongPayload},
        {"unknown-id", Fault::UnknownId},
        {"nak", Fault::Nak},
        {"close-mid", Fault::CloseMidPacket},
        {"never", Fault::NeverAnswer},
        {"ack-first", Fault::AckFirst},
    };
    for (const auto& [name, value] : kinds) {
        if (text == name) {
            fault = value;
            return true;
        }
    }
    return false;
}

// Splits at the first colon: "frame:short" gives the target "frame" and the kind "short", which
// sets frameFault to ShortPayload. With a missing colon, an unknown kind or an unknown target the
// settings stay as they were. Faults for different targets add up over repeated options; for the
// same target the last one wins.
bool ApplyFault(std::string_view option, camsim::Settings& s) {
    const size_t colon = option.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string_view target = option.substr(0, colon);
    // Left without a value because it is read only after ParseFault has returned true, and then it
    // has been set.
    camsim::Fault fault;
    if (!ParseFault(option.substr(colon + 1), fault)) return false;
    if (target == "camdata")
        s.camDataFault = fault;
    else if (target == "coreinfo")
        s.coreInfoFault = fault;
    else if (target == "sysdata")
        s.sysDataFault = fault;
    else if (target == "frame")
        s.frameFault = fault;
    else if (target == "update")
        s.updateFault = fault;
    else if (target == "fpga")
        s.fpgaFault = fault;
    else if (target == "eeprom")
        s.eepromFault = fault;
    else
        return false;
    return true;
}

// Base 0 lets strtoll read the prefix: "33" and "0x21" both give 33, while "010" is octal and
// gives 8. The value is written even when the result is false, so callers must not use it then.
// Numbers too large for long long come back as its limits, which lie outside the bounds passed in
// this program.
bool ParseNumber(const char* text, long long low, long long high, long long& value) {
    char* end = nullptr;
    value = std::strtoll(text, &end, 0);
    // The first test rejects text without any digits, the second rejects leftovers such as the "x"
    // in "33x".
    return end != text && *end == '\0' && value >= low && value <= high;
}

// Returns the exit code for a bad command line, 2, so that main can return it directly. Failures
// after the options have been read exit with 1.
int Fail(const std::string& message) {
    std::fprintf(stderr, "camsim: %s\n%s", message.c_str(), kUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    camsim::Settings settings;
    // Both are long long because ParseNumber writes through a long long reference. A duration of 0
    // means no time limit; --duration itself accepts only 1 and up.
    long long port = 15001, duration = 0;
    bool quiet = false;
    std::string announce;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--quiet") {
            quiet = true;
            continue;
        }
        if (arg == "--stop-reading") {
            settings.stopReading = true;
            continue;
        }
        if (arg == "--silent") {
            settings.silent = true;
            continue;
        }
        // The options without a value have all been handled above with continue, so whatever gets
        // here needs one. The increment below consumes it, which keeps the loop from reading the
        // value as the next option.
        if (i + 1 >= argc) return Fail("missing value after " + std::string(arg));
        const char* value = argv[++i];
        long long n = 0;
        if (arg == "--port") {
            if (!ParseNumber(value, 0, 65535, port)) return Fail("bad port");
        } else if (arg == "--model") {
            auto model = camsim::ParseModel(value);
            if (!model) return Fail("unknown model");
            settings.model = *model;
        } else if (arg == "--fps") {
            char* end = nullptr;
            settings.baseFps = std::strtod(value, &end);
            // Written as a negated range so that NaN, which strtod accepts as text, fails as well:
            // each comparison with it is false.
            if (end == value || *end || !(settings.baseFps > 0 && settings.baseFps <= 1000)) return Fail("bad fps");
        } else if (arg == "--scene") {
            auto scene = camsim::ParseScene(value);
            if (!scene) return Fail("unknown scene");
            settings.scene = *scene;
        } else if (arg == "--level") {
            if (!ParseNumber(value, 0, 255, n)) return Fail("bad level");
            settings.dataLevel = uint8_t(n);
        } else if (arg == "--model-code") {
            if (!ParseNumber(value, 0, 255, n)) return Fail("bad model code");
            settings.reportedModelCode = int(n);
        } else if (arg == "--mask") {
            if (!ParseNumber(value, 0, 65535, n)) return Fail("bad mask");
            settings.rangeMask = uint16_t(n);
        } else if (arg == "--range") {
            if (!ParseNumber(value, 0, 255, n)) return Fail("bad range index");
            settings.rangeIndex = uint8_t(n);
        } else if (arg == "--writes") {
            const std::string_view mode = value;
            if (mode == "whole")
                settings.writes = camsim::WriteMode::Whole;
            else if (mode == "split")
                settings.writes = camsim::WriteMode::SplitHeader;
            else if (mode == "coalesced")
                settings.writes = camsim::WriteMode::Coalesced;
            else
                return Fail("unknown write mode");
        } else if (arg == "--fault") {
            if (!ApplyFault(value, settings)) return Fail("bad fault");
        } else if (arg == "--silent-after") {
            // Starts at 1 because 0 in the settings means never.
            if (!ParseNumber(value, 1, 1000000000, n)) return Fail("bad frame count");
            settings.silentAfterFrames = int(n);
        } else if (arg == "--fault-frame") {
            if (!ParseNumber(value, 1, 1000000000, n)) return Fail("bad frame number");
            settings.faultyFrame = int(n);
        } else if (arg == "--drop-silent") {
            if (!ParseNumber(value, 1, 3600000, n)) return Fail("bad silence limit");
            settings.dropSilentClient = std::chrono::milliseconds(n);
        } else if (arg == "--announce") {
            announce = value;
        } else if (arg == "--duration") {
            if (!ParseNumber(value, 1, 86400 * 365, duration)) return Fail("bad duration");
        } else {
            return Fail("unknown option " + std::string(arg));
        }
    }

    camsim::CameraSimulator camera(settings);
    if (!quiet) {
        const auto start = camsim::Clock::now();
        // Installed before Start so that the first packet is already printed. It runs on the I/O
        // thread and holds its own copy of the start time.
        camera.OnPacket([start](const camsim::ReceivedPacket& p) {
            const double t = std::chrono::duration<double>(p.time - start).count();
            if (p.id == 0x27) {
                // The payload follows the 16-byte header, so the item is at offset 16 and its
                // value at 18. U16 gives 0 beyond the end, so a packet cut short prints zeros.
                std::printf("camsim: %9.3f s  <- 0x27 (%u bytes) item %u value %u\n", t, p.length, p.U16(16),
                            p.U16(18));
            } else {
                std::printf("camsim: %9.3f s  <- 0x%02X (%u bytes)\n", t, p.id, p.length);
            }
            // Output to a pipe or file is buffered; without the flush a script reading it would
            // see packets late.
            std::fflush(stdout);
        });
    }
    if (!camera.Start(uint16_t(port))) {
        std::fprintf(stderr, "camsim: %s\n", camera.Error().c_str());
        return 1;
    }
    // Prints the camera's port rather than the requested one, since with --port 0 the number is
    // known only after Start.
    std::printf("camsim: listening on 127.0.0.1:%u (%s %dx%d, %.3g fps)\n", camera.Port(), settings.model.name,
                settings.model.width, settings.model.height, settings.baseFps);
    std::fflush(stdout);
    // Declared outside the condition so that it lives until main returns. It is written only now
    // because it needs the actual port.
    camsim::Announcement announcement;
    if (!announce.empty() && !announcement.Write(announce, settings, camera.Port())) {
        std::fprintf(stderr, "camsim: cannot write %s\n", announce.c_str());
        return 1;
    }
    ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);

    const auto deadline = camsim::Clock::now() + std::chrono::seconds(duration);
    // With a duration of 0 the deadline has already passed, hence the separate test. Ctrl+C or the
    // deadline is noticed within about 50 ms.
    while (!g_quit && (duration == 0 || camsim::Clock::now() < deadline)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Stop joins the I/O thread, so the frame count printed next is final.
    camera.Stop();
    std::printf("camsim: stopped after %llu frames\n", static_cast<unsigned long long>(camera.FramesSent()));
    return 0;
}
