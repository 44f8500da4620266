/*
 * Converts single settings between their JSON text and the typed field a row points to. ReadValue
 * and WriteValue switch on the row's format, take the matching pointer out of the variant and
 * leave the JSON access to settings_json. The format and the pointer type have to agree, or
 * std::get throws; the Field constructor checks this for table rows, so a direct caller must see
 * to it alone. A new format needs a case in both functions and a rule in FormatFits.
 */
#include "app/foundation/settings_fields.h"

#include "app/foundation/debug_trace.h"
#include "app/foundation/my_helper.h"
#include "app/foundation/settings_json.h"
#include "app/foundation/string_list_ex.h"

#include <cmath>

using namespace settings_json;

namespace settings_fields {

namespace {

// Stores into whichever integer type the variant holds; for the other pointer types it does
// nothing. A negative value put into a uint32_t field wraps, and GetInt casts it back to the same
// int.
void SetInt(FieldPtr field, int value) {
    std::visit(
        [value](auto* f) {
            using T = std::remove_pointer_t<decltype(f)>;
            if constexpr (std::is_same_v<T, std::atomic<int>>)
                f->store(value);
            else if constexpr (std::is_integral_v<T>)
                *f = static_cast<T>(value);
        },
        field);
}

int GetInt(ConstFieldPtr field) {
    return std::visit(
        [](const auto* f) -> int {
            using T = std::remove_cv_t<std::remove_pointer_t<decltype(f)>>;
            if constexpr (std::is_same_v<T, std::atomic<int>>)
                return f->load();
            else if constexpr (std::is_integral_v<T>)
                return static_cast<int>(*f);
            else
                return 0;
        },
        field);
}

}  // namespace

// Truncated with a small allowance, so that a stored value read back (value / 100) is stored again unchanged.
int AlphaPercent(float alpha) { return static_cast<int>(std::floor(static_cast<double>(alpha) * 100.0 + 1e-3)); }

// Fills all of values even when the text is short: "10,20,30" with a count of 4 gives 10, 20, 30,
// 0 and returns 3. Parts beyond count are not stored but still counted in the result.
int SplitInts(const CString& text, int* values, int count) {
    CStringListEx parts;
    MyHelper::Split(text, L",", parts);
    for (int i = 0; i < count; ++i) values[i] = _wtoi(CStringListEx::GetAtIndex(parts, i));
    return parts.GetCount();
}

void ReadValue(const Json::Value& object, const char* key, Format format, Range range, FieldPtr field) {
    switch (format) {
        case Format::Int: {
            int value;
            // With a range of 0 to 3, a stored "7" leaves the field as it was. Text that is no
            // number reads as 0, so it is accepted wherever the range includes 0.
            if (ReadInt(object, key, value) && value >= range.minimum && value <= range.maximum) SetInt(field, value);
            return;
        }
        // The two differ only in the decimals written; reading takes whatever precision the text
        // has.
        case Format::Float1:
        case Format::Float2: {
            float value;
            if (ReadFloat(object, key, value)) *std::get<float*>(field) = value;
            return;
        }
        case Format::Percent: {
            int value;
            if (ReadInt(object, key, value)) *std::get<float*>(field) = static_cast<float>(value) / 100.0f;
            return;
        }
        case Format::Text: ReadText(object, key, *std::get<CString*>(field)); return;
        case Format::Date:
        case Format::TimeOfDay: {
            CString text;
            if (!ReadText(object, key, text)) return;
            int v[6];
            // v has no initial values; SplitInts sets all six, with zeros for the missing parts.
            SplitInts(text, v, 6);
            COleDateTime& date = *std::get<COleDateTime*>(field);
            // 30 December 1899 is day zero of OLE dates, so a time of day is stored as a bare
            // fraction of a day. "2024,03,05,08,30,00" becomes 08:30:00 on that day, and times
            // from different dates compare equal.
            if (format == Format::Date)
                date.SetDateTime(v[0], v[1], v[2], v[3], v[4], v[5]);
            else
                date.SetDateTime(1899, 12, 30, v[3], v[4], v[5]);
            return;
        }
        case Format::Rect: {
            CString text;
            if (!ReadText(object, key, text)) return;
            int v[4];
            // The order left, top, right, bottom must match the one WriteValue formats.
            SplitInts(text, v, 4);
            *std::get<ROIRect*>(field) = ROIRect{v[0], v[1], v[2], v[3]};
            return;
        }
    }
}

void WriteValue(Json::Value& object, const char* key, Format format, ConstFieldPtr field) {
    switch (format) {
        case Format::Int: WriteInt(object, key, GetInt(field)); return;
        case Format::Float1:
        case Format::Float2:
            WriteFloat(object, key, *std::get<const float*>(field), format == Format::Float1 ? 1 : 2);
            return;
        // The float nearest 0.29 times 100 is slightly under 29; the allowance in AlphaPercent
        // lifts it over, so "29" is written again and not "28".
        case Format::Percent: WriteInt(object, key, AlphaPercent(*std::get<const float*>(field))); return;
        case Format::Text: WriteText(object, key, *std::get<const CString*>(field)); return;
        case Format::Date:
        case Format::TimeOfDay: {
            const COleDateTime& date = *std::get<const COleDateTime*>(field);
            // Other readers of the file know this text; an empty one they would take for a date.
            if (date.GetStatus() != COleDateTime::valid)
                WriteText(object, key, kInvalidDateText);
            else
                WriteText(object, key, date.Format(L"%Y,%m,%d,%H,%M,%S"));
            return;
        }
        case Format::Rect: {
            const ROIRect& r = *std::get<const ROIRect*>(field);
            WriteText(object, key, FormatString(L"%d,%d,%d,%d", r.left, r.top, r.right, r.bottom));
            return;
        }
    }
}

}  // namespace settings_fields
