#pragma once
// Automation dates: days since 1899-12-30 as a double (the fraction is the
// time of day; before the base date the fraction still counts forward from
// midnight) plus a status. Years 100 to 9999.
#include "mfc/cstring.h"

#include <cstdint>

class COleDateTimeSpan {
public:
    enum DateTimeSpanStatus { valid = 0, invalid = 1, null = 2 };

    COleDateTimeSpan() = default;
    explicit COleDateTimeSpan(double days) : span_(days) {}
    COleDateTimeSpan(long long days, int hours, int minutes, int seconds);

    DateTimeSpanStatus GetStatus() const { return status_; }
    void SetStatus(DateTimeSpanStatus status) { status_ = status; }

    // Whole days, the span taken to the nearest second first (half a second
    // away from zero), truncated toward zero.
    long long GetDays() const;
    double GetTotalDays() const { return static_cast<double>(GetDays()); }
    double GetTotalHours() const;
    double GetTotalMinutes() const;
    double GetTotalSeconds() const;
    int GetHours() const;
    int GetMinutes() const;
    int GetSeconds() const;

    operator double() const { return span_; }

private:
    long long RoundedSeconds() const;

    double span_ = 0.0;
    DateTimeSpanStatus status_ = valid;
};

class COleDateTime {
public:
    enum DateTimeStatus { valid = 0, invalid = 1, null = 2 };

    COleDateTime() = default;
    explicit COleDateTime(double date) : date_(date) {}
    explicit COleDateTime(__time64_t time);
    COleDateTime(const SYSTEMTIME& time);
    COleDateTime(int year, int month, int day, int hour, int minute, int second);

    static COleDateTime GetCurrentTime();

    // Both return 0 on success, 1 when the values make no date (status invalid).
    int SetDateTime(int year, int month, int day, int hour, int minute, int second);
    int SetDate(int year, int month, int day) { return SetDateTime(year, month, day, 0, 0, 0); }
    // The time of day on 1899-12-30.
    int SetTime(int hour, int minute, int second) { return SetDateTime(1899, 12, 30, hour, minute, second); }

    DateTimeStatus GetStatus() const { return status_; }
    void SetStatus(DateTimeStatus status) { status_ = status; }

    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    // 1 = Sunday .. 7 = Saturday.
    int GetDayOfWeek() const;
    int GetDayOfYear() const;
    bool GetAsSystemTime(SYSTEMTIME& time) const;

    // strftime codes: %Y %y %m %d %H %I %M %S %p %j %a %A %b %B %w %%, and the
    // '#' flag that drops leading zeros. An invalid date formats as "".
    CString Format(const wchar_t* pattern) const;

    operator double() const { return date_; }

    COleDateTimeSpan operator-(const COleDateTime& other) const;
    COleDateTime operator+(const COleDateTimeSpan& span) const;
    COleDateTime operator-(const COleDateTimeSpan& span) const;
    bool operator==(const COleDateTime& o) const { return status_ == o.status_ && date_ == o.date_; }
    bool operator!=(const COleDateTime& o) const { return !(*this == o); }
    bool operator<(const COleDateTime& o) const;
    bool operator>(const COleDateTime& o) const { return o < *this; }
    bool operator<=(const COleDateTime& o) const { return !(o < *this); }
    bool operator>=(const COleDateTime& o) const { return !(*this < o); }

private:
    struct Parts {
        int year, month, day, hour, minute, second, dayOfWeek, dayOfYear;
    };
    bool Split(Parts& parts) const;

    double date_ = 0.0;
    DateTimeStatus status_ = valid;
};

// Records of other parts embed both as 16 bytes: the double and the status.
static_assert(sizeof(COleDateTime) == 16);
static_assert(sizeof(COleDateTimeSpan) == 16);
