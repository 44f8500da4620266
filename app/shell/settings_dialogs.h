#pragma once
// The modal dialogs the main window opens, each run to its end. Kept apart from the main window, whose ROI
// manager and the dialogs each bring rules of their own.
class CWnd;
class ThermalCamera;
class CameraAlarms;

// The toolbar's palette, correction, alarm, filter and environment buttons (MainCommand); any other id opens
// nothing.
void RunSettingsDialog(int buttonId, ThermalCamera& camera, CameraAlarms* alarms, CWnd* parent);
// isotherm 0..3, slot 0..19: the camera's isotherm and ROI slot the dialog edits.
void RunIsothermDialog(ThermalCamera& camera, int isotherm, CWnd* parent);
void RunROIPropertiesDialog(ThermalCamera& camera, int slot, CWnd* parent);
