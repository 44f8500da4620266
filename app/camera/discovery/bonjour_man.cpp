#include "app/camera/discovery/bonjour_man.h"

#include "app/camera/discovery/dnssd_client.h"
#include "app/camera/discovery/txt_record.h"
#include "app/foundation/debug_trace.h"
#include "app/foundation/logger.h"

namespace {

const char kServiceType[] = "_kez-cam._tcp";

bool IsValidSocket(dnssd_sock_t socket) { return socket != 0 && socket != -1; }

}  // namespace

BonjourMan& BonjourMan::GetInstance() {
    // The log is written to until the end: built first, it is destroyed after discovery.
    Logger::GetInstance();
    static BonjourMan instance;
    return instance;
}

BonjourMan::BonjourMan(const wchar_t* library)
    : dnssd_(std::make_unique<DnsSdClient>(library)),
      browseStop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      searchFinished_(CreateEventW(nullptr, FALSE, FALSE, nullptr)),
      watchStop_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

BonjourMan::~BonjourMan() {
    Stop();
    SetEvent(searchFinished_);
    SetEvent(watchStop_);
    {
        ScopedLock guard(camerasLock_);
        cameras_.clear();
    }
    for (HANDLE event : {browseStop_, searchFinished_, watchStop_}) {
        if (event) CloseHandle(event);
    }
}

int BonjourMan::Start() {
    Logger::GetInstance().Write(L"< Bonjour > BonjourManager initialize.");
    ResetEvent(searchFinished_);
    ResetEvent(watchStop_);
    // Set before either worker runs: the watcher must not judge the quiet time by an older search's tick, and
    // must still end a search whose browse never opens.
    lastReplyTick_ = GetTickCount();
    if (!browseWorker_.IsRunning()) {
        ResetEvent(browseStop_);
        browseWorker_.Run(this, &BonjourMan::BrowseThreadProc);
    }
    if (!watcher_.IsRunning()) watcher_.Run(this, &BonjourMan::FinishWatchThreadProc);
    return 1;
}

void BonjourMan::Stop() {
    // The worker is stopped even before it has a connection: one still opening the browse would otherwise run on
    // unstopped.
    if (browseWorker_.IsRunning()) {
        SetEvent(browseStop_);
        WaitThreadPumpingMessages(&browseWorker_);
    }
    if (connection_) ReleaseConnection();
    if (watcher_.IsRunning()) {
        SetEvent(watchStop_);
        WaitThreadPumpingMessages(&watcher_);
    }
}

void BonjourMan::Restart() {
    // Stopped first, so that a camera the old search adds at the last moment is not kept into the new one,
    // where it would never be reported.
    Stop();
    {
        ScopedLock guard(camerasLock_);
        cameras_.clear();
    }
    Start();
}

void BonjourMan::Attach(IObserver* observer, const CString& name) {
    CSubject::Detach(observer);
    CSubject::Attach(observer, name);
}

std::vector<CameraInfo> BonjourMan::GetCameras() {
    ScopedLock guard(camerasLock_);
    std::vector<CameraInfo> copies;
    for (const auto& camera : cameras_) copies.push_back(*camera);
    return copies;
}

bool BonjourMan::OpenBrowse() {
    DNSServiceErrorType error = dnssd_->CreateConnection(&connection_);
    if (error != kDNSServiceErr_NoError) {
        connection_ = nullptr;
        DebugTrace(L">> [E] < Bonjour > DNSServiceCreateConnection fail.(%d)", error);
        return false;
    }
    DebugTrace(L"< Bonjour > DNSServiceCreateConnection Success.");

    DNSServiceRef browse = connection_;
    error = dnssd_->Browse(&browse, kDNSServiceFlagsShareConnection, 0, kServiceType, nullptr, &OnBrowseReply, this);
    if (error != kDNSServiceErr_NoError) {
        DebugTrace(L">> [E] < Bonjour > DNSServiceBrowse fail.(%d)", error);
        ReleaseConnection();
        return false;
    }
    browseRef_ = browse;
    DebugTrace(L"< Bonjour > DNSServiceBrowse Succes.");

    socket_ = dnssd_->RefSockFD(connection_);
    if (!IsValidSocket(socket_)) {
        DebugTrace(L">> [E] < Bonjour > DNSServiceRefSockFD fail.");
        ReleaseConnection();
        return false;
    }
    DebugTrace(L"< Bonjour > DNSServiceRefSockFD Succes.");

    socketEvent_ = WSACreateEvent();
    if (socketEvent_ == WSA_INVALID_EVENT ||
        WSAEventSelect(static_cast<SOCKET>(socket_), socketEvent_, FD_READ | FD_CLOSE) != 0) {
        DebugTrace(L">> [E] < Bonjour > WSAEventSelect fail.");
        if (socketEvent_ != WSA_INVALID_EVENT) WSACloseEvent(socketEvent_);
        socketEvent_ = WSA_INVALID_EVENT;
        ReleaseConnection();
        return false;
    }
    return true;
}

