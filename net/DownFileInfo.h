#pragma once

#include <functional>
#include <string>

// One file for the download queue: fetched from `Url` unchanged into `SavePath`.
class DownFileInfo {
public:
    std::string Url;
    std::string SavePath;
    // Gets the record itself, so that one callback can serve several records.
    std::function<void(DownFileInfo& info, float progress)> OnProgress;
    // True when the file was fetched with success.
    std::function<void(bool success)> OnFinish;
};
