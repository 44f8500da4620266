#pragma once
// Rows that tie a key of the settings file to a field of a record and to the
// text the file stores it as. The readers and the writers walk the same rows,
// so each key and its format are written down once (settings_sections.h).
#include "app/records/camera_records.h"
#include "mfc/cstring.h"
#include "mfc/ole_datetime.h"

#include <json/json.h>

#include <atomic>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <variant>

namespace settings_fields {

// Every value is a JSON string.
enum class Format {
    Int,        // "%d"
    Float1,     // "%.1f"
    Float2,     // "%.2f"
    Percent,    // an opacity 0..1 as "%d" of its hundredfold, rounded to the nearest
    Text,       // the text in the ANSI code page
    Date,       // "%Y,%m,%d,%H,%M,%S"; a date that is not valid as kInvalidDateText
    TimeOfDay,  // written as Date; only the hour, minute and second are read back
    Rect,       // "left,top,right,bottom"
};

inline constexpr wchar_t kInvalidDateText[] = L"Invalid DateTime";

// An integer read outside the range counts as absent: such values index
// arrays elsewhere.
struct Range {
    int minimum = INT_MIN;
    int maximum = INT_MAX;
};

template <class T, bool Const>
using Pointer = std::conditional_t<Const, const T*, T*>;
template <bool Const>
using FieldPointer =
    std::variant<Pointer<int32_t, Const>, Pointer<uint32_t, Const>, Pointer<std::atomic<int>, Const>,
                 Pointer<float, Const>, Pointer<CString, Const>, Pointer<COleDateTime, Const>, Pointer<ROIRect, Const>>;
using FieldPtr = FieldPointer<false>;
using ConstFieldPtr = FieldPointer<true>;

template <class M>
struct MemberTraits;
template <class C, class T>
struct MemberTraits<T C::*> {
    using Class = C;
};

// A field reached through one or more data members: at<&A::b, &B::c> is a.b.c.
template <auto First, auto... Rest>
struct Member {
    using Record = typename MemberTraits<decltype(First)>::Class;
    using Type = std::remove_cvref_t<decltype(((std::declval<Record&>().*First).*....*Rest))>;
    static FieldPtr Get(Record& r) { return &((r.*First).*....*Rest); }
    static ConstFieldPtr View(const Record& r) { return &((r.*First).*....*Rest); }
};
template <auto... Path>
inline constexpr Member<Path...> at{};

template <class T>
constexpr bool FormatFits(Format format) {
    if constexpr (std::is_same_v<T, float>)
        return format == Format::Float1 || format == Format::Float2 || format == Format::Percent;
    else if constexpr (std::is_same_v<T, CString>)
        return format == Format::Text;
    else if constexpr (std::is_same_v<T, COleDateTime>)
        return format == Format::Date || format == Format::TimeOfDay;
    else if constexpr (std::is_same_v<T, ROIRect>)
        return format == Format::Rect;
    else
        return format == Format::Int;
}

template <class Record>
struct Field {
    using Condition = bool (*)(const Record&);

    // when: the key is written and read only while it holds. readWhen: the key
    // is always written but read only while it holds (judged on the record as
    // the rows before have set it).
    template <auto... Path>
    constexpr Field(const char* key, Member<Path...>, Format format, Range range = {}, Condition when = nullptr,
                    Condition readWhen = nullptr)
        : key(key),
          get(&Member<Path...>::Get),
          view(&Member<Path...>::View),
          format(format),
          range(range),
          when(when),
          readWhen(readWhen) {
        static_assert(std::is_same_v<typename Member<Path...>::Record, Record>, "the field is not of this record");
        // Tables are constant: a format that does not fit its field stops the build.
        if (!FormatFits<typename Member<Path...>::Type>(format)) throw "the format does not fit the field";
    }

    const char* key;
    FieldPtr (*get)(Record&);
    ConstFieldPtr (*view)(const Record&);
    Format format;
    Range range;
    Condition when;
    Condition readWhen;
};

// A present key of the right JSON type sets its field; anything else leaves it.
void ReadValue(const Json::Value& object, const char* key, Format format, Range range, FieldPtr field);
void WriteValue(Json::Value& object, const char* key, Format format, ConstFieldPtr field);

template <class Record, size_t N>
void ReadFields(const Json::Value& object, const Field<Record> (&fields)[N], Record& record) {
    for (const Field<Record>& f : fields) {
        if ((f.when && !f.when(record)) || (f.readWhen && !f.readWhen(record))) continue;
        ReadValue(object, f.key, f.format, f.range, f.get(record));
    }
}

template <class Record, size_t N>
void WriteFields(Json::Value& object, const Field<Record> (&fields)[N], const Record& record) {
    for (const Field<Record>& f : fields) {
        if (f.when && !f.when(record)) continue;
        WriteValue(object, f.key, f.format, f.view(record));
    }
}

// Opacity 0..1 as the stored percentage, rounded to the nearest.
int AlphaPercent(float alpha);
// The text split at "," and read with _wtoi into values[0..count); missing
// parts read as 0. Returns the number of parts.
int SplitInts(const CString& text, int* values, int count);

}  // namespace settings_fields
