// camsim: a network thermal camera in a box. It serves the camera's side of the SDK protocol on a loopback TCP
// port, for end-to-end tests (in-process, ephemeral port) and for manual runs of the SDK sample (camsim.exe).
// It answers only what a camera answers, streams frames after the stream command, records every packet it
// receives with a time stamp, and can be told to misbehave in the ways a real camera or network might.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace camsim {

using Clock = std::chrono::steady_clock;

struct Model {
    uint8_t code;       // model code in the data block
    int width, height;  // image size; frames carry one metadata row more
    const char* name;
};

inline constexpr Model kAlder{0x20, 384, 288, "Alder"};
inline constexpr Model kBirch{0x21, 640, 480, "Birch"};
inline constexpr Model kCedar{0x22, 1024, 768, "Cedar"};

// "384x288", "640x480" or "1024x768".
std::optional<Model> ParseModel(std::string_view text);

// Values per frame packet (image rows plus the metadata row) and the frame packet's total length.
inline size_t FrameValues(const Model& m) { return size_t(m.width) * size_t(m.height + 1); }
inline size_t FramePacketSize(const Model& m) { return 16 + 2 * FrameValues(m); }

enum class Scene {
    Spots,  // diagonal gradient, a hot spot circling the centre, a fixed cold spot
    Ramp,   // static horizontal ramp over the whole raw range
    Flat,   // every pixel kFlatRaw
    Pulse,  // every pixel kFlatRaw, with a hot spot in the centre during the first half of every kPulseFrames
};
std::optional<Scene> ParseScene(std::string_view text);

inline constexpr uint16_t kRawMin = 2000;  // raw limits of every range the simulator describes
inline constexpr uint16_t kRawMax = 14000;
inline constexpr uint16_t kFlatRaw = 5000;  // 15.0 degrees in range 0
inline constexpr uint16_t kThermistorRaw = 3000;
inline constexpr uint32_t kPulseFrames = 240;  // 8 s at the base rate: 4 s hot, 4 s cool

// How packets from the camera are cut into socket writes.
enum class WriteMode {
    Whole,        // one write per packet
    SplitHeader,  // header as 7 + 9 bytes and the payload, each its own write with a pause between
    Coalesced,    // frames go out two per write (the first waits for the second)
};

// Where a fault is injected: the reply to one of the requests, or one frame of the stream.
enum class Target { CamData, CoreInfo, SysData, Frame, Update, Fpga, Eeprom };

enum class Fault {
    None,
    BadMagic,        // the packet's first word is not the magic
    ShortPayload,    // length field and payload one u16 value short
    LongPayload,     // length field and payload one u16 value long
    UnknownId,       // a bare 0x20 packet instead of the reply
    Nak,             // NAK (request id, 1) instead of the reply
    CloseMidPacket,  // half of the packet, then the connection is closed
    NeverAnswer,     // nothing at all
    AckFirst,        // ACK (request id, 0) and the reply, coalesced into one write
};

struct Settings {
    Model model = kAlder;
    int reportedModelCode = -1;  // data block byte 5; -1: the model's own code
    uint8_t dataLevel = 33;
    uint8_t rangeIndex = 0;  // data block byte 7
    uint16_t rangeMask = 0x0003;
    double baseFps = 30.0;  // frame divider d sends one frame every d + 1 base frames
    Scene scene = Scene::Spots;
    WriteMode writes = WriteMode::Whole;
    std::chrono::milliseconds splitPause{30};

    Fault camDataFault = Fault::None;
    Fault coreInfoFault = Fault::None;
    Fault sysDataFault = Fault::None;
    Fault frameFault = Fault::None;
    Fault updateFault = Fault::None;  // the 0x82 reply to an update block
    Fault fpgaFault = Fault::None;    // the 0x91 reply to a register write
    Fault eepromFault = Fault::None;  // the 0xC3 reply to the EEPROM request
    int faultyFrame = 1;              // which frame of the connection (1-based) carries frameFault

    // Close a client that has sent nothing for this long (0: never).
    std::chrono::milliseconds dropSilentClient{0};
    // Stop reading what the client sends, as a camera whose receive side hangs: the client's socket
    // buffers fill up and its sends stall. Frames still go out. What the client sent is still read, and
    // recorded, once its connection fails.
    bool stopReading = false;
    // Send nothing of its own any more, neither frames nor answers, and keep the connection open and reading:
    // a camera that hangs while a client streams from it. Raw bytes handed to Send still go out.
    bool silent = false;
    // The same once that many frames went out on a connection (0: never): a camera that streams, then hangs.
    int silentAfterFrames = 0;

