/*
 * Gives the settings code typed access to a JSON document whose values are all strings in the
 * thread's ANSI code page. Reads go through FindMember and ReadText, report absence with false or
 * null and never add a key; writes go through WriteText and create what they need. ToFileText and
 * ParseText convert between the document and the bytes of the file.
 */
#include "app/foundation/settings_json.h"

#include "app/foundation/debug_trace.h"
#include "mfc/conversion.h"

#include <memory>

namespace settings_json {

// Must use the same code page as FromAnsi, or text outside ASCII would change on each load and
// save.
std::string ToAnsi(const CString& text) { return WideToMultiByte(text, CP_THREAD_ACP); }

CString FromAnsi(const std::string& bytes) { return MultiByteToWide(bytes, CP_THREAD_ACP); }

namespace {
const Json::Value* FindMember(const Json::Value& parent, const std::string& key) {
    // find raises an error on a value such as a string or an array, so a parent of the wrong type
    // counts as having no members.
    if (!parent.isObject()) return nullptr;
    return parent.find(key.data(), key.data() + key.size());
}
}  // namespace

// The pointer refers into parent and holds only as long as that member is neither removed nor
// replaced.
const Json::Value* FindObject(const Json::Value& parent, const std::string& key) {
    const Json::Value* member = FindMember(parent, key);
    return member && member->isObject() ? member : nullptr;
}

bool HasMember(const Json::Value& parent, const std::string& key) { return FindMember(parent, key) != nullptr; }

bool ReadText(const Json::Value& parent, const std::string& key, CString& out) {
    const Json::Value* member = FindMember(parent, key);
    // A bare number such as 5 is refused like a missing key; only "5" in quotes is read. out keeps
    // its value in both cases.
    if (!member || !member->isString()) return false;
    out = FromAnsi(member->asString());
    return true;
}

bool ReadInt(const Json::Value& parent, const std::string& key, int& out) {
    CString text;
    if (!ReadText(parent, key, text)) return false;
    // Text without a leading number gives 0 and still returns true, so callers cannot tell it from
    // "0".
    out = _wtoi(text);
    return true;
}

bool ReadFloat(const Json::Value& parent, const std::string& key, float& out) {
    CString text;
    if (!ReadText(parent, key, text)) return false;
    out = static_cast<float>(_wtof(text));
    return true;
}

// Anything that is not an object, parent included, is replaced by an empty one and its old value
// is lost. The reference returned points into parent, so writing through it changes the document.
Json::Value& EnsureObject(Json::Value& parent, const std::string& key) {
    if (!parent.isObject()) parent = Json::Value(Json::objectValue);
    Json::Value& member = parent[key];
    if (!member.isObject()) member = Json::Value(Json::objectValue);
    return member;
}

void WriteText(Json::Value& parent, const std::string& key, const CString& text) {
    if (!parent.isObject()) parent = Json::Value(Json::objectValue);
    parent[key] = ToAnsi(text);
}

void WriteInt(Json::Value& parent, const std::string& key, int value) {
    WriteText(parent, key, FormatString(L"%d", value));
}

void WriteFloat(Json::Value& parent, const std::string& key, float value, int decimals) {
    // Any decimals other than 1 means two: 1.5 is stored as "1.50".
    WriteText(parent, key, FormatString(decimals == 1 ? L"%.1f" : L"%.2f", static_cast<double>(value)));
}

void RemoveMember(Json::Value& parent, const std::string& key) {
    if (parent.isObject()) parent.removeMember(key);
}

std::string ToFileText(const Json::Value& document) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "\t";
    // ANSI bytes stay as they are instead of being read as broken UTF-8.
    builder["emitUTF8"] = true;
    std::string styled = Json::writeString(builder, document);
    styled += "\n\n";
    std::string text;
    text.reserve(styled.size() + styled.size() / 16);
    for (char c : styled) {
        // Only line breaks of the layout are met here, since the writer escapes those inside
        // strings. An empty object comes out as "{}" followed by two CR LF pairs.
        if (c == '\n') text += '\r';
        text += c;
    }
    return text;
}

bool ParseText(const std::string& text, Json::Value& document, std::string& errors) {
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    // The reader reports ordinary syntax errors through its result but throws on some input, such
    // as nesting that is too deep; both reach the caller as false with a text in errors.
    try {
        return reader->parse(text.data(), text.data() + text.size(), &document, &errors);
    } catch (const std::exception& e) {
        errors = e.what();
        return false;
    }
}

}  // namespace settings_json
