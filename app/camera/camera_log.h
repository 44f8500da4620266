#pragma once
// Lines of the camera for the application log.
#include "app/foundation/logger.h"

template <class... Args>
void CameraLog(const wchar_t* format, const Args&... args) {
    Logger::GetInstance().WriteFormat(format, args...);
}
