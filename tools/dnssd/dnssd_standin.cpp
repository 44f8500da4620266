// The project's stand-in for the DNS-SD client library, for Wine, which has none. On Windows the system's own
// dnssd.dll is used. A connection owns a real loopback socket pair: a "daemon" thread writes one byte to its end
// for every reply that falls due, and DNSServiceProcessResult reads one byte and delivers one reply on the
// caller's thread, as the system library does. What it announces comes from a scenario file (scenario.h), and
// every call is written to a log that tests read through StandIn_GetCallLog.
#include <winsock2.h>

#include <windows.h>

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/dnssd/dns_sd.h"
#include "dnssd/standin.h"
#include "loopback_pair.h"
#include "scenario.h"

using namespace dnssd_standin;

namespace {

enum class Kind { Connection, Browse, Resolve };

struct Ref;

// A reply on its way to the client: scheduled, then ready (its byte sent), then delivered.
struct Reply {
    // The GetTickCount64 value, in milliseconds, from which the daemon thread may announce the
    // reply.
    ULONGLONG due = 0;
    Ref* target = nullptr;
    bool isBrowse = true;
    // Delivery of a resolve reads this, which holds the index the client passed in; delivery of a
    // browse reads the one inside the browse reply.
    uint32_t interfaceIndex = 0;
    BrowseReply browse;
    ResolveReply resolve;
};

// What one open connection needs, guarded by the module's mutex. The scenario is its own copy,
// taken at creation, so a later StandIn_Load does not change a connection that is already open.
struct Connection {
    Scenario scenario;
    halvex::SocketOwner client;
    halvex::SocketOwner daemonEnd;
    std::thread daemon;
    // Set under the mutex when the connection is freed; DaemonLoop leaves at its next check.
    bool stopping = false;
    // Not sorted by due time, so the daemon thread looks through all of it on each pass.
    std::vector<Reply> scheduled;
    std::deque<Reply> ready;
    int sockFdCalls = 0;
    int processCalls = 0;
};

// What a DNSServiceRef handed to the client really points to. Which callback is set depends on the
// kind, and link is filled for connections alone.
struct Ref {
    int id = 0;
    Kind kind = Kind::Connection;
    Ref* connection = nullptr;  // the owning connection of a browse or resolve
    bool freed = false;
    DNSServiceBrowseReply browseCallback = nullptr;
    DNSServiceResolveReply resolveCallback = nullptr;
    void* context = nullptr;
    std::unique_ptr<Connection> link;  // a connection's own state
};

// State shared by all calls and daemon threads. The one mutex guards the log, the refs and the
// contents of every connection; the condition variable is shared too, so a notify wakes each
// daemon thread and each checks its own connection.
struct Module {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> log;
    // Refs are never deleted while the module is loaded, so a second free or a call on a freed ref is
    // recorded instead of touching freed memory.
    std::deque<std::unique_ptr<Ref>> refs;
    // Starts at 1 so that 0 in the log can stand for a handle that is not known.
    int nextId = 1;
    bool loaded = false;
    Scenario loadedScenario;
};

// Never destroyed: a client that exits without deallocating would otherwise join a daemon thread at unload.
Module& Self() {
    static Module* module = new Module;
    return *module;
}

// The result is cut at 1023 characters, the buffer less its terminator.
std::string Format(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return buffer;
}

const char* Text(const char* text) { return text ? text : "(null)"; }

// Compares addresses and does not dereference the handle, so null or a stray value simply finds
// nothing. Callers hold the mutex.
Ref* Find(Module& m, DNSServiceRef handle) {
    auto* wanted = reinterpret_cast<Ref*>(handle);
    for (const auto& ref : m.refs) {
        if (ref.get() == wanted) return wanted;
    }
    return nullptr;
}

// A freed ref still answers its own id, which lets the log name the ref that was misused.
int IdOf(Module& m, DNSServiceRef handle) {
    Ref* ref = Find(m, handle);
    return ref ? ref->id : 0;
}

Ref* NewRef(Module& m, Kind kind, Ref* connection) {
    auto ref = std::make_unique<Ref>();
    ref->id = m.nextId++;
    ref->kind = kind;
    ref->connection = connection;
    m.refs.push_back(std::move(ref));
    // The pointer stays valid while refs grows, because the deque holds owners and the Ref itself
    // does not move.
    return m.refs.back().get();
}

// A live connection, or null for anything else (unknown, freed, subordinate).
Ref* LiveConnection(Module& m, DNSServiceRef handle) {
    Ref* ref = Find(m, handle);
    return ref && ref->kind == Kind::Connection && !ref->freed ? ref : nullptr;
}

// The checks that browse and resolve share; connection is set when the answer is NoError.
DNSServiceErrorType CheckOperation(Module& m, DNSServiceRef* sdRef, DNSServiceFlags flags, bool argumentsGiven,
                                   Ref*& connection) {
    // On the way in *sdRef holds the shared connection, not an empty slot. A bad reference is
    // reported ahead of bad flags or missing arguments.
    connection = sdRef ? LiveConnection(m, *sdRef) : nullptr;
    if (!connection) return kDNSServiceErr_BadReference;
    // Only operations on a shared connection are served.
    if (!(flags & kDNSServiceFlagsShareConnection) || !argumentsGiven) return kDNSServiceErr_BadParam;
    return kDNSServiceErr_NoError;
}

// Leaves *sdRef alone, so after a refusal the client's variable still holds the connection.
DNSServiceErrorType Refuse(Module& m, const std::string& line, DNSServiceErrorType result) {
    m.log.push_back(line + Format("\tresult=%d", result));
    return result;
}

// Overwrites the connection handle in *sdRef with the new operation, so a client must pass in a
// copy of its connection handle.
DNSServiceErrorType Accept(Module& m, const std::string& line, DNSServiceRef* sdRef, Ref* operation) {
    *sdRef = reinterpret_cast<DNSServiceRef>(operation);
    m.log.push_back(line + Format("\tresult=0\tref=%d", operation->id));
    return kDNSServiceErr_NoError;
}

// Runs on the connection's own thread and holds the mutex except while it waits. Each pass moves
// the replies that are due from scheduled to ready, sends one byte for each and works out how long
// to sleep.
void DaemonLoop(Module& m, Connection& c) {
    std::unique_lock lock(m.mutex);
    while (!c.stopping) {
        const ULONGLONG now = GetTickCount64();
        ULONGLONG next = ~0ULL;
        for (auto it = c.scheduled.begin(); it != c.scheduled.end();) {
            if (it->due <= now) {
                // Queued before its byte is sent, and under the same lock, so a client woken by
                // the byte finds the reply in ready.
                c.ready.push_back(std::move(*it));
                it = c.scheduled.erase(it);
                const char byte = 1;
                ::send(c.daemonEnd.get(), &byte, 1, 0);
            } else {
                next = std::min(next, it->due);
                ++it;
            }
        }
        // The all-ones value means nothing is left to wait for, so only a notify ends the sleep.
        // Otherwise the thread sleeps until the earliest reply: with now = 1000 and next = 1250
        // that is 250 ms. An early wake-up does no harm, as the loop looks at the list again.
        if (next == ~0ULL) {
            m.changed.wait(lock);
        } else {
            m.changed.wait_for(lock, std::chrono::milliseconds(next - now));
        }
    }
}

// Called with the mutex held. The notify makes the daemon thread work out its sleep again, since
// the new reply may fall due before the one it is waiting for.
void Schedule(Module& m, Connection& c, Reply reply) {
    c.scheduled.push_back(std::move(reply));
    m.changed.notify_all();
}

// A scenario given to StandIn_Load wins over the environment variable, and with neither the
// scenario is empty. The problem text is set only when the answer is false.
bool ReadScenario(Module& m, Scenario& out, std::string& problem) {
    if (m.loaded) {
        out = m.loadedScenario;
        return true;
    }
    wchar_t path[MAX_PATH];
    DWORD length = GetEnvironmentVariableW(DNSSD_STANDIN_SCENARIO_ENV, path, MAX_PATH);
    // 0 means the variable is unset or empty; MAX_PATH or more means the path did not fit the
    // buffer. Both count as no scenario.
    if (length == 0 || length >= MAX_PATH) {
        out = Scenario{};  // nothing announced: a network without cameras
        return true;
    }
    int result = LoadScenarioFile(path, out);
    if (result == 0) return true;
    problem = result < 0 ? "unreadable" : Format("line %d", result);
    return false;
}

// Reads the one byte that announces a reply. The client may have made the socket non-blocking (event select),
// so an empty socket is waited on, as the system library's blocking read would.
int ReadAnnouncement(SOCKET socket) {
    for (;;) {
        char byte;
        int got = ::recv(socket, &byte, 1, 0);
        if (got == 1) return 1;
        if (got == 0) return 0;
        if (WSAGetLastError() != WSAEWOULDBLOCK) return -1;
        // With no timeout select blocks until there is something to read, then the loop tries recv
        // again. Winsock ignores the first argument.
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(socket, &readable);
        ::select(0, &readable, nullptr, nullptr, nullptr);
    }
}

}  // namespace

