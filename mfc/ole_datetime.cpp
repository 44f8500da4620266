/*
 * Holds a date as a double of days from 1899-12-30, with the time of day as the fraction, and
 * converts it to and from calendar fields. SetDateTime checks and encodes the fields; Split
 * decodes them, rounded to a whole second, for the getters, GetAsSystemTime and Format. Before the
 * base date the fraction points away from zero while time runs forward, so arithmetic and
 * comparison use a linear scale and sums are encoded back. A status goes with the value: Split
 * refuses an invalid date, and arithmetic on an invalid operand gives an invalid result.
 */
#include "mfc/ole_datetime.h"

#include <cmath>
#include <ctime>
#include <string>

namespace {

constexpr long long kSecondsPerDay = 86400;
constexpr double kHalfSecond = 0.5 / 86400.0;
// Days from 1970-01-01 to the base date 1899-12-30.
constexpr long long kUnixEpochDay = 25569;

// Days since 1970-01-01 of a proleptic Gregorian date.
long long DaysFromCivil(long long y, int m, int d) {
    // Years are counted from March, which puts the leap day last: January and February belong to
    // the year before. 1970-01-01 becomes year 1969, so era 4, yoe 369, doy 306 and doe 135080; 4
    // * 146097 + 135080 - 719468 is 0.
    y -= m <= 2;
    long long era = (y >= 0 ? y : y - 399) / 400;
    long long yoe = y - era * 400;
    long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil, on the same years from March: mp 0 is March and mp 10 is January,
// whose year goes up by one at the end.
void CivilFromDays(long long z, int& y, int& m, int& d) {
    z += 719468;
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    long long doe = z - era * 146097;
    // Taking the leap days out of doe leaves years of 365 days; the last day of an era, 146096,
    // gives 145999 / 365 = 399 and not 400.
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

const double kMinDate = static_cast<double>(DaysFromCivil(100, 1, 1) + kUnixEpochDay);
const double kMaxDate = static_cast<double>(DaysFromCivil(9999, 12, 31) + kUnixEpochDay) + 1.0;

const wchar_t* const kDayNames[] = {L"Sunday",   L"Monday", L"Tuesday", L"Wednesday",
                                    L"Thursday", L"Friday", L"Saturday"};
const wchar_t* const kMonthNames[] = {L"January", L"February", L"March",     L"April",   L"May",      L"June",
                                      L"July",    L"August",   L"September", L"October", L"November", L"December"};

}  // namespace

COleDateTimeSpan::COleDateTimeSpan(long long days, int hours, int minutes, int seconds)
    : span_(static_cast<double>(days) + (hours * 3600.0 + minutes * 60.0 + seconds) / kSecondsPerDay) {}

long long COleDateTimeSpan::GetDays() const {
    // Half a second away from zero is added before the cut, so a span stored as 2.9999999 counts
    // as 3 days and not 2.
    return static_cast<long long>(span_ + (span_ < 0 ? -kHalfSecond : kHalfSecond));
}

long long COleDateTimeSpan::RoundedSeconds() const { return std::llround(span_ * kSecondsPerDay); }

double COleDateTimeSpan::GetTotalHours() const {
    return static_cast<double>(static_cast<long long>((span_ + (span_ < 0 ? -kHalfSecond : kHalfSecond)) * 24));
}

double COleDateTimeSpan::GetTotalMinutes() const {
    return static_cast<double>(static_cast<long long>((span_ + (span_ < 0 ? -kHalfSecond : kHalfSecond)) * 1440));
}

double COleDateTimeSpan::GetTotalSeconds() const { return static_cast<double>(RoundedSeconds()); }

// Remainders after whole days, with the sign of the span: -1.25 days is -108000 seconds and gives
// -6 hours beside a GetDays of -1.
int COleDateTimeSpan::GetHours() const { return static_cast<int>(RoundedSeconds() / 3600 % 24); }
int COleDateTimeSpan::GetMinutes() const { return static_cast<int>(RoundedSeconds() / 60 % 60); }
int COleDateTimeSpan::GetSeconds() const { return static_cast<int>(RoundedSeconds() % 60); }

COleDateTime::COleDateTime(__time64_t time) {
    struct tm local {};
    if (_localtime64_s(&local, &time) != 0) {
        status_ = invalid;
        return;
    }
    SetDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

COleDateTime::COleDateTime(const SYSTEMTIME& t) {
    SetDateTime(t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
}

COleDateTime::COleDateTime(int year, int month, int day, int hour, int minute, int second) {
    SetDateTime(year, month, day, hour, minute, second);
}

COleDateTime COleDateTime::GetCurrentTime() { return COleDateTime(_time64(nullptr)); }

int COleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second) {
    // The month is tested before DaysInMonth, which uses it as an array index.
    bool ok = year >= 100 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month) &&
              hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
    if (!ok) {
        // 0.0 is itself a real date, the base date, so only the status tells a refused date apart.
        date_ = 0.0;
        status_ = invalid;
        return 1;
    }
    long long dayNumber = DaysFromCivil(year, month, day) + kUnixEpochDay;
    double fraction = (hour * 3600.0 + minute * 60.0 + second) / kSecondsPerDay;
    // Before the base date the time still counts forward: -1.25 is 1899-12-29 06:00.
    date_ = dayNumber >= 0 ? static_cast<double>(dayNumber) + fraction : static_cast<double>(dayNumber) - fraction;
    status_ = valid;
    return 0;
}

bool COleDateTime::Split(Parts& p) const {
    // Times on the first day lie below kMinDate, as their fraction is subtracted, hence the extra
    // day. The negated comparisons also refuse NaN.
    if (status_ != valid || !(date_ > kMinDate - 1.0 - 1e-9) || !(date_ < kMaxDate)) return false;
    double whole = std::trunc(date_);
    long long day = static_cast<long long>(whole);
    long long seconds = std::llround(std::fabs(date_ - whole) * kSecondsPerDay);
    // Rounding can reach midnight: 1.999999 is day 1 with 86400 seconds, which becomes day 2 at
    // 00:00:00.
    if (seconds >= kSecondsPerDay) {
        seconds -= kSecondsPerDay;
        ++day;
    }
    CivilFromDays(day - kUnixEpochDay, p.year, p.month, p.day);
    p.hour = static_cast<int>(seconds / 3600);
    p.minute = static_cast<int>(seconds / 60 % 60);
    p.second = static_cast<int>(seconds % 60);
    p.dayOfWeek = static_cast<int>(((day + 6) % 7 + 7) % 7);  // 0 = Sunday; the base date was a Saturday
    p.dayOfYear = static_cast<int>(DaysFromCivil(p.year, p.month, p.day) - DaysFromCivil(p.year, 1, 1) + 1);
    return true;
}

// Each getter decodes the date afresh and gives -1 when Split refuses it.
#define PART_GETTER(Name, field)        \
    int COleDateTime::Name() const {    \
        Parts p;                        \
        return Split(p) ? p.field : -1; \
    }
PART_GETTER(GetYear, year)
PART_GETTER(GetMonth, month)
PART_GETTER(GetDay, day)
PART_GETTER(GetHour, hour)
PART_GETTER(GetMinute, minute)
PART_GETTER(GetSecond, second)
PART_GETTER(GetDayOfYear, dayOfYear)
#undef PART_GETTER

int COleDateTime::GetDayOfWeek() const {
    Parts p;
    // Counts from 1 for Sunday to 7 for Saturday, unlike GetAsSystemTime and %w, which start at 0.
    return Split(p) ? p.dayOfWeek + 1 : -1;
}

bool COleDateTime::GetAsSystemTime(SYSTEMTIME& t) const {
    Parts p;
    if (!Split(p)) return false;
    t = SYSTEMTIME{static_cast<WORD>(p.year),      static_cast<WORD>(p.month),
                   static_cast<WORD>(p.dayOfWeek), static_cast<WORD>(p.day),
                   static_cast<WORD>(p.hour),      static_cast<WORD>(p.minute),
                   static_cast<WORD>(p.second),    0};
    return true;
}

CString COleDateTime::Format(const wchar_t* pattern) const {
    Parts p;
    if (!pattern || !Split(p)) return CString();
    std::wstring out;
    auto number = [&out](int value, int width, bool pad) {
        std::wstring digits = std::to_wstring(value);
        if (pad && static_cast<int>(digits.size()) < width) out.append(width - digits.size(), L'0');
        out += digits;
    };
    for (const wchar_t* c = pattern; *c; ++c) {
        if (*c != L'%' || !c[1]) {
            out += *c;
            continue;
        }
        ++c;
        bool pad = true;
        // The # flag drops the leading zeros: in March %m gives 03 and %#m gives 3.
        if (*c == L'#' && c[1]) {
            pad = false;
            ++c;
        }
        switch (*c) {
            case L'Y': number(p.year, 4, pad); break;
            case L'y': number(p.year % 100, 2, pad); break;
            case L'm': number(p.month, 2, pad); break;
            case L'd': number(p.day, 2, pad); break;
            case L'H': number(p.hour, 2, pad); break;
            // Hours 0 and 12 both show as 12; 13 shows as 01.
            case L'I': number(p.hour % 12 == 0 ? 12 : p.hour % 12, 2, pad); break;
            case L'M': number(p.minute, 2, pad); break;
            case L'S': number(p.second, 2, pad); break;
            case L'j': number(p.dayOfYear, 3, pad); break;
            case L'w': number(p.dayOfWeek, 1, pad); break;
            case L'p': out += p.hour < 12 ? L"AM" : L"PM"; break;
            case L'a': out.append(kDayNames[p.dayOfWeek], 3); break;
            case L'A': out += kDayNames[p.dayOfWeek]; break;
            case L'b': out.append(kMonthNames[p.month - 1], 3); break;
            case L'B': out += kMonthNames[p.month - 1]; break;
            case L'%': out += L'%'; break;
            default:
                out += L'%';
                out += *c;
                break;
        }
    }
    return CString(out);
}

COleDateTimeSpan COleDateTime::operator-(const COleDateTime& other) const {
    // Dates before the base keep their time as a positive fraction, so take
    // both to a linear scale first.
    auto linear = [](double d) {
        double whole = std::trunc(d);
        return whole + std::fabs(d - whole);
    };
    // Noon on the base date, 0.5, minus -1.25 is 0.5 - (-0.75) = 1.25 days, or 30 hours.
    COleDateTimeSpan span(linear(date_) - linear(other.date_));
    if (status_ != valid || other.status_ != valid) span.SetStatus(COleDateTimeSpan::invalid);
    return span;
}

COleDateTime COleDateTime::operator+(const COleDateTimeSpan& span) const {
    double whole = std::trunc(date_);
    double linear = whole + std::fabs(date_ - whole) + static_cast<double>(span);
    // Floor, unlike trunc, keeps the fraction positive before it is encoded. For -1.25 plus half a
    // day, linear is -0.25, day -1 and fraction 0.75, stored as -1.75, which is 1899-12-29 18:00.
    double day = std::floor(linear);
    double fraction = linear - day;
    COleDateTime result(day >= 0 ? day + fraction : day - fraction);
    if (status_ != valid || span.GetStatus() != COleDateTimeSpan::valid) result.status_ = invalid;
    return result;
}

COleDateTime COleDateTime::operator-(const COleDateTimeSpan& span) const {
    return *this + COleDateTimeSpan(-static_cast<double>(span));
}

// Stored values cannot be compared directly: -1.25 is less than -1.0 yet six hours later. The
// subtraction puts both on the linear scale.
bool COleDateTime::operator<(const COleDateTime& o) const { return static_cast<double>(*this - o) < 0.0; }
