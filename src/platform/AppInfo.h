#pragma once
#include <string>

namespace platform {

// Who the program is: the name its messages start with and its files go under, the title its
// window shows, and its version. The game passes its own to the framework's game object, which
// sets it here before anything opens.
struct AppInfo {
    std::string name = "app";   // message prefix ("<name>: error: ..."), data and settings folders
    std::string title = "App";  // the window title
    std::string version;
    std::string build;
};

// The program's identity, for the messages, folders and files the lower layers name.
const AppInfo& appInfo();
void setAppInfo(const AppInfo& info);

}  // namespace platform
