/*
 * Plays a camera on a loopback TCP port, serving one client at a time from a single I/O thread.
 * Each pass of that thread copies the settings, then either waits for a client or serves the one
 * it has: it queues handed-over bytes and due frames, waits in select, reads packets and writes
 * queued segments. Replies and frames share one outgoing queue, where configured faults, pauses
 * and splits take effect. Other threads exchange data with it only under the mutex, and Start must
 * have stored the I/O state before the thread runs.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <cmath>
#include <deque>

#include "camsim.h"
#include "protocol.h"
#include "replies.h"
#include "scene.h"
#include "socket.h"

namespace camsim {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kPoll{20};             // longest sleep of the I/O thread, so Stop is prompt
constexpr milliseconds kCloseLinger{2000};    // how long a camera-side close waits for the client to close too
constexpr uint32_t kWrongMagic = 0x4B455A03;  // one bit off, as a corrupted header would be

// One entry of the outgoing queue, normally handed to a single send. pauseBefore starts to run
// when the entry reaches the front, not when it is queued. sent tells how far a partial send got,
// and frame lets QueueFrame see whether an earlier frame is still waiting.
struct Segment {
    std::vector<uint8_t> bytes;
    size_t sent = 0;
    milliseconds pauseBefore{0};
    bool closeAfter = false;
    bool frame = false;
};

// Makes the length word at byte 4 agree with the real size, header included. Needed after a
// resize, or the client would lose the packet boundary.
void SetLength(std::vector<uint8_t>& packet) { PutU32LE(packet.data() + 4, uint32_t(packet.size())); }

}  // namespace

// Accepts only the exact width, a small x and the height; other spellings give nullopt.
std::optional<Model> ParseModel(std::string_view text) {
    for (const Model& m : {kAlder, kBirch, kCedar}) {
        if (text == std::to_string(m.width) + "x" + std::to_string(m.height)) return m;
    }
    return std::nullopt;
}

std::optional<Scene> ParseScene(std::string_view text) {
    if (text == "spots") return Scene::Spots;
    if (text == "ramp") return Scene::Ramp;
    if (text == "flat") return Scene::Flat;
    if (text == "pulse") return Scene::Pulse;
    return std::nullopt;
}

// Everything the I/O thread owns. The simulator's mutex guards only what other threads read or hand over.
struct CameraSimulator::Io {
    explicit Io(CameraSimulator& owner) : sim(owner) {}

    CameraSimulator& sim;
    // Stands before the sockets because members are destroyed in reverse order: the sockets must
    // go while Winsock is still up.
    WinsockSession winsock;
    Socket listener;
    Socket client;
    Settings settings;  // snapshot taken at the start of each pass

    // Bytes received but not yet handled; between reads it holds at most the start of one packet.
    std::vector<uint8_t> inbound;
    std::deque<Segment> out;
    // Earliest time the front of out may be sent; it means something only while out is not empty.
    Clock::time_point frontReadyAt{};
    std::optional<Clock::time_point> closingSince;  // camera-side close under way: FIN sent, draining the client
    Clock::time_point lastClientPacket{};

    bool streaming = false;
    // Base frames left out between two sent ones: 0 sends at the full rate, 2 sends one in three.
    uint32_t divider = 0;
    Clock::time_point nextFrame{};
    uint32_t frameNumber = 0;  // carried in the metadata row; keeps counting across connections
    int framesOnConnection = 0;
    // A silent camera neither answers nor streams, but it still reads and records what the client
    // sends.
    bool Silent() const {
        return settings.silent || (settings.silentAfterFrames > 0 && framesOnConnection >= settings.silentAfterFrames);
    }
    std::vector<uint8_t> heldFrame;  // Coalesced: the first frame of a pair
    std::unique_ptr<FrameRenderer> renderer;
    std::vector<uint8_t> eeprom = BuildEepromImage();  // what 0xC1 wrote last; kept across connections

    void AcceptOnce();
    void ServeOnce();
    bool ReadSome();
    void WriteSome();
    void HandlePacket(ReceivedPacket packet);
    void Reply(uint16_t requestId, uint16_t replyId, std::vector<uint8_t> payload, Fault fault);
    void QueueFrame();
    void QueuePacket(std::vector<uint8_t> packet, bool frame);
    void Push(Segment segment);
    void BeginClose();
    void ReadRestAndClose();
    void CloseNow();
    std::chrono::microseconds FramePeriod() const;
};

CameraSimulator::CameraSimulator(Settings settings) : settings_(std::move(settings)) {}

CameraSimulator::~CameraSimulator() { Stop(); }

// Builds the I/O state in a local object and stores it only once the socket listens, so a failed
// start releases what it opened and leaves no thread behind.
bool CameraSimulator::Start(uint16_t port) {
    if (thread_.joinable()) {
        error_ = "already running";
        return false;
    }
    auto io = std::make_unique<Io>(*this);
    if (!io->winsock.ok()) {
        error_ = "WSAStartup failed";
        return false;
    }
    io->listener = Socket(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
    if (!io->listener) {
        error_ = "socket failed: " + std::to_string(::WSAGetLastError());
        return false;
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    if (::bind(io->listener.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(io->listener.get(), 4) != 0) {
        error_ =
            "cannot listen on 127.0.0.1:" + std::to_string(port) + " (" + std::to_string(::WSAGetLastError()) + ")";
        return false;
    }
    // With port 0 the system picks a free port; this reads back which one it was.
    int len = sizeof addr;
    ::getsockname(io->listener.get(), reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    {
        // An earlier Stop leaves stopping_ set. It must be cleared before the thread starts, or
        // Run would end in its first pass.
        std::lock_guard lock(mutex_);
        stopping_ = false;
        running_ = true;
    }
    // Must come before the thread is created, because Run dereferences io_ at once.
    io_ = std::move(io);
    thread_ = std::thread([this] { Run(); });
    return true;
}

// The thread is joined before io_ is released, since it works on that object to its end. Without a
// running thread this does nothing harmful, so the destructor can call it again. It must not be
// called from the packet observer: that runs on the I/O thread, which would then join itself.
void CameraSimulator::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    if (thread_.joinable()) thread_.join();
    io_.reset();
}

void CameraSimulator::Run() {
    Io& io = *io_;
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stopping_) break;
            // One copy per pass gives all steps of the pass the same settings; a change made
            // meanwhile counts from the next pass. passes_ rises under the same lock, so a higher
            // count shows that a newer copy was taken.
            io.settings = settings_;
            ++passes_;
            changed_.notify_all();
        }
        if (io.client)
            io.ServeOnce();
        else
            io.AcceptOnce();
    }
    {
        std::lock_guard lock(mutex_);
        running_ = false;
        changed_.notify_all();
    }
    // Outside the lock, because CloseNow takes the mutex itself.
    if (io.client) io.CloseNow();
    io.listener.reset();
}

// Waits up to kPoll for a client and then resets what belongs to one connection. Run calls it only
// without a client, so further clients wait in the listen backlog until the present one is gone.
void CameraSimulator::Io::AcceptOnce() {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(listener.get(), &readable);
    timeval tv{0, long(std::chrono::microseconds(kPoll).count())};
    if (::select(0, &readable, nullptr, nullptr, &tv) <= 0) return;
    Socket accepted(::accept(listener.get(), nullptr, nullptr));
    if (!accepted) return;
    // ReadSome and WriteSome rely on WSAEWOULDBLOCK to tell that nothing more can be done now. On
    // a blocking socket the loop in ReadRestAndClose could hang.
    u_long nonBlocking = 1;
    ::ioctlsocket(accepted.get(), FIONBIO, &nonBlocking);
    // Otherwise small pieces could be held back and joined while earlier data is unacknowledged,
    // which would undo the deliberate splits.
    BOOL noDelay = TRUE;
    ::setsockopt(accepted.get(), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);
    client = std::move(accepted);
    inbound.clear();
    out.clear();
    closingSince.reset();
    streaming = false;
    divider = 0;
    framesOnConnection = 0;
    heldFrame.clear();
    lastClientPacket = Clock::now();
    std::lock_guard lock(sim.mutex_);
    sim.connected_ = true;
    // Bytes and drop requests meant for the previous client must not reach this one.
    sim.pendingSends_.clear();
    sim.dropRequested_ = false;
    sim.connections_.push_back({Clock::now(), true});
    sim.changed_.notify_all();
}

void CameraSimulator::Io::ServeOnce() {
    std::vector<PendingSend> sends;
    bool drop = false;
    {
        std::lock_guard lock(sim.mutex_);
        // Takes the whole list at once, so that the lock is not held while the pieces are queued.
        sends.swap(sim.pendingSends_);
        drop = std::exchange(sim.dropRequested_, false);
    }
    // Once a close has begun the sending side is shut down, so bytes handed over now are
    // discarded.
    if (!closingSince) {
        for (PendingSend& send : sends) {
            for (size_t p = 0; p < send.pieces.size(); ++p) {
                // The first piece goes without a pause. Three pieces with a pause of 50 ms leave
                // at about 0, 50 and 100 ms, later if a send is held up.
                Push({std::move(send.pieces[p]), 0, p == 0 ? milliseconds(0) : send.pause});
            }
        }
        // BeginClose empties the queue, so a drop overrides pieces taken in the same pass.
        if (drop) BeginClose();
    }

    Clock::time_point now = Clock::now();
    if (closingSince) {
        if (now - *closingSince > kCloseLinger) {
            CloseNow();
            return;
        }
    } else {
        if (streaming && !Silent() && now >= nextFrame) {
            QueueFrame();
            // Counts from the planned time rather than from now, so small delays do not add up: a
            // frame sent 5 ms late leaves the next one due at its usual time.
            nextFrame += FramePeriod();
            if (nextFrame < now) nextFrame = now + FramePeriod();  // fell behind: skip rather than burst
        }
        // Zero turns this off. Only complete packets renew lastClientPacket, and accepting the
        // client sets its first value.
        if (settings.dropSilentClient.count() > 0 && now - lastClientPacket > settings.dropSilentClient) {
            BeginClose();
        }
    }

    milliseconds wait = kPoll;
    auto until = [&](Clock::time_point t) {
        // Rounds up, so that 0.4 ms left becomes a wait of 1 ms. Rounding down would give 0 and
        // make the thread spin until the time came. A time already past gives 0.
        wait = std::min(wait, std::max(milliseconds(0), std::chrono::ceil<milliseconds>(t - now)));
    };
    // now was taken before the frame above was queued, so a new frame usually leaves in the next
    // pass, after a very short wait.
    const bool wantWrite = !out.empty() && now >= frontReadyAt && !closingSince;
    if (!out.empty() && !wantWrite && !closingSince) until(frontReadyAt);
    if (streaming && !closingSince && !Silent()) until(nextFrame);

    // With reading stopped, the client's bytes stay in the socket buffers until its own sends
    // stall.
    const bool wantRead = !settings.stopReading;
    if (!wantRead && !wantWrite) {
        std::this_thread::sleep_for(wait);  // select refuses to wait on nothing
        return;
    }
    fd_set readable, writable;
    FD_ZERO(&readable);
    FD_ZERO(&writable);
    if (wantRead) FD_SET(client.get(), &readable);
    if (wantWrite) FD_SET(client.get(), &writable);
    timeval tv{0, long(std::chrono::microseconds(wait).count())};
    const int ready = ::select(0, wantRead ? &readable : nullptr, wantWrite ? &writable : nullptr, nullptr, &tv);
    if (ready == SOCKET_ERROR) {
        ReadRestAndClose();
        return;
    }
    if (ready == 0) return;
    if (wantRead && FD_ISSET(client.get(), &readable)) ReadSome();
    // ReadSome may have closed the connection, so client is tested again before writing.
    if (client && wantWrite && FD_ISSET(client.get(), &writable)) WriteSome();
}

// True when it read something and the connection is still up.
bool CameraSimulator::Io::ReadSome() {
    char buffer[65536];
    const int n = ::recv(client.get(), buffer, sizeof buffer, 0);
    // Zero means that the client closed its side, which is also the normal end of a close begun
    // here.
    if (n == 0 || (n == SOCKET_ERROR && ::WSAGetLastError() != WSAEWOULDBLOCK)) {
        CloseNow();
        return false;
    }
    if (n < 0) return false;
    inbound.insert(inbound.end(), buffer, buffer + n);
    size_t used = 0;
    while (client && inbound.size() - used >= kHeaderSize) {
        const uint8_t* p = inbound.data() + used;
        const uint32_t length = GetU32LE(p + 4);
        // The length counts the header, so a smaller value could not move the loop past this
        // packet. Once a length is wrong the next boundary is unknown, hence the connection ends
        // instead of skipping ahead.
        if (length < kHeaderSize || length > kMaxClientPacket) {
            {
                std::lock_guard lock(sim.mutex_);
                ++sim.framingErrors_;
            }
            CloseNow();
            return false;
        }
        // The rest is still on its way: if 60 bytes of a 100-byte packet are here, they stay in
        // inbound for the next read.
        if (inbound.size() - used < length) break;
        ReceivedPacket packet;
        packet.time = Clock::now();
        packet.firstWord = GetU32LE(p);
        packet.length = length;
        packet.id = GetU16LE(p + 8);
        packet.bytes.assign(p, p + length);
        used += length;
        HandlePacket(std::move(packet));
    }
    if (!client) return false;
    // Removes the handled packets in one go after the loop; p points into this buffer while the
    // loop runs.
    inbound.erase(inbound.begin(), inbound.begin() + std::min(used, inbound.size()));
    return true;
}

// Records the packet first, then tells the observer, then answers. Silent or closing cameras stop
// after the second step, so tests still see what the client sent.
void CameraSimulator::Io::HandlePacket(ReceivedPacket packet) {
    lastClientPacket = packet.time;
    std::function<void(const ReceivedPacket&)> observer;
    {
        std::lock_guard lock(sim.mutex_);
        sim.packets_.push_back(packet);
        // Copied under the lock but called after it is released, so the observer may call methods
        // that take the mutex, such as Send.
        observer = sim.observer_;
        sim.changed_.notify_all();
    }
    if (observer) observer(packet);
    if (closingSince || Silent()) return;

    switch (packet.id) {
        case id::kCamDataRequest:
            Reply(packet.id, id::kCamData, BuildDataBlock(settings), settings.camDataFault);
            break;
        case id::kCoreInfoRequest: Reply(packet.id, id::kCoreInfo, BuildCoreInfo(), settings.coreInfoFault); break;
        case id::kSysDataRequest: Reply(packet.id, id::kSysData, BuildSysData(settings), settings.sysDataFault); break;
        case id::kStreamStart:
            // Also after a stop: the client's close sends this to release a reader that waits for a frame.
            streaming = true;
            // Makes the first frame due at once instead of one period later.
            nextFrame = packet.time;
            break;
        case id::kStreamStop:
            streaming = false;
            // A frame still waiting for its partner goes out alone; otherwise it would turn up in
            // front of the next stream.
            if (!heldFrame.empty()) Push({std::exchange(heldFrame, {}), 0, milliseconds(0), false, true});
            break;
        case id::kConfig:
            // The item number is at byte 16 and its value at byte 18; other items leave the
            // divider alone.
            if (packet.U16(16) == item::kFrameDivider) divider = packet.U16(18);
            break;
        case id::kUpdate:
            Reply(packet.id, id::kUpdateReply, BuildUpdateReply(packet.bytes), settings.updateFault);
            break;
        case id::kFpgaRegister:
            Reply(packet.id, id::kFpgaRegister, BuildFpgaReadBack(packet.bytes), settings.fpgaFault);
            break;
        case id::kSetEeprom:
            // Only an image of the exact size replaces the stored one. The acknowledgement does
            // not depend on that, and it bypasses Reply, so eepromFault affects only reading back.
            if (packet.bytes.size() == kHeaderSize + kEepromSize) {
                eeprom.assign(packet.bytes.begin() + kHeaderSize, packet.bytes.end());
            }
            QueuePacket(BuildReply(id::kAck, packet.id, 0), false);
            break;
        case id::kGetEeprom: Reply(packet.id, id::kEepromImage, eeprom, settings.eepromFault); break;
        default: break;  // keep-alives, digital outputs, set-up items: a camera answers none of them
    }
}

// At 30 frames a second and divider 0 this gives 33333 microseconds, at divider 1 it gives 66667.
// A base rate of zero or less counts as 30, and the period never falls below 1 ms.
std::chrono::microseconds CameraSimulator::Io::FramePeriod() const {
    const double fps = settings.baseFps > 0 ? settings.baseFps : 30.0;
    return std::chrono::microseconds(std::max<long long>(1000, std::llround(1e6 * (divider + 1.0) / fps)));
}

// Builds the correct packet first and then spoils it as the fault asks. Faults that break out of
// the switch still pass through QueuePacket and its write mode; those that return queue their own
// bytes or nothing.
void CameraSimulator::Io::Reply(uint16_t requestId, uint16_t replyId, std::vector<uint8_t> payload, Fault fault) {
    std::vector<uint8_t> packet = BuildPacket(replyId, payload);
    switch (fault) {
        case Fault::None: break;
        case Fault::BadMagic: PutU32LE(packet.data(), kWrongMagic); break;
        case Fault::ShortPayload:
            // Two bytes go and the header length follows, so the packet is still framed correctly
            // and only its payload has the wrong size.
            packet.resize(packet.size() - 2);
            SetLength(packet);
            break;
        case Fault::LongPayload:
            packet.resize(packet.size() + 2, 0);
            SetLength(packet);
            break;
        case Fault::UnknownId: packet = BuildPacket(id::kAlive); break;
        case Fault::Nak: packet = BuildReply(id::kNak, requestId, 1); break;
        case Fault::NeverAnswer: return;
        case Fault::CloseMidPacket:
            // The header keeps the full length: of a 100-byte packet 50 bytes go out, and then the
            // close leaves the client waiting for the rest.
            packet.resize(packet.size() / 2);
            Push({std::move(packet), 0, milliseconds(0), true});
            return;
        case Fault::AckFirst: {
            // Both packets share one segment, so a client can receive the acknowledgement and the
            // answer in a single read.
            std::vector<uint8_t> both = BuildReply(id::kAck, requestId, 0);
            both.insert(both.end(), packet.begin(), packet.end());
            Push({std::move(both)});
            return;
        }
    }
    QueuePacket(std::move(packet), replyId == id::kFrame);
}

void CameraSimulator::Io::QueueFrame() {
    // A client that reads slower than the camera sends loses frames instead of queueing them without end.
    for (const Segment& s : out) {
        // A frame partly sent does not count, so in whole writes at most one waits behind it.
        // Leaving here uses up no frame number and does not raise framesOnConnection.
        if (s.frame && s.sent == 0) return;
    }
    // The renderer is kept from frame to frame and rebuilt only when the model or the scene in the
    // settings changes.
    if (!renderer || renderer->model().code != settings.model.code || renderer->scene() != settings.scene) {
        renderer = std::make_unique<FrameRenderer>(settings.model, settings.scene);
    }
    std::vector<uint8_t> packet(FramePacketSize(settings.model));
    PutU32LE(packet.data(), kMagic);
    SetLength(packet);
    PutU16LE(packet.data() + 8, id::kFrame);
    // Renders straight into the packet behind the header, which saves copying the image.
    renderer->Render(++frameNumber, packet.data() + kHeaderSize);
    ++framesOnConnection;
    {
        std::lock_guard lock(sim.mutex_);
        // Counts frames as they are produced, before their bytes leave the queue.
        ++sim.framesSent_;
        sim.changed_.notify_all();
    }
    // Counted from 1: a value of 3 spoils the third frame of each connection and no other.
    if (framesOnConnection == settings.faultyFrame && settings.frameFault != Fault::None) {
        // Reply() builds a fresh packet from a payload: hand it the rendered payload.
        Reply(id::kStreamStart, id::kFrame, std::vector<uint8_t>(packet.begin() + kHeaderSize, packet.end()),
              settings.frameFault);
        return;
    }
    QueuePacket(std::move(packet), true);
}

void CameraSimulator::Io::QueuePacket(std::vector<uint8_t> packet, bool frame) {
    switch (settings.writes) {
        case WriteMode::Whole: Push({std::move(packet), 0, milliseconds(0), false, frame}); break;
        case WriteMode::SplitHeader: {
            // The length word fills bytes 4 to 7, so the first piece of 7 bytes ends with three of
            // its four bytes. A client that reads the length too early gets it wrong. Without a
            // payload the last piece is empty and is skipped.
            const size_t cuts[] = {0, 7, kHeaderSize, packet.size()};
            for (int i = 0; i < 3; ++i) {
                if (cuts[i] >= cuts[i + 1]) continue;
                Push({std::vector<uint8_t>(packet.begin() + cuts[i], packet.begin() + cuts[i + 1]), 0,
                      i == 0 ? milliseconds(0) : settings.splitPause, false, frame});
            }
            break;
        }
        // Frames leave in pairs: the first is held, the second is appended and both go as one
        // segment. Other packets are not held, so a reply can overtake a held frame.
        case WriteMode::Coalesced:
            if (!frame) {
                Push({std::move(packet)});
            } else if (heldFrame.empty()) {
                heldFrame = std::move(packet);
            } else {
                heldFrame.insert(heldFrame.end(), packet.begin(), packet.end());
                Push({std::exchange(heldFrame, {}), 0, milliseconds(0), false, true});
            }
            break;
    }
}

void CameraSimulator::Io::Push(Segment segment) {
    // Only an entry that becomes the front at once starts its pause here; for the others WriteSome
    // does so when their turn comes.
    if (out.empty()) frontReadyAt = Clock::now() + segment.pauseBefore;
    out.push_back(std::move(segment));
}

// Sends until the queue is empty, a pause is due or the socket takes no more, and leaves the
// waiting to ServeOnce.
void CameraSimulator::Io::WriteSome() {
    while (!out.empty() && Clock::now() >= frontReadyAt) {
        Segment& s = out.front();
        // The cap of 16 MiB keeps the size within the int that send takes.
        const int chunk = int(std::min<size_t>(s.bytes.size() - s.sent, 1u << 24));
        const int n = ::send(client.get(), reinterpret_cast<const char*>(s.bytes.data() + s.sent), chunk, 0);
        if (n == SOCKET_ERROR) {
            if (::WSAGetLastError() != WSAEWOULDBLOCK) ReadRestAndClose();
            return;
        }
        s.sent += size_t(n);
        if (s.sent < s.bytes.size()) return;  // the socket is full; select says when to go on
        // Copied first, because pop_front destroys the segment that s refers to.
        const bool closeAfter = s.closeAfter;
        out.pop_front();
        if (closeAfter) {
            BeginClose();
            return;
        }
        if (!out.empty()) {
            frontReadyAt = Clock::now() + out.front().pauseBefore;
            if (out.front().pauseBefore.count() > 0) return;
        }
    }
}

// The camera's close: FIN after what is already sent, then read what the client still says until it closes
// too. Closing at once with unread keep-alives in the buffer would reset the connection instead.
void CameraSimulator::Io::BeginClose() {
    if (closingSince) return;
    out.clear();
    heldFrame.clear();
    streaming = false;
    ::shutdown(client.get(), SD_SEND);
    closingSince = Clock::now();
}

// The connection failed on the camera's side (a client that closed with frames unread resets it, and the next
// send fails), but what the client sent before it went did reach the camera: a stream stop just before the
// close. It is read and recorded before the end, even when the camera had stopped reading.
void CameraSimulator::Io::ReadRestAndClose() {
    out.clear();
    // ReadSome returns false when nothing is left or when it has closed the connection itself,
    // hence the test of client afterwards. Replies queued meanwhile are thrown away by CloseNow.
    while (client && ReadSome()) {}
    if (client) CloseNow();
}

// Ends the connection without waiting and records the end. It locks the mutex, so no caller may
// hold it. Bytes left in inbound stay until AcceptOnce clears them.
void CameraSimulator::Io::CloseNow() {
    client.reset();
    out.clear();
    heldFrame.clear();
    streaming = false;
    closingSince.reset();
    std::lock_guard lock(sim.mutex_);
    sim.connected_ = false;
    sim.connections_.push_back({Clock::now(), false});
    sim.changed_.notify_all();
}

bool CameraSimulator::Send(std::vector<uint8_t> bytes) { return SendInPieces(std::move(bytes), {}, milliseconds(0)); }

// Cuts are offsets in any order; duplicates and those past the end do no harm. Ten bytes with cuts
// 4, 4 and 20 give pieces of 4 and 6 bytes. True means that the pieces were handed to the I/O
// thread, not that they were sent.
bool CameraSimulator::SendInPieces(std::vector<uint8_t> bytes, std::vector<size_t> cuts, milliseconds pause) {
    std::sort(cuts.begin(), cuts.end());
    std::vector<std::vector<uint8_t>> pieces;
    size_t from = 0;
    for (size_t cut : cuts) {
        cut = std::min(cut, bytes.size());
        if (cut > from) pieces.emplace_back(bytes.begin() + from, bytes.begin() + cut);
        from = std::max(from, cut);
    }
    if (from < bytes.size()) pieces.emplace_back(bytes.begin() + from, bytes.end());
    std::lock_guard lock(mutex_);
    if (!connected_) return false;
    pendingSends_.push_back({std::move(pieces), pause});
    return true;
}

void CameraSimulator::DropClient() {
    std::lock_guard lock(mutex_);
    // Without a client the request is not stored, so it cannot hit the next one. The close itself
    // happens in the I/O thread's next pass.
    dropRequested_ = connected_;
}

}  // namespace camsim
