#pragma once
// Every command id of the main window, named once: its toolbar, its source bar, the camera list, the section
// headers and the items of its two popup menus. The caption buttons are the toolkit dialog's own
// (kMinimiseButtonId and the like), the quick toolbar's tools and toggles are the panel's (QuickToolbarId).
enum MainCommand : int {
    // The toolbar, left to right.
    kCameraMessageButton = 20000,
    kRawRecordButton = 20001,
    kAviRecordButton = 20002,
    kImageButton = 20003,
    kCsvButton = 20004,
    kRoiSetButton = 20005,
    kPaletteButton = 20006,
    kCorrectionButton = 20007,
    kAlarmButton = 20009,
    kChartPanelButton = 20010,
    kStatisticsPanelButton = 20011,
    kIsothermButton = 20012,
    kFilterButton = 20013,
    kEnvironmentButton = 20014,
    // The source bar.
    kOpenRecordingButton = 20015,
    kSearchAgainButton = 20016,
    kCameraList = 20017,
    kConnectButton = 20018,
    kDisconnectButton = 20019,
    // The right column's section headers: buttons that do nothing.
    kSectionHeader = 20035,
    kHistoryHeader = 20036,
    // The isotherm menu: a band of kind 0, 1 or 2, or every isotherm reset (the item's offset from the first is
    // the value the colour bar is handed).
    kIsothermMenuBand0 = 30010,
    kIsothermMenuBand1 = 30011,
    kIsothermMenuBand2 = 30012,
    kIsothermMenuReset = 30013,
    // The ROI-set menu.
    kRoiSetMenuSave = 30017,
    kRoiSetMenuLoadReplace = 30018,
    kRoiSetMenuLoadAdd = 30019,
};
