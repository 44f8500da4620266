#pragma once
// What showing a history row's file asks of the shell. Pure but for one look at the file system.
#include "mfc/cstring.h"

#include <functional>

// The shell launch: the program ("explorer") with its parameters. Tests give one that records.
using ShellLauncher = std::function<void(const CString& program, const CString& parameters)>;
// ShellExecuteW "open", shown normally.
ShellLauncher SystemShellLauncher();

// The parameters that show the row's file: "/select, " and the quoted path of an existing file, else
// "/open, " and the quoted folder that held it. Empty for an empty path. The path is quoted so that a comma
// in it does not end the argument.
CString ExplorerParameters(const CString& path);
// A file that exists and is not a folder.
bool IsExistingFile(const CString& path);
