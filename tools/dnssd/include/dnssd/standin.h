// Control exports of the project's DNS-SD stand-in (never of a system library): tests load a scenario and read
// back the calls the stand-in saw. Programs find them with GetProcAddress and must cope with their absence.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Names the scenario file that a connection serves when no scenario was loaded through StandIn_Load. It is read
// again at every DNSServiceCreateConnection, so a new search sees an edited file.
#define DNSSD_STANDIN_SCENARIO_ENV L"HALVEX_DNSSD_SCENARIO"

// Loads the scenario for every later connection of this module (null: back to the environment variable).
// 0 when it was read, -1 when the file cannot be opened, else the number of the first line it does not understand.
typedef int(__stdcall* StandInLoadProc)(const char* scenarioPath);
// Copies the call log (lines separated by '\n', fields by '\t') with a terminating zero when size allows, and
// answers the size the whole log needs, terminator included.
typedef int(__stdcall* StandInGetCallLogProc)(char* buffer, int size);
typedef void(__stdcall* StandInClearCallLogProc)(void);

#ifdef __cplusplus
}
#endif