extern "C" {

// Everything that can fail comes before NewRef, so a refused call leaves neither a ref nor a
// thread behind and does not touch *sdRef. A successful one holds a Winsock reference until
// DNSServiceRefDeallocate releases it.
DNSServiceErrorType DNSSD_API DNSServiceCreateConnection(DNSServiceRef* sdRef) {
    Module& m = Self();
    std::lock_guard lock(m.mutex);
    if (!sdRef) {
        m.log.push_back("CreateConnection\tresult=-65540");
        return kDNSServiceErr_BadParam;
    }
    auto link = std::make_unique<Connection>();
    std::string problem;
    if (!ReadScenario(m, link->scenario, problem)) {
        m.log.push_back("CreateConnection\tresult=-65537\tscenario=" + problem);
        return kDNSServiceErr_Unknown;
    }
    // A scripted failure is answered before Winsock is started, so there is nothing to undo.
    if (link->scenario.createError) {
        m.log.push_back(Format("CreateConnection\tresult=%d", link->scenario.createError));
        return link->scenario.createError;
    }
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) {
        m.log.push_back("CreateConnection\tresult=-65563\twinsock");
        return kDNSServiceErr_ServiceNotRunning;
    }
    if (!MakeLoopbackPair(link->client, link->daemonEnd)) {
        // No ref exists yet whose deallocation would balance the WSAStartup above.
        WSACleanup();
        m.log.push_back("CreateConnection\tresult=-65563\tsockets");
        return kDNSServiceErr_ServiceNotRunning;
    }
    Ref* ref = NewRef(m, Kind::Connection, nullptr);
    // Taken before link is moved into the ref: the move changes the owner but not the address, so
    // the thread's pointer stays good. The thread then waits for the mutex until this call has
    // finished.
    Connection* c = link.get();
    ref->link = std::move(link);
    c->daemon = std::thread([&m, c] { DaemonLoop(m, *c); });
    *sdRef = reinterpret_cast<DNSServiceRef>(ref);
    m.log.push_back(Format("CreateConnection\tresult=0\tref=%d", ref->id));
    return kDNSServiceErr_NoError;
}

