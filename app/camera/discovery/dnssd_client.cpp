/*
 * Looks up six DNS-SD functions in a library loaded at run time and forwards calls to them. The
 * constructor does all the binding, and afterwards the six pointers are either all set or all
 * null. Each method therefore tests just its own pointer and gives a fixed answer when it is null.
 */
#include "app/camera/discovery/dnssd_client.h"

#include "app/foundation/debug_trace.h"

namespace {

// Proc is deduced from the member passed in, so the pointer takes the prototype declared in the
// DNS-SD header. A missing export leaves proc null.
template <class Proc>
bool Bind(HMODULE module, const char* name, Proc& proc) {
    proc = reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    if (!proc) DebugTrace(L">> [E] < Bonjour > DNS-SD function %hs not found.", name);
    return proc != nullptr;
}

}  // namespace

DnsSdClient::DnsSdClient(const wchar_t* library) : module_(LoadLibraryW(library)) {
    if (!module_) {
        DebugTrace(L">> [E] < Bonjour > %s not loaded (%lu).", library, GetLastError());
        return;
    }
    HMODULE m = module_.get();
    // All or nothing: a library without one of the functions is treated as no library at all.
    bool complete = Bind(m, "DNSServiceCreateConnection", createConnection_);
    // The &= evaluates its right side even after a failure, so every missing function is traced,
    // not just the first.
    complete &= Bind(m, "DNSServiceRefSockFD", refSockFD_);
    complete &= Bind(m, "DNSServiceProcessResult", processResult_);
    complete &= Bind(m, "DNSServiceRefDeallocate", refDeallocate_);
    complete &= Bind(m, "DNSServiceBrowse", browse_);
    complete &= Bind(m, "DNSServiceResolve", resolve_);
    // IsLoaded tests createConnection_ alone, so a partly bound set must not survive the
    // constructor.
    if (!complete) {
        createConnection_ = nullptr;
        refSockFD_ = nullptr;
        processResult_ = nullptr;
        refDeallocate_ = nullptr;
        browse_ = nullptr;
        resolve_ = nullptr;
    }
}

DNSServiceErrorType DnsSdClient::CreateConnection(DNSServiceRef* sdRef) const {
    return createConnection_ ? createConnection_(sdRef) : kDNSServiceErr_ServiceNotRunning;
}

// Where dnssd_sock_t is the Windows SOCKET, -1 converts to INVALID_SOCKET.
dnssd_sock_t DnsSdClient::RefSockFD(DNSServiceRef sdRef) const { return refSockFD_ ? refSockFD_(sdRef) : -1; }

DNSServiceErrorType DnsSdClient::ProcessResult(DNSServiceRef sdRef) const {
    return processResult_ ? processResult_(sdRef) : kDNSServiceErr_ServiceNotRunning;
}

// Without the library CreateConnection hands out no reference, so there is nothing to release.
void DnsSdClient::RefDeallocate(DNSServiceRef sdRef) const {
    if (refDeallocate_) refDeallocate_(sdRef);
}

DNSServiceErrorType DnsSdClient::Browse(DNSServiceRef* sdRef, DNSServiceFlags flags, uint32_t interfaceIndex,
                                        const char* regtype, const char* domain, DNSServiceBrowseReply callBack,
                                        void* context) const {
    return browse_ ? browse_(sdRef, flags, interfaceIndex, regtype, domain, callBack, context)
                   : kDNSServiceErr_ServiceNotRunning;
}

DNSServiceErrorType DnsSdClient::Resolve(DNSServiceRef* sdRef, DNSServiceFlags flags, uint32_t interfaceIndex,
                                         const char* name, const char* regtype, const char* domain,
                                         DNSServiceResolveReply callBack, void* context) const {
    return resolve_ ? resolve_(sdRef, flags, interfaceIndex, name, regtype, domain, callBack, context)
                    : kDNSServiceErr_ServiceNotRunning;
}
