#pragma once
// The modal dialogs the main window opens, each run to its end. Kept apart from the main window, whose ROI
// manager and the dialogs each bring rules of their own.
class CWnd;
class ThermalCamera;
class CameraAlarms;
struct IsothermRecord;
struct CameraROISlot;

// The toolbar's palette, correction, alarm, filter and environment buttons (MainCommand); any other id opens
// nothing.
void RunSettingsDialog(int buttonId, ThermalCamera& camera, CameraAlarms* alarms, CWnd* parent);
void RunIsothermDialog(ThermalCamera& camera, IsothermRecord& isotherm, CWnd* parent);
void RunROIPropertiesDialog(ThermalCamera& camera, CameraROISlot& slot, CWnd* parent);