// Answers -1 for anything but a live connection. The scenario can also make it answer 0 or a
// handle that changes between calls.
dnssd_sock_t DNSSD_API DNSServiceRefSockFD(DNSServiceRef sdRef) {
    Module& m = Self();
    std::lock_guard lock(m.mutex);
    Ref* ref = LiveConnection(m, sdRef);
    int result = -1;
    if (ref) {
        Connection& c = *ref->link;
        ++c.sockFdCalls;
        if (c.scenario.sockFdZero) {
            result = 0;
        } else {
            result = static_cast<int>(c.client.get());
            // The call has already been counted: with a limit of 2, calls 1 and 2 give the real
            // handle and call 3 onwards a different number. A limit of 0 changes the first call
            // already, and a negative one switches this off.
            if (c.scenario.sockFdChangeAfter >= 0 && c.sockFdCalls > c.scenario.sockFdChangeAfter) {
                result += 0x10000;
            }
        }
    }
    m.log.push_back(Format("SockFD\tref=%d\tresult=%d", IdOf(m, sdRef), result));
    return result;
}

// Works in steps: check the connection under the lock, wait for a byte without it, take one reply
// under the lock, then run the callback without it. It blocks until the daemon thread announces
// something, so clients normally call it once the socket is readable.
DNSServiceErrorType DNSSD_API DNSServiceProcessResult(DNSServiceRef sdRef) {
    Module& m = Self();
    SOCKET socket = INVALID_SOCKET;
    uint32_t delay = 0;
    int id = 0;
    {
        std::lock_guard lock(m.mutex);
        id = IdOf(m, sdRef);
        Ref* ref = LiveConnection(m, sdRef);
        if (!ref) {
            m.log.push_back(Format("Process\tref=%d\tresult=%d", id, kDNSServiceErr_BadReference));
            return kDNSServiceErr_BadReference;
        }
        Connection& c = *ref->link;
        ++c.processCalls;
        // With a limit of 2 the first two calls go through and the third fails, as do those after
        // it. The byte stays in the socket, which therefore remains readable.
        if (c.scenario.processErrorAfter >= 0 && c.processCalls > c.scenario.processErrorAfter) {
            m.log.push_back(Format("Process\tref=%d\tresult=%d", id, c.scenario.processError));
            return c.scenario.processError;
        }
        // Copied out so that nothing in the Connection is read while the lock is released.
        socket = c.client.get();
        delay = c.scenario.processDelayMs;
    }
    // Sleeping outside the lock lets the daemon thread and calls from other threads carry on.
    if (delay) Sleep(delay);
    // A client that deallocates the connection on another thread meanwhile closes this socket under the read,
    // which then fails: the system library is no safer.
    if (ReadAnnouncement(socket) != 1) {
        std::lock_guard lock(m.mutex);
        m.log.push_back(Format("Process\tref=%d\tresult=%d\tclosed", id, kDNSServiceErr_ServiceNotRunning));
        return kDNSServiceErr_ServiceNotRunning;
    }

    Reply reply;
    bool haveReply = false;
    {
        std::lock_guard lock(m.mutex);
        // Looked up again because the connection may have been freed while the lock was released.
        Ref* ref = LiveConnection(m, sdRef);
        // Freeing an operation removes its replies but not the bytes already sent. If A and B are
        // both announced and A is then freed, the first byte delivers B and the second finds the
        // queue empty, which is logged as nothing and answered with NoError.
        if (ref && !ref->link->ready.empty()) {
            reply = std::move(ref->link->ready.front());
            ref->link->ready.pop_front();
            haveReply = true;
        }
        if (haveReply) {
            // Logged before the callback runs, so calls made from inside the callback appear after
            // this reply in the log.
            const Ref& target = *reply.target;
            const DWORD thread = GetCurrentThreadId();
            const ULONGLONG tick = GetTickCount64();
            if (reply.isBrowse) {
                const BrowseReply& b = reply.browse;
                m.log.push_back(
                    Format("BrowseReply\tref=%d\tflags=0x%x\tif=%u\terror=%d\tname=%s\ttick=%llu\tthread=%lu",
                           target.id, b.flags, b.interfaceIndex, b.error, b.instance.c_str(), tick, thread));
            } else {
                const ResolveReply& r = reply.resolve;
                m.log.push_back(Format(
                    "ResolveReply\tref=%d\tif=%u\terror=%d\tname=%s\tfullname=%s\ttick=%llu\tthread=%lu", target.id,
                    reply.interfaceIndex, r.error, r.instance.c_str(), r.fullname.c_str(), tick, thread));
            }
        }
        m.log.push_back(Format("Process\tref=%d\tresult=0%s", id, haveReply ? "" : "\tnothing"));
    }
    if (!haveReply) return kDNSServiceErr_NoError;

    // Called without the lock: the callback starts resolves and deallocates refs.
    auto handle = reinterpret_cast<DNSServiceRef>(reply.target);
    if (reply.isBrowse) {
        // The strings belong to the local reply, so the pointers are good only until the callback
        // returns.
        const BrowseReply& b = reply.browse;
        reply.target->browseCallback(handle, b.flags, b.interfaceIndex, b.error, b.instance.c_str(), "_kez-cam._tcp.",
                                     "local.", reply.target->context);
    } else {
        const ResolveReply& r = reply.resolve;
        // The callback takes the port in network byte order: 80 is 0x0050 and arrives as 0x5000 on
        // a little-endian machine. The TXT length fits 16 bits because the scenario parser refuses
        // more than 65535 bytes.
        const uint16_t port = htons(r.port);
        reply.target->resolveCallback(handle, 0, reply.interfaceIndex, r.error, r.fullname.c_str(), r.host.c_str(),
                                      port, static_cast<uint16_t>(r.txt.size()), r.txt.empty() ? nullptr : r.txt.data(),
                                      reply.target->context);
    }
    return kDNSServiceErr_NoError;
}

