// What the stand-in's "daemon" announces: a text file, one directive a line, '#' starts a comment. A token is a
// run of non-blank characters, or a double-quoted string in which \" \\ and \xHH are escapes.
//
//   browse <after-ms> <flags> <ifIndex> <instance> [<error>]
//       one browse reply, <after-ms> after the previous one (the first: after DNSServiceBrowse)
//   resolve <instance> <after-ms> <error> <fullname> <host> <port> [<txt>...]
//       the reply to a resolve of <instance>, <after-ms> after DNSServiceResolve; each <txt> token is one entry
//       (its length byte is added), or raw record bytes written as hex in angle brackets: <05616263>
//   resolve-error <instance> <error>       DNSServiceResolve of <instance> fails
//   create-error <error>                   DNSServiceCreateConnection fails
//   browse-error <error>                   DNSServiceBrowse fails
//   sockfd zero                            DNSServiceRefSockFD answers 0
//   sockfd change-after <n>                from call n + 1 on it answers another socket
//   process-error-after <n> <error>        from call n + 1 on DNSServiceProcessResult fails
//   process-delay <ms>                     DNSServiceProcessResult sleeps first
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dnssd_standin {

struct BrowseReply {
    uint32_t afterMs = 0;
    uint32_t flags = 0;
    uint32_t interfaceIndex = 0;
    std::string instance;
    int32_t error = 0;
};

struct ResolveReply {
    std::string instance;
    uint32_t afterMs = 0;
    int32_t error = 0;
    std::string fullname;
    std::string host;
    uint16_t port = 0;  // host order
    std::vector<unsigned char> txt;
};

struct ResolveError {
    std::string instance;
    int32_t error = 0;
};

struct Scenario {
    std::vector<BrowseReply> browse;
    std::vector<ResolveReply> resolves;
    std::vector<ResolveError> resolveErrors;
    int32_t createError = 0;
    int32_t browseError = 0;
    bool sockFdZero = false;
    int sockFdChangeAfter = -1;  // -1: never
    int processErrorAfter = -1;  // -1: never
    int32_t processError = 0;
    uint32_t processDelayMs = 0;
};

// Parses the scenario text. Answers 0, or the 1-based number of the first line it does not understand.
int ParseScenario(const std::string& text, Scenario& out);
// Reads and parses a file: 0, -1 when it cannot be read, or the number of the first bad line.
int LoadScenarioFile(const std::wstring& path, Scenario& out);

}  // namespace dnssd_standin
