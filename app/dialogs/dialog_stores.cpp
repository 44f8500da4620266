/*
 * Picks the stores the dialogs work on: the ones named by SetDialogStores, else the shared
 * instances, decided afresh at each call. The named stores are not owned and must outlive their
 * use here.
 */
#include "app/dialogs/dialog_stores.h"

#include "app/foundation/data_loader.h"
#include "app/foundation/environment.h"

namespace {

DataLoader* g_settings = nullptr;
EnvironmentMan* g_environment = nullptr;

}  // namespace

void SetDialogStores(DataLoader* settings, EnvironmentMan* environment) {
    g_settings = settings;
    g_environment = environment;
}

DataLoader& DialogSettings() { return g_settings ? *g_settings : DataLoader::GetInstance(); }
EnvironmentMan& DialogEnvironment() { return g_environment ? *g_environment : EnvironmentMan::GetInstance(); }

void WriteCameraSection(const std::function<void(Json::Value& camera)>& write) { DialogSettings().EditCamera(write); }