void BonjourMan::ReleaseConnection() {
    // Releasing the connection releases the browse and every resolve still waiting on it.
    dnssd_->RefDeallocate(connection_);
    connection_ = nullptr;
    browseRef_ = nullptr;
    socket_ = -1;
}

int BonjourMan::BrowseThreadProc(void*) {
    if (!OpenBrowse()) {
        SetEvent(searchFinished_);
        return 0;
    }
    lastReplyTick_ = GetTickCount();
    WSAEVENT events[2] = {browseStop_, socketEvent_};
    for (;;) {
        const DWORD woken = WSAWaitForMultipleEvents(2, events, FALSE, 1000, FALSE);
        if (woken == WSA_WAIT_TIMEOUT) continue;
        // A failed wait would fail again at once: the worker ends rather than spin.
        if (woken != WSA_WAIT_EVENT_0 + 1) break;
        WSANETWORKEVENTS network{};
        if (WSAEnumNetworkEvents(static_cast<SOCKET>(socket_), socketEvent_, &network) != 0) break;
        if (!(network.lNetworkEvents & (FD_READ | FD_CLOSE))) continue;
        if (dnssd_->RefSockFD(connection_) != socket_) break;
        if (dnssd_->ProcessResult(connection_) != kDNSServiceErr_NoError) break;
    }
    // The socket stays the library's until the connection is released; only the worker's own event goes.
    WSAEventSelect(static_cast<SOCKET>(socket_), nullptr, 0);
    WSACloseEvent(socketEvent_);
    socketEvent_ = WSA_INVALID_EVENT;
    return 1;
}

int BonjourMan::FinishWatchThreadProc(void*) {
    for (;;) {
        if (WaitForSingleObject(watchStop_, 100) != WAIT_TIMEOUT) return 0;
        // The tick is read before the clock, so a reply arriving in between cannot make the difference wrap.
        const DWORD last = lastReplyTick_;
        if (GetTickCount() - last <= kQuietMs) continue;
        ScopedLock guard(camerasLock_);
        DebugTrace(L"1");
        DebugTrace(L"2");
        Notify(kSearchFinished, 0, 0);
        DebugTrace(L"3");
        DetachAll();
        DebugTrace(L"4");
        SetEvent(searchFinished_);
        return 1;
    }
}

void DNSSD_API BonjourMan::OnBrowseReply(DNSServiceRef, DNSServiceFlags, uint32_t interfaceIndex, DNSServiceErrorType,
                                         const char* serviceName, const char* regtype, const char* replyDomain,
                                         void* context) {
    auto* self = static_cast<BonjourMan*>(context);
    self->lastReplyTick_ = GetTickCount();
    // Removed instances are resolved too; that resolve usually fails and is only traced.
    if (!serviceName || !regtype) return;
    DNSServiceRef resolve = self->connection_;
    const DNSServiceErrorType error = self->dnssd_->Resolve(&resolve, kDNSServiceFlagsShareConnection, interfaceIndex,
                                                            serviceName, regtype, replyDomain, &OnResolveReply, self);
    if (error != kDNSServiceErr_NoError) DebugTrace(L">> [E] < Bonjour > DNSServiceResolve fail.(%d)", error);
}

void DNSSD_API BonjourMan::OnResolveReply(DNSServiceRef sdRef, DNSServiceFlags, uint32_t, DNSServiceErrorType errorCode,
                                          const char* fullname, const char*, uint16_t, uint16_t txtLen,
                                          const unsigned char* txtRecord, void* context) {
    auto* self = static_cast<BonjourMan*>(context);
    if (errorCode != kDNSServiceErr_NoError) {
        DebugTrace(L">> [E] < Bonjour > DNSServiceResolve fail.(%d)", errorCode);
    } else if (IsCameraServiceName(fullname)) {
        CameraInfo info;
        ReadCameraTxt(txtRecord, txtLen, info);
        Logger::GetInstance().WriteFormat(L"< Bonjour > find ThermalCamera!! ip[%s], mac[%s], model[%s], sn[%s]",
                                          info.ip, info.mac, info.model, info.sn);
        self->AddCamera(info);
    }
    // Every resolve is an operation of its own: releasing the one this reply belongs to (never a shared field)
    // lets resolves overlap without cancelling each other, and none is left behind, whatever the reply held.
    self->dnssd_->RefDeallocate(sdRef);
}

void BonjourMan::AddCamera(const CameraInfo& info) {
    ScopedLock guard(camerasLock_);
    for (const auto& camera : cameras_) {
        if (camera->ip == info.ip) return;
    }
    cameras_.push_back(CountedPtr<CameraInfo>(new CameraInfo(info)));
    Notify(kCameraFound, reinterpret_cast<uint64_t>(cameras_.back().get()), 0);
}