// Frees an operation by dropping its pending replies, or a connection by stopping its thread and
// closing its sockets. The Ref stays in the list, marked as freed.
void DNSSD_API DNSServiceRefDeallocate(DNSServiceRef sdRef) {
    Module& m = Self();
    std::unique_lock lock(m.mutex);
    Ref* ref = Find(m, sdRef);
    if (!ref) {
        m.log.push_back(sdRef ? "Deallocate\tref=unknown" : "Deallocate\tref=0");
        return;
    }
    m.log.push_back(Format("Deallocate\tref=%d%s", ref->id, ref->freed ? "\tdouble-free" : ""));
    // A second free is only logged. Going on would call WSACleanup once too often for a
    // connection.
    if (ref->freed) return;
    ref->freed = true;
    if (ref->kind != Kind::Connection) {
        // The owning connection is still live here: freeing it would have marked this operation as
        // freed, and the call would have ended above.
        Connection& c = *ref->connection->link;
        auto aimedAtRef = [ref](const Reply& r) { return r.target == ref; };
        std::erase_if(c.scheduled, aimedAtRef);
        std::erase_if(c.ready, aimedAtRef);
        return;
    }
    // Freeing a connection frees every operation on it.
    for (const auto& other : m.refs) {
        // From here on, freeing one of these operations separately is logged as a double free.
        if (other->connection == ref) other->freed = true;
    }
    Connection& c = *ref->link;
    c.stopping = true;
    m.changed.notify_all();
    // The lock must be released before the join, because the daemon thread needs the mutex to wake
    // up and see stopping. Other calls already refuse the connection, as freed is set.
    std::thread daemon = std::move(c.daemon);
    lock.unlock();
    if (daemon.joinable()) daemon.join();
    lock.lock();
    // Closed after the join, so the daemon thread cannot send on a closed socket.
    c.client.reset();
    c.daemonEnd.reset();
    c.scheduled.clear();
    c.ready.clear();
    // Balances the WSAStartup made when the connection was created.
    WSACleanup();
}

