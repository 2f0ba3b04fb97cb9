#include "launcher/AOTGenericReferences.h"

const std::vector<std::string> AOTGenericReferences::PatchedAOTAssemblyList = {
    "Kv.dll",          "Quill.Assets.dll",  "Quill.Audio.dll", "Quill.Camera.dll",
    "Quill.Core.dll",  "Quill.Events.dll",  "Quill.Gui.dll",   "Quill.Http.dll",
    "Quill.Input.dll", "Quill.Interop.dll", "Quill.Json.dll",  "Quill.Net.dll",
    "Quill.Scene.dll", "Quill.Std.dll",     "Quill.Tasks.dll", "Quill.Text.dll",
    "Quill.Tween.dll", "Quill.Zip.dll",     "tdx.dll",
};