    uint8_t mac[6] = {0x00, 0x1B, 0x5A, 0x10, 0x20, 0x30};
    uint32_t ipv4 = 0xC0A8000A;             // 192.168.0.10, sent as bytes 10, 0, 168, 192
    uint8_t firmware[4] = {1, 2, 3, 0x45};  // 1.2.3-4-5
};

struct ReceivedPacket {
    Clock::time_point time;
    uint32_t firstWord = 0;  // the magic, or the caller's value of the few packets that carry one
    uint32_t length = 0;     // total length from the header
    uint16_t id = 0;
    std::vector<uint8_t> bytes;  // the whole packet, header included

    uint16_t U16(size_t offset) const;  // little-endian field of the packet; 0 beyond its end
    uint32_t U32(size_t offset) const;
};

struct ConnectionEvent {
    Clock::time_point time;
    bool connected;  // false: the connection ended (client close, fault or Stop)
};

class CameraSimulator {
public:
    explicit CameraSimulator(Settings settings = {});
    ~CameraSimulator();
    CameraSimulator(const CameraSimulator&) = delete;
    CameraSimulator& operator=(const CameraSimulator&) = delete;

    // Listens on 127.0.0.1:port (0 picks a free port). False when the socket cannot be set up; Error() says why.
    bool Start(uint16_t port = 0);
    // Closes the connection and the listener and joins the I/O thread; returns within about 100 ms.
    void Stop();
    uint16_t Port() const { return port_; }
    const std::string& Error() const { return error_; }

    // Settings can be changed while running. Update returns once the I/O thread has taken them, so whatever it
    // does after the call (a frame counted, a reply sent) follows the new settings.
    void Update(const std::function<void(Settings&)>& change);
    Settings Current() const;

    // Sends raw bytes to the connected client: in one write, or cut at the given offsets with a pause between
    // the pieces. False when no client is connected.
    bool Send(std::vector<uint8_t> bytes);
    bool SendInPieces(std::vector<uint8_t> bytes, std::vector<size_t> cuts, std::chrono::milliseconds pause);
    // Closes the client connection from the camera's side.
    void DropClient();

    // Capture, for assertions.
    std::vector<ReceivedPacket> Packets() const;
    std::vector<ConnectionEvent> Connections() const;
    void ClearPackets();
    size_t Count(uint16_t packetId) const;
    uint64_t FramesSent() const;
    bool ClientConnected() const;
    // Framing errors in the client's stream (length below 16 or absurdly large); the connection is then dropped.
    size_t FramingErrors() const;

    // Bounded waits; each returns whether the condition came true in time.
    bool WaitFor(const std::function<bool(const std::vector<ReceivedPacket>&)>& done,
                 std::chrono::milliseconds timeout) const;
    bool WaitForPacket(uint16_t packetId, size_t count, std::chrono::milliseconds timeout) const;
    bool WaitForFrames(uint64_t count, std::chrono::milliseconds timeout) const;
    bool WaitForConnections(size_t connects, size_t disconnects, std::chrono::milliseconds timeout) const;

    // Called on the I/O thread for every packet received (camsim.exe prints them).
    void OnPacket(std::function<void(const ReceivedPacket&)> observer);

private:
    struct Io;
    void Run();
    template <class Pred>
    bool WaitUntil(Pred pred, std::chrono::milliseconds timeout) const;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    Settings settings_;
    std::vector<ReceivedPacket> packets_;
    std::vector<ConnectionEvent> connections_;
    struct PendingSend {
        std::vector<std::vector<uint8_t>> pieces;
        std::chrono::milliseconds pause;  // between the pieces
    };
    std::vector<PendingSend> pendingSends_;  // handed from Send() to the I/O thread
    bool dropRequested_ = false;
    bool connected_ = false;
    uint64_t framesSent_ = 0;
    size_t framingErrors_ = 0;
    std::function<void(const ReceivedPacket&)> observer_;

    std::unique_ptr<Io> io_;
    std::thread thread_;
    bool stopping_ = false;
    bool running_ = false;  // the I/O thread takes the settings at the start of each pass
    uint64_t passes_ = 0;
    uint16_t port_ = 0;
    std::string error_;
};

}  // namespace camsim
