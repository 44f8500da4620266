// The few declarations of the DNS-SD client interface that Halvex uses, written for this project from the
// interface's documented function names and behaviour. A program built against it can load the system's own
// DNS-SD library on Windows, or the project's stand-in under Wine, which has none.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define DNSSD_API __stdcall

typedef struct _DNSServiceRef_t* DNSServiceRef;
typedef uint32_t DNSServiceFlags;
typedef int32_t DNSServiceErrorType;
// The interface answers the socket as an int; a Winsock SOCKET value fits in it.
typedef int dnssd_sock_t;

enum {
    kDNSServiceFlagsMoreComing = 0x1,
    kDNSServiceFlagsAdd = 0x2,
    // Browse and resolve operations that run on a connection made by DNSServiceCreateConnection.
    kDNSServiceFlagsShareConnection = 0x4000
};

enum {
    kDNSServiceErr_NoError = 0,
    kDNSServiceErr_Unknown = -65537,
    kDNSServiceErr_NoSuchName = -65538,
    kDNSServiceErr_NoMemory = -65539,
    kDNSServiceErr_BadParam = -65540,
    kDNSServiceErr_BadReference = -65541,
    kDNSServiceErr_ServiceNotRunning = -65563
};

typedef void(DNSSD_API* DNSServiceBrowseReply)(DNSServiceRef sdRef, DNSServiceFlags flags, uint32_t interfaceIndex,
                                               DNSServiceErrorType errorCode, const char* serviceName,
                                               const char* regtype, const char* replyDomain, void* context);

// port is in network byte order; txtRecord is a sequence of length-prefixed entries.
typedef void(DNSSD_API* DNSServiceResolveReply)(DNSServiceRef sdRef, DNSServiceFlags flags, uint32_t interfaceIndex,
                                                DNSServiceErrorType errorCode, const char* fullname,
                                                const char* hosttarget, uint16_t port, uint16_t txtLen,
                                                const unsigned char* txtRecord, void* context);

DNSServiceErrorType DNSSD_API DNSServiceCreateConnection(DNSServiceRef* sdRef);
dnssd_sock_t DNSSD_API DNSServiceRefSockFD(DNSServiceRef sdRef);
DNSServiceErrorType DNSSD_API DNSServiceProcessResult(DNSServiceRef sdRef);
void DNSSD_API DNSServiceRefDeallocate(DNSServiceRef sdRef);
DNSServiceErrorType DNSSD_API DNSServiceBrowse(DNSServiceRef* sdRef, DNSServiceFlags flags, uint32_t interfaceIndex,
                                               const char* regtype, const char* domain, DNSServiceBrowseReply callBack,
                                               void* context);
DNSServiceErrorType DNSSD_API DNSServiceResolve(DNSServiceRef* sdRef, DNSServiceFlags flags, uint32_t interfaceIndex,
                                                const char* name, const char* regtype, const char* domain,
                                                DNSServiceResolveReply callBack, void* context);

#ifdef __cplusplus
}
#endif
