/*
 * Builds each dialog on the stack and runs it with DoModal, which returns only once the dialog has
 * closed, so the camera and parent must stay valid until then. The result is ignored: callers
 * cannot tell a cancelled dialog from a confirmed one.
 */
#include "app/shell/settings_dialogs.h"

// Before windows.h: the camera header needs the socket API.
#include <winsock2.h>

#include "app/camera/thermal_camera.h"
#include "app/dialogs/alarm_config_dlg.h"
#include "app/dialogs/environment_dlg.h"
#include "app/dialogs/iso_properties_dlg.h"
#include "app/dialogs/roi_properties_dlg.h"
#include "app/dialogs/select_palette_dlg.h"
#include "app/dialogs/temp_corr_dlg.h"
#include "app/dialogs/temp_filter_dlg.h"
#include "app/shell/main_commands.h"

void RunSettingsDialog(int buttonId, ThermalCamera& camera, CameraAlarms* alarms, CWnd* parent) {
    switch (buttonId) {
        case kPaletteButton: {
            SelectPaletteDlg dlg(&camera, parent);
            // Set before DoModal, which blocks until the dialog is gone.
            dlg.captionHeight = 40;
            dlg.DoModal();
            break;
        }
        case kCorrectionButton: {
            TempCorrDlg dlg(&camera, parent);
            dlg.captionHeight = 40;
            dlg.DoModal();
            break;
        }
        case kAlarmButton: {
            AlarmDialogServices services;
            services.alarms = alarms;
            AlarmConfigDlg dlg(&camera, parent, services);
            dlg.captionHeight = 40;
            dlg.DoModal();
            break;
        }
        case kFilterButton: {
            TempFilterDlg dlg(&camera, parent);
            dlg.DoModal();
            break;
        }
        case kEnvironmentButton: {
            // Takes only the parent: unlike the other cases, this dialog is not given the camera.
            EnvironmentDlg dlg(parent);
            dlg.DoModal();
            break;
        }
        default: break;
    }
}

void RunIsothermDialog(ThermalCamera& camera, int isotherm, CWnd* parent) {
    ISOPropertiesDlg dlg(&camera, isotherm, parent);
    dlg.DoModal();
}

// Slot 0, the whole image, can be edited here too, although a ROI-set file never holds it.
void RunROIPropertiesDialog(ThermalCamera& camera, int slot, CWnd* parent) {
    ROIPropertiesDlg dlg(&camera, slot, parent);
    dlg.DoModal();
}
