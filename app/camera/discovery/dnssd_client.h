#pragma once
// The DNS-SD client library, loaded at run time: Windows ships it with the DNS-SD service rather than with the
// system, so the application starts without it. When the library or any of its six functions is missing, every
// call answers kDNSServiceErr_ServiceNotRunning (-65563) and the search ends with no camera.
#include "common/owned.h"
#include "platform/dnssd/dns_sd.h"

class DnsSdClient {
public:
    // library: a file name found the usual way ("dnssd.dll") or a path.
    explicit DnsSdClient(const wchar_t* library);
    DnsSdClient(const DnsSdClient&) = delete;
    DnsSdClient& operator=(const DnsSdClient&) = delete;

    bool IsLoaded() const { return createConnection_ != nullptr; }

    DNSServiceErrorType CreateConnection(DNSServiceRef* sdRef) const;
    dnssd_sock_t RefSockFD(DNSServiceRef sdRef) const;
    DNSServiceErrorType ProcessResult(DNSServiceRef sdRef) const;
    void RefDeallocate(DNSServiceRef sdRef) const;
    DNSServiceErrorType Browse(DNSServiceRef* sdRef, DNSServiceFlags flags, uint32_t interfaceIndex,
                               const char* regtype, const char* domain, DNSServiceBrowseReply callBack,
                               void* context) const;
    DNSServiceErrorType Resolve(DNSServiceRef* sdRef, DNSServiceFlags flags, uint32_t interfaceIndex, const char* name,
                                const char* regtype, const char* domain, DNSServiceResolveReply callBack,
                                void* context) const;

private:
    halvex::ModuleOwner module_;
    decltype(&DNSServiceCreateConnection) createConnection_ = nullptr;
    decltype(&DNSServiceRefSockFD) refSockFD_ = nullptr;
    decltype(&DNSServiceProcessResult) processResult_ = nullptr;
    decltype(&DNSServiceRefDeallocate) refDeallocate_ = nullptr;
    decltype(&DNSServiceBrowse) browse_ = nullptr;
    decltype(&DNSServiceResolve) resolve_ = nullptr;
};
