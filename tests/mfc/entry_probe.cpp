// A program on the CWinApp entry point: writes "init", "exit" and, from a
// function-local static's destructor, "static" to the file named on its
// command line.
#include "mfc/win_app.h"

#include <cstdio>
#include <string>

namespace {

std::wstring& OutputPath() {
    static std::wstring path;
    return path;
}

void Append(const char* line) {
    if (FILE* f = _wfopen(OutputPath().c_str(), L"ab")) {
        fputs(line, f);
        fclose(f);
    }
}

struct StaticProbe {
    ~StaticProbe() { Append("static\n"); }
};

class ProbeApp : public CWinApp {
public:
    BOOL InitInstance() override {
        std::wstring line = m_lpCmdLine;
        if (line.size() >= 2 && line.front() == L'"') line = line.substr(1, line.size() - 2);
        OutputPath() = line;
        static StaticProbe probe;
        Append("init\n");
        return FALSE;
    }
    int ExitInstance() override {
        Append("exit\n");
        return 5;
    }
};

ProbeApp theApp;

}  // namespace
