// What the start-up asks of the system before the kit starts: the executable's folder, private
// folders for the player's files, and the environment.
#pragma once
#include <string>

// The folder the running executable lies in, absolute, with no trailing separator; "" when the
// system cannot tell.
std::string ExecutableFolder();

// Makes the folder and every missing folder above it, each new one readable by its owner only
// (0700); folders that exist are left as they are. "" on success, else a one-line reason.
std::string MakePrivateFolders(const std::string& folder);

// Sets an environment variable for the rest of this process.
void SetEnvironmentValue(const char* name, const std::string& value);

// The player's roaming application data folder on Windows (%APPDATA%); "" elsewhere or unset.
std::string RoamingAppData();
