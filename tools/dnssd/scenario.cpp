/*
 * Turns the text of a scenario file into a Scenario. LoadScenarioFile reads the whole file and
 * passes it to ParseScenario, which goes line by line: Tokenise splits the line into words, then
 * ParseLine looks at the verb and fills the matching field or list. The result is built in a local
 * Scenario and replaces the caller's only when every line was understood; otherwise the number of
 * the first bad line is returned.
 */
#include "scenario.h"

#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace dnssd_standin {
namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Splits one line into tokens; false on an unterminated quote or a bad escape.
bool Tokenise(const std::string& line, std::vector<std::string>& tokens) {
    size_t i = 0;
    const size_t n = line.size();
    while (i < n) {
        while (i < n && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        // A # starts a comment only where a token would begin; inside a#b it is an ordinary
        // character.
        if (i >= n || line[i] == '#') break;
        std::string token;
        // Quotes let a token contain spaces or be empty.
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < n) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c != '\\') {
                    token += c;
                    continue;
                }
                if (i >= n) return false;
                char e = line[i++];
                if (e == '"' || e == '\\') {
                    token += e;
                } else if (e == 'x' && i + 2 <= n && HexDigit(line[i]) >= 0 && HexDigit(line[i + 1]) >= 0) {
                    // \x41 gives 4 * 16 + 1 = 65, the letter A. Exactly two digits are taken, so
                    // \x412 is A followed by 2.
                    token += char(HexDigit(line[i]) * 16 + HexDigit(line[i + 1]));
                    i += 2;
                } else {
                    return false;
                }
            }
            if (!closed) return false;
        } else {
            while (i < n && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') token += line[i++];
        }
        tokens.push_back(std::move(token));
    }
    return true;
}

// Base 0 accepts 0x10 as 16 and 010 as 8. errno is cleared first because strtoll sets it on
// overflow but does not reset it, and the test of *end refuses trailing text such as 12ms.
bool ToNumber(const std::string& text, long long low, long long high, long long& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text.c_str(), &end, 0);
    return errno == 0 && *end == '\0' && value >= low && value <= high;
}

template <class T>
bool Number(const std::string& text, long long low, long long high, T& out) {
    long long value = 0;
    if (!ToNumber(text, low, high, value)) return false;
    // The cast loses nothing as long as the caller's bounds fit T. On failure out keeps its value.
    out = T(value);
    return true;
}

bool Error(const std::string& text, int32_t& out) { return Number(text, INT32_MIN, INT32_MAX, out); }

// A token in angle brackets is raw hex and is added as it stands, so <0361> adds the bytes 03 61.
// Other tokens become a TXT string with a length byte in front: a=1 adds 3 and then its three
// characters. That one byte is why 255 is the limit.
bool AppendTxt(const std::string& token, std::vector<unsigned char>& txt) {
    if (token.size() >= 2 && token.front() == '<' && token.back() == '>') {
        const size_t digits = token.size() - 2;
        if (digits % 2) return false;
        for (size_t i = 1; i + 1 < token.size(); i += 2) {
            int hi = HexDigit(token[i]), lo = HexDigit(token[i + 1]);
            if (hi < 0 || lo < 0) return false;
            txt.push_back(static_cast<unsigned char>(hi * 16 + lo));
        }
        return true;
    }
    if (token.size() > 255) return false;
    txt.push_back(static_cast<unsigned char>(token.size()));
    txt.insert(txt.end(), token.begin(), token.end());
    return true;
}

// Needs at least one token, which ParseScenario ensures by skipping empty lines.
bool ParseLine(const std::vector<std::string>& t, Scenario& s) {
    const std::string& verb = t[0];
    const size_t n = t.size();
    if (verb == "browse" && (n == 5 || n == 6)) {
        BrowseReply r;
        r.instance = t[4];
        // The push is the last operand of the && chain, so it happens only when each number was in
        // range.
        return Number(t[1], 0, 600000, r.afterMs) && Number(t[2], 0, UINT32_MAX, r.flags) &&
               Number(t[3], 0, UINT32_MAX, r.interfaceIndex) && (n == 5 || Error(t[5], r.error)) &&
               (s.browse.push_back(r), true);
    }
    if (verb == "resolve" && n >= 7) {
        ResolveReply r;
        r.instance = t[1];
        r.fullname = t[4];
        r.host = t[5];
        if (!Number(t[2], 0, 600000, r.afterMs) || !Error(t[3], r.error) || !Number(t[6], 0, 65535, r.port))
            return false;
        for (size_t i = 7; i < n; ++i) {
            if (!AppendTxt(t[i], r.txt)) return false;
        }
        // The length is handed to the resolve callback as a 16-bit number.
        if (r.txt.size() > 65535) return false;
        s.resolves.push_back(std::move(r));
        return true;
    }
    if (verb == "resolve-error" && n == 3) {
        ResolveError e;
        e.instance = t[1];
        return Error(t[2], e.error) && (s.resolveErrors.push_back(e), true);
    }
    if (verb == "create-error" && n == 2) return Error(t[1], s.createError);
    if (verb == "browse-error" && n == 2) return Error(t[1], s.browseError);
    // The assignment is also the result, true.
    if (verb == "sockfd" && n == 2 && t[1] == "zero") return s.sockFdZero = true;
    if (verb == "sockfd" && n == 3 && t[1] == "change-after") return Number(t[2], 0, INT32_MAX, s.sockFdChangeAfter);
    if (verb == "process-error-after" && n == 3)
        return Number(t[1], 0, INT32_MAX, s.processErrorAfter) && Error(t[2], s.processError);
    if (verb == "process-delay" && n == 2) return Number(t[1], 0, 600000, s.processDelayMs);
    return false;
}

}  // namespace

int ParseScenario(const std::string& text, Scenario& out) {
    Scenario s;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Blank and comment lines count as well, so the number matches what an editor shows.
        ++number;
        std::vector<std::string> tokens;
        if (!Tokenise(line, tokens)) return number;
        if (tokens.empty()) continue;
        if (!ParseLine(tokens, s)) return number;
    }
    out = std::move(s);
    return 0;
}

int LoadScenarioFile(const std::wstring& path, Scenario& out) {
    std::ifstream file(path.c_str(), std::ios::binary);
    if (!file) return -1;
    std::ostringstream text;
    text << file.rdbuf();
    return ParseScenario(text.str(), out);
}

}  // namespace dnssd_standin
