#pragma once
// The settings store and environment the dialogs write, and their door into the bound camera's member.
#include <functional>

class DataLoader;
class EnvironmentMan;
namespace Json {
class Value;
}

// The settings store and environment the dialogs write; the process-wide ones
// unless a host (a test) names others. Null restores the process-wide ones.
void SetDialogStores(DataLoader* settings, EnvironmentMan* environment);
DataLoader& DialogSettings();
EnvironmentMan& DialogEnvironment();

// Runs write on the bound camera's member of the dialogs' settings store
// (DataLoader::EditCamera); nothing when no camera is bound.
void WriteCameraSection(const std::function<void(Json::Value& camera)>& write);
