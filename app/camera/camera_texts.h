#pragma once
// The texts of the camera SDK's statuses and of the engine's result codes, as every failure line of the
// camera writes them.
#include <cstdint>

// "" for success (1) and for the camera's NAK (-100).
const wchar_t* SdkStatusText(int status);
const wchar_t* EngineErrorName(int32_t code);

// The log names of a platform type and a device type of a compute device ("" for unknown values).
const wchar_t* PlatformTypeName(int32_t type);
const wchar_t* DeviceTypeName(int32_t type);
