/*
 * Holds one process-wide identity record, built on first use and replaced whole when set.
 */
#include "platform/AppInfo.h"

namespace platform {

namespace {
AppInfo& current() {
    static AppInfo info;
    return info;
}
}  // namespace

const AppInfo& appInfo() {
    return current();
}

void setAppInfo(const AppInfo& info) {
    current() = info;
}

}  // namespace platform
