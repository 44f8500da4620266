#pragma once
// Camera discovery: browses the local network for "_kez-cam._tcp" instances through DNS-SD, resolves each one,
// keeps one CameraInfo per camera IP address, and tells its observers about each new camera (event 0, the
// listed CameraInfo*) and, after 2000 ms without a browse reply, that the search is over (event 1); every
// observer is detached right after event 1.
//
// Observers are called on discovery's own threads (event 0 on the browse worker, event 1 on the watcher) with
// the camera-list lock and the subject's lock held: they copy what they need and never call back in.
#include <winsock2.h>

#include "app/camera/discovery/camera_info.h"
#include "app/foundation/counted_ptr.h"
#include "app/foundation/lock.h"
#include "app/foundation/subject.h"
#include "app/foundation/thread_ex.h"
#include "platform/dnssd/dns_sd.h"

#include <atomic>
#include <list>
#include <memory>
#include <vector>

class DnsSdClient;

class BonjourMan : public CSubject {
public:
    enum Event : unsigned { kCameraFound = 0, kSearchFinished = 1 };
    static constexpr DWORD kQuietMs = 2000;

    // The process-wide instance, on the system's "dnssd.dll".
    static BonjourMan& GetInstance();

    // library: the DNS-SD client library, by name or path.
    explicit BonjourMan(const wchar_t* library = L"dnssd.dll");
    ~BonjourMan() override;

    // Starts a search unless one runs; always 1.
    int Start();
    // Ends the search and releases the DNS-SD references; waits for both workers while dispatching messages.
    void Stop();
    // Forgets the cameras found and starts a new search.
    void Restart();

    // An observer attached twice would hear of every camera twice: attaching again replaces the attachment.
    void Attach(IObserver* observer, const CString& name) override;

    // Signalled (auto-reset) when a search is over, or could not start browsing.
    HANDLE GetSearchFinishedEvent() const { return searchFinished_; }
    // Copies of the cameras listed so far.
    std::vector<CameraInfo> GetCameras();

    int BrowseThreadProc(void* param);
    int FinishWatchThreadProc(void* param);

private:
    bool OpenBrowse();
    void ReleaseConnection();
    void AddCamera(const CameraInfo& info);

    static void DNSSD_API OnBrowseReply(DNSServiceRef sdRef, DNSServiceFlags flags, uint32_t interfaceIndex,
                                        DNSServiceErrorType errorCode, const char* serviceName, const char* regtype,
                                        const char* replyDomain, void* context);
    static void DNSSD_API OnResolveReply(DNSServiceRef sdRef, DNSServiceFlags flags, uint32_t interfaceIndex,
                                         DNSServiceErrorType errorCode, const char* fullname, const char* hosttarget,
                                         uint16_t port, uint16_t txtLen, const unsigned char* txtRecord, void* context);

    // First in, last out: the library outlives the workers that call it.
    std::unique_ptr<DnsSdClient> dnssd_;

    // Closed by the destructor.
    HANDLE browseStop_;      // manual-reset
    HANDLE searchFinished_;  // auto-reset
    HANDLE watchStop_;       // auto-reset

    // Written by the browse worker, read by Stop only after the worker has ended.
    DNSServiceRef connection_ = nullptr;
    DNSServiceRef browseRef_ = nullptr;
    dnssd_sock_t socket_ = -1;
    WSAEVENT socketEvent_ = WSA_INVALID_EVENT;

    CSection camerasLock_;
    std::list<CountedPtr<CameraInfo>> cameras_;
    std::atomic<DWORD> lastReplyTick_{0};

    CThreadEx<BonjourMan> browseWorker_;
    CThreadEx<BonjourMan> watcher_;
};