DNSServiceErrorType DNSSD_API DNSServiceBrowse(DNSServiceRef* sdRef, DNSServiceFlags flags, uint32_t interfaceIndex,
                                               const char* regtype, const char* domain, DNSServiceBrowseReply callBack,
                                               void* context) {
    Module& m = Self();
    std::lock_guard lock(m.mutex);
    const int in = sdRef ? IdOf(m, *sdRef) : 0;
    // Built before the checks, so refused calls are logged with their arguments too.
    std::string line = Format("Browse\tconn=%d\tflags=0x%x\tif=%u\ttype=%s\tdomain=%s", in, flags, interfaceIndex,
                              Text(regtype), Text(domain));
    Ref* connection = nullptr;
    DNSServiceErrorType result = CheckOperation(m, sdRef, flags, callBack && regtype, connection);
    // A scripted error applies only to a call that is otherwise valid.
    if (result == kDNSServiceErr_NoError) result = connection->link->scenario.browseError;
    if (result != kDNSServiceErr_NoError) return Refuse(m, line, result);
    Ref* ref = NewRef(m, Kind::Browse, connection);
    ref->browseCallback = callBack;
    ref->context = context;
    Connection& c = *connection->link;
    // Each delay counts from the reply before it: delays of 100, 50 and 200 ms fall due 100, 150
    // and 350 ms after the call.
    ULONGLONG due = GetTickCount64();
    for (const BrowseReply& b : c.scenario.browse) {
        due += b.afterMs;
        Reply reply;
        reply.due = due;
        reply.target = ref;
        reply.interfaceIndex = b.interfaceIndex;
        reply.browse = b;
        Schedule(m, c, std::move(reply));
    }
    // The lock is held until the return, so no reply can be taken for delivery before *sdRef is
    // set and the call is logged.
    return Accept(m, line, sdRef, ref);
}

