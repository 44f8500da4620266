#pragma once
// Guarded access to the settings document. Every leaf is a string in the
// thread's ANSI code page; a value of the wrong JSON type counts as absent,
// and a container of the wrong type is replaced by an object before a write.
#include "mfc/cstring.h"

#include <json/json.h>

#include <string>

namespace settings_json {

std::string ToAnsi(const CString& text);
CString FromAnsi(const std::string& bytes);

// The member when parent is an object holding an object under key, else null.
const Json::Value* FindObject(const Json::Value& parent, const std::string& key);
bool HasMember(const Json::Value& parent, const std::string& key);

bool ReadText(const Json::Value& parent, const std::string& key, CString& out);
bool ReadInt(const Json::Value& parent, const std::string& key, int& out);
bool ReadFloat(const Json::Value& parent, const std::string& key, float& out);

// parent (made an object when it is not) / key, made an object when it is not.
Json::Value& EnsureObject(Json::Value& parent, const std::string& key);
void WriteText(Json::Value& parent, const std::string& key, const CString& text);
void WriteInt(Json::Value& parent, const std::string& key, int value);
// "%.1f" or "%.2f".
void WriteFloat(Json::Value& parent, const std::string& key, float value, int decimals);
void RemoveMember(Json::Value& parent, const std::string& key);

// Tab-indented text, bytes >= 0x80 unescaped, CR LF line ends, followed by one
// more line end.
std::string ToFileText(const Json::Value& document);
bool ParseText(const std::string& text, Json::Value& document, std::string& errors);

}  // namespace settings_json
