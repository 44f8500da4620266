// The main of the toolkit's test programs: COM on the test thread, and a
// watchdog that turns a hang (a window that never closes, a thread never
// joined) into a failure naming the test.
#include <gtest/gtest.h>
#include <objbase.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

namespace {

class Watchdog : public testing::EmptyTestEventListener {
public:
    explicit Watchdog(unsigned limitMs) : limitMs_(limitMs) {
        thread_ = std::thread([this] { Watch(); });
    }
    ~Watchdog() override {
        done_ = true;
        thread_.join();
    }
    void OnTestStart(const testing::TestInfo& info) override {
        name_ = std::string(info.test_suite_name()) + "." + info.name();
        started_ = GetTickCount64();
    }
    void OnTestEnd(const testing::TestInfo&) override { started_ = 0; }

private:
    void Watch() {
        while (!done_) {
            Sleep(100);
            ULONGLONG started = started_;
            if (started && GetTickCount64() - started > limitMs_) {
                fprintf(stderr, "\nwatchdog: %s hung for more than %u ms\n", name_.c_str(), limitMs_);
                fflush(stderr);
                TerminateProcess(GetCurrentProcess(), 3);
            }
        }
    }

    unsigned limitMs_;
    std::string name_;
    std::atomic<ULONGLONG> started_{0};
    std::atomic<bool> done_{false};
    std::thread thread_;
};

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    auto* watchdog = new Watchdog(120000);
    testing::UnitTest::GetInstance()->listeners().Append(watchdog);
    int result = RUN_ALL_TESTS();
    testing::UnitTest::GetInstance()->listeners().Release(watchdog);
    delete watchdog;
    CoUninitialize();
    return result;
}