// Schedules at most one reply, whose delay counts from this call.
DNSServiceErrorType DNSSD_API DNSServiceResolve(DNSServiceRef* sdRef, DNSServiceFlags flags, uint32_t interfaceIndex,
                                                const char* name, const char* regtype, const char* domain,
                                                DNSServiceResolveReply callBack, void* context) {
    Module& m = Self();
    std::lock_guard lock(m.mutex);
    const int in = sdRef ? IdOf(m, *sdRef) : 0;
    std::string line = Format("Resolve\tconn=%d\tflags=0x%x\tif=%u\tname=%s\ttype=%s\tdomain=%s", in, flags,
                              interfaceIndex, Text(name), Text(regtype), Text(domain));
    Ref* connection = nullptr;
    DNSServiceErrorType result = CheckOperation(m, sdRef, flags, callBack && name && regtype, connection);
    if (result == kDNSServiceErr_NoError) {
        for (const ResolveError& e : connection->link->scenario.resolveErrors) {
            // The loop runs to the end, so the last entry for an instance decides. A null name was
            // already refused by CheckOperation and never reaches this comparison.
            if (e.instance == name) result = e.error;
        }
    }
    if (result != kDNSServiceErr_NoError) return Refuse(m, line, result);
    Ref* ref = NewRef(m, Kind::Resolve, connection);
    ref->resolveCallback = callBack;
    ref->context = context;
    Connection& c = *connection->link;
    // An instance the scenario does not resolve gets no reply, like a camera that went quiet.
    for (const ResolveReply& r : c.scenario.resolves) {
        // Names must match exactly, and the first matching entry is the one served.
        if (r.instance != name) continue;
        Reply reply;
        reply.due = GetTickCount64() + r.afterMs;
        reply.target = ref;
        reply.isBrowse = false;
        // The client gets back the interface it asked about; the scenario has no say in it.
        reply.interfaceIndex = interfaceIndex;
        reply.resolve = r;
        Schedule(m, c, std::move(reply));
        break;
    }
    return Accept(m, line, sdRef, ref);
}

int __stdcall StandIn_Load(const char* scenarioPath) {
    Module& m = Self();
    std::lock_guard lock(m.mutex);
    if (!scenarioPath) {
        m.loaded = false;
        m.loadedScenario = Scenario{};
        return 0;
    }
    wchar_t path[MAX_PATH];
    // A path that cannot be converted or does not fit gives -1, the same answer as a file that
    // cannot be opened.
    if (!MultiByteToWideChar(CP_ACP, 0, scenarioPath, -1, path, MAX_PATH)) return -1;
    Scenario scenario;
    int result = LoadScenarioFile(path, scenario);
    // After a failed load the scenario loaded earlier stays in force.
    if (result == 0) {
        m.loaded = true;
        m.loadedScenario = std::move(scenario);
    }
    return result;
}

// Called with a null buffer it only measures. A log of the lines ab and c makes 5 characters with
// their newlines, so the answer is 6; an empty log answers 1. A buffer that is too small is left
// untouched, and as the log can grow between two calls, the second answer needs checking too.
int __stdcall StandIn_GetCallLog(char* buffer, int size) {
    Module& m = Self();
    std::lock_guard lock(m.mutex);
    std::string text;
    for (const std::string& line : m.log) text += line + "\n";
    const int needed = static_cast<int>(text.size()) + 1;
    if (buffer && size >= needed) std::memcpy(buffer, text.c_str(), needed);
    return needed;
}

// Refs and their numbering go on, so ids in the new log do not start again at 1.
void __stdcall StandIn_ClearCallLog() {
    Module& m = Self();
    std::lock_guard lock(m.mutex);
    m.log.clear();
}

}  // extern "C"
